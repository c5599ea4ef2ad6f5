/*
 * Gives the texts of the numeric codes in client logs and turns the names of log kinds into codes
 * and back. Each code table belongs to one getter, which passes it to TranslatedCodeText with the
 * code; the kinds have a plain name list that is used in both directions. The tables hold
 * untranslated source texts, and translation happens at the time of a call, so a text follows the
 * language installed then. The tables are constant and the functions keep no state between calls.
 */
#include "ui/LocalLog/Search/ClientLogTexts.h"

#include <algorithm>
#include <iterator>

#include <QCoreApplication>

#include "ui/LocalLog/Search/CodeTexts.h"

namespace {

// The codes have gaps, such as 11 and 307, so each entry carries its own code and its place in the
// array means nothing. QT_TRANSLATE_NOOP leaves the string as it is and only marks it for the
// translation tools. The text is also the key of its translation: if one letter changes, the
// existing translations are no longer found until the translation files follow.
const CodeText kAlarmTypes[] = {
    {0, QT_TRANSLATE_NOOP("QObject", "Sensor Alarm")},
    {1, QT_TRANSLATE_NOOP("QObject", "HDD Full Alarm")},
    {2, QT_TRANSLATE_NOOP("QObject", "Video lost Alarm")},
    {3, QT_TRANSLATE_NOOP("QObject", "Motion Detection Alarm")},
    {4, QT_TRANSLATE_NOOP("QObject", "HDD unFormatted Alarm")},
    {5, QT_TRANSLATE_NOOP("QObject", "HDD R/W error Alarm")},
    {6, QT_TRANSLATE_NOOP("QObject", "Video tampering Alarm")},
    {7, QT_TRANSLATE_NOOP("QObject", "Video Standard Mismatch Alarm")},
    {8, QT_TRANSLATE_NOOP("QObject", "Illegal Access Alarm")},
    {9, QT_TRANSLATE_NOOP("QObject", "Video Signal error Alarm")},
    {10, QT_TRANSLATE_NOOP("QObject", "Alarm for record error Alarm")},
    {12, QT_TRANSLATE_NOOP("QObject", "Raid exception Alarm")},
    {13, QT_TRANSLATE_NOOP("QObject", "Input/recording resolution mismatch")},
    {300, QT_TRANSLATE_NOOP("QObject", "Remove board from Matrix Alarm")},
    {301, QT_TRANSLATE_NOOP("QObject", "Insert board to Matrix Alarm")},
    {302, QT_TRANSLATE_NOOP("QObject", "Matrix temperature reach topmost Alarm")},
    {303, QT_TRANSLATE_NOOP("QObject", "Matrix temperature reach lowest Alarm")},
    {304, QT_TRANSLATE_NOOP("QObject", "Matrix fan exception Alarm")},
    {305, QT_TRANSLATE_NOOP("QObject", "Matrix subsystem exception Alarm")},
    {306, QT_TRANSLATE_NOOP("QObject", "Matrix Illegal Access Alarm")},
    {308, QT_TRANSLATE_NOOP("QObject", "Matrix font panel exception Alarm")},
    {800, QT_TRANSLATE_NOOP("QObject", "Unknown AUX Alarm")},
    {801, QT_TRANSLATE_NOOP("QObject", "PIR AUX Alarm")},
    {802, QT_TRANSLATE_NOOP("QObject", "Wireless AUX Alarm")},
    {803, QT_TRANSLATE_NOOP("QObject", "Help AUX Alarm")},
};

// Codes are unique only within one table: 300 is "PTZ control" here but "Remove board from Matrix
// Alarm" among the alarms, and 802 is "Start Playback" here but "Wireless AUX Alarm" there. The
// log's kind must therefore be known before a table is chosen. Related operations lie close
// together, for example the group and stream changes from 100 to 105 and the map changes from 1500
// to 1508. CClientLogModel keeps type codes in 16 bits, so a new code above 32767 would lose its
// text in that table.
const CodeText kOperationTypes[] = {
    {0, QT_TRANSLATE_NOOP("QObject", "Add device")},
    {1, QT_TRANSLATE_NOOP("QObject", "Modify device")},
    {2, QT_TRANSLATE_NOOP("QObject", "Remove device")},
    {4, QT_TRANSLATE_NOOP("QObject", "Add NVR")},
    {5, QT_TRANSLATE_NOOP("QObject", "Modify NVR")},
    {6, QT_TRANSLATE_NOOP("QObject", "Remove NVR")},
    {8, QT_TRANSLATE_NOOP("QObject", "Add MSM")},
    {9, QT_TRANSLATE_NOOP("QObject", "Modify MSM")},
    {10, QT_TRANSLATE_NOOP("QObject", "Remove MSM")},
    {11, QT_TRANSLATE_NOOP("QObject", "Add decoder")},
    {12, QT_TRANSLATE_NOOP("QObject", "Modify decoder")},
    {13, QT_TRANSLATE_NOOP("QObject", "Remove decoder")},
    {31, QT_TRANSLATE_NOOP("QObject", "Add TV Wall")},
    {32, QT_TRANSLATE_NOOP("QObject", "Modify TV Wall")},
    {33, QT_TRANSLATE_NOOP("QObject", "Remove TV Wall")},
    {34, QT_TRANSLATE_NOOP("QObject", "Config TV Wall")},
    {100, QT_TRANSLATE_NOOP("QObject", "Add Group")},
    {101, QT_TRANSLATE_NOOP("QObject", "Modify Group")},
    {102, QT_TRANSLATE_NOOP("QObject", "Remove Group")},
    {103, QT_TRANSLATE_NOOP("QObject", "Import Stream")},
    {104, QT_TRANSLATE_NOOP("QObject", "Modify Stream")},
    {105, QT_TRANSLATE_NOOP("QObject", "Export Stream")},
    {200, QT_TRANSLATE_NOOP("QObject", "Start Preview")},
    {201, QT_TRANSLATE_NOOP("QObject", "Stop Preview")},
    {202, QT_TRANSLATE_NOOP("QObject", "Start Group Cycling")},
    {203, QT_TRANSLATE_NOOP("QObject", "Pause Group Cycling")},
    {204, QT_TRANSLATE_NOOP("QObject", "Preview Snapshot")},
    {205, QT_TRANSLATE_NOOP("QObject", "Start Preview Record")},
    {206, QT_TRANSLATE_NOOP("QObject", "Stop Preview Record")},
    {207, QT_TRANSLATE_NOOP("QObject", "Stop Group Cycling")},
    {208, QT_TRANSLATE_NOOP("QObject", "Recovery Group Cycling")},
    {209, QT_TRANSLATE_NOOP("QObject", "Start Custom View Cycling")},
    {210, QT_TRANSLATE_NOOP("QObject", "Pause Custom View Cycling")},
    {211, QT_TRANSLATE_NOOP("QObject", "Stop Custom View Cycling")},
    {212, QT_TRANSLATE_NOOP("QObject", "Recovery Custom View Cycling")},
    {213, QT_TRANSLATE_NOOP("QObject", "Start Default View Cycling")},
    {214, QT_TRANSLATE_NOOP("QObject", "Pause Default View Cycling")},
    {215, QT_TRANSLATE_NOOP("QObject", "Stop Default View Cycling")},
    {216, QT_TRANSLATE_NOOP("QObject", "Recovery Default View Cycling")},
    {300, QT_TRANSLATE_NOOP("QObject", "PTZ control")},
    {400, QT_TRANSLATE_NOOP("QObject", "Start Voice Talk")},
    {401, QT_TRANSLATE_NOOP("QObject", "Stop Voice Talk")},
    {500, QT_TRANSLATE_NOOP("QObject", "Automatic Synchronize Time")},
    {601, QT_TRANSLATE_NOOP("QObject", "Record Param config")},
    {610, QT_TRANSLATE_NOOP("QObject", "Event Param config")},
    {802, QT_TRANSLATE_NOOP("QObject", "Start Playback")},
    {803, QT_TRANSLATE_NOOP("QObject", "Stop Playback")},
    {804, QT_TRANSLATE_NOOP("QObject", "Start Playback Download")},
    {805, QT_TRANSLATE_NOOP("QObject", "Stop Playback Download")},
    {806, QT_TRANSLATE_NOOP("QObject", "Playback Snapshot")},
    {807, QT_TRANSLATE_NOOP("QObject", "Start Playback Clip")},
    {808, QT_TRANSLATE_NOOP("QObject", "Stop Playback Clip")},
    {900, QT_TRANSLATE_NOOP("QObject", "Preview Snapshot File")},
    {1100, QT_TRANSLATE_NOOP("QObject", "Snapshot File Backup")},
    {1101, QT_TRANSLATE_NOOP("QObject", "Record File Backup")},
    {1102, QT_TRANSLATE_NOOP("QObject", "Database Backup")},
    {1103, QT_TRANSLATE_NOOP("QObject", "Database Revert")},
    {1218, QT_TRANSLATE_NOOP("QObject", "Server Config")},
    {1300, QT_TRANSLATE_NOOP("QObject", "Log Search")},
    {1400, QT_TRANSLATE_NOOP("QObject", "Log Backup")},
    {1500, QT_TRANSLATE_NOOP("QObject", "Add Emap")},
    {1501, QT_TRANSLATE_NOOP("QObject", "Modify Emap")},
    {1502, QT_TRANSLATE_NOOP("QObject", "Remove Emap")},
    {1503, QT_TRANSLATE_NOOP("QObject", "Add Hotspot")},
    {1504, QT_TRANSLATE_NOOP("QObject", "Modify Hotspot")},
    {1505, QT_TRANSLATE_NOOP("QObject", "Remove Hotspot")},
    {1506, QT_TRANSLATE_NOOP("QObject", "Add HotZone")},
    {1507, QT_TRANSLATE_NOOP("QObject", "Modify HotZone")},
    {1508, QT_TRANSLATE_NOOP("QObject", "Remove HotZone")},
    {1600, QT_TRANSLATE_NOOP("QObject", "Email Send Success")},
    {1601, QT_TRANSLATE_NOOP("QObject", "Email Send Failed")},
    {1700, QT_TRANSLATE_NOOP("QObject", "Config Dynamic Decoding")},
    {1701, QT_TRANSLATE_NOOP("QObject", "Start Dynamic Decoding")},
    {1702, QT_TRANSLATE_NOOP("QObject", "Stop Dynamic Decoding")},
    {1703, QT_TRANSLATE_NOOP("QObject", "Config Cycle Decode")},
    {1704, QT_TRANSLATE_NOOP("QObject", "Start Cycle Decode")},
    {1705, QT_TRANSLATE_NOOP("QObject", "Stop Cycle Decode")},
    {1706, QT_TRANSLATE_NOOP("QObject", "Pause Cycle Decode")},
    {1707, QT_TRANSLATE_NOOP("QObject", "Resume Cycle Decode")},
    {1708, QT_TRANSLATE_NOOP("QObject", "Open DecodingSound")},
    {1709, QT_TRANSLATE_NOOP("QObject", "Stop DecodingSound")},
    {1713, QT_TRANSLATE_NOOP("QObject", "Open Float Window")},
    {1714, QT_TRANSLATE_NOOP("QObject", "Close Float Window")},
    {1716, QT_TRANSLATE_NOOP("QObject", "Combine Screen")},
    {1718, QT_TRANSLATE_NOOP("QObject", "Scatter Screen")},
    {1719, QT_TRANSLATE_NOOP("QObject", "Call Layout")},
    {1720, QT_TRANSLATE_NOOP("QObject", "Initialize Layout")},
    {1721, QT_TRANSLATE_NOOP("QObject", "Save Layout")},
    {1722, QT_TRANSLATE_NOOP("QObject", "Modify Layout")},
    {1723, QT_TRANSLATE_NOOP("QObject", "Start Passive Decoding")},
    {1724, QT_TRANSLATE_NOOP("QObject", "Stop Passive Decoding")},
    {1800, QT_TRANSLATE_NOOP("QObject", "Local Param Config")},
    {1900, QT_TRANSLATE_NOOP("QObject", "Add User")},
    {1901, QT_TRANSLATE_NOOP("QObject", "Remove User")},
    {1902, QT_TRANSLATE_NOOP("QObject", "Modify User")},
    {2000, QT_TRANSLATE_NOOP("QObject", "Broadcast")},
    {2100, QT_TRANSLATE_NOOP("QObject", "Alarm On Guard")},
    {2101, QT_TRANSLATE_NOOP("QObject", "Alarm Off Guard")},
};

// These low codes also exist in the alarm and operation tables with other meanings: 0 is "User
// Login" here, "Sensor Alarm" and "Add device" there.
const CodeText kSystemTypes[] = {
    {0, QT_TRANSLATE_NOOP("QObject", "User Login")},
    {1, QT_TRANSLATE_NOOP("QObject", "User Logout")},
    {2, QT_TRANSLATE_NOOP("QObject", "Lock")},
    {3, QT_TRANSLATE_NOOP("QObject", "UnLock")},
};

// Codes 0 to 6 without a gap. The value -32768, which CClientLogModel keeps for a code that does
// not fit 16 bits, must stay out of this table, or such rows would show a wrong type instead of an
// unknown one.
const CodeText kServerTypes[] = {
    {0, QT_TRANSLATE_NOOP("QObject", "EncodeDevice")},    {1, QT_TRANSLATE_NOOP("QObject", "DecodeDevice")},
    {2, QT_TRANSLATE_NOOP("QObject", "StorageServer")},   {3, QT_TRANSLATE_NOOP("QObject", "StreamMediaServer")},
    {4, QT_TRANSLATE_NOOP("QObject", "CascadingServer")}, {5, QT_TRANSLATE_NOOP("QObject", "EncodeSubsystem")},
    {6, QT_TRANSLATE_NOOP("QObject", "DeocdeSubsystem")},
};

// Codes 3 to 6, 18, 19 and 21 have no entry. As with the server types, -32768 must stay unlisted.
const CodeText kObjectTypes[] = {
    {0, QT_TRANSLATE_NOOP("QObject", "Camera")},
    {1, QT_TRANSLATE_NOOP("QObject", "Alarm Input")},
    {2, QT_TRANSLATE_NOOP("QObject", "Decode Output")},
    {7, QT_TRANSLATE_NOOP("QObject", "User")},
    {8, QT_TRANSLATE_NOOP("QObject", "EMap")},
    {9, QT_TRANSLATE_NOOP("QObject", "HotZone")},
    {10, QT_TRANSLATE_NOOP("QObject", "Camera HotSpot")},
    {11, QT_TRANSLATE_NOOP("QObject", "Alarm Input HotSpot")},
    {12, QT_TRANSLATE_NOOP("QObject", "Default View")},
    {13, QT_TRANSLATE_NOOP("QObject", "Group")},
    {14, QT_TRANSLATE_NOOP("QObject", "TV Wall")},
    {15, QT_TRANSLATE_NOOP("QObject", "Float Window")},
    {16, QT_TRANSLATE_NOOP("QObject", "Screen")},
    {17, QT_TRANSLATE_NOOP("QObject", "Layout")},
    {20, QT_TRANSLATE_NOOP("QObject", "SubBoard")},
    {22, QT_TRANSLATE_NOOP("QObject", "SubSystem")},
    {23, QT_TRANSLATE_NOOP("QObject", "Optical")},
};

// Here the place in the array is the code: 0 alarm, 1 operation, 2 system. Inserting or reordering
// a name would change what the codes mean in both functions below, so a new kind belongs at the
// end.
const char* const kLogKindNames[] = {
    QT_TRANSLATE_NOOP("QObject", "AlarmLog"),
    QT_TRANSLATE_NOOP("QObject", "OperationLog"),
    QT_TRANSLATE_NOOP("QObject", "SystemLog"),
};

} // namespace

// Code 12 selects "Raid exception Alarm". What a code without an entry gives, such as 11, is
// decided in TranslatedCodeText, alike for the five getters.
QString GetAlarmLogTypeText(int code) { return TranslatedCodeText(kAlarmTypes, code); }

// Takes operation codes only; 1300, for instance, selects "Log Search".
QString GetOperationLogTypeText(int code) { return TranslatedCodeText(kOperationTypes, code); }

QString GetSystemLogTypeText(int code) { return TranslatedCodeText(kSystemTypes, code); }

// The type of the server a log row belongs to, not of the object it is about, which
// GetObjectTypeText covers: code 1 is "DecodeDevice" here and "Alarm Input" there.
QString GetServerTypeText(int code) { return TranslatedCodeText(kServerTypes, code); }

QString GetObjectTypeText(int code) { return TranslatedCodeText(kObjectTypes, code); }

// Returns false and leaves `name` as it was for a kind outside the list, so the caller must check
// the result or set a fallback text first.
bool GetLogKindName(QString& name, int kind)
{
    // With three names, kinds 0 to 2 pass, while -1 and 3 are refused. The lower bound matters as
    // much as the upper one, since a negative index would read before the array.
    if (kind < 0 || kind >= int(std::size(kLogKindNames)))
        return false;
    // The context must be the same "QObject" the list's entries are marked with; under another one
    // no translation would be found and the source text would come back.
    name = QCoreApplication::translate("QObject", kLogKindNames[kind]);
    return true;
}

// Expects the untranslated name in its exact case. A text made by GetLogKindName is recognised
// only where its translation equals the source text, so stored or compared names should be the
// source ones.
void LogKindFromName(const QString& name, int& kind)
{
    const auto found = std::find_if(std::begin(kLogKindNames), std::end(kLogKindNames),
                                    [&name](const char* known) { return name == QLatin1String(known); });
    // The distance from the start of the list is the code: "SystemLog" gives 2. An unknown or
    // empty name gives -1, which GetLogKindName refuses in turn; `kind` is written in either case.
    kind = found == std::end(kLogKindNames) ? -1 : int(found - std::begin(kLogKindNames));
}
