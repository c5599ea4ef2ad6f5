// The texts of the client and device log codes: every listed code, nothing
// for any other code, and the translation contexts they are looked up in.

#include <functional>
#include <iterator>
#include <memory>
#include <set>

#include <QCoreApplication>
#include <QTranslator>
#include <gtest/gtest.h>

#include "ui/LocalLog/Search/ClientLogTexts.h"
#include "ui/LocalLog/Search/DeviceLogSearch.h"
#include "ui/LocalLog/Search/RemoteLogTrans.h"

namespace {

// Checks the lookups that turn numeric log codes into display texts, for client logs and for
// device logs. The tables hold the expected code and text pairs, and ExpectTable runs a lookup
// against one of them, both for the listed codes and for the gaps between and around them. Further
// tests cover the names of the log kinds in both directions, the printing of device times, and the
// translation context that reaches Qt. The last test installs a translator for the whole
// application and must remove it again, because the other tests expect the plain source texts.
struct CodeCase
{
    int code;
    const char* text;
};

// The gaps count as much as the entries: 11 and 307 are left out here, so ExpectTable demands an
// empty text for them. A code added to the lookup has to be added here too, or the sweep over the
// gaps fails.
const CodeCase kAlarmTypes[] = {
    {0, "Sensor Alarm"},
    {1, "HDD Full Alarm"},
    {2, "Video lost Alarm"},
    {3, "Motion Detection Alarm"},
    {4, "HDD unFormatted Alarm"},
    {5, "HDD R/W error Alarm"},
    {6, "Video tampering Alarm"},
    {7, "Video Standard Mismatch Alarm"},
    {8, "Illegal Access Alarm"},
    {9, "Video Signal error Alarm"},
    {10, "Alarm for record error Alarm"},
    {12, "Raid exception Alarm"},
    {13, "Input/recording resolution mismatch"},
    {300, "Remove board from Matrix Alarm"},
    {301, "Insert board to Matrix Alarm"},
    {302, "Matrix temperature reach topmost Alarm"},
    {303, "Matrix temperature reach lowest Alarm"},
    {304, "Matrix fan exception Alarm"},
    {305, "Matrix subsystem exception Alarm"},
    {306, "Matrix Illegal Access Alarm"},
    {308, "Matrix font panel exception Alarm"},
    {800, "Unknown AUX Alarm"},
    {801, "PIR AUX Alarm"},
    {802, "Wireless AUX Alarm"},
    {803, "Help AUX Alarm"},
};

// The codes come in blocks with holes inside them, such as 3, 7, 1710 to 1712, 1715 and 1717, and
// the holes must give an empty text. The number of entries is also asserted in ClientLogCodes, so
// adding or removing a line means changing that count as well.
const CodeCase kOperationTypes[] = {
    {0, "Add device"},
    {1, "Modify device"},
    {2, "Remove device"},
    {4, "Add NVR"},
    {5, "Modify NVR"},
    {6, "Remove NVR"},
    {8, "Add MSM"},
    {9, "Modify MSM"},
    {10, "Remove MSM"},
    {11, "Add decoder"},
    {12, "Modify decoder"},
    {13, "Remove decoder"},
    {31, "Add TV Wall"},
    {32, "Modify TV Wall"},
    {33, "Remove TV Wall"},
    {34, "Config TV Wall"},
    {100, "Add Group"},
    {101, "Modify Group"},
    {102, "Remove Group"},
    {103, "Import Stream"},
    {104, "Modify Stream"},
    {105, "Export Stream"},
    {200, "Start Preview"},
    {201, "Stop Preview"},
    {202, "Start Group Cycling"},
    {203, "Pause Group Cycling"},
    {204, "Preview Snapshot"},
    {205, "Start Preview Record"},
    {206, "Stop Preview Record"},
    {207, "Stop Group Cycling"},
    {208, "Recovery Group Cycling"},
    {209, "Start Custom View Cycling"},
    {210, "Pause Custom View Cycling"},
    {211, "Stop Custom View Cycling"},
    {212, "Recovery Custom View Cycling"},
    {213, "Start Default View Cycling"},
    {214, "Pause Default View Cycling"},
    {215, "Stop Default View Cycling"},
    {216, "Recovery Default View Cycling"},
    {300, "PTZ control"},
    {400, "Start Voice Talk"},
    {401, "Stop Voice Talk"},
    {500, "Automatic Synchronize Time"},
    {601, "Record Param config"},
    {610, "Event Param config"},
    {802, "Start Playback"},
    {803, "Stop Playback"},
    {804, "Start Playback Download"},
    {805, "Stop Playback Download"},
    {806, "Playback Snapshot"},
    {807, "Start Playback Clip"},
    {808, "Stop Playback Clip"},
    {900, "Preview Snapshot File"},
    {1100, "Snapshot File Backup"},
    {1101, "Record File Backup"},
    {1102, "Database Backup"},
    {1103, "Database Revert"},
    {1218, "Server Config"},
    {1300, "Log Search"},
    {1400, "Log Backup"},
    {1500, "Add Emap"},
    {1501, "Modify Emap"},
    {1502, "Remove Emap"},
    {1503, "Add Hotspot"},
    {1504, "Modify Hotspot"},
    {1505, "Remove Hotspot"},
    {1506, "Add HotZone"},
    {1507, "Modify HotZone"},
    {1508, "Remove HotZone"},
    {1600, "Email Send Success"},
    {1601, "Email Send Failed"},
    {1700, "Config Dynamic Decoding"},
    {1701, "Start Dynamic Decoding"},
    {1702, "Stop Dynamic Decoding"},
    {1703, "Config Cycle Decode"},
    {1704, "Start Cycle Decode"},
    {1705, "Stop Cycle Decode"},
    {1706, "Pause Cycle Decode"},
    {1707, "Resume Cycle Decode"},
    {1708, "Open DecodingSound"},
    {1709, "Stop DecodingSound"},
    {1713, "Open Float Window"},
    {1714, "Close Float Window"},
    {1716, "Combine Screen"},
    {1718, "Scatter Screen"},
    {1719, "Call Layout"},
    {1720, "Initialize Layout"},
    {1721, "Save Layout"},
    {1722, "Modify Layout"},
    {1723, "Start Passive Decoding"},
    {1724, "Stop Passive Decoding"},
    {1800, "Local Param Config"},
    {1900, "Add User"},
    {1901, "Remove User"},
    {1902, "Modify User"},
    {2000, "Broadcast"},
    {2100, "Alarm On Guard"},
    {2101, "Alarm Off Guard"},
};

const CodeCase kSystemTypes[] = {
    {0, "User Login"},
    {1, "User Logout"},
    {2, "Lock"},
    {3, "UnLock"},
};

// The texts are compared character for character, and they are also the source strings handed to
// the translator. A change of spelling in the lookup therefore shows up here as a failure.
const CodeCase kServerTypes[] = {
    {0, "EncodeDevice"},    {1, "DecodeDevice"},    {2, "StorageServer"},   {3, "StreamMediaServer"},
    {4, "CascadingServer"}, {5, "EncodeSubsystem"}, {6, "DeocdeSubsystem"},
};

// The codes are not contiguous: they jump from 2 to 7, from 17 to 20, and pass over 21. A lookup
// that simply indexed a packed array by code would give wrong texts from 7 on.
const CodeCase kObjectTypes[] = {
    {0, "Camera"},        {1, "Alarm Input"}, {2, "Decode Output"},   {7, "User"},
    {8, "EMap"},          {9, "HotZone"},     {10, "Camera HotSpot"}, {11, "Alarm Input HotSpot"},
    {12, "Default View"}, {13, "Group"},      {14, "TV Wall"},        {15, "Float Window"},
    {16, "Screen"},       {17, "Layout"},     {20, "SubBoard"},       {22, "SubSystem"},
    {23, "Optical"},
};

// Major codes start at 1, so 0 must give no text. The same number is the first argument of
// GetMinorTypeText and picks which of the four minor tables below applies.
const CodeCase kMajorTypes[] = {
    {1, "Alarm"},
    {2, "Exception"},
    {3, "Operation"},
    {4, "Information"},
};

const CodeCase kAlarmMinorTypes[] = {
    {0x1, "Alarm Input"},
    {0x2, "Alarm Output"},
    {0x3, "Motion Detection Starts"},
    {0x4, "Motion Detection Stops"},
    {0x5, "Video Tampering Starts"},
    {0x6, "Video Tampering Stops"},
    {0x7, "VCA Alarm Starts"},
    {0x8, "VCA Alarm Stops"},
    {0x9, "ITS Alarm Starts"},
    {0xa, "ITS Alarm Stops"},
};

// 0x2c and 0x30 are missing inside the block and are expected to be empty. The block starts at
// 0x21, directly after nothing from the alarm table, which ends at 0xa, so these two tables share
// no code.
const CodeCase kExceptionMinorTypes[] = {
    {0x21, "Video Lost"},
    {0x22, "Illegal Access"},
    {0x23, "HDD Full"},
    {0x24, "HDD Fault"},
    {0x25, "DCD Lost"},
    {0x26, "IP Address Conflict"},
    {0x27, "Network Broken"},
    {0x28, "Record Fault"},
    {0x29, "IPC Link Disconnect"},
    {0x2a, "Video Input Exception"},
    {0x2b, "IPC Address Conflict"},
    {0x2d, "Capture Error"},
    {0x2e, "Video Out Standard Mismatch"},
    {0x2f, "Input/recording resolution mismatch"},
    {0x31, "Fan Abnormal"},
    {0x32, "Fan Resume"},
    {0x33, "Subsystem reboot abnormal"},
    {0x34, "Start Buzzer"},
    {0x35, "Net Abnormal"},
    {0x36, "Memory Abnormal"},
    {0x37, "File Abnormal"},
    {0x38, "Pannel Abnormal"},
    {0x39, "Pannel Resume"},
    {0x3a, "RS485 Device Abnormal"},
    {0x3b, "RS485 Device Revert"},
};

// The codes are hexadecimal, so 0x209 is not followed directly by 0x210: the six codes 0x20a to
// 0x20f lie between them and must be empty. The same holds for 0x218 to 0x255, before the last
// entry. The number of entries is asserted in DeviceLogCodes and has to be kept in step.
const CodeCase kOperationMinorTypes[] = {
    {0x41, "Turn On"},
    {0x42, "Trun Off"},
    {0x43, "Illegal Shutdown"},
    {0x44, "Local Reboot Device"},
    {0x50, "Local Login"},
    {0x51, "Local Logout"},
    {0x52, "Local Settings"},
    {0x53, "Local Playback by File"},
    {0x54, "Local Playback by Time"},
    {0x55, "Local Start Recording"},
    {0x56, "Local Stop Recording"},
    {0x57, "Local PTZ Control"},
    {0x58, "Local Preview"},
    {0x59, "Local Configuration Time"},
    {0x5a, "Local Upgrade"},
    {0x5b, "Local Export Recording Files"},
    {0x5c, "Local Formating HDD"},
    {0x5d, "Local Export Config File"},
    {0x5e, "Local Import Config File"},
    {0x5f, "Local Backup File"},
    {0x60, "Local Lock Recording Files"},
    {0x61, "Local Unlock Recording Files"},
    {0x62, "Manually Clear and Trigger Alarm Locally"},
    {0x63, "Local Add IPC"},
    {0x64, "Local Delete IPC"},
    {0x65, "Local Configure IPC"},
    {0x66, "Local Start Backup"},
    {0x67, "Local Stop Backup"},
    {0x68, "Local Backup Start Time"},
    {0x69, "Local Backup End Time"},
    {0x6a, "Add Local Net Disk"},
    {0x6b, "Delete Local Net Disk"},
    {0x6c, "Configure Local Net Disk"},
    {0x6d, "Local Operation: Restore Password"},
    {0x70, "Remote Login"},
    {0x71, "Remote Logout"},
    {0x72, "Remote Start Recording"},
    {0x73, "Stop Start Recording"},
    {0x74, "Establish Transparent Channel"},
    {0x75, "Disconnect Transparent Channel"},
    {0x76, "Get Parameters Remotely"},
    {0x77, "Set Parameters Remotely"},
    {0x78, "Get Status Remotely"},
    {0x79, "Arm Software Remotely"},
    {0x7a, "Disarm Software Remotely"},
    {0x7b, "Remote Reboot"},
    {0x7c, "Voice Talking Starts"},
    {0x7d, "Voice Talking Ends"},
    {0x7e, "Remote Upgrade"},
    {0x7f, "Playback by File Remotely"},
    {0x80, "Playback by Time Remotely"},
    {0x81, "PTZ Control Remotely"},
    {0x82, "Remote Format HDD"},
    {0x83, "Remote Shutdown"},
    {0x84, "Remote Lock File"},
    {0x85, "Remote Unlock File"},
    {0x86, "Remote Export Config File"},
    {0x87, "Remote Import Config File"},
    {0x88, "Export Recording Files Remotely"},
    {0x89, "Remote Manual Alarm"},
    {0x8a, "Remote Add IPC"},
    {0x8b, "Remote Delete IPC"},
    {0x8c, "Remote Configure IPC"},
    {0x8d, "Intelligent LIB Restart"},
    {0x8e, "Add Net Disk Remotely"},
    {0x8f, "Delete Net Disk Remotely"},
    {0x90, "Configure Net Disk Remotely"},
    {0x91, "kavrit zhuan yong"},
    {0x92, "kavrit zhuan yong"},
    {0x93, "kavrit zhuan yong"},
    {0x94, "kavrit zhuan yong"},
    {0x95, "Local Operation: Export Picture File"},
    {0x96, "Remote Operation: Export Picture File"},
    {0xa0, "Subsystem reboot"},
    {0xa1, "Start transfer video"},
    {0xa2, "Stop transfer video"},
    {0xa3, "Set all subsystem"},
    {0xa4, "Get all subsystem"},
    {0xa5, "Set plan array"},
    {0xa6, "Get plan array"},
    {0xa7, "Start transfer audio"},
    {0xa8, "Stop transfer audio"},
    {0xa9, "Login Code Spitter"},
    {0xaa, "Logout Code Spitter"},
    {0xb0, "Start dynamic decode"},
    {0xb1, "Stop dynamic decode"},
    {0xb2, "Get cycle configuration"},
    {0xb3, "Set cycle configuration"},
    {0xb4, "Start cycle decode"},
    {0xb5, "Stop cycle decode"},
    {0xb6, "Get decode channel status"},
    {0xb7, "Get decode channel information"},
    {0xb8, "Start passive decode"},
    {0xb9, "Stop passive decode"},
    {0xba, "Control passive decode"},
    {0xbb, "Reconnect passive decode"},
    {0xbc, "Get decode channel switch"},
    {0xbd, "Set decode channel switch"},
    {0xbe, "Control decode channel scale"},
    {0xbf, "Set remote replay"},
    {0xc0, "Get remote replay"},
    {0xc1, "Control remote replay"},
    {0xc2, "Set display configuration"},
    {0xc3, "Get display configuration"},
    {0xc4, "Set plan table"},
    {0xc5, "Get plan table"},
    {0xc6, "Start PPPOE"},
    {0xc7, "Stop PPPOE"},
    {0xc8, "UpLoad LOGO"},
    {0x101, "Local Set Auto-Rebuild"},
    {0x102, "Local Config Hot-Spare Disk"},
    {0x103, "Local Create Array"},
    {0x104, "Local Delete Array"},
    {0x105, "Local Migrate Array"},
    {0x106, "Local Rebuild Array"},
    {0x107, "Local Quick Config"},
    {0x108, "Local Create Virtual Disk"},
    {0x109, "Local Delete Virtual Disk"},
    {0x10a, "Local Repair Virtual Disk"},
    {0x10b, "Local Expand Virtual Disk"},
    {0x10c, "Local RAID Adapter Upgrade"},
    {0x111, "Remote Set Auto-Rebuild"},
    {0x112, "Remote Config Hot-Spare Disk"},
    {0x113, "Remote Create Array"},
    {0x114, "Remote Delete Array"},
    {0x115, "Remote Migrate Array"},
    {0x116, "Remote Rebuild Array"},
    {0x117, "Remote Quick Config"},
    {0x118, "Remote Create Virtual Disk"},
    {0x119, "Remote Delete Virtual Disk"},
    {0x11a, "Remote Repair Virtual Disk"},
    {0x11b, "Remote Expand Virtual Disk"},
    {0x11c, "Remote RAID Adapter Upgrade"},
    {0x121, "Local Operation: Start Capture"},
    {0x122, "Local Operation: Stop Capture"},
    {0x126, "Local Operation: Operate Label"},
    {0x131, "Remote Operation: Start Capture"},
    {0x132, "Remote Operation: Stop Capture"},
    {0x136, "Remote Operation: Operate Tag"},
    {0x205, "Display logo"},
    {0x206, "Hide logo"},
    {0x207, "Decode channel delay level setup"},
    {0x208, "Bigscreen display area setup"},
    {0x209, "Vedio source cut"},
    {0x210, "Basemap setup"},
    {0x211, "Basemap download"},
    {0x212, "Basemap cut"},
    {0x213, "Electic enlarge operation"},
    {0x214, "Output resolution setup"},
    {0x215, "Trancsparency setup"},
    {0x216, "OSD setup"},
    {0x217, "Restore status"},
    {0x256, "Picture preview"},
};

// All of these codes also occur in the operation table with other texts. For example, 0xa1 is "HDD
// Information" here but "Start transfer video" there. A minor code thus has no meaning without its
// major type, and the two tables cannot be merged.
const CodeCase kInformationMinorTypes[] = {
    {0xa1, "HDD Information"},
    {0xa2, "SMART Information"},
    {0xa3, "Start Recording"},
    {0xa4, "Stop Recording"},
    {0xa5, "Recording Timeout"},
    {0xa6, "Device Connect the front-end(IPC,etc.)"},
    {0xa7, "Device Disconnect the front-end(IPC,etc.)"},
    {0xa8, "Network HDD Information"},
    {0xa9, "Raid Information"},
    {0xaa, "Server Status Information"},
    {0xb3, "Start Capture"},
    {0xb4, "Stop Capture"},
    {0xb5, "Delete Expired Picture Files"},
};

// Every listed code gives its text; every other code of [low, high] none.
template <std::size_t N>
void ExpectTable(const CodeCase (&table)[N], const std::function<QString(int)>& text, int low, int high,
                 const char* name)
{
    // Collects the codes seen in the first loop so that the second can skip them. A set drops
    // duplicates silently, so a code entered twice with the same text passes here and would show
    // only in a check of the table size.
    std::set<int> listed;
    // This loop does not look at low and high, so a listed code outside the range is still
    // compared. The expectations do not stop the run, and one pass reports all mismatches, with
    // the table name and the code to tell them apart.
    for (const CodeCase& c : table) {
        listed.insert(c.code);
        EXPECT_EQ(text(c.code), QString::fromLatin1(c.text)) << name << " " << c.code;
    }
    // Both ends are included. For the system table with -5 to 100, the codes 0 to 3 are skipped
    // and the other 102 must give an empty text.
    for (int code = low; code <= high; ++code) {
        if (!listed.count(code)) {
            EXPECT_TRUE(text(code).isEmpty()) << name << " " << code << ": " << text(code).toStdString();
        }
    }
}

// Marks every text with the context it was looked up in.
class CContextTranslator : public QTranslator
{
public:
    // No translation file is loaded, so the base class would report this translator as empty. Qt
    // asks this when a translator is installed, and the override makes it count as one with
    // content.
    bool isEmpty() const override { return false; }
    // Joins context and source with a colon, so looking up "Optical" in QObject gives
    // "QObject:Optical". An empty source still yields "QObject:", which lets a test tell an empty
    // text that went through translation from one that was returned without a lookup. The
    // disambiguation and the plural number are ignored.
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        return QString::fromLatin1(context) + ":" + QString::fromLatin1(source);
    }
};

TEST(LogTextsTest, ClientLogCodes)
{
    // The ranges start below zero to catch a lookup without a lower bound, and end above the
    // highest listed code: 803 is the last alarm code and the sweep goes on to 1000. A new code
    // beyond the upper end needs a larger range for its neighbours to be checked.
    ExpectTable(kAlarmTypes, GetAlarmLogTypeText, -5, 1000, "alarm");
    ExpectTable(kOperationTypes, GetOperationLogTypeText, -5, 2300, "operation");
    ExpectTable(kSystemTypes, GetSystemLogTypeText, -5, 100, "system");
    ExpectTable(kServerTypes, GetServerTypeText, -5, 100, "server");
    ExpectTable(kObjectTypes, GetObjectTypeText, -5, 100, "object");
    // ExpectTable cannot notice an entry that was dropped from both the table and the lookup,
    // since the code then counts as a gap that is correctly empty. The fixed count does notice it.
    EXPECT_EQ(std::size(kOperationTypes), 98u);
}

TEST(LogTextsTest, LogKindNamesBothWays)
{
    const char* const names[] = {"AlarmLog", "OperationLog", "SystemLog"};
    // Kinds 0, 1 and 2 are turned into a name and back. No translator is installed here, so the
    // name comes back as its source text and can be compared with the literals.
    for (int kind = 0; kind < 3; ++kind) {
        QString name = "unchanged";
        EXPECT_TRUE(GetLogKindName(name, kind));
        EXPECT_EQ(name, names[kind]);
        // 7 is not a valid kind, nor is it the value for an unknown name, so the check also proves
        // that the call wrote its result.
        int back = 7;
        LogKindFromName(name, back);
        EXPECT_EQ(back, kind);
    }
    // These are the values just outside the valid range 0 to 2. On failure the function returns
    // false and must leave the caller's string as it was, which the preset text makes visible.
    for (int kind : {-1, 3}) {
        QString name = "unchanged";
        EXPECT_FALSE(GetLogKindName(name, kind));
        EXPECT_EQ(name, "unchanged");
    }
    // Matching is exact: another case, a trailing space, an empty name and a mere prefix are all
    // rejected. Unlike the opposite direction, which leaves its output alone on failure, this one
    // reports an unknown name by writing -1.
    for (const char* other : {"alarmlog", "ALARMLOG", "AlarmLog ", "", "Alarm"}) {
        int kind = 7;
        LogKindFromName(other, kind);
        EXPECT_EQ(kind, -1) << other;
    }
}

TEST(LogTextsTest, DeviceLogCodes)
{
    const Orka6300::CRemoteLogTrans trans;
    // ExpectTable passes a single code, so the lambdas bind the object and, for the minor tables,
    // the fixed major type. They capture by reference, which is fine because they are used only
    // during the call.
    ExpectTable(
        kMajorTypes, [&](int c) { return trans.GetMajorTypeText(c); }, -5, 100, "major");
    // The upper end 0x300 is shared by the four minor tables and lies above 0x256, the highest
    // code in any of them. Sweeping the alarm type over the full range also shows that codes of
    // the other three tables do not leak into it.
    ExpectTable(
        kAlarmMinorTypes, [&](int c) { return trans.GetMinorTypeText(1, c); }, -5, 0x300, "alarm minor");
    ExpectTable(
        kExceptionMinorTypes, [&](int c) { return trans.GetMinorTypeText(2, c); }, -5, 0x300, "exception minor");
    ExpectTable(
        kOperationMinorTypes, [&](int c) { return trans.GetMinorTypeText(3, c); }, -5, 0x300, "operation minor");
    ExpectTable(
        kInformationMinorTypes, [&](int c) { return trans.GetMinorTypeText(4, c); }, -5, 0x300, "information minor");
    // Guards against an entry lost from both the table and the lookup. The loop that follows takes
    // the first code of each minor table, 0x1, 0x21, 0x41 and 0xa1, and combines it with major
    // types that do not exist, so a fallback to some default table would be caught.
    EXPECT_EQ(std::size(kOperationMinorTypes), 153u);
    // Each minor table is reached by its major type only.
    for (int major : {0, 5, -1})
        for (int minor : {0x1, 0x21, 0x41, 0xa1})
            EXPECT_TRUE(trans.GetMinorTypeText(major, minor).isEmpty()) << major << " " << minor;
    // The getters for a single major type can also be called directly. One sample each shows that
    // they give the same text as GetMinorTypeText with major 1, 2, 3 and 4.
    EXPECT_EQ(trans.GetAlarmMinorTypeText(0x7), "VCA Alarm Starts");
    EXPECT_EQ(trans.GetExceptionMinorTypeText(0x3b), "RS485 Device Revert");
    EXPECT_EQ(trans.GetOperationMinorTypeText(0x42), "Trun Off");
    EXPECT_EQ(trans.GetInformationMinorTypeText(0xb5), "Delete Expired Picture Files");
}

TEST(LogTextsTest, DeviceTimeTextPrintsTheFieldsAsTheyAre)
{
    const Orka6300::CRemoteLogTrans trans;
    // The fields are given as year, month, day, hour, minute and second. Single digits are padded
    // to two places, so 3 becomes "03".
    EXPECT_EQ(trans.GetTimeText(SdkTime{2013, 3, 5, 8, 4, 9}), "2013-03-05 08:04:09");
    EXPECT_EQ(trans.GetTimeText(SdkTime{2012, 7, 9, 23, 59, 59}), "2012-07-09 23:59:59");
    // These values form no real date or time, yet they are printed unchanged, with the year padded
    // to four digits. Going through a date class that validates or normalises its input would
    // break this case.
    EXPECT_EQ(trans.GetTimeText(SdkTime{999, 13, 0, 24, 60, 61}), "0999-13-00 24:60:61");
}

TEST(LogTextsTest, TextsAreLookedUpInTheirContexts)
{
    CContextTranslator translator;
    // Installation applies to the whole application and needs a live QCoreApplication. From here
    // on, a text that is looked up carries its context as a prefix, so a plain or empty result
    // means that no lookup took place.
    QCoreApplication::installTranslator(&translator);
    const Orka6300::CRemoteLogTrans trans;
    EXPECT_EQ(GetAlarmLogTypeText(0), "QObject:Sensor Alarm");
    EXPECT_EQ(GetObjectTypeText(23), "QObject:Optical");
    QString kind;
    // The name is returned translated, whereas LogKindFromName below accepts the plain source
    // name. A displayed name is therefore not a suitable key for finding the kind again once a
    // translator is active.
    GetLogKindName(kind, 2);
    EXPECT_EQ(kind, "QObject:SystemLog");
    int back = 7;
    LogKindFromName("SystemLog", back);
    EXPECT_EQ(back, 2) << "names are compared untranslated";
    EXPECT_EQ(trans.GetMajorTypeText(3), "QObject:Operation");
    EXPECT_EQ(trans.GetMinorTypeText(3, 0x42), "QObject:Trun Off");
    // 0x45 lies in the gap between 0x44 and 0x50. Without a translator the result is empty, as
    // DeviceLogCodes expects, but here the prefix reveals the lookup. The two checks that follow
    // differ: their results stay empty, so those functions return before any translation.
    EXPECT_EQ(trans.GetMinorTypeText(3, 0x45), "QObject:") << "an unlisted minor type: the empty text, translated";
    EXPECT_TRUE(trans.GetMajorTypeText(5).isEmpty()) << "an unlisted major type is not looked up";
    EXPECT_TRUE(GetServerTypeText(-1).isEmpty());

    DeviceLogEntry entry;
    entry.channel = 3;
    // The context is chosen by the caller of BuildDeviceLogRow, so the same entry is built once
    // for each of the two contexts and the prefix must follow the argument.
    for (const char* context : {"CRemoteLogSearchThread", "CMatrixLogSearchThread"}) {
        // The unique_ptr takes ownership of the row and deletes it at the end of each pass, as no
        // tree view adopts it here.
        std::unique_ptr<OrkaGUIToolkit::CTreeViewItem> row(BuildDeviceLogRow(entry, context));
        // Index 6 is the channel column, and channel 3 is shown with two digits as "03".
        EXPECT_EQ(row->Text(6), QString(context) + ":Channel 03");
    }
    // The translator is a local object and must not stay installed beyond this test, or later
    // lookups would no longer give plain texts. The checks above are EXPECT and not ASSERT, so a
    // failed one does not skip this line.
    QCoreApplication::removeTranslator(&translator);
}

} // namespace
