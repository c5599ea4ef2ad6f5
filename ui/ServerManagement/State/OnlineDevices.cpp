/*
 * Turns raw device reports into a bounded list of online devices, and edited network settings into
 * a parameter block. ReadFenxReport cuts a report into a record and a kind, and
 * COnlineDeviceList::Apply takes both to add, update or remove a device by serial number. The list
 * holds a map by serial and a queue ordered by last answer, which must change together.
 * CheckNetInfo has to accept edited fields before NetParamBlock and ApplyNetInfo convert them, as
 * those two do not test their input.
 */
#include "ui/ServerManagement/State/OnlineDevices.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "OrkaGUIToolkit/Core/TextUtil.h"

namespace ServerManagement {

namespace {

// Offsets and widths of the report's fields.
struct Field
{
    int offset;
    int width;
};
const Field kSerial{12, 48};
const Field kMac{60, 20};
const Field kIpv4{80, 16};
const Field kMask{96, 16};
const Field kSoftware{128, 20};
const Field kAux1{176, 20};
const Field kAux2{224, 24};
const Field kDescription{276, 24};
const Field kGateway{324, 16};
const int kTypeOffset = 112;
const int kPortOffset = 116;
const int kResultOffset = 272;
// This is the last byte read, so the caller must pass a report of at least 436 bytes.
const int kGatewayFlagOffset = 435;
// This offset and the width below belong to the block NetParamBlock builds, not to the report.
const int kBlockPortOffset = 304;
const int kBlockTextWidth = 16;

// Up to the zero inside the source field, at most what the target holds
// with its own zero.
template <std::size_t N>
void CopyBounded(char (&target)[N], const char* source, int width)
{
    std::memset(target, 0, N);
    // A 16-byte source field and a char[16] target give at most 15 characters; the last byte stays
    // zero from the memset.
    const int most = std::min<int>(width, static_cast<int>(N) - 1);
    for (int i = 0; i < most && source[i] != '\0'; ++i)
        target[i] = source[i];
}

template <std::size_t N>
void CopyBounded(char (&target)[N], const char* report, const Field& field)
{
    CopyBounded(target, report + field.offset, field.width);
}

std::int32_t ReadInt(const char* report, int offset)
{
    std::int32_t value = 0;
    // memcpy works at any alignment of the report; the value is taken in the machine's byte order.
    std::memcpy(&value, report + offset, sizeof value);
    return value;
}

// The serial is the list's key, so an empty one is refused, as is one with a space, a control
// character or a byte above 0x7e. Where char is signed, bytes from 0x80 are negative and fail the
// first test.
bool IsSerial(const char* serial)
{
    if (serial[0] == '\0')
        return false;
    for (const char* c = serial; *c != '\0'; ++c)
        if (*c <= 0x20 || *c > 0x7e)
            return false;
    return true;
}

template <std::size_t N>
void CopyText(char (&target)[N], const QByteArray& text)
{
    CopyBounded(target, text.constData(), text.size());
}

} // namespace

FenxDeviceRecord EmptyFenxRecord()
{
    FenxDeviceRecord record;
    // Allowed only while the record is a plain struct; a member such as a QString would be
    // destroyed by this.
    std::memset(&record, 0, sizeof record);
    return record;
}

// On false the record may be partly filled and kind may be unset, so the caller must use neither.
bool ReadFenxReport(const char* report, FenxDeviceRecord& record, int& kind)
{
    record = EmptyFenxRecord();
    if (report == nullptr)
        return false;
    const std::int32_t result = ReadInt(report, kResultOffset);
    if (result < 1 || result > 4)
        return false;
    // 2 means changed and 3 gone; both 1 and 4 count as found.
    kind = result == 2 ? FenxChanged : result == 3 ? FenxGone : FenxFound;
    CopyBounded(record.serialNo, report, kSerial);
    if (!IsSerial(record.serialNo))
        return false;
    // Apply removes by serial alone, so the remaining fields stay zero.
    if (kind == FenxGone)
        return true;
    CopyBounded(record.macAddress, report, kMac);
    CopyBounded(record.ipv4Address, report, kIpv4);
    CopyBounded(record.subnetMask, report, kMask);
    CopyBounded(record.softwareVersion, report, kSoftware);
    CopyBounded(record.auxText1, report, kAux1);
    CopyBounded(record.auxText2, report, kAux2);
    CopyBounded(record.description, report, kDescription);
    CopyBounded(record.gateway, report, kGateway);
    record.deviceType = ReadInt(report, kTypeOffset);
    record.port = ReadInt(report, kPortOffset);
    record.hasGateway = static_cast<std::uint8_t>(report[kGatewayFlagOffset]);
    return OrkaGUIToolkit::ParseIp4(QString::fromLatin1(record.ipv4Address));
}

// splice moves the queue node to the back without copying it, so entry.answer stays valid. The
// front is the device that has been silent longest.
void COnlineDeviceList::Answered(Entry& entry) { m_byAnswer.splice(m_byAnswer.end(), m_byAnswer, entry.answer); }

FenxApplied COnlineDeviceList::Apply(int kind, const FenxDeviceRecord& record)
{
    FenxApplied applied;
    const std::string serial(record.serialNo);
    const auto found = m_records.find(serial);
    switch (kind) {
    case FenxFound:
        if (record.deviceType != kStorageServerType)
            break;
        // A repeated find only renews the device's place in the queue; its stored fields change
        // through FenxChanged alone.
        if (found != m_records.end()) {
            Answered(found->second);
            break;
        }
        if (Full()) {
            // The front string is both the dropped serial and the key to erase, so it is popped
            // last. The result then reports a dropped device together with Added, and the caller
            // has to handle both.
            applied.dropped = QByteArray::fromStdString(m_byAnswer.front());
            m_records.erase(m_byAnswer.front());
            m_byAnswer.pop_front();
        }
        // Queued before the map entry is made, because the entry stores the iterator to this last
        // node.
        m_byAnswer.push_back(serial);
        m_records.emplace(serial, Entry{record, std::prev(m_byAnswer.end())});
        applied.change = FenxApplied::Added;
        break;
    case FenxChanged: {
        if (record.deviceType != kStorageServerType || found == m_records.end())
            break;
        FenxDeviceRecord& listed = found->second.record;
        // Only address, mask, auxText2, gateway and port are taken over; the other fields keep the
        // values of the first find.
        CopyBounded(listed.ipv4Address, record.ipv4Address, sizeof record.ipv4Address);
        CopyBounded(listed.subnetMask, record.subnetMask, sizeof record.subnetMask);
        CopyBounded(listed.auxText2, record.auxText2, sizeof record.auxText2);
        CopyBounded(listed.gateway, record.gateway, sizeof record.gateway);
        listed.port = record.port;
        Answered(found->second);
        applied.change = FenxApplied::Updated;
        break;
    }
    // The device type is not tested here, as ReadFenxReport leaves it zero for a device that has
    // gone.
    case FenxGone:
        if (found == m_records.end())
            break;
        // The queue node goes first, since its iterator is stored in the map entry erased next.
        m_byAnswer.erase(found->second.answer);
        m_records.erase(found);
        applied.change = FenxApplied::Removed;
        break;
    default:
        break;
    }
    return applied;
}

// The pointer holds until Apply removes or displaces the entry, or Clear empties the list.
const FenxDeviceRecord* COnlineDeviceList::Find(const QByteArray& serial) const
{
    const auto found = m_records.find(serial.toStdString());
    return found == m_records.end() ? nullptr : &found->second.record;
}

FenxDeviceRecord* COnlineDeviceList::Find(const QByteArray& serial)
{
    const auto found = m_records.find(serial.toStdString());
    return found == m_records.end() ? nullptr : &found->second.record;
}

void COnlineDeviceList::Clear()
{
    m_records.clear();
    m_byAnswer.clear();
}

OnlineRow OnlineRowFromRecord(const FenxDeviceRecord& record)
{
    OnlineRow row;
    row.address = OrkaGUIToolkit::ConvertToUnicode(record.ipv4Address);
    row.sortKey = OrkaGUIToolkit::ParseIp4(row.address) ? OrkaGUIToolkit::IPToFullString(row.address) : row.address;
    row.port = QString::number(record.port);
    row.description = QString::fromLocal8Bit(record.description);
    row.serial = OrkaGUIToolkit::ConvertToUnicode(record.serialNo);
    row.serialKey = QByteArray(record.serialNo);
    return row;
}

bool IsDeviceAdded(const QList<DEVICE_LOGIN_INFO>& managed, const QString& address, int port, const QString& serial)
{
    for (const DEVICE_LOGIN_INFO& server : managed) {
        if (server.port == port && server.address == address)
            return true;
        // An empty serial is no match; otherwise two devices without one would count as the same.
        if (!serial.isEmpty() && server.serialNumber == serial)
            return true;
    }
    return false;
}

DEVICE_LOGIN_INFO LoginRecordFromRow(const QString& address, const QString& port)
{
    DEVICE_LOGIN_INFO record;
    record.reserved = false;
    record.address = address;
    record.nickName = address;
    record.addMode = AddModeAddress;
    record.port = ReadPort(port);
    return record;
}

// Reports the first bad field in the order address, port, mask, gateway. The default result at the
// end means accepted.
NetInfoRefusal CheckNetInfo(const NetInfoFields& fields)
{
    const QString address = fields.address.trimmed();
    if (address.isEmpty())
        return {NetInfoField::Address, "IP address cannot be empty."};
    if (!OrkaGUIToolkit::ParseIp4(address))
        return {NetInfoField::Address, "IP Address not correct."};
    bool ok = false;
    const int port = fields.port.trimmed().toInt(&ok);
    // 1999 is refused, 2000 and 65535 pass; an empty or non-numeric port leaves ok false.
    if (!ok || port < 2000 || port > 65535)
        return {NetInfoField::Port, "Port No. ranges from 2000 to 65535."};
    const QString mask = fields.mask.trimmed();
    if (mask.isEmpty())
        return {NetInfoField::Mask, "Subnet mask cannot be empty."};
    if (!OrkaGUIToolkit::IsNetMask(mask))
        return {NetInfoField::Mask, "Subnet Mask not correct."};
    const QString gateway = fields.gateway.trimmed();
    if (fields.hasGateway && gateway != QLatin1String("0.0.0.0")) {
        if (gateway.isEmpty())
            return {NetInfoField::Gateway, "Default gateway cannot be empty."};
        if (!OrkaGUIToolkit::ParseIp4(gateway))
            return {NetInfoField::Gateway, "Default gateway is not correct."};
    }
    return {};
}

QByteArray NetParamBlock(const NetInfoFields& fields)
{
    // Laid out in a plain buffer: gcc cannot see the size of a QByteArray's
    // data and takes writes into it for overflows.
    std::array<char, kNetParamBlockSize> block{};
    const auto put = [&block](int offset, const QString& text) {
        const QByteArray bytes = OrkaGUIToolkit::ConvertFromUnicode(text.trimmed());
        // At most 15 bytes are copied, which fits the longest dotted IPv4 address, and the 16th
        // stays zero. Without a gateway its 16 bytes are all zero.
        std::memcpy(block.data() + offset, bytes.constData(),
                    static_cast<std::size_t>(std::min(bytes.size(), kBlockTextWidth - 1)));
    };
    put(0, fields.address);
    put(16, fields.mask);
    if (fields.hasGateway)
        put(32, fields.gateway);
    // The cast keeps 16 bits: 70000 would become 4464, so the range check must come first.
    const auto port = static_cast<quint16>(fields.port.trimmed().toUInt());
    std::memcpy(block.data() + kBlockPortOffset, &port, sizeof port);
    return QByteArray(block.data(), kNetParamBlockSize);
}

void ApplyNetInfo(FenxDeviceRecord& record, const NetInfoFields& fields)
{
    CopyText(record.ipv4Address, OrkaGUIToolkit::ConvertFromUnicode(fields.address.trimmed()));
    CopyText(record.subnetMask, OrkaGUIToolkit::ConvertFromUnicode(fields.mask.trimmed()));
    // Without a gateway the empty array clears the stored text, in step with the block
    // NetParamBlock builds.
    CopyText(record.gateway,
             fields.hasGateway ? OrkaGUIToolkit::ConvertFromUnicode(fields.gateway.trimmed()) : QByteArray());
    record.port = fields.port.trimmed().toInt();
}

bool MayRestorePassword(const QString& code) { return !code.isEmpty(); }

} // namespace ServerManagement
