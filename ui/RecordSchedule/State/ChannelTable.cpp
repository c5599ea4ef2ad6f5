#include "ui/RecordSchedule/State/ChannelTable.h"

#include <algorithm>
#include <cstring>

#include <QString>

#include "OrkaGUIToolkit/Core/TextUtil.h"

namespace ChannelTable {

namespace {

// Entry kinds: how the server reaches the camera's stream.
enum Kind
{
    KindDirect = 0,  // an IP device record and a channel on it
    KindRelay = 1,   // address and port through a stream media relay
    KindResolve = 2, // through a resolve server
    KindResolveRelay = 3,
    KindDomain = 5,
};

// Device record fields.
constexpr int kRecUser = 4;
constexpr int kRecPassword = 36;
constexpr int kRecDomain = 52;
constexpr int kRecIpv4 = 116;
constexpr int kRecIpv6 = 132;
constexpr int kRecPort = 260;

std::uint32_t U32(const Page& p, int at)
{
    std::uint32_t v = 0;
    std::memcpy(&v, p.data() + at, 4);
    return v;
}
std::uint16_t U16(const Page& p, int at)
{
    std::uint16_t v = 0;
    std::memcpy(&v, p.data() + at, 2);
    return v;
}
void PutU16(Page& p, int at, std::uint16_t v) { std::memcpy(p.data() + at, &v, 2); }

// A zero-terminated text of at most `width` bytes.
std::string Text(const Page& p, int at, int width)
{
    const char* s = reinterpret_cast<const char*>(p.data() + at);
    return std::string(s, strnlen(s, static_cast<size_t>(width)));
}
// Zero-padded, cut at the width.
void PutText(Page& p, int at, int width, const std::string& text)
{
    std::memset(p.data() + at, 0, static_cast<size_t>(width));
    std::memcpy(p.data() + at, text.data(), std::min<size_t>(text.size(), static_cast<size_t>(width)));
}
bool SameText(const Page& p, int at, int width, const std::string& text)
{
    return !text.empty() && Text(p, at, width) == text;
}

int EntryAt(int entry) { return kEntriesOffset + entry * kEntrySize; }
int RecordAt(int record) { return kDeviceRecordsOffset + record * kDeviceRecordSize; }

// The device record number of a direct entry (CVR: high x 256 + low).
int RecordNumber(const Page& p, int e, bool cvr)
{
    const int at = EntryAt(e);
    return cvr ? p[at + 7] * 256 + p[at + 5] : p[at + 5];
}

bool IsIpv4(const std::string& address) { return OrkaGUIToolkit::ParseIp4(QString::fromStdString(address)); }
bool IsIpv6(const std::string& address) { return OrkaGUIToolkit::ParseIpv6(QString::fromStdString(address)); }

bool RecordHasAddress(const Page& p, int r, const std::string& address)
{
    const int at = RecordAt(r);
    return SameText(p, at + kRecIpv4, 16, address) || SameText(p, at + kRecIpv6, 128, address) ||
           SameText(p, at + kRecDomain, 64, address);
}

void FillDeviceRecord(Page& p, int r, const DeviceLoginInfo& login)
{
    const int at = RecordAt(r);
    std::memset(p.data() + at, 0, kDeviceRecordSize);
    p[at] = 1;
    PutText(p, at + kRecUser, kUserNameWidth, login.userName);
    PutText(p, at + kRecPassword, kPasswordWidth, login.password);
    if (IsIpv4(login.address))
        PutText(p, at + kRecIpv4, 16, login.address);
    else if (IsIpv6(login.address))
        PutText(p, at + kRecIpv6, 128, login.address);
    else
        PutText(p, at + kRecDomain, 64, login.address);
    PutU16(p, at + kRecPort, login.port);
}

// The user name and password fields of an entry (for a direct entry, of its
// device record); false for an entry that holds none.
bool CredentialFields(const Page& p, int e, int kind, bool cvr, int page, int& user, int& password)
{
    const int at = EntryAt(e);
    switch (kind) {
    case KindDirect: {
        const int n = RecordNumber(p, e, cvr) - (cvr ? page * kChannelsPerPage : 0);
        if (n < 1 || n > kChannelsPerPage)
            return false;
        const int r = RecordAt(cvr ? e : n - 1);
        user = r + kRecUser;
        password = r + kRecPassword;
        return true;
    }
    case KindRelay:
        user = at + 448;
        password = at + 480;
        return true;
    case KindResolve:
        user = at + 242;
        password = at + 274;
        return true;
    case KindResolveRelay:
        user = at + 388;
        password = at + 420;
        return true;
    case KindDomain:
        user = at + 160;
        password = at + 192;
        return true;
    default:
        return false;
    }
}

bool RelayMatches(const Page& p, int at, int portAt, int ipv4At, int ipv6At, const StreamServerRecord& sms)
{
    return (sms.port == U16(p, at + portAt) && SameText(p, at + ipv4At, 16, sms.address)) ||
           SameText(p, at + ipv6At, 128, sms.address);
}

bool EntryMatches(const Page& p, int page, int e, bool cvr, const Identity& c)
{
    const int at = EntryAt(e);
    const int kind = p[at];
    const DeviceLoginInfo& login = c.login;
    if (c.smsID != -1) {
        if (kind == KindRelay) {
            return login.loginMode == 0 && RelayMatches(p, at, 156, 12, 28, c.sms) && p[at + 374] == c.channelNo &&
                   U16(p, at + 372) == c.devicePort &&
                   (SameText(p, at + 228, 16, login.address) || SameText(p, at + 244, 128, login.address) ||
                    SameText(p, at + 384, 64, login.address));
        }
        if (kind == KindResolveRelay) {
            return login.loginMode == 2 && RelayMatches(p, at, 152, 8, 24, c.sms) && p[at + 440] == c.channelNo &&
                   U16(p, at + 436) == c.devicePort &&
                   (SameText(p, at + 156, 16, login.address) || SameText(p, at + 172, 128, login.address)) &&
                   (Text(p, at + 304, 32) == login.resolveID || Text(p, at + 340, 48) == login.resolveID);
        }
        return false;
    }
    switch (kind) {
    case KindDirect: {
        if (login.loginMode != 0)
            return false;
        const int n = RecordNumber(p, e, cvr) - (cvr ? page * kChannelsPerPage : 0);
        if (n < 1 || n > kChannelsPerPage)
            return false;
        const int r = cvr ? e : n - 1;
        const int rec = RecordAt(r);
        return p[rec] == 1 && p[at + 6] == c.channelNo && U16(p, rec + kRecPort) == c.devicePort &&
               RecordHasAddress(p, r, login.address);
    }
    case KindResolve:
        return login.loginMode == 2 && p[at + 290] == c.channelNo && U16(p, at + 152) == login.port &&
               (SameText(p, at + 8, 16, login.address) || SameText(p, at + 24, 128, login.address)) &&
               (Text(p, at + 156, 32) == login.resolveID || Text(p, at + 194, 48) == login.resolveID);
    case KindDomain:
        return login.loginMode == 3 && p[at + 208] == c.channelNo && U16(p, at + 72) == login.port &&
               SameText(p, at + 8, 64, login.address) &&
               (Text(p, at + 76, 32) == login.resolveID || Text(p, at + 112, 48) == login.resolveID);
    default:
        return false;
    }
}

bool EntryUsed(const Page& p, int e, bool cvr)
{
    const int kind = p[EntryAt(e)];
    if (kind == KindRelay || kind == KindResolve || kind == KindResolveRelay || kind == KindDomain)
        return true;
    return kind == KindDirect && RecordNumber(p, e, cvr) != 0;
}

// An address text into the IPv4 field, else the IPv6 one.
void PutAddress(Page& p, int ipv4At, int ipv6At, const std::string& address)
{
    if (IsIpv4(address))
        PutText(p, ipv4At, 16, address);
    else
        PutText(p, ipv6At, 128, address);
}

} // namespace

Page EmptyPage() { return Page(kPageSize, 0); }

int PageCountOf(const Page& first)
{
    if (first.size() < static_cast<size_t>(kPageSize))
        return 1;
    const std::uint32_t count = U32(first, kGroupCountOffset);
    if (count == 0)
        return 1;
    return static_cast<int>(std::min<std::uint32_t>(count, kMaxPages));
}

int DigitalChannelCountOf(const Page& first)
{
    if (first.size() < static_cast<size_t>(kPageSize))
        return 0;
    return static_cast<int>(std::min<std::uint32_t>(U32(first, kDigitalCountOffset), kMaxDigitalChannels));
}

int PageOfChannel(int channel) { return channel >= 1 ? (channel - 1) / kChannelsPerPage : -1; }

bool Locate(const Table& table, int channel, int& page, int& entry)
{
    if (channel < 1)
        return false;
    page = (channel - 1) / kChannelsPerPage;
    entry = (channel - 1) % kChannelsPerPage;
    return page < table.pageCount && page < static_cast<int>(table.pages.size()) &&
           table.pages[page].size() == static_cast<size_t>(kPageSize);
}

MatchResult MatchNVRChannel(Table& table, const Identity& camera, bool matchOnly)
{
    MatchResult result;
    const int pages = std::min<int>(table.pageCount, static_cast<int>(table.pages.size()));
    for (int p = 0; p < pages; ++p) {
        Page& page = table.pages[p];
        if (page.size() != static_cast<size_t>(kPageSize))
            continue;
        for (int e = 0; e < kChannelsPerPage; ++e) {
            if (!EntryMatches(page, p, e, table.cvr, camera))
                continue;
            result.found = true;
            result.channel = p * kChannelsPerPage + e + 1;
            int user = 0;
            int password = 0;
            if (CredentialFields(page, e, page[EntryAt(e)], table.cvr, p, user, password) &&
                (Text(page, user, kUserNameWidth) != camera.login.userName ||
                 Text(page, password, kPasswordWidth) != camera.login.password)) {
                result.credentialsDiffer = true;
                result.page = p;
                if (!matchOnly) {
                    PutText(page, user, kUserNameWidth, camera.login.userName);
                    PutText(page, password, kPasswordWidth, camera.login.password);
                }
            }
            return result;
        }
    }
    return result;
}

bool RemoveChannelFromTable(Table& table, int channel)
{
    int p = 0;
    int e = 0;
    if (!Locate(table, channel, p, e))
        return false;
    Page& page = table.pages[p];
    const int at = EntryAt(e);
    const int kind = page[at];
    page[at] = KindDirect;
    switch (kind) {
    case KindDirect: {
        const int number = RecordNumber(page, e, table.cvr);
        std::memset(page.data() + at + 4, 0, 36);
        if (table.cvr) {
            std::memset(page.data() + RecordAt(e), 0, kDeviceRecordSize);
            break;
        }
        bool shared = false;
        for (int other = 0; other < kChannelsPerPage && !shared; ++other)
            shared = other != e && page[EntryAt(other)] == KindDirect && page[EntryAt(other) + 5] == number;
        if (!shared && number >= 1 && number <= kChannelsPerPage)
            std::memset(page.data() + RecordAt(number - 1), 0, kDeviceRecordSize);
        break;
    }
    case KindRelay:
        std::memset(page.data() + at + 4, 0, 492);
        break;
    case KindResolve:
        std::memset(page.data() + at + 4, 0, 298);
        break;
    case KindResolveRelay:
        std::memset(page.data() + at + 4, 0, 440);
        break;
    case KindDomain:
        std::memset(page.data() + at + 4, 0, 216);
        break;
    default:
        break;
    }
    return true;
}

bool IsChannelTableFull(const Table& table)
{
    int used = 0;
    const int pages = std::min<int>(table.pageCount, static_cast<int>(table.pages.size()));
    for (int p = 0; p < pages; ++p) {
        if (table.pages[p].size() != static_cast<size_t>(kPageSize))
            continue;
        for (int e = 0; e < kChannelsPerPage; ++e)
            used += EntryUsed(table.pages[p], e, table.cvr) ? 1 : 0;
    }
    return used >= (table.cvr ? kMaxDigitalChannels : kChannelsPerPage);
}

bool AddChannelToTable(Table& table, const Identity& camera, int& pageOut, int& channelOut)
{
    const int pages = std::min<int>(table.pageCount, static_cast<int>(table.pages.size()));
    if (pages < 1 || table.pages[0].size() != static_cast<size_t>(kPageSize))
        return false;
    const long long firstSlot = table.cvr ? 0 : static_cast<long long>(U32(table.pages[0], kStartChannelOffset)) - 1;
    int p = -1;
    int e = -1;
    for (int pi = 0; pi < pages && p < 0; ++pi) {
        const Page& page = table.pages[pi];
        if (page.size() != static_cast<size_t>(kPageSize))
            continue;
        for (int ei = 0; ei < kChannelsPerPage; ++ei) {
            if (page[EntryAt(ei)] != KindDirect || RecordNumber(page, ei, table.cvr) != 0)
                continue;
            if (pi * kChannelsPerPage + ei < firstSlot)
                continue;
            p = pi;
            e = ei;
            break;
        }
    }
    if (p < 0)
        return false;
    Page& page = table.pages[p];
    const int at = EntryAt(e);
    const DeviceLoginInfo& login = camera.login;
    const int channel = camera.channelNo;
    pageOut = p;
    channelOut = p * kChannelsPerPage + e + 1;

    if (camera.smsID == -1) {
        switch (login.loginMode) {
        case 0: {
            if (table.cvr) {
                // A CVR keeps one device record per entry, numbered after its slot.
                if (page[RecordAt(e)] != 0)
                    return false;
                const int number = p * kChannelsPerPage + e + 1;
                page[at + 4] = 1;
                page[at + 7] = static_cast<std::uint8_t>(number / 256);
                page[at + 5] = static_cast<std::uint8_t>(number % 256);
                page[at + 6] = static_cast<std::uint8_t>(channel);
                FillDeviceRecord(page, e, login);
                return true;
            }
            // The device's record on this page, when it has one; else a free one.
            int existing = -1;
            int free = -1;
            for (int r = 0; r < kChannelsPerPage; ++r) {
                const int rec = RecordAt(r);
                if (existing < 0 && page[rec] != 0 && U16(page, rec + kRecPort) == login.port &&
                    RecordHasAddress(page, r, login.address))
                    existing = r;
                if (free < 0 && page[rec] == 0)
                    free = r;
            }
            if (existing >= 0) {
                for (int other = 0; other < kChannelsPerPage; ++other) {
                    const int o = EntryAt(other);
                    if (page[o] == KindDirect && page[o + 5] == existing + 1 && page[o + 6] == channel) {
                        channelOut = p * kChannelsPerPage + other + 1;
                        return true;
                    }
                }
                page[at + 4] = 1;
                page[at + 5] = static_cast<std::uint8_t>(existing + 1);
                page[at + 6] = static_cast<std::uint8_t>(channel);
                return true;
            }
            if (free < 0)
                return false;
            page[at + 4] = 1;
            page[at + 5] = static_cast<std::uint8_t>(free + 1);
            page[at + 6] = static_cast<std::uint8_t>(channel);
            FillDeviceRecord(page, free, login);
            return true;
        }
        case 2:
            page[at] = KindResolve;
            page[at + 4] = 1;
            PutAddress(page, at + 8, at + 24, login.address);
            PutU16(page, at + 152, login.port);
            PutText(page, at + 156, 32, login.resolveID);
            PutText(page, at + 194, 48, login.resolveID);
            PutText(page, at + 242, kUserNameWidth, login.userName);
            PutText(page, at + 274, kPasswordWidth, login.password);
            page[at + 290] = static_cast<std::uint8_t>(channel);
            return true;
        case 3:
            page[at] = KindDomain;
            page[at + 4] = 1;
            PutText(page, at + 8, 64, login.address);
            PutU16(page, at + 72, login.port);
            PutText(page, at + 76, 32, login.resolveID);
            PutText(page, at + 112, 48, std::string());
            PutText(page, at + 160, kUserNameWidth, login.userName);
            PutText(page, at + 192, kPasswordWidth, login.password);
            page[at + 208] = static_cast<std::uint8_t>(channel);
            return true;
        default:
            return false;
        }
    }

    const StreamServerRecord& sms = camera.sms;
    switch (login.loginMode) {
    case 0:
        page[at] = KindRelay;
        page[at + 8] = 1;
        PutAddress(page, at + 12, at + 28, sms.address);
        PutU16(page, at + 156, sms.port);
        if (IsIpv4(login.address))
            PutText(page, at + 228, 16, login.address);
        else if (IsIpv6(login.address))
            PutText(page, at + 244, 128, login.address);
        else
            PutText(page, at + 384, 64, login.address);
        PutU16(page, at + 372, login.port);
        page[at + 374] = static_cast<std::uint8_t>(channel);
        PutText(page, at + 448, kUserNameWidth, login.userName);
        PutText(page, at + 480, kPasswordWidth, login.password);
        return true;
    case 2:
        page[at] = KindResolveRelay;
        page[at + 4] = 1;
        PutAddress(page, at + 8, at + 24, sms.address);
        PutU16(page, at + 152, sms.port);
        PutAddress(page, at + 156, at + 172, login.address);
        PutU16(page, at + 300, login.port);
        page[at + 440] = static_cast<std::uint8_t>(channel);
        PutText(page, at + 304, 32, login.resolveID);
        PutText(page, at + 340, 48, login.resolveID);
        PutText(page, at + 388, kUserNameWidth, login.userName);
        PutText(page, at + 420, kPasswordWidth, login.password);
        return true;
    default:
        return false;
    }
}

void SetCvrChannelHdd(std::uint8_t* block, int channel, int hdd)
{
    if (block == nullptr || channel < 1)
        return;
    std::uint8_t* entry = block + 4 + ((channel - 1) % kChannelsPerPage) * 16;
    entry[0] = 1;
    const std::uint16_t number = static_cast<std::uint16_t>(channel);
    std::memcpy(entry + 2, &number, 2);
    const std::int32_t disk = hdd;
    std::memcpy(entry + 4, &disk, 4);
}

int CvrChannelHdd(const std::uint8_t* block, int channel)
{
    if (block == nullptr || channel < 1)
        return -1;
    std::int32_t disk = -1;
    std::memcpy(&disk, block + 4 + ((channel - 1) % kChannelsPerPage) * 16 + 4, 4);
    return disk;
}

std::vector<int> HddNumbers(const std::uint8_t* block, int size)
{
    std::vector<int> numbers;
    if (block == nullptr || size < 8)
        return numbers;
    std::uint32_t count = 0;
    std::memcpy(&count, block + 4, 4);
    const std::uint32_t fits = static_cast<std::uint32_t>((size - 8) / 144);
    count = std::min<std::uint32_t>({count, 33u, fits});
    for (std::uint32_t i = 0; i < count; ++i) {
        std::int32_t number = 0;
        std::memcpy(&number, block + 8 + i * 144, 4);
        numbers.push_back(number);
    }
    return numbers;
}

} // namespace ChannelTable
