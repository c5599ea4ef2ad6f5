/*
 * Sorts log type names into client and device categories and narrows the available names to those
 * a chosen category covers. The constant tables hold source texts; Fill translates them into a
 * LogTypeVocabulary, which must happen before a lookup, since an empty list matches nothing.
 * GetMinorTypes splits the chosen categories and sends each to ClientMinorTypes or
 * DeviceMinorTypes by mode, and those filter through CategoryNames. Matching is on translated
 * text, so the vocabulary, the available names and the category texts have to be in the same
 * language.
 */
#include "ui/LocalLog/State/LogTypeVocabulary.h"

#include <iterator>

#include <QCoreApplication>

namespace LocalLogState {

namespace {

// The names as the log search writes them into the type columns: the
// vocabulary and a row are compared as texts.
const char* const kClientAlarmTypes[] = {
    QT_TRANSLATE_NOOP("CCustomComboBox", "Sensor Alarm"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "HDD Full Alarm"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Video lost Alarm"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Motion Detection Alarm"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "HDD unFormatted Alarm"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "HDD R/W error Alarm"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Video tampering Alarm"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Video Standard Mismatch Alarm"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Illegal Access Alarm"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Video Signal error Alarm"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Alarm for record error Alarm"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Raid exception Alarm"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Input/recording resolution mismatch"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Remove board from Matrix Alarm"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Insert board to Matrix Alarm"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Matrix temperature reach topmost Alarm"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Matrix temperature reach lowest Alarm"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Matrix fan exception Alarm"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Matrix subsystem exception Alarm"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Matrix Illegal Access Alarm"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Matrix font panel exception Alarm"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Unknown AUX Alarm"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "PIR AUX Alarm"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Wireless AUX Alarm"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Help AUX Alarm"),
};

// QT_TRANSLATE_NOOP only marks a text for the translation tools and leaves the plain literal, so
// these arrays hold source texts and the lookup waits until Fill. The context in each macro has to
// be the one Translated passes, CCustomComboBox; an entry marked with another context would not be
// found and would stay in the source language. Order within the array has no effect on the
// filtered results, because CategoryNames walks the available names.
const char* const kClientOperationTypes[] = {
    QT_TRANSLATE_NOOP("CCustomComboBox", "Add device"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Modify device"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Remove device"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Add NVR"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Modify NVR"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Remove NVR"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Add MSM"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Modify MSM"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Remove MSM"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Add decoder"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Modify decoder"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Remove decoder"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Add TV Wall"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Modify TV Wall"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Remove TV Wall"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Config TV Wall"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Add Group"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Modify Group"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Remove Group"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Import Stream"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Modify Stream"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Export Stream"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Start Preview"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Stop Preview"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Start Group Cycling"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Pause Group Cycling"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Preview Snapshot"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Start Preview Record"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Stop Preview Record"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Stop Group Cycling"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Recovery Group Cycling"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Start Custom View Cycling"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Pause Custom View Cycling"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Stop Custom View Cycling"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Recovery Custom View Cycling"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Start Default View Cycling"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Pause Default View Cycling"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Stop Default View Cycling"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Recovery Default View Cycling"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "PTZ control"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Start Voice Talk"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Stop Voice Talk"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Automatic Synchronize Time"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Record Param config"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Event Param config"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Start Playback"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Stop Playback"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Start Playback Download"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Stop Playback Download"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Playback Snapshot"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Start Playback Clip"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Stop Playback Clip"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Preview Snapshot File"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Snapshot File Backup"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Record File Backup"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Database Backup"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Database Revert"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Server Config"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Log Search"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Log Backup"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Add Emap"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Modify Emap"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Remove Emap"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Add Hotspot"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Modify Hotspot"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Remove Hotspot"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Add HotZone"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Modify HotZone"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Remove HotZone"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Email Send Success"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Email Send Failed"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Config Dynamic Decoding"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Start Dynamic Decoding"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Stop Dynamic Decoding"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Config Cycle Decode"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Start Cycle Decode"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Stop Cycle Decode"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Pause Cycle Decode"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Resume Cycle Decode"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Open DecodingSound"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Stop DecodingSound"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Open Float Window"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Close Float Window"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Combine Screen"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Scatter Screen"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Call Layout"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Initialize Layout"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Save Layout"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Modify Layout"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Stop Passive Decoding"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Start Passive Decoding"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Local Param Config"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Add User"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Modify User"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Remove User"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Broadcast"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Alarm On Guard"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Alarm Off Guard"),
};

// The lists are kept apart by category, so a name put here is offered for SystemLog and for the
// union of client categories, but not for AlarmLog or OperationLog. A name present in two client
// tables would appear twice in that union, which joins the three results without removing
// duplicates.
const char* const kClientSystemTypes[] = {
    QT_TRANSLATE_NOOP("CCustomComboBox", "User Login"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "User Logout"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Lock"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "UnLock"),
};

// Starts and stops are separate entries because whole texts are compared; a table that listed only
// "Motion Detection Starts" would drop "Motion Detection Stops" from the selection.
const char* const kDeviceAlarmTypes[] = {
    QT_TRANSLATE_NOOP("CCustomComboBox", "Alarm Input"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Alarm Output"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Motion Detection Starts"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Motion Detection Stops"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Video Tampering Starts"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Video Tampering Stops"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "VCA Alarm Starts"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "VCA Alarm Stops"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "ITS Alarm Starts"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "ITS Alarm Stops"),
};

// "Input/recording resolution mismatch" is also a client alarm. The two don't meet, because client
// and device lists are filled into separate members and no lookup combines them: the same text is
// an alarm in mode 1 and an exception in mode 2. "Illegal Access" here and "Illegal Access Alarm"
// there are different entries, as whole texts are compared.
const char* const kDeviceExceptionTypes[] = {
    QT_TRANSLATE_NOOP("CCustomComboBox", "Video Lost"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Illegal Access"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "HDD Full"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "HDD Fault"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "DCD Lost"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "IP Address Conflict"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Network Broken"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Record Fault"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "IPC Link Disconnect"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Video Input Exception"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "IPC Address Conflict"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Input/recording resolution mismatch"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Fan Abnormal"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Fan Resume"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Subsystem reboot abnormal"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Start Buzzer"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Net Abnormal"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Memory Abnormal"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "File Abnormal"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Pannel Abnormal"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Pannel Resume"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "RS485 Device Abnormal"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "RS485 Device Revert"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Capture Error"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Video Out Standard Mismatch"),
};

// Some entries differ from client operations by case alone, such as "Start cycle decode" here and
// "Start Cycle Decode" there. The comparison in CategoryNames is case sensitive, so letter case,
// spacing and punctuation are all part of the key. Changing a text here also changes the key its
// translation is found by; until the translations are updated too, the name falls back to the new
// source text and no longer matches rows that carry the old one.
const char* const kDeviceOperationTypes[] = {
    QT_TRANSLATE_NOOP("CCustomComboBox", "Turn On"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Trun Off"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Illegal Shutdown"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Local Reboot Device"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Local Login"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Local Logout"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Local Settings"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Local Playback by File"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Local Playback by Time"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Local Start Recording"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Local Stop Recording"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Local PTZ Control"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Local Preview"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Local Configuration Time"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Local Upgrade"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Local Export Recording Files"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Local Formating HDD"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Local Export Config File"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Local Import Config File"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Local Backup File"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Local Lock Recording Files"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Local Unlock Recording Files"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Manually Clear and Trigger Alarm Locally"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Local Add IPC"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Local Delete IPC"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Local Configure IPC"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Local Start Backup"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Local Stop Backup"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Local Backup Start Time"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Local Backup End Time"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Add Local Net Disk"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Delete Local Net Disk"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Configure Local Net Disk"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Local Set Auto-Rebuild"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Local Config Hot-Spare Disk"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Local Create Array"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Local Delete Array"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Local Migrate Array"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Local Rebuild Array"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Local Quick Config"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Local Create Virtual Disk"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Local Delete Virtual Disk"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Local Repair Virtual Disk"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Local Expand Virtual Disk"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Local RAID Adapter Upgrade"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Local Operation: Restore Password"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Local Operation: Export Picture File"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Local Operation: Start Capture"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Local Operation: Stop Capture"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Local Operation: Operate Label"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Remote Login"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Remote Logout"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Remote Start Recording"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Stop Start Recording"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Establish Transparent Channel"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Disconnect Transparent Channel"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Get Parameters Remotely"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Set Parameters Remotely"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Get Status Remotely"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Arm Software Remotely"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Disarm Software Remotely"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Remote Reboot"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Voice Talking Starts"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Voice Talking Ends"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Remote Upgrade"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Playback by File Remotely"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Playback by Time Remotely"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "PTZ Control Remotely"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Remote Format HDD"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Remote Shutdown"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Remote Lock File"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Remote Unlock File"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Remote Export Config File"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Remote Import Config File"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Export Recording Files Remotely"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Remote Manual Alarm"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Remote Add IPC"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Remote Delete IPC"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Remote Configure IPC"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Intelligent LIB Restart"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Add Net Disk Remotely"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Delete Net Disk Remotely"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Configure Net Disk Remotely"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Remote Set Auto-Rebuild"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Remote Config Hot-Spare Disk"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Remote Create Array"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Remote Delete Array"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Remote Migrate Array"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Remote Rebuild Array"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Remote Quick Config"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Remote Create Virtual Disk"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Remote Delete Virtual Disk"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Remote Repair Virtual Disk"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Remote Expand Virtual Disk"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Remote RAID Adapter Upgrade"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Remote Operation: Export Picture File"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Remote Operation: Start Capture"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Remote Operation: Stop Capture"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Remote Operation: Operate Tag"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "kavrit zhuan yong"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Display logo"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Hide logo"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Decode channel delay level setup"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Bigscreen display area setup"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Vedio source cut"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Basemap setup"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Basemap download"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Basemap cut"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Electic enlarge operation"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Output resolution setup"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Trancsparency setup"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "OSD setup"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Restore status"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Picture preview"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Subsystem reboot"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Start transfer video"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Stop transfer video"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Set all subsystem"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Get all subsystem"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Set plan array"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Get plan array"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Start transfer audio"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Stop transfer audio"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Login Code Spitter"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Logout Code Spitter"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Start dynamic decode"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Stop dynamic decode"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Get cycle configuration"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Set cycle configuration"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Start cycle decode"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Stop cycle decode"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Get decode channel status"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Get decode channel information"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Start passive decode"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Stop passive decode"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Control passive decode"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Reconnect passive decode"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Get decode channel switch"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Set decode channel switch"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Control decode channel scale"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Set remote replay"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Get remote replay"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Control remote replay"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Set display configuration"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Get display configuration"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Set plan table"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Get plan table"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Start PPPOE"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Stop PPPOE"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "UpLoad LOGO"),
};

// "Start Recording" is a separate entry from "Local Start Recording" and "Remote Start Recording"
// in the operation table. QStringList::contains compares whole entries and not parts of them, so
// choosing Information does not bring in those operations.
const char* const kDeviceInformationTypes[] = {
    QT_TRANSLATE_NOOP("CCustomComboBox", "HDD Information"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "SMART Information"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Start Recording"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Stop Recording"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Recording Timeout"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Device Connect the front-end(IPC,etc.)"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Device Disconnect the front-end(IPC,etc.)"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Network HDD Information"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Raid Information"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Server Status Information"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Start Capture"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Stop Capture"),
    QT_TRANSLATE_NOOP("CCustomComboBox", "Delete Expired Picture Files"),
};

// Taking the array by reference lets the compiler deduce N, so a table can gain or lose entries
// without a count to maintain; for kClientSystemTypes N is 4. A pointer parameter would lose the
// length. The result has one entry for each source text, in the same order.
template <std::size_t N>
QStringList Translated(const char* const (&names)[N])
{
    QStringList list;
    // The final size is known, so one reservation avoids regrowing the list during the loop; the
    // cast turns the std::size_t count into an int for the list size.
    list.reserve(static_cast<int>(N));
    // A text with no translation in the installed translators comes back unchanged, so the list
    // keeps its full length and holds the source text in that place.
    for (const char* name : names)
        list << QCoreApplication::translate("CCustomComboBox", name);
    return list;
}

// Looks the category text up on each call, unlike the vocabulary, which keeps the language it was
// filled in. The text reaches translate through a variable, which the extraction tool can't read;
// that is why callers wrap the literal in QT_TRANSLATE_NOOP with the same context.
QString Category(const char* name) { return QCoreApplication::translate("CCustomComboBox", name); }

} // namespace

// Each list is assigned whole, so calling it again replaces the earlier names and doesn't double
// them. It has to run after the translators are installed, and again after a change of language:
// otherwise the categories would be recognised in the new language while the lists still hold
// names in the old one, and names in the new language would be filtered out.
void LogTypeVocabulary::Fill()
{
    clientAlarm = Translated(kClientAlarmTypes);
    clientOperation = Translated(kClientOperationTypes);
    clientSystem = Translated(kClientSystemTypes);
    deviceAlarm = Translated(kDeviceAlarmTypes);
    deviceException = Translated(kDeviceExceptionTypes);
    deviceOperation = Translated(kDeviceOperationTypes);
    deviceInformation = Translated(kDeviceInformationTypes);
}

// Keeps the available names that belong to the category. The result follows the order of
// available, and a name repeated there is repeated in the result; category names that are not
// available are left out. For example, available "Lock", "Add NVR", "User Login" with the
// untranslated system category gives "Lock", "User Login", though the table lists "User Login"
// first. If either list is empty, so is the result.
QStringList CategoryNames(const QStringList& available, const QStringList& category)
{
    QStringList names;
    for (const QString& name : available) {
        // contains searches the category from its start for each available name, so the work grows
        // with the product of the two sizes; the longest table has well over a hundred entries.
        // The match is exact and case sensitive.
        if (category.contains(name))
            names << name;
    }
    return names;
}

// Gives the available names for one client category, whose text arrives translated. No category
// gives nothing, a recognised category gives its own names, and other texts give the names of all
// three. With untranslated texts and available "Lock", "Add User", the kind "SystemLog" gives
// "Lock", while an unrecognised kind gives "Add User", "Lock".
QStringList ClientMinorTypes(const LogTypeVocabulary& vocabulary, const QStringList& available, const QString& kind)
{
    // An empty kind has to be caught here, or it would reach the last return and select all client
    // categories.
    if (kind.isEmpty())
        return QStringList();
    // QT_TRANSLATE_NOOP yields the literal itself, so Category receives "AlarmLog" while the
    // extraction tool still sees the text to translate. The comparison is with the translated
    // result; where the two differ, a source text passed as kind falls through to the union below.
    if (kind == Category(QT_TRANSLATE_NOOP("CCustomComboBox", "AlarmLog")))
        return CategoryNames(available, vocabulary.clientAlarm);
    if (kind == Category(QT_TRANSLATE_NOOP("CCustomComboBox", "OperationLog")))
        return CategoryNames(available, vocabulary.clientOperation);
    if (kind == Category(QT_TRANSLATE_NOOP("CCustomComboBox", "SystemLog")))
        return CategoryNames(available, vocabulary.clientSystem);
    // The union is grouped by category: alarm names first, then operation, then system, each group
    // in the order of available. An available name that none of the three lists contains is
    // dropped here too, so this result can be shorter than available.
    return CategoryNames(available, vocabulary.clientAlarm) + CategoryNames(available, vocabulary.clientOperation) +
           CategoryNames(available, vocabulary.clientSystem);
}

// The device counterpart of ClientMinorTypes, with four categories and its own texts: "Alarm"
// here, "AlarmLog" there. The two sets are not interchangeable: in the source language, a client
// text passed here is unrecognised and gives the union of the device categories.
QStringList DeviceMinorTypes(const LogTypeVocabulary& vocabulary, const QStringList& available, const QString& major)
{
    if (major.isEmpty())
        return QStringList();
    if (major == Category(QT_TRANSLATE_NOOP("CCustomComboBox", "Alarm")))
        return CategoryNames(available, vocabulary.deviceAlarm);
    if (major == Category(QT_TRANSLATE_NOOP("CCustomComboBox", "Exception")))
        return CategoryNames(available, vocabulary.deviceException);
    if (major == Category(QT_TRANSLATE_NOOP("CCustomComboBox", "Operation")))
        return CategoryNames(available, vocabulary.deviceOperation);
    // A new category needs a test of its own before the last return and a term in that return's
    // sum; with the term alone, its text would be taken as unrecognised and select the whole
    // union.
    if (major == Category(QT_TRANSLATE_NOOP("CCustomComboBox", "Information")))
        return CategoryNames(available, vocabulary.deviceInformation);
    // Joined in the fixed order alarm, exception, operation, information, so names from different
    // categories are not interleaved even if available mixes them.
    return CategoryNames(available, vocabulary.deviceAlarm) + CategoryNames(available, vocabulary.deviceException) +
           CategoryNames(available, vocabulary.deviceOperation) +
           CategoryNames(available, vocabulary.deviceInformation);
}

// Rebuilds the selection for one side from a semicolon-separated list of category texts, and
// returns the same names it stores. Mode 1 fills clientMinor and mode 2 fills deviceMinor; the
// other side's list keeps its earlier contents. available is a reference and is read after the
// stored list is cleared, so the caller must not pass that stored list itself: it would be empty
// by the time it is filtered.
QStringList GetMinorTypes(MinorTypeSelection& selection, const LogTypeVocabulary& vocabulary,
                          const QStringList& available, int mode, const QString& types)
{
    // Stored before the mode is examined, so it changes even for a mode that neither branch
    // handles.
    selection.mode = mode;
    // Empty parts are dropped, so "Alarm;;Exception;" gives two parts, and an empty types string
    // gives none. Parts are not trimmed: " Exception" with a leading space is not recognised and
    // would widen the selection to all device categories.
    const QStringList parts = types.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (mode == 1) {
        // Cleared first because the loop appends; otherwise names from an earlier choice would
        // remain. With no parts the list stays empty, and so does the result.
        selection.clientMinor.clear();
        // Results are appended in the order of the parts and not merged, so a category named twice
        // contributes its names twice. "SystemLog;AlarmLog" puts the system names before the alarm
        // names, unlike the fixed order of the union.
        for (const QString& part : parts)
            selection.clientMinor += ClientMinorTypes(vocabulary, available, part);
        return selection.clientMinor;
    }
    if (mode == 2) {
        selection.deviceMinor.clear();
        // With untranslated texts, "Alarm;Information" and available "HDD Full", "Stop Capture",
        // "Alarm Input" gives "Alarm Input", then "Stop Capture"; "HDD Full" belongs to the
        // exception list and is left out.
        for (const QString& part : parts)
            selection.deviceMinor += DeviceMinorTypes(vocabulary, available, part);
        return selection.deviceMinor;
    }
    // Other modes give no names and leave both stored lists as they were; only selection.mode has
    // changed.
    return QStringList();
}

} // namespace LocalLogState
