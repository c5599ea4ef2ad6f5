// Parameter block commands and what a device answers for a block never written.
#include "SimState.h"
#include "VexNetSDK/VexIpChannel.h"

#include <algorithm>
#include <cstring>

namespace VexSim {
namespace detail {

namespace {

// Read and write commands of every parameter block the client exchanges.
const CommandSpec kCommands[] = {
    {100, 101, 132},     {0, 119, 24},         {128, 129, 68},      {134, 135, 108},    {224, 225, 80},
    {230, 231, 1156},    {305, 0, 1048},       {307, 306, 296},     {309, 308, 8},      {1000, 1001, 1956},
    {1002, 1003, 7752},  {1004, 1005, 508},    {1006, 1007, 25348}, {1010, 1011, 1900}, {1012, 1013, 564},
    {1024, 1025, 1020},  {1026, 1027, 280},    {1028, 0, 1372},     {1034, 1035, 3204}, {1036, 1037, 492},
    {1038, 1039, 5508},  {1050, 0, 2564},      {1052, 0, 1284},     {1054, 1055, 4760}, {1056, 1057, 1224},
    {1060, 1061, 10660}, {1062, 1063, 50792},  {1100, 1101, 180},   {1102, 1103, 48},   {1104, 1105, 288},
    {1107, 1106, 76},    {1114, 1115, 320},    {1130, 1131, 2364},  {1134, 1135, 48},   {1161, 1162, 3848},
    {1240, 0, 2340},     {1242, 1243, 276},    {1244, 1245, 276},   {1246, 1247, 276},  {1248, 1249, 276},
    {1250, 1251, 276},   {1252, 1253, 92},     {1254, 1255, 1000},  {1280, 1281, 1840}, {1282, 1283, 596},
    {3209, 3210, 15332}, {3211, 0, 68},        {3218, 3219, 36},    {3221, 0, 44},      {6001, 6002, 40},
    {6005, 6006, 12},    {0, 6008, 68},        {6009, 0, 52},       {0, 6012, 276},     {6013, 6014, 1028},
    {6103, 6104, 108},   {6109, 6110, 68},     {6114, 6115, 272},   {6116, 6117, 812},  {6118, 6119, 36},
    {6120, 6121, 148},   {155649, 155650, 68},
};

// Copies the value in the host's byte order; a value that does not fit whole is dropped.
void PutU32(std::vector<unsigned char>& b, size_t at, uint32_t v)
{
    if (at + 4 <= b.size())
        std::memcpy(&b[at], &v, 4);
}

void PutU16(std::vector<unsigned char>& b, size_t at, uint16_t v)
{
    if (at + 2 <= b.size())
        std::memcpy(&b[at], &v, 2);
}

// Clamped rather than cut to its low byte: 300 is stored as 255, where a bare cast would give 44.
void PutByte(std::vector<unsigned char>& b, size_t at, int v)
{
    if (at < b.size())
        b[at] = static_cast<unsigned char>(std::clamp(v, 0, 255));
}

void PutFloat(std::vector<unsigned char>& b, size_t at, float v)
{
    if (at + 4 <= b.size())
        std::memcpy(&b[at], &v, 4);
}

// The whole field must lie within the block or nothing is written. No terminator is added: a
// 32-byte field takes at most 31 characters, and its last byte is zero because DefaultBlock starts
// with a zeroed buffer.
void PutText(std::vector<unsigned char>& b, size_t at, size_t field, const std::string& text)
{
    if (at + field > b.size())
        return;
    std::memcpy(&b[at], text.data(), std::min(text.size(), field - 1));
}

// First byte of entry k of an IP alarm table (4-byte head, 20-byte entries).
bool IpEntryPresent(const std::vector<unsigned char>& table, int k)
{
    const size_t at = 4 + static_cast<size_t>(k) * 20;
    return k >= 0 && at < table.size() && table[at] != 0;
}

} // namespace

const CommandSpec* FindCommand(unsigned int command)
{
    // Zero in the table marks a direction that has no command; without this check, command 0 would
    // match the first such row.
    if (command == 0)
        return nullptr;
    for (const CommandSpec& spec : kCommands) {
        if (spec.get == command || spec.set == command)
            return &spec;
    }
    return nullptr;
}

// Builds the block from the device's configuration. A key without a case below returns zeros after
// the size word, and key 119 zeros throughout. The Put helpers drop what does not fit, so a
// smaller size loses fields.
std::vector<unsigned char> DefaultBlock(const DeviceState& device, unsigned int key, int channel, unsigned int size)
{
    const Device& d = device.cfg;
    std::vector<unsigned char> b(size, 0);
    // Devices fill in the size word of the blocks they answer.
    if (key != 119)
        PutU32(b, 0, size);
    switch (key) {
    case 100:
        PutText(b, 4, 32, d.name);
        PutByte(b, 116, d.alarmInputs);
        PutByte(b, 117, d.alarmOutputs);
        PutByte(b, 131, d.ipChannels);
        break;
    case 1100:
        PutText(b, 4, 32, d.name);
        PutByte(b, 124, d.channels);
        PutByte(b, 131, d.ipChannels);
        PutU16(b, 138, static_cast<uint16_t>(d.typeCode));
        break;
    case 1024:
        PutText(b, 4, 32, "AlarmIn" + std::to_string(channel + 1));
        break;
    case 1026:
        PutText(b, 4, 32, "AlarmOut" + std::to_string(channel + 1));
        break;
    case 1050:
    case 1052: {
        const int count = key == 1050 ? d.ipAlarmInputs : d.ipAlarmOutputs;
        for (int k = 0; k < std::min(count, 64); ++k) {
            // The non-zero first byte is what IpEntryPresent tests. With 3 IP channels, k = 5
            // writes 1 + 5 % 3 = 3 here and 5 % 4 + 1 = 2 in the next byte. Without IP channels
            // the constant 1 avoids a division by zero.
            PutByte(b, 4 + k * 20, d.ipChannels > 0 ? 1 + k % d.ipChannels : 1);
            PutByte(b, 4 + k * 20 + 1, k % 4 + 1);
        }
        break;
    }
    case 1054:
        // 33 entries of 144 bytes after an 8-byte head make 4760, the block's size in kCommands;
        // the stored count has the same cap, so it matches the entries written.
        PutU32(b, 4, static_cast<uint32_t>(std::min<size_t>(d.disks.size(), 33)));
        for (size_t i = 0; i < std::min<size_t>(d.disks.size(), 33); ++i) {
            PutU32(b, 8 + i * 144, static_cast<uint32_t>(i + 1));
            PutU32(b, 8 + i * 144 + 4, d.disks[i].capacityMB);
            PutU32(b, 8 + i * 144 + 8, d.disks[i].freeMB);
        }
        break;
    case 1062:
        // IP channel table page `channel` (64 channels a page): header only,
        // no IP device assigned until the client writes one.
        if (d.ipChannels > 0) {
            // Rounded up to whole pages: 64 channels need one, 65 need two.
            PutU32(b, offsetof(VEX_IPPARACFG, dwGroupNum), static_cast<uint32_t>((d.ipChannels + 63) / 64));
            PutU32(b, offsetof(VEX_IPPARACFG, dwDChanNum), static_cast<uint32_t>(d.ipChannels));
            // Page 1 of a device whose IP channels start at 33 begins at 33 + 64 = 97; a negative
            // channel counts as page 0.
            PutU32(b, offsetof(VEX_IPPARACFG, dwStartDChan),
                   static_cast<uint32_t>(d.startIpChannel + 64 * std::max(channel, 0)));
        }
        break;
    case 1107:
        // Zero-channel zoom: the centre of the mosaic, not zoomed, mode 1 (the
        // zoom state counts).
        PutFloat(b, 4, 0.5f);
        PutFloat(b, 8, 0.5f);
        PutByte(b, 12, 0);
        PutByte(b, 13, 1);
        break;
    case 3209:
        // Entries of 1908 bytes after the size word; a wireless entry holds
        // eight 232-byte alarms numbered in their byte 33.
        for (size_t i = 0; i < std::min<size_t>(d.auxAlarmEntries.size(), 8); ++i) {
            // Entry 1 starts at 4 + 1908 = 1912; its alarm 3 has its number at 1912 + 4 + 3 * 232
            // + 33 = 2645.
            const size_t entry = 4 + i * 1908;
            PutByte(b, entry, d.auxAlarmEntries[i]);
            if (d.auxAlarmEntries[i] == 2) {
                for (int k = 0; k < 8; ++k)
                    PutByte(b, entry + 4 + size_t(k) * 232 + 33, k);
            }
        }
        break;
    default:
        break;
    }
    return b;
}

// A block stored for this key and channel wins over the default, provided its length is the one
// asked for; otherwise it is passed over.
std::vector<unsigned char> CurrentBlock(const DeviceState& device, unsigned int key, int channel, unsigned int size)
{
    auto it = device.blocks.find({key, channel});
    if (it != device.blocks.end() && it->second.size() == size)
        return it->second;
    return DefaultBlock(device, key, channel, size);
}

// Inputs 0 to 31 are the device's own, 32 and up are entries of the IP alarm table: input 35 is
// entry 3. An alarmInputs above 32 adds no further local inputs.
bool AlarmInputExists(const DeviceState& device, int input)
{
    if (input < 0)
        return false;
    if (input < device.cfg.alarmInputs && input < 32)
        return true;
    return input >= 32 && IpEntryPresent(CurrentBlock(device, 1050, 0, 2564), input - 32);
}

bool AlarmOutputExists(const DeviceState& device, int output)
{
    // The limit is 32 local outputs plus the 64 entries that a 1284-byte table holds (4 + 64 *
    // 20).
    if (output < 0 || output >= 96)
        return false;
    if (output < device.cfg.alarmOutputs && output < 32)
        return true;
    return output >= 32 && IpEntryPresent(CurrentBlock(device, 1052, 0, 1284), output - 32);
}

bool ZeroChannelExists(const DeviceState& device, int channel)
{
    return channel >= VEX_START_ZERO_CHAN && channel < VEX_START_ZERO_CHAN + device.cfg.zeroChannels;
}

// True when a is strictly earlier; equal times give false, as a sort comparison needs. The first
// field that differs decides, from year to second: 31 January comes before 1 February because the
// month is compared before the day.
bool CompareTime(const VEX_TIME& a, const VEX_TIME& b)
{
    const uint32_t x[] = {a.dwYear, a.dwMonth, a.dwDay, a.dwHour, a.dwMinute, a.dwSecond};
    const uint32_t y[] = {b.dwYear, b.dwMonth, b.dwDay, b.dwHour, b.dwMinute, b.dwSecond};
    return std::lexicographical_compare(x, x + 6, y, y + 6);
}

} // namespace detail
} // namespace VexSim
