/*
 * Turns the numeric fields of a device log record into column texts. One table names the major
 * types and four more hold the minor codes, one for each major type; the major type picks the
 * minor table, and the text found is translated at the moment of the call. The class keeps no
 * state, so its methods can be called in any order. A minor code means nothing without its major
 * type: 0xa1 is "HDD Information" under 4 but "Start transfer video" under 3.
 */
#include "ui/LocalLog/Search/RemoteLogTrans.h"

#include "ui/LocalLog/Search/CodeTexts.h"

namespace Orka6300 {

namespace {

// QT_TRANSLATE_NOOP leaves the literal as it is and only marks it for the translation tools, so
// the tables hold source texts and need no translator when the program starts. The context given
// here has to equal the one used at the lookup, or the translation is not found. The codes go
// together with the cases in GetMinorTypeText: a further major type needs an entry here, a minor
// table and a case there.
const CodeText kMajorTypes[] = {
    {1, QT_TRANSLATE_NOOP("QObject", "Alarm")},
    {2, QT_TRANSLATE_NOOP("QObject", "Exception")},
    {3, QT_TRANSLATE_NOOP("QObject", "Operation")},
    {4, QT_TRANSLATE_NOOP("QObject", "Information")},
};

// Minor codes of major type 1, without a gap from 0x1 to 0xa. From 0x3 on they come in pairs, the
// start of an event followed by its stop, such as 0x7 and 0x8. The source text is also the key of
// its translation: changing one letter of it here loses the translation until the translation
// files follow.
const CodeText kAlarmMinorTypes[] = {
    {0x1, QT_TRANSLATE_NOOP("QObject", "Alarm Input")},
    {0x2, QT_TRANSLATE_NOOP("QObject", "Alarm Output")},
    {0x3, QT_TRANSLATE_NOOP("QObject", "Motion Detection Starts")},
    {0x4, QT_TRANSLATE_NOOP("QObject", "Motion Detection Stops")},
    {0x5, QT_TRANSLATE_NOOP("QObject", "Video Tampering Starts")},
    {0x6, QT_TRANSLATE_NOOP("QObject", "Video Tampering Stops")},
    {0x7, QT_TRANSLATE_NOOP("QObject", "VCA Alarm Starts")},
    {0x8, QT_TRANSLATE_NOOP("QObject", "VCA Alarm Stops")},
    {0x9, QT_TRANSLATE_NOOP("QObject", "ITS Alarm Starts")},
    {0xa, QT_TRANSLATE_NOOP("QObject", "ITS Alarm Stops")},
};

// Minor codes of major type 2. The codes have gaps, 0x2c and 0x30, which end as an empty text, so
// an entry has to be found by its code and not by its position: 0x31 is the fifteenth entry, at
// index 14, although 0x31 - 0x21 is 16.
const CodeText kExceptionMinorTypes[] = {
    {0x21, QT_TRANSLATE_NOOP("QObject", "Video Lost")},
    {0x22, QT_TRANSLATE_NOOP("QObject", "Illegal Access")},
    {0x23, QT_TRANSLATE_NOOP("QObject", "HDD Full")},
    {0x24, QT_TRANSLATE_NOOP("QObject", "HDD Fault")},
    {0x25, QT_TRANSLATE_NOOP("QObject", "DCD Lost")},
    {0x26, QT_TRANSLATE_NOOP("QObject", "IP Address Conflict")},
    {0x27, QT_TRANSLATE_NOOP("QObject", "Network Broken")},
    {0x28, QT_TRANSLATE_NOOP("QObject", "Record Fault")},
    {0x29, QT_TRANSLATE_NOOP("QObject", "IPC Link Disconnect")},
    {0x2a, QT_TRANSLATE_NOOP("QObject", "Video Input Exception")},
    {0x2b, QT_TRANSLATE_NOOP("QObject", "IPC Address Conflict")},
    {0x2d, QT_TRANSLATE_NOOP("QObject", "Capture Error")},
    {0x2e, QT_TRANSLATE_NOOP("QObject", "Video Out Standard Mismatch")},
    {0x2f, QT_TRANSLATE_NOOP("QObject", "Input/recording resolution mismatch")},
    {0x31, QT_TRANSLATE_NOOP("QObject", "Fan Abnormal")},
    {0x32, QT_TRANSLATE_NOOP("QObject", "Fan Resume")},
    {0x33, QT_TRANSLATE_NOOP("QObject", "Subsystem reboot abnormal")},
    {0x34, QT_TRANSLATE_NOOP("QObject", "Start Buzzer")},
    {0x35, QT_TRANSLATE_NOOP("QObject", "Net Abnormal")},
    {0x36, QT_TRANSLATE_NOOP("QObject", "Memory Abnormal")},
    {0x37, QT_TRANSLATE_NOOP("QObject", "File Abnormal")},
    {0x38, QT_TRANSLATE_NOOP("QObject", "Pannel Abnormal")},
    {0x39, QT_TRANSLATE_NOOP("QObject", "Pannel Resume")},
    {0x3a, QT_TRANSLATE_NOOP("QObject", "RS485 Device Abnormal")},
    {0x3b, QT_TRANSLATE_NOOP("QObject", "RS485 Device Revert")},
};

// Minor codes of major type 4, with a gap from 0xab to 0xb2. Each code listed here is also in the
// operation table with another meaning: 0xb3 is "Start Capture" here and "Set cycle configuration"
// there. The two tables therefore cannot be merged into one that is searched by the minor code
// alone.
const CodeText kInformationMinorTypes[] = {
    {0xa1, QT_TRANSLATE_NOOP("QObject", "HDD Information")},
    {0xa2, QT_TRANSLATE_NOOP("QObject", "SMART Information")},
    {0xa3, QT_TRANSLATE_NOOP("QObject", "Start Recording")},
    {0xa4, QT_TRANSLATE_NOOP("QObject", "Stop Recording")},
    {0xa5, QT_TRANSLATE_NOOP("QObject", "Recording Timeout")},
    {0xa6, QT_TRANSLATE_NOOP("QObject", "Device Connect the front-end(IPC,etc.)")},
    {0xa7, QT_TRANSLATE_NOOP("QObject", "Device Disconnect the front-end(IPC,etc.)")},
    {0xa8, QT_TRANSLATE_NOOP("QObject", "Network HDD Information")},
    {0xa9, QT_TRANSLATE_NOOP("QObject", "Raid Information")},
    {0xaa, QT_TRANSLATE_NOOP("QObject", "Server Status Information")},
    {0xb3, QT_TRANSLATE_NOOP("QObject", "Start Capture")},
    {0xb4, QT_TRANSLATE_NOOP("QObject", "Stop Capture")},
    {0xb5, QT_TRANSLATE_NOOP("QObject", "Delete Expired Picture Files")},
};

// Minor codes of major type 3, the only table with codes above 0xff. In the disk array block a
// remote operation is its local one plus 0x10: 0x103 creates an array locally, 0x113 remotely; the
// capture codes 0x121 and 0x131 follow the same step. The codes are hexadecimal and 0x209 is
// followed by 0x210, so 0x20a to 0x20f give an empty text. Four codes, 0x91 to 0x94, share one
// text, so a text cannot be turned back into its code.
const CodeText kOperationMinorTypes[] = {
    {0x41, QT_TRANSLATE_NOOP("QObject", "Turn On")},
    {0x42, QT_TRANSLATE_NOOP("QObject", "Trun Off")},
    {0x43, QT_TRANSLATE_NOOP("QObject", "Illegal Shutdown")},
    {0x44, QT_TRANSLATE_NOOP("QObject", "Local Reboot Device")},
    {0x50, QT_TRANSLATE_NOOP("QObject", "Local Login")},
    {0x51, QT_TRANSLATE_NOOP("QObject", "Local Logout")},
    {0x52, QT_TRANSLATE_NOOP("QObject", "Local Settings")},
    {0x53, QT_TRANSLATE_NOOP("QObject", "Local Playback by File")},
    {0x54, QT_TRANSLATE_NOOP("QObject", "Local Playback by Time")},
    {0x55, QT_TRANSLATE_NOOP("QObject", "Local Start Recording")},
    {0x56, QT_TRANSLATE_NOOP("QObject", "Local Stop Recording")},
    {0x57, QT_TRANSLATE_NOOP("QObject", "Local PTZ Control")},
    {0x58, QT_TRANSLATE_NOOP("QObject", "Local Preview")},
    {0x59, QT_TRANSLATE_NOOP("QObject", "Local Configuration Time")},
    {0x5a, QT_TRANSLATE_NOOP("QObject", "Local Upgrade")},
    {0x5b, QT_TRANSLATE_NOOP("QObject", "Local Export Recording Files")},
    {0x5c, QT_TRANSLATE_NOOP("QObject", "Local Formating HDD")},
    {0x5d, QT_TRANSLATE_NOOP("QObject", "Local Export Config File")},
    {0x5e, QT_TRANSLATE_NOOP("QObject", "Local Import Config File")},
    {0x5f, QT_TRANSLATE_NOOP("QObject", "Local Backup File")},
    {0x60, QT_TRANSLATE_NOOP("QObject", "Local Lock Recording Files")},
    {0x61, QT_TRANSLATE_NOOP("QObject", "Local Unlock Recording Files")},
    {0x62, QT_TRANSLATE_NOOP("QObject", "Manually Clear and Trigger Alarm Locally")},
    {0x63, QT_TRANSLATE_NOOP("QObject", "Local Add IPC")},
    {0x64, QT_TRANSLATE_NOOP("QObject", "Local Delete IPC")},
    {0x65, QT_TRANSLATE_NOOP("QObject", "Local Configure IPC")},
    {0x66, QT_TRANSLATE_NOOP("QObject", "Local Start Backup")},
    {0x67, QT_TRANSLATE_NOOP("QObject", "Local Stop Backup")},
    {0x68, QT_TRANSLATE_NOOP("QObject", "Local Backup Start Time")},
    {0x69, QT_TRANSLATE_NOOP("QObject", "Local Backup End Time")},
    {0x6a, QT_TRANSLATE_NOOP("QObject", "Add Local Net Disk")},
    {0x6b, QT_TRANSLATE_NOOP("QObject", "Delete Local Net Disk")},
    {0x6c, QT_TRANSLATE_NOOP("QObject", "Configure Local Net Disk")},
    {0x6d, QT_TRANSLATE_NOOP("QObject", "Local Operation: Restore Password")},
    {0x70, QT_TRANSLATE_NOOP("QObject", "Remote Login")},
    {0x71, QT_TRANSLATE_NOOP("QObject", "Remote Logout")},
    {0x72, QT_TRANSLATE_NOOP("QObject", "Remote Start Recording")},
    {0x73, QT_TRANSLATE_NOOP("QObject", "Stop Start Recording")},
    {0x74, QT_TRANSLATE_NOOP("QObject", "Establish Transparent Channel")},
    {0x75, QT_TRANSLATE_NOOP("QObject", "Disconnect Transparent Channel")},
    {0x76, QT_TRANSLATE_NOOP("QObject", "Get Parameters Remotely")},
    {0x77, QT_TRANSLATE_NOOP("QObject", "Set Parameters Remotely")},
    {0x78, QT_TRANSLATE_NOOP("QObject", "Get Status Remotely")},
    {0x79, QT_TRANSLATE_NOOP("QObject", "Arm Software Remotely")},
    {0x7a, QT_TRANSLATE_NOOP("QObject", "Disarm Software Remotely")},
    {0x7b, QT_TRANSLATE_NOOP("QObject", "Remote Reboot")},
    {0x7c, QT_TRANSLATE_NOOP("QObject", "Voice Talking Starts")},
    {0x7d, QT_TRANSLATE_NOOP("QObject", "Voice Talking Ends")},
    {0x7e, QT_TRANSLATE_NOOP("QObject", "Remote Upgrade")},
    {0x7f, QT_TRANSLATE_NOOP("QObject", "Playback by File Remotely")},
    {0x80, QT_TRANSLATE_NOOP("QObject", "Playback by Time Remotely")},
    {0x81, QT_TRANSLATE_NOOP("QObject", "PTZ Control Remotely")},
    {0x82, QT_TRANSLATE_NOOP("QObject", "Remote Format HDD")},
    {0x83, QT_TRANSLATE_NOOP("QObject", "Remote Shutdown")},
    {0x84, QT_TRANSLATE_NOOP("QObject", "Remote Lock File")},
    {0x85, QT_TRANSLATE_NOOP("QObject", "Remote Unlock File")},
    {0x86, QT_TRANSLATE_NOOP("QObject", "Remote Export Config File")},
    {0x87, QT_TRANSLATE_NOOP("QObject", "Remote Import Config File")},
    {0x88, QT_TRANSLATE_NOOP("QObject", "Export Recording Files Remotely")},
    {0x89, QT_TRANSLATE_NOOP("QObject", "Remote Manual Alarm")},
    {0x8a, QT_TRANSLATE_NOOP("QObject", "Remote Add IPC")},
    {0x8b, QT_TRANSLATE_NOOP("QObject", "Remote Delete IPC")},
    {0x8c, QT_TRANSLATE_NOOP("QObject", "Remote Configure IPC")},
    {0x8d, QT_TRANSLATE_NOOP("QObject", "Intelligent LIB Restart")},
    {0x8e, QT_TRANSLATE_NOOP("QObject", "Add Net Disk Remotely")},
    {0x8f, QT_TRANSLATE_NOOP("QObject", "Delete Net Disk Remotely")},
    {0x90, QT_TRANSLATE_NOOP("QObject", "Configure Net Disk Remotely")},
    {0x91, QT_TRANSLATE_NOOP("QObject", "kavrit zhuan yong")},
    {0x92, QT_TRANSLATE_NOOP("QObject", "kavrit zhuan yong")},
    {0x93, QT_TRANSLATE_NOOP("QObject", "kavrit zhuan yong")},
    {0x94, QT_TRANSLATE_NOOP("QObject", "kavrit zhuan yong")},
    {0x95, QT_TRANSLATE_NOOP("QObject", "Local Operation: Export Picture File")},
    {0x96, QT_TRANSLATE_NOOP("QObject", "Remote Operation: Export Picture File")},
    {0xa0, QT_TRANSLATE_NOOP("QObject", "Subsystem reboot")},
    {0xa1, QT_TRANSLATE_NOOP("QObject", "Start transfer video")},
    {0xa2, QT_TRANSLATE_NOOP("QObject", "Stop transfer video")},
    {0xa3, QT_TRANSLATE_NOOP("QObject", "Set all subsystem")},
    {0xa4, QT_TRANSLATE_NOOP("QObject", "Get all subsystem")},
    {0xa5, QT_TRANSLATE_NOOP("QObject", "Set plan array")},
    {0xa6, QT_TRANSLATE_NOOP("QObject", "Get plan array")},
    {0xa7, QT_TRANSLATE_NOOP("QObject", "Start transfer audio")},
    {0xa8, QT_TRANSLATE_NOOP("QObject", "Stop transfer audio")},
    {0xa9, QT_TRANSLATE_NOOP("QObject", "Login Code Spitter")},
    {0xaa, QT_TRANSLATE_NOOP("QObject", "Logout Code Spitter")},
    {0xb0, QT_TRANSLATE_NOOP("QObject", "Start dynamic decode")},
    {0xb1, QT_TRANSLATE_NOOP("QObject", "Stop dynamic decode")},
    {0xb2, QT_TRANSLATE_NOOP("QObject", "Get cycle configuration")},
    {0xb3, QT_TRANSLATE_NOOP("QObject", "Set cycle configuration")},
    {0xb4, QT_TRANSLATE_NOOP("QObject", "Start cycle decode")},
    {0xb5, QT_TRANSLATE_NOOP("QObject", "Stop cycle decode")},
    {0xb6, QT_TRANSLATE_NOOP("QObject", "Get decode channel status")},
    {0xb7, QT_TRANSLATE_NOOP("QObject", "Get decode channel information")},
    {0xb8, QT_TRANSLATE_NOOP("QObject", "Start passive decode")},
    {0xb9, QT_TRANSLATE_NOOP("QObject", "Stop passive decode")},
    {0xba, QT_TRANSLATE_NOOP("QObject", "Control passive decode")},
    {0xbb, QT_TRANSLATE_NOOP("QObject", "Reconnect passive decode")},
    {0xbc, QT_TRANSLATE_NOOP("QObject", "Get decode channel switch")},
    {0xbd, QT_TRANSLATE_NOOP("QObject", "Set decode channel switch")},
    {0xbe, QT_TRANSLATE_NOOP("QObject", "Control decode channel scale")},
    {0xbf, QT_TRANSLATE_NOOP("QObject", "Set remote replay")},
    {0xc0, QT_TRANSLATE_NOOP("QObject", "Get remote replay")},
    {0xc1, QT_TRANSLATE_NOOP("QObject", "Control remote replay")},
    {0xc2, QT_TRANSLATE_NOOP("QObject", "Set display configuration")},
    {0xc3, QT_TRANSLATE_NOOP("QObject", "Get display configuration")},
    {0xc4, QT_TRANSLATE_NOOP("QObject", "Set plan table")},
    {0xc5, QT_TRANSLATE_NOOP("QObject", "Get plan table")},
    {0xc6, QT_TRANSLATE_NOOP("QObject", "Start PPPOE")},
    {0xc7, QT_TRANSLATE_NOOP("QObject", "Stop PPPOE")},
    {0xc8, QT_TRANSLATE_NOOP("QObject", "UpLoad LOGO")},
    {0x101, QT_TRANSLATE_NOOP("QObject", "Local Set Auto-Rebuild")},
    {0x102, QT_TRANSLATE_NOOP("QObject", "Local Config Hot-Spare Disk")},
    {0x103, QT_TRANSLATE_NOOP("QObject", "Local Create Array")},
    {0x104, QT_TRANSLATE_NOOP("QObject", "Local Delete Array")},
    {0x105, QT_TRANSLATE_NOOP("QObject", "Local Migrate Array")},
    {0x106, QT_TRANSLATE_NOOP("QObject", "Local Rebuild Array")},
    {0x107, QT_TRANSLATE_NOOP("QObject", "Local Quick Config")},
    {0x108, QT_TRANSLATE_NOOP("QObject", "Local Create Virtual Disk")},
    {0x109, QT_TRANSLATE_NOOP("QObject", "Local Delete Virtual Disk")},
    {0x10a, QT_TRANSLATE_NOOP("QObject", "Local Repair Virtual Disk")},
    {0x10b, QT_TRANSLATE_NOOP("QObject", "Local Expand Virtual Disk")},
    {0x10c, QT_TRANSLATE_NOOP("QObject", "Local RAID Adapter Upgrade")},
    {0x111, QT_TRANSLATE_NOOP("QObject", "Remote Set Auto-Rebuild")},
    {0x112, QT_TRANSLATE_NOOP("QObject", "Remote Config Hot-Spare Disk")},
    {0x113, QT_TRANSLATE_NOOP("QObject", "Remote Create Array")},
    {0x114, QT_TRANSLATE_NOOP("QObject", "Remote Delete Array")},
    {0x115, QT_TRANSLATE_NOOP("QObject", "Remote Migrate Array")},
    {0x116, QT_TRANSLATE_NOOP("QObject", "Remote Rebuild Array")},
    {0x117, QT_TRANSLATE_NOOP("QObject", "Remote Quick Config")},
    {0x118, QT_TRANSLATE_NOOP("QObject", "Remote Create Virtual Disk")},
    {0x119, QT_TRANSLATE_NOOP("QObject", "Remote Delete Virtual Disk")},
    {0x11a, QT_TRANSLATE_NOOP("QObject", "Remote Repair Virtual Disk")},
    {0x11b, QT_TRANSLATE_NOOP("QObject", "Remote Expand Virtual Disk")},
    {0x11c, QT_TRANSLATE_NOOP("QObject", "Remote RAID Adapter Upgrade")},
    {0x121, QT_TRANSLATE_NOOP("QObject", "Local Operation: Start Capture")},
    {0x122, QT_TRANSLATE_NOOP("QObject", "Local Operation: Stop Capture")},
    {0x126, QT_TRANSLATE_NOOP("QObject", "Local Operation: Operate Label")},
    {0x131, QT_TRANSLATE_NOOP("QObject", "Remote Operation: Start Capture")},
    {0x132, QT_TRANSLATE_NOOP("QObject", "Remote Operation: Stop Capture")},
    {0x136, QT_TRANSLATE_NOOP("QObject", "Remote Operation: Operate Tag")},
    {0x205, QT_TRANSLATE_NOOP("QObject", "Display logo")},
    {0x206, QT_TRANSLATE_NOOP("QObject", "Hide logo")},
    {0x207, QT_TRANSLATE_NOOP("QObject", "Decode channel delay level setup")},
    {0x208, QT_TRANSLATE_NOOP("QObject", "Bigscreen display area setup")},
    {0x209, QT_TRANSLATE_NOOP("QObject", "Vedio source cut")},
    {0x210, QT_TRANSLATE_NOOP("QObject", "Basemap setup")},
    {0x211, QT_TRANSLATE_NOOP("QObject", "Basemap download")},
    {0x212, QT_TRANSLATE_NOOP("QObject", "Basemap cut")},
    {0x213, QT_TRANSLATE_NOOP("QObject", "Electic enlarge operation")},
    {0x214, QT_TRANSLATE_NOOP("QObject", "Output resolution setup")},
    {0x215, QT_TRANSLATE_NOOP("QObject", "Trancsparency setup")},
    {0x216, QT_TRANSLATE_NOOP("QObject", "OSD setup")},
    {0x217, QT_TRANSLATE_NOOP("QObject", "Restore status")},
    {0x256, QT_TRANSLATE_NOOP("QObject", "Picture preview")},
};

// An unlisted minor type gives the translation of the empty text.
template <std::size_t N>
QString MinorText(const CodeText (&table)[N], int minorType)
{
    // The table comes in as a reference to an array, so the compiler supplies its length and an
    // entry can be added without a count to keep in step. The cast makes a negative code a very
    // large one (-1 becomes 4294967295 with a 32-bit int), which no table lists, so it takes the
    // same path as any unlisted code.
    const char* text = FindCodeText(table, static_cast<unsigned int>(minorType));
    // A null from the lookup means that the code is not listed; it is replaced before the call, so
    // translate gets a string in either case. Since the translation is made on each call, a
    // translator installed later takes effect for texts asked for from then on, while rows already
    // filled keep their old text.
    return QCoreApplication::translate("QObject", text ? text : "");
}

} // namespace

// Gives the text in the same form as kConditionTimeFormat, "yyyy-MM-dd hh:mm:ss", which the filter
// code relies on when it sorts times and compares them with a range as plain texts.
QString CRemoteLogTrans::GetTimeText(SdkTime time) const
{
    // The leading zeros make the order of the texts the order of the times: 9 o'clock is "09" and
    // sorts before "10", whereas "9" would sort after it. For example, 5 March 2024, 7:08:09 gives
    // "2024-03-05 07:08:09". The widths are minimums, so a larger number is printed whole and not
    // cut, and an all-zero time gives "0000-00-00 00:00:00".
    return QString::asprintf("%04u-%02u-%02u %02u:%02u:%02u", time.dwYear, time.dwMonth, time.dwDay, time.dwHour,
                             time.dwMinute, time.dwSecond);
}

QString CRemoteLogTrans::GetMajorTypeText(int majorType) const
{
    // As with the minor codes, the cast keeps a negative value from matching an entry; just 1 to 4
    // are listed.
    return TranslatedCodeText(kMajorTypes, static_cast<unsigned int>(majorType));
}

// The major type has to be looked at first because the minor codes repeat between tables: (3,
// 0xa3) gives "Set all subsystem", (4, 0xa3) gives "Start Recording". Both values must therefore
// come from the same record.
QString CRemoteLogTrans::GetMinorTypeText(int majorType, int minorType) const
{
    // The case numbers are the codes of kMajorTypes and have to change together with them. Each
    // case goes through the public method of its type, so asking that method directly gives the
    // same text as asking here.
    switch (majorType) {
    case 1:
        return GetAlarmMinorTypeText(minorType);
    case 2:
        return GetExceptionMinorTypeText(minorType);
    case 3:
        return GetOperationMinorTypeText(minorType);
    case 4:
        return GetInformationMinorTypeText(minorType);
    default:
        // With an unknown major type the minor code is not tried in any table: (5, 0x1) gives the
        // empty text and not "Alarm Input", since a match there would be a chance one.
        return QCoreApplication::translate("QObject", "");
    }
}

// This method and the three after it serve a caller that already knows the major type; they cannot
// notice a code of another type. 0x21, an exception code, simply finds no entry here.
QString CRemoteLogTrans::GetAlarmMinorTypeText(int minorType) const { return MinorText(kAlarmMinorTypes, minorType); }

QString CRemoteLogTrans::GetExceptionMinorTypeText(int minorType) const
{
    // A code in a gap of the table, such as 0x2c, comes back from the lookup as null and ends as
    // the empty text.
    return MinorText(kExceptionMinorTypes, minorType);
}

QString CRemoteLogTrans::GetOperationMinorTypeText(int minorType) const
{
    // The code stays a whole int down to the lookup. Cut to one byte, 0x256, "Picture preview",
    // would become 0x56 and show as "Local Stop Recording".
    return MinorText(kOperationMinorTypes, minorType);
}

QString CRemoteLogTrans::GetInformationMinorTypeText(int minorType) const
{
    // The codes found here also exist as operations, so calling the wrong one of the two methods
    // gives a plausible but false text and no empty one: 0xa5 is "Recording Timeout" here and "Set
    // plan array" there.
    return MinorText(kInformationMinorTypes, minorType);
}

} // namespace Orka6300
