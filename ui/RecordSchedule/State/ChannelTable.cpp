/*
 * Finds, adds and removes cameras in a recorder's channel table, held as pages of raw bytes. A
 * page has a run of entries, one per channel, and a run of device records that direct entries
 * point to by number. Field tables give the byte layout of each entry kind, and one writer and one
 * matcher walk them, so both work from the same offsets. The functions change only the caller's
 * memory; passing a changed page on is left to the caller. The last functions read and write
 * separate disk blocks by offset in the same way.
 */
#include "ui/RecordSchedule/State/ChannelTable.h"

#include <algorithm>
#include <cstring>

#include <QString>

#include "OrkaGUIToolkit/Core/TextUtil.h"

namespace ChannelTable {

namespace {

using F = FieldType;
using V = Value;

// Entry kinds: how the server reaches the camera's stream.
enum Kind
{
    KindDirect = 0, // an IP device record and a channel on it
    KindRelay = 1,  // through a stream media relay
    KindResolve = 2,
    KindResolveRelay = 3,
    KindDomain = 5,
};

// name, offset, size, type, written, compared
const Field kDeviceRecord[] = {
    {"byEnable", 0, 1, F::Byte, V::One, V::One},
    {"sUserName", 4, 32, F::Text, V::UserName, V::None},
    {"sPassword", 36, 16, F::Text, V::Password, V::None},
    {"sDomain", 52, 64, F::DomainText, V::Address, V::Address},
    {"struIP.sIpV4", 116, 16, F::Ipv4Text, V::Address, V::Address},
    {"struIP.sIpV6", 132, 128, F::Ipv6Text, V::Address, V::Address},
    {"wDVRPort", 260, 2, F::U16, V::LoginPort, V::DevicePort},
};

// Only the channel is compared in the entry itself. The address and port of a direct camera are
// compared in the device record that the number points to, so a match needs both places.
const Field kDirect[] = {
    {"byEnable", 4, 1, F::Byte, V::One, V::None},
    {"byIPID", 5, 1, F::Byte, V::RecordLow, V::None},
    {"byChannel", 6, 1, F::Byte, V::Channel, V::Channel},
    {"byIPIDHigh", 7, 1, F::Byte, V::RecordHigh, V::None},
};

// The device's address has three places here, one for each form of text, and a camera fills just
// one of them: a domain name goes to sDomain, an IPv4 text to struDevIP.sIpV4.
const Field kRelay[] = {
    {"byEnable", 8, 1, F::Byte, V::One, V::None},
    {"struRelayIP.sIpV4", 12, 16, F::Ipv4Text, V::RelayAddress, V::RelayAddress},
    {"struRelayIP.sIpV6", 28, 128, F::Ipv6Text, V::RelayAddress, V::RelayAddress},
    {"wRelayPort", 156, 2, F::U16, V::RelayPort, V::RelayPort},
    {"struDevIP.sIpV4", 228, 16, F::Ipv4Text, V::Address, V::Address},
    {"struDevIP.sIpV6", 244, 128, F::Ipv6Text, V::Address, V::Address},
    {"wDevPort", 372, 2, F::U16, V::LoginPort, V::DevicePort},
    {"byChannel", 374, 1, F::Byte, V::Channel, V::Channel},
    {"sDomain", 384, 64, F::DomainText, V::Address, V::Address},
    {"sUserName", 448, 32, F::Text, V::UserName, V::None},
    {"sPassword", 480, 16, F::Text, V::Password, V::None},
};

// No field here takes a domain name, so an address that is neither IPv4 nor IPv6 falls to
// struResolveIP.sIpV6. The resolve ID is written twice, and either copy is enough for a match.
const Field kResolve[] = {
    {"byEnable", 4, 1, F::Byte, V::One, V::None},
    {"struResolveIP.sIpV4", 8, 16, F::Ipv4Text, V::Address, V::Address},
    {"struResolveIP.sIpV6", 24, 128, F::Ipv6Text, V::Address, V::Address},
    {"wResolvePort", 152, 2, F::U16, V::LoginPort, V::LoginPort},
    {"sSerialNumber", 156, 32, F::Text, V::ResolveID, V::ResolveID},
    {"sDeviceName", 194, 48, F::Text, V::ResolveID, V::ResolveID},
    {"sUserName", 242, 32, F::Text, V::UserName, V::None},
    {"sPassword", 274, 16, F::Text, V::Password, V::None},
    {"byChannel", 290, 1, F::Byte, V::Channel, V::Channel},
};

// The login port written at the resolve server's port is never compared; the
// device port compared is never written.
const Field kResolveRelay[] = {
    {"byEnable", 4, 1, F::Byte, V::One, V::None},
    {"struRelayIP.sIpV4", 8, 16, F::Ipv4Text, V::RelayAddress, V::RelayAddress},
    {"struRelayIP.sIpV6", 24, 128, F::Ipv6Text, V::RelayAddress, V::RelayAddress},
    {"wRelayPort", 152, 2, F::U16, V::RelayPort, V::RelayPort},
    {"struResolveIP.sIpV4", 156, 16, F::Ipv4Text, V::Address, V::Address},
    {"struResolveIP.sIpV6", 172, 128, F::Ipv6Text, V::Address, V::Address},
    {"wResolvePort", 300, 2, F::U16, V::LoginPort, V::None},
    {"sSerialNumber", 304, 32, F::Text, V::ResolveID, V::ResolveID},
    {"sDeviceName", 340, 48, F::Text, V::ResolveID, V::ResolveID},
    {"sUserName", 388, 32, F::Text, V::UserName, V::None},
    {"sPassword", 420, 16, F::Text, V::Password, V::None},
    {"wDevPort", 436, 2, F::U16, V::None, V::DevicePort},
    {"byChannel", 440, 1, F::Byte, V::Channel, V::Channel},
};

// The second copy of the fourth text is compared but written empty.
const Field kDomain[] = {
    {"byEnable", 4, 1, F::Byte, V::One, V::None},
    {"sDomain", 8, 64, F::Text, V::Address, V::Address},
    {"wPort", 72, 2, F::U16, V::LoginPort, V::LoginPort},
    {"sSerialNumber", 76, 32, F::Text, V::ResolveID, V::ResolveID},
    {"sDeviceName", 112, 48, F::Text, V::Empty, V::ResolveID},
    {"sUserName", 160, 32, F::Text, V::UserName, V::None},
    {"sPassword", 192, 16, F::Text, V::Password, V::None},
    {"byChannel", 208, 1, F::Byte, V::Channel, V::Channel},
};

template <std::size_t N>
constexpr int Count(const Field (&)[N])
{
    return static_cast<int>(N);
}

// Kept out of kEntryLayouts and given a kind that no entry byte can hold, so EntryLayout never
// returns it.
const Layout kRecordLayout{-1, 0, false, kDeviceRecordSize, kDeviceRecord, Count(kDeviceRecord)};
// Login mode and relay, the two values after the kind, pick the row for a new camera: mode 2
// without a relay gives KindResolve, mode 2 with one gives KindResolveRelay, and mode 3 with a
// relay has no row. DirectLayout takes the first row by index, so KindDirect must stay first.
const Layout kEntryLayouts[] = {
    {KindDirect, 0, false, 36, kDirect, Count(kDirect)},
    {KindRelay, 0, true, 492, kRelay, Count(kRelay)},
    {KindResolve, 2, false, 298, kResolve, Count(kResolve)},
    {KindResolveRelay, 2, true, 440, kResolveRelay, Count(kResolveRelay)},
    {KindDomain, 3, false, 216, kDomain, Count(kDomain)},
};

// No bounds test is made here; callers check the page's size before they read from it.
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

// A zero-terminated text of at most `width` bytes.
std::string Text(const Page& p, int at, int width)
{
    const char* s = reinterpret_cast<const char*>(p.data() + at);
    // A text that fills its field has no terminating zero, so the width bounds the length.
    return std::string(s, strnlen(s, static_cast<size_t>(width)));
}
// Zero-padded, cut at the width.
void PutText(Page& p, int at, int width, const std::string& text)
{
    // Clearing the whole width first removes the tail of a longer old text. A text as long as the
    // field is stored without a terminating zero, which Text reads back correctly.
    std::memset(p.data() + at, 0, static_cast<size_t>(width));
    std::memcpy(p.data() + at, text.data(), std::min<size_t>(text.size(), static_cast<size_t>(width)));
}

int EntryAt(int entry) { return kEntriesOffset + entry * kEntrySize; }
int RecordAt(int record) { return kDeviceRecordsOffset + record * kDeviceRecordSize; }

// The field of `layout` written with `value`, null when none.
const Field* FieldOf(const Layout& layout, Value value)
{
    // The search goes by the written value, not the compared one. OffsetOf uses the result without
    // a null test, so it may be asked only for values the layout writes, such as RecordLow in the
    // direct layout.
    for (int i = 0; i < layout.count; ++i) {
        if (layout.fields[i].write == value)
            return &layout.fields[i];
    }
    return nullptr;
}

// Its offset.
int OffsetOf(const Layout& layout, Value value) { return FieldOf(layout, value)->offset; }

const Layout& DirectLayout() { return kEntryLayouts[0]; }

// The device record number of a direct entry (CVR: high x 256 + low).
int RecordNumber(const Page& p, int e, bool cvr)
{
    const int at = EntryAt(e);
    const int low = p[at + OffsetOf(DirectLayout(), V::RecordLow)];
    // High 1 and low 44 give record number 300 on a CVR; elsewhere only the low byte counts.
    // Numbers start at 1, and 0 means that the entry points to no record.
    return cvr ? p[at + OffsetOf(DirectLayout(), V::RecordHigh)] * 256 + low : low;
}

bool IsIpv4(const std::string& address) { return OrkaGUIToolkit::ParseIp4(QString::fromStdString(address)); }
bool IsIpv6(const std::string& address) { return OrkaGUIToolkit::ParseIpv6(QString::fromStdString(address)); }

// What the page writes into an entry (or a device record) for a camera.
struct Values
{
    const Identity* camera = nullptr;
    int recordLow = -1; // -1: not written
    int recordHigh = -1;
};

// The one field of `layout` holding `value` that takes an address of this
// form: its own form's field, else a field of any form, else the IPv6 one.
const Field* AddressField(const Layout& layout, Value value, const std::string& address)
{
    // The order of choice matters per layout: a domain name finds sDomain in kRelay, any form at
    // all goes to the plain text field in kDomain, and a domain name in kResolve ends in the IPv6
    // field. With these tables, null means that the layout does not write the value.
    const FieldType form = IsIpv4(address) ? F::Ipv4Text : (IsIpv6(address) ? F::Ipv6Text : F::DomainText);
    const Field* any = nullptr;
    const Field* ipv6 = nullptr;
    for (int i = 0; i < layout.count; ++i) {
        const Field& f = layout.fields[i];
        if (f.write != value)
            continue;
        if (f.type == form)
            return &f;
        if (f.type == F::Text)
            any = &f;
        if (f.type == F::Ipv6Text)
            ipv6 = &f;
    }
    return any != nullptr ? any : ipv6;
}

// The one writer of every layout: each field gets what it takes of the camera.
void WriteFields(Page& p, int at, const Layout& layout, const Values& values)
{
    const Identity& c = *values.camera;
    // Both targets are chosen before the loop, since an address goes to a single field. The
    // pointer comparisons below skip the other address fields, which keep their old bytes.
    const Field* address = AddressField(layout, V::Address, c.login.address);
    const Field* relay = AddressField(layout, V::RelayAddress, c.sms.address);
    for (int i = 0; i < layout.count; ++i) {
        const Field& f = layout.fields[i];
        int number = -1;
        std::string text;
        switch (f.write) {
        case V::None:
            continue;
        case V::One:
            number = 1;
            break;
        case V::Channel:
            number = c.channelNo;
            break;
        case V::RecordLow:
        case V::RecordHigh:
            number = f.write == V::RecordLow ? values.recordLow : values.recordHigh;
            // A number left at -1 keeps the byte as it is. AddChannelToTable sets the high one
            // only on a CVR.
            if (number < 0)
                continue;
            break;
        case V::RelayPort:
            number = c.sms.port;
            break;
        case V::LoginPort:
            number = c.login.port;
            break;
        case V::DevicePort:
            number = c.devicePort;
            break;
        case V::Address:
            if (&f != address)
                continue;
            text = c.login.address;
            break;
        case V::RelayAddress:
            if (&f != relay)
                continue;
            text = c.sms.address;
            break;
        case V::ResolveID:
            text = c.login.resolveID;
            break;
        // The text is still empty here, so the field is filled with zeros, while V::None leaves
        // its bytes alone.
        case V::Empty:
            break;
        case V::UserName:
            text = c.login.userName;
            break;
        case V::Password:
            text = c.login.password;
            break;
        }
        switch (f.type) {
        case F::Byte:
            p[at + f.offset] = static_cast<std::uint8_t>(number);
            break;
        case F::U16: {
            const std::uint16_t v = static_cast<std::uint16_t>(number);
            std::memcpy(p.data() + at + f.offset, &v, 2);
            break;
        }
        default:
            PutText(p, at + f.offset, f.size, text);
            break;
        }
    }
}

bool SameText(const Page& p, int at, const Field& f, const std::string& text)
{
    // An empty address never matches; otherwise a camera without one would fit any entry whose
    // field is blank.
    return !text.empty() && Text(p, at + f.offset, f.size) == text;
}

// Whether the entry (or device record) at `at` describes the camera: every
// value compared holds, an address or fourth text in any of its fields. A
// relay's IPv4 address counts with the relay's port, its IPv6 one alone.
bool FieldsMatch(const Page& p, int at, const Layout& layout, const Identity& c)
{
    // Read in a pass of its own because the relay port comes after the relay addresses in the
    // tables, and the IPv4 test below needs the result. It stays true for a layout without a relay
    // port.
    bool relayPort = true;
    bool relaySeen = false, relay = false;
    bool addressSeen = false, address = false;
    bool resolveSeen = false, resolve = false;
    for (int i = 0; i < layout.count; ++i) {
        const Field& f = layout.fields[i];
        if (f.compare == V::RelayPort)
            relayPort = U16(p, at + f.offset) == c.sms.port;
    }
    for (int i = 0; i < layout.count; ++i) {
        const Field& f = layout.fields[i];
        switch (f.compare) {
        case V::One:
            if (p[at + f.offset] != 1)
                return false;
            break;
        case V::Channel:
            if (p[at + f.offset] != c.channelNo)
                return false;
            break;
        case V::LoginPort:
            if (U16(p, at + f.offset) != c.login.port)
                return false;
            break;
        case V::DevicePort:
            if (U16(p, at + f.offset) != c.devicePort)
                return false;
            break;
        case V::RelayAddress:
            relaySeen = true;
            relay = relay || (SameText(p, at, f, c.sms.address) && (f.type != F::Ipv4Text || relayPort));
            break;
        case V::Address:
            addressSeen = true;
            address = address || SameText(p, at, f, c.login.address);
            break;
        case V::ResolveID:
            resolveSeen = true;
            // Compared without SameText's test for empty text, so a camera with an empty resolve
            // ID matches a blank field.
            resolve = resolve || Text(p, at + f.offset, f.size) == c.login.resolveID;
            break;
        default:
            break;
        }
    }
    // A value that the layout does not compare is not asked for. One that it does compare needs a
    // single matching field, so an IPv4 address is not refused because the IPv6 field beside it is
    // blank.
    return (!relaySeen || relay) && (!addressSeen || address) && (!resolveSeen || resolve);
}

// The index of a direct entry's device record on its page; -1 when the
// number is out of the page's range.
int DirectRecord(const Page& p, int page, int e, bool cvr)
{
    // CVR record numbers run on across the pages, so the share of the earlier pages is taken off
    // before the range check. Elsewhere the numbers start again at 1 on the page. An unused
    // entry's 0 ends as -1 here.
    const int n = RecordNumber(p, e, cvr) - (cvr ? page * kChannelsPerPage : 0);
    if (n < 1 || n > kChannelsPerPage)
        return -1;
    // On a CVR the record lies at the entry's own index, and the number is only checked for range.
    // Elsewhere number 1 is record 0.
    return cvr ? e : n - 1;
}

bool EntryMatches(const Page& p, int page, int e, bool cvr, const Identity& c)
{
    const Layout* layout = EntryLayout(p[EntryAt(e)]);
    // An smsID of -1 stands for a camera without a relay. The kind has to fit before any field is
    // read, because the same offset holds different values in different layouts.
    if (layout == nullptr || layout->relay != (c.smsID != -1) || layout->loginMode != c.login.loginMode)
        return false;
    if (!FieldsMatch(p, EntryAt(e), *layout, c))
        return false;
    if (layout->kind != KindDirect)
        return true;
    const int r = DirectRecord(p, page, e, cvr);
    return r >= 0 && FieldsMatch(p, RecordAt(r), kRecordLayout, c);
}

// Where an entry's user name and password lie (for a direct entry, in its
// device record, whose start `at` gives); false for an entry that holds none.
bool CredentialFields(const Page& p, int page, int e, bool cvr, int& at, const Field*& user, const Field*& password)
{
    const Layout* layout = EntryLayout(p[EntryAt(e)]);
    if (layout == nullptr)
        return false;
    at = EntryAt(e);
    if (layout->kind == KindDirect) {
        const int r = DirectRecord(p, page, e, cvr);
        if (r < 0)
            return false;
        // Layout and start are switched together, since the field offsets of a device record count
        // from the record's start and not from the entry's.
        layout = &kRecordLayout;
        at = RecordAt(r);
    }
    user = FieldOf(*layout, V::UserName);
    password = FieldOf(*layout, V::Password);
    return user != nullptr && password != nullptr;
}

bool EntryUsed(const Page& p, int e, bool cvr)
{
    const int kind = p[EntryAt(e)];
    // KindDirect is 0, the same as a zeroed entry, so only a record number tells a used direct
    // entry from a free one. The other known kinds are in use by their kind alone, and an unknown
    // kind counts as unused.
    return EntryLayout(kind) != nullptr && (kind != KindDirect || RecordNumber(p, e, cvr) != 0);
}

bool RecordHasAddress(const Page& p, int r, const std::string& address)
{
    for (int i = 0; i < kRecordLayout.count; ++i) {
        const Field& f = kRecordLayout.fields[i];
        if (f.compare == V::Address && SameText(p, RecordAt(r), f, address))
            return true;
    }
    return false;
}

// A device record cleared and filled with the camera's login.
void FillDeviceRecord(Page& p, int r, const Identity& camera)
{
    // WriteFields fills just one of the address fields, so without this an old address of another
    // form would stay in the record and could still match.
    std::memset(p.data() + RecordAt(r), 0, kDeviceRecordSize);
    Values values;
    values.camera = &camera;
    WriteFields(p, RecordAt(r), kRecordLayout, values);
}

} // namespace

const Layout* EntryLayout(int kind)
{
    for (const Layout& layout : kEntryLayouts) {
        if (layout.kind == kind)
            return &layout;
    }
    return nullptr;
}

const Layout& DeviceRecordLayout() { return kRecordLayout; }

Page EmptyPage() { return Page(kPageSize, 0); }

int PageCountOf(const Page& first)
{
    if (first.size() < static_cast<size_t>(kPageSize))
        return 1;
    // A stored 0 is read as one page, and a larger count is cut at kMaxPages, so the result is
    // usable as a loop limit.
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
    // Channel 1 is page 0, entry 0. Both outputs are set even when the page turns out not to be
    // there, so use them only when the result is true.
    page = (channel - 1) / kChannelsPerPage;
    entry = (channel - 1) % kChannelsPerPage;
    return page < table.pageCount && page < static_cast<int>(table.pages.size()) &&
           table.pages[page].size() == static_cast<size_t>(kPageSize);
}

// Walks the entries in channel order and stops at the first that matches. With matchOnly the table
// is left as it is, but credentialsDiffer still reports a different user name or password. The
// page in the result is set only when they differ.
MatchResult MatchNVRChannel(Table& table, const Identity& camera, bool matchOnly)
{
    MatchResult result;
    // The table may hold fewer pages than its page count says, so the smaller number limits the
    // loop; pages of another size are skipped below.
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
            int at = 0;
            const Field* user = nullptr;
            const Field* password = nullptr;
            if (CredentialFields(page, p, e, table.cvr, at, user, password) &&
                (Text(page, at + user->offset, user->size) != camera.login.userName ||
                 Text(page, at + password->offset, password->size) != camera.login.password)) {
                result.credentialsDiffer = true;
                result.page = p;
                if (!matchOnly) {
                    // For a direct entry these fields lie in the device record, so outside a CVR
                    // the new login holds for all entries that share the record.
                    PutText(page, at + user->offset, user->size, camera.login.userName);
                    PutText(page, at + password->offset, password->size, camera.login.password);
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
    // Kept before the byte is overwritten, because it decides which layout's size is cleared and
    // whether a device record is involved.
    const int kind = page[at];
    page[at] = KindDirect;
    const Layout* layout = EntryLayout(kind);
    // Without a known layout there is no size to clear, so resetting the kind byte is all that is
    // done.
    if (layout == nullptr)
        return true;
    // Taken before the entry is cleared, because the number says which device record to look at
    // below.
    const int number = RecordNumber(page, e, table.cvr);
    std::memset(page.data() + at + kEntryHeadSize, 0, static_cast<size_t>(layout->size));
    if (kind != KindDirect)
        return true;
    // On a CVR no other entry uses this record, so it can be cleared without a search.
    if (table.cvr) {
        std::memset(page.data() + RecordAt(e), 0, kDeviceRecordSize);
        return true;
    }
    // Elsewhere several channels of one device can point to the same record, so it is cleared only
    // with its last user. If entries 0 and 3 both hold number 2, removing entry 0 keeps record 1,
    // and removing entry 3 afterwards clears it.
    bool shared = false;
    for (int other = 0; other < kChannelsPerPage && !shared; ++other)
        shared = other != e && page[EntryAt(other)] == KindDirect && RecordNumber(page, other, false) == number;
    if (!shared && number >= 1 && number <= kChannelsPerPage)
        std::memset(page.data() + RecordAt(number - 1), 0, kDeviceRecordSize);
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
    // Outside a CVR the limit is the number of channels on one page, however many pages were
    // counted.
    return used >= (table.cvr ? kMaxDigitalChannels : kChannelsPerPage);
}

// Finds the first free entry, picks the layout by login mode and relay, and then writes the entry
// and, for a direct camera, its device record when needed. Each return of false comes before the
// first write, so the table is then unchanged, but pageOut and channelOut may already be set.
bool AddChannelToTable(Table& table, const Identity& camera, int& pageOut, int& channelOut)
{
    const int pages = std::min<int>(table.pageCount, static_cast<int>(table.pages.size()));
    if (pages < 1 || table.pages[0].size() != static_cast<size_t>(kPageSize))
        return false;
    // The start channel counts from 1: a value of 33 rules out slots 0 to 31. Widening before the
    // subtraction turns a stored 0 into -1, which rules out nothing, and keeps it from wrapping to
    // a huge slot number.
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
    pageOut = p;
    channelOut = p * kChannelsPerPage + e + 1;

    Values values;
    values.camera = &camera;
    const bool relay = camera.smsID != -1;
    const Layout* layout = nullptr;
    for (const Layout& l : kEntryLayouts) {
        if (layout == nullptr && l.relay == relay && l.loginMode == login.loginMode)
            layout = &l;
    }
    if (layout == nullptr)
        return false;
    if (layout->kind != KindDirect) {
        // No field table covers the kind byte, so it is set here. A direct camera needs no such
        // step, because a free entry already has kind 0.
        page[at] = static_cast<std::uint8_t>(layout->kind);
        WriteFields(page, at, *layout, values);
        return true;
    }
    if (table.cvr) {
        // A CVR keeps one device record per entry, numbered after its slot.
        if (page[RecordAt(e)] != 0)
            return false;
        const int number = p * kChannelsPerPage + e + 1;
        // Splits the number the way RecordNumber joins it: 300 is stored as low 44 and high 1.
        values.recordLow = number % 256;
        values.recordHigh = number / 256;
        WriteFields(page, at, *layout, values);
        FillDeviceRecord(page, e, camera);
        return true;
    }
    // The device's record on this page, when it has one; else a free one.
    int existing = -1;
    int free = -1;
    const int portAt = OffsetOf(kRecordLayout, V::LoginPort);
    for (int r = 0; r < kChannelsPerPage; ++r) {
        const int rec = RecordAt(r);
        // The first byte of a record is its enable byte, so nonzero means in use. A record is
        // reused when login port and address agree; user name and password are not compared.
        if (existing < 0 && page[rec] != 0 && U16(page, rec + portAt) == login.port &&
            RecordHasAddress(page, r, login.address))
            existing = r;
        if (free < 0 && page[rec] == 0)
            free = r;
    }
    if (existing >= 0) {
        // The same camera channel may already be reached through this record. Its channel is then
        // reported in place of the free entry found above, and nothing is written, which avoids a
        // second entry for it.
        for (int other = 0; other < kChannelsPerPage; ++other) {
            const int o = EntryAt(other);
            if (page[o] == KindDirect && RecordNumber(page, other, false) == existing + 1 &&
                page[o + OffsetOf(DirectLayout(), V::Channel)] == camera.channelNo) {
                channelOut = p * kChannelsPerPage + other + 1;
                return true;
            }
        }
        // Numbers count from 1 because 0 marks a free entry. Only the entry is written, so the
        // reused record keeps the login stored in it.
        values.recordLow = existing + 1;
        WriteFields(page, at, *layout, values);
        return true;
    }
    if (free < 0)
        return false;
    values.recordLow = free + 1;
    WriteFields(page, at, *layout, values);
    FillDeviceRecord(page, free, camera);
    return true;
}

// The block covers one page: the slot is the channel's place on its page, but the number stored in
// it is the whole channel. The caller must pass the block that belongs to PageOfChannel(channel),
// since nothing here checks it.
void SetCvrChannelHdd(std::uint8_t* block, int channel, int hdd)
{
    if (block == nullptr || channel < 1)
        return;
    std::uint8_t* entry = block + kCvrStatusOffset + ((channel - 1) % kChannelsPerPage) * kCvrStatusSize;
    entry[0] = 1;
    const std::uint16_t number = static_cast<std::uint16_t>(channel);
    std::memcpy(entry + kCvrChannelOffset, &number, 2);
    const std::int32_t disk = hdd;
    std::memcpy(entry + kCvrHddOffset, &disk, 4);
}

// Reads the disk from the channel's slot without looking at the slot's first byte or stored
// channel number. A null block or a channel below 1 gives -1.
int CvrChannelHdd(const std::uint8_t* block, int channel)
{
    if (block == nullptr || channel < 1)
        return -1;
    std::int32_t disk = -1;
    std::memcpy(&disk, block + kCvrStatusOffset + ((channel - 1) % kChannelsPerPage) * kCvrStatusSize + kCvrHddOffset,
                4);
    return disk;
}

std::vector<int> HddNumbers(const std::uint8_t* block, int size)
{
    std::vector<int> numbers;
    if (block == nullptr || size < 8)
        return numbers;
    std::uint32_t count = 0;
    std::memcpy(&count, block + 4, 4);
    // Only whole items of 144 bytes count: a size of 300 leaves 292 after the head, so 2 fit. The
    // size test above keeps the subtraction from going below zero before the cast.
    const std::uint32_t fits = static_cast<std::uint32_t>((size - 8) / 144);
    // The stored count is limited both by the 33 items accepted at most and by what the block can
    // hold, so a large count cannot lead past the end.
    count = std::min<std::uint32_t>({count, 33u, fits});
    for (std::uint32_t i = 0; i < count; ++i) {
        std::int32_t number = 0;
        std::memcpy(&number, block + 8 + i * 144, 4);
        numbers.push_back(number);
    }
    return numbers;
}

} // namespace ChannelTable
