<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>Orka6300::COrkaApplication</name>
    <message>
        <source>Initializing parameters,Please wait...</source>
        <translation>Initializing parameters,Please wait...</translation>
    </message>
    <message>
        <source>Closing Orka-6300...</source>
        <translation>Closing Orka-6300...</translation>
    </message>
    <message>
        <source>Orka-6300</source>
        <translation>Orka-6300</translation>
    </message>
    <message>
        <source>Client is already running.</source>
        <translation>Client is already running.</translation>
    </message>
    <message>
        <source>Display resolution less than 1024*768,are you sure to start the program?</source>
        <translation>Display resolution less than 1024*768,are you sure to start the program?</translation>
    </message>
    <message>
        <source>Main Board</source>
        <translation>Main Board</translation>
    </message>
    <message>
        <source>Board</source>
        <translation>Board</translation>
    </message>
    <message>
        <source>Sub System</source>
        <translation>Sub System</translation>
    </message>
    <message>
        <source>Fan</source>
        <translation>Fan</translation>
    </message>
</context>
<context>
    <name>CUserLoginDialog</name>
    <message>
        <source>Login</source>
        <translation>Login</translation>
    </message>
    <message>
        <source>Register Administrator</source>
        <translation>Register Administrator</translation>
    </message>
    <message>
        <source>Register</source>
        <translation>Register</translation>
    </message>
    <message>
        <source>User Switch</source>
        <translation>User Switch</translation>
    </message>
    <message>
        <source>Unlock</source>
        <translation>Unlock</translation>
    </message>
    <message>
        <source>A name cannot contain any of the following symbols(//).</source>
        <translation>A name cannot contain any of the following symbols(//).</translation>
    </message>
    <message>
        <source>Please register super user.</source>
        <translation>Please register super user.</translation>
    </message>
    <message>
        <source>Password cannot be empty.</source>
        <translation>Password cannot be empty.</translation>
    </message>
    <message>
        <source>The length of password cannot be less than 6.</source>
        <translation>The length of password cannot be less than 6.</translation>
    </message>
    <message>
        <source>Password you typed do not match.</source>
        <translation>Password you typed do not match.</translation>
    </message>
    <message>
        <source>Create Super Admin Failed.</source>
        <translation>Create Super Admin Failed.</translation>
    </message>
    <message>
        <source>User name cannot be empty.</source>
        <translation>User name cannot be empty.</translation>
    </message>
    <message>
        <source>User does not exist.</source>
        <translation>User does not exist.</translation>
    </message>
    <message>
        <source>Password is incorrect.</source>
        <translation>Password is incorrect.</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source> Stop it now?</source>
        <translation> Stop it now?</translation>
    </message>
</context>
<context>
    <name>UserLoginWidget</name>
    <message>
        <source>Please create a super user for login.</source>
        <translation>Please create a super user for login.</translation>
    </message>
    <message>
        <source>User Name:</source>
        <translation>User Name:</translation>
    </message>
    <message>
        <source>Super User:</source>
        <translation>Super User:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>Verification:</source>
        <translation>Verification:</translation>
    </message>
    <message>
        <source>Automatic Login</source>
        <translation>Automatic Login</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>Login</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>CControlPanelFrame</name>
    <message>
        <source>ControlPanel</source>
        <translation>Control Panel</translation>
    </message>
</context>
<context>
    <name>Orka6300::CGuideDlg</name>
    <message>
        <source>HomePage</source>
        <translation>Home Page</translation>
    </message>
</context>
<context>
    <name>CGuideDlgClass</name>
    <message>
        <source>HomePage</source>
        <translation>Home Page</translation>
    </message>
</context>
<context>
    <name>CLockDlg</name>
    <message>
        <source>UnLock</source>
        <translation>Unlock</translation>
    </message>
</context>
<context>
    <name>CLockWnd</name>
    <message>
        <source>UnLock</source>
        <translation>Unlock</translation>
    </message>
</context>
<context>
    <name>CEncodeServerModel</name>
    <message>
        <source>EncodeServers</source>
        <translation>Encode Servers</translation>
    </message>
</context>
<context>
    <name>CDecodeServerModel</name>
    <message>
        <source>DecodeServers</source>
        <translation>Decode Servers</translation>
    </message>
</context>
<context>
    <name>CCascadeServerModel</name>
    <message>
        <source>CascadeServers</source>
        <translation>Cascade Servers</translation>
    </message>
</context>
<context>
    <name>CStorageServerModel</name>
    <message>
        <source>StorageServers</source>
        <translation>Storage Servers</translation>
    </message>
</context>
<context>
    <name>CAlarmInputGroupModel</name>
    <message>
        <source>AlarmInput</source>
        <translation>Alarm Input</translation>
    </message>
</context>
<context>
    <name>CAddGroup</name>
    <message>
        <source>AddGroup</source>
        <translation>Add Group</translation>
    </message>
    <message>
        <source>Please slect at least one device.</source>
        <translation>Please select at least one device.</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>EncodeDevice</source>
        <translation>Encode Device</translation>
    </message>
    <message>
        <source>DecodeDevice</source>
        <translation>Decode Device</translation>
    </message>
    <message>
        <source>StorageServer</source>
        <translation>Storage Server</translation>
    </message>
    <message>
        <source>StreamMediaServer</source>
        <translation>Stream Media Server</translation>
    </message>
    <message>
        <source>CascadingServer</source>
        <translation>Cascading Server</translation>
    </message>
    <message>
        <source>EncodeSubsystem</source>
        <translation>Encode Subsystem</translation>
    </message>
    <message>
        <source>DeocdeSubsystem</source>
        <translation>Decode Subsystem</translation>
    </message>
    <message>
        <source>HotZone</source>
        <translation>Hot Zone</translation>
    </message>
    <message>
        <source>SubBoard</source>
        <translation>Sub Board</translation>
    </message>
    <message>
        <source>SubSystem</source>
        <translation>Sub System</translation>
    </message>
    <message>
        <source>UnLock</source>
        <translation>Unlock</translation>
    </message>
    <message>
        <source>AlarmLog</source>
        <translation>Alarm Log</translation>
    </message>
    <message>
        <source>OperationLog</source>
        <translation>Operation Log</translation>
    </message>
    <message>
        <source>SystemLog</source>
        <translation>System Log</translation>
    </message>
    <message>
        <source>The start time should be earlier than  end time.</source>
        <translation>The start time should be earlier than  end time.</translation>
    </message>
    <message>
        <source>Only support the log query within one month period.</source>
        <translation>Only support the log query within one month period.</translation>
    </message>
</context>
<context>
    <name>CCustomComboBox</name>
    <message>
        <source>AlarmLog</source>
        <translation>Alarm Log</translation>
    </message>
    <message>
        <source>OperationLog</source>
        <translation>Operation Log</translation>
    </message>
    <message>
        <source>SystemLog</source>
        <translation>System Log</translation>
    </message>
    <message>
        <source>UnLock</source>
        <translation>Unlock</translation>
    </message>
</context>
<context>
    <name>CBasePlayerClass</name>
    <message>
        <source>CBasePlayWnd</source>
        <translation>Video Player</translation>
    </message>
    <message>
        <source>speed</source>
        <translation>speed</translation>
    </message>
</context>
<context>
    <name>CBasePlayWnd</name>
    <message>
        <source>Video Player</source>
        <translation>Video Player</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>Speed</translation>
    </message>
    <message>
        <source>Frame</source>
        <translation>Frame</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Snapshot</source>
        <translation>Snapshot</translation>
    </message>
    <message>
        <source>Open file</source>
        <translation>Open file</translation>
    </message>
    <message>
        <source>Open Sound</source>
        <translation>Open Sound</translation>
    </message>
    <message>
        <source>Close Sound</source>
        <translation>Close Sound</translation>
    </message>
    <message>
        <source>Digital Zoom</source>
        <translation>Digital Zoom</translation>
    </message>
    <message>
        <source>Start playback failed!</source>
        <translation>Start playback failed!</translation>
    </message>
    <message>
        <source>Select Video File</source>
        <translation>Select Video File</translation>
    </message>
    <message>
        <source>Video Files</source>
        <translation>Video Files</translation>
    </message>
    <message>
        <source>Space is not enough.</source>
        <translation>Space is not enough.</translation>
    </message>
    <message>
        <source>Snapshot failed!</source>
        <translation>Snapshot failed!</translation>
    </message>
    <message>
        <source>The video file does not support voice.</source>
        <translation>The video file does not support voice.</translation>
    </message>
</context>
<context>
    <name>CLocalLogWidgetClass</name>
    <message>
        <source>Frame</source>
        <translation>Frame</translation>
    </message>
    <message>
        <source>Log Search</source>
        <translation>Log Search</translation>
    </message>
    <message>
        <source>Client Logs</source>
        <translation>Client Logs</translation>
    </message>
    <message>
        <source>Server Logs</source>
        <translation>Server Logs</translation>
    </message>
    <message>
        <source>Servers</source>
        <translation>Servers</translation>
    </message>
    <message>
        <source>Start Time:</source>
        <translation>Start Time:</translation>
    </message>
    <message>
        <source>Stop Time:</source>
        <translation>Stop Time:</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>Client Log Lists</source>
        <translation>Client Log Lists</translation>
    </message>
    <message>
        <source>Log Filter</source>
        <translation>Log Filter</translation>
    </message>
    <message>
        <source>Export Log</source>
        <translation>Export Log</translation>
    </message>
</context>
<context>
    <name>CLocalLogWidget</name>
    <message>
        <source>the earlier file is kept</source>
        <translation>the earlier file is kept</translation>
    </message>
    <message>
        <source>nothing was written</source>
        <translation>nothing was written</translation>
    </message>
    <message>
        <source>File:</source>
        <translation>File:</translation>
    </message>
    <message>
        <source>back up again</source>
        <translation>back up again</translation>
    </message>
    <message>
        <source>Backup failed: no space left on the device; %1.</source>
        <translation>Backup failed: no space left on the device; %1.</translation>
    </message>
    <message>
        <source>Backup failed: the file could not be written; %1.</source>
        <translation>Backup failed: the file could not be written; %1.</translation>
    </message>
    <message>
        <source>Client Log Lists</source>
        <translation>Client Log Lists</translation>
    </message>
    <message>
        <source>Operation time</source>
        <translation>Operation time</translation>
    </message>
    <message>
        <source>User Name</source>
        <translation>User Name</translation>
    </message>
    <message>
        <source>Log Type</source>
        <translation>Log Type</translation>
    </message>
    <message>
        <source>Log Description</source>
        <translation>Log Description</translation>
    </message>
    <message>
        <source>Server Name</source>
        <translation>Server Name</translation>
    </message>
    <message>
        <source>Server Type</source>
        <translation>Server Type</translation>
    </message>
    <message>
        <source>Group Name</source>
        <translation>Group Name</translation>
    </message>
    <message>
        <source>Object Name</source>
        <translation>Object Name</translation>
    </message>
    <message>
        <source>Object Type</source>
        <translation>Object Type</translation>
    </message>
    <message>
        <source>Operation</source>
        <translation>Operation</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Comment</translation>
    </message>
    <message>
        <source>Major Type</source>
        <translation>Major Type</translation>
    </message>
    <message>
        <source>Minor Type</source>
        <translation>Minor Type</translation>
    </message>
    <message>
        <source>Remote Operator</source>
        <translation>Remote Operator</translation>
    </message>
    <message>
        <source>Local Operator</source>
        <translation>Local Operator</translation>
    </message>
    <message>
        <source>Remote Host Address</source>
        <translation>Remote Host Address</translation>
    </message>
    <message>
        <source>Channel Name</source>
        <translation>Channel Name</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Log Search</source>
        <translation>Log Search</translation>
    </message>
    <message>
        <source>Search, view and backup of local and remote logs.</source>
        <translation>Search, view and backup of local and remote logs.</translation>
    </message>
    <message>
        <source>Server Log Lists</source>
        <translation>Server Log Lists</translation>
    </message>
    <message>
        <source>Please select a device.</source>
        <translation>Please select a device.</translation>
    </message>
    <message>
        <source>Do not support group search.</source>
        <translation>Do not support group search.</translation>
    </message>
    <message>
        <source>Processing...</source>
        <translation>Processing...</translation>
    </message>
    <message>
        <source>No log to backup.</source>
        <translation>No log to backup.</translation>
    </message>
    <message>
        <source>Writing...</source>
        <translation>Writing...</translation>
    </message>
    <message>
        <source>Search Failed!</source>
        <translation>Search Failed!</translation>
    </message>
    <message>
        <source>System resource not enough, search is stopped!</source>
        <translation>System resource not enough, search is stopped!</translation>
    </message>
    <message>
        <source>Only the first 90000 records are shown.</source>
        <translation>Only the first 90000 records are shown.</translation>
    </message>
    <message>
        <source>Search cancelled.</source>
        <translation>Search cancelled.</translation>
    </message>
    <message>
        <source>The device %1 gives at most a number of records a search: the records of %2 may be incomplete.</source>
        <translation>The device %1 gives at most a number of records a search: the records of %2 may be incomplete.</translation>
    </message>
    <message numerus="yes">
        <source>%1 and %n more</source>
        <translation>
            <numerusform>%1 and %n more</numerusform>
            <numerusform>%1 and %n more</numerusform>
        </translation>
    </message>
    <message>
        <source>There is no available results.</source>
        <translation>There is no available results.</translation>
    </message>
    <message>
        <source>Open file failed!</source>
        <translation>Open file failed!</translation>
    </message>
    <message>
        <source>Backup successful.</source>
        <translation>Backup successful.</translation>
    </message>
    <message>
        <source>Unknown error.</source>
        <translation>Unknown error.</translation>
    </message>
</context>
<context>
    <name>CLoadLogFileUi</name>
    <message>
        <source>Log File</source>
        <translation>Log File</translation>
    </message>
    <message>
        <source>Log Type:</source>
        <translation>Log Type:</translation>
    </message>
    <message>
        <source>LogFile Path:</source>
        <translation>LogFile Path:</translation>
    </message>
</context>
<context>
    <name>LoadLogFile</name>
    <message>
        <source>The file does not exist.</source>
        <translation>The file does not exist.</translation>
    </message>
    <message>
        <source>The file is not a regular file.</source>
        <translation>The file is not a regular file.</translation>
    </message>
    <message>
        <source>The file cannot be read: %1</source>
        <translation>The file cannot be read: %1</translation>
    </message>
    <message>
        <source>The file is in the encoding %1: log files are read in UTF-8 or UTF-16 only.</source>
        <translation>The file is in the encoding %1: log files are read in UTF-8 or UTF-16 only.</translation>
    </message>
    <message>
        <source>The file declares the encoding %1, which it is not written in.</source>
        <translation>The file declares the encoding %1, which it is not written in.</translation>
    </message>
    <message>
        <source>The file&apos;s XML declaration does not end within its first %1 bytes.</source>
        <translation>The file&apos;s XML declaration does not end within its first %1 bytes.</translation>
    </message>
    <message>
        <source>an element with more than %1 attributes</source>
        <translation>an element with more than %1 attributes</translation>
    </message>
    <message>
        <source>line %1, column %2</source>
        <translation>line %1, column %2</translation>
    </message>
    <message>
        <source>line %1</source>
        <translation>line %1</translation>
    </message>
    <message>
        <source>The file is damaged at %1 (%2).</source>
        <translation>The file is damaged at %1 (%2).</translation>
    </message>
    <message numerus="yes">
        <source>The file is damaged at %1 (%2): the %n rows before it are shown.</source>
        <translation>
            <numerusform>The file is damaged at %1 (%2): the %n row before it is shown.</numerusform>
            <numerusform>The file is damaged at %1 (%2): the %n rows before it are shown.</numerusform>
        </translation>
    </message>
    <message>
        <source>Log File</source>
        <translation>Log File</translation>
    </message>
    <message>
        <source>Open Log File</source>
        <translation>Open Log File</translation>
    </message>
    <message>
        <source>Operation time</source>
        <translation>Operation time</translation>
    </message>
    <message>
        <source>User Name</source>
        <translation>User Name</translation>
    </message>
    <message>
        <source>Log Type</source>
        <translation>Log Type</translation>
    </message>
    <message>
        <source>Log Description</source>
        <translation>Log Description</translation>
    </message>
    <message>
        <source>Server Name</source>
        <translation>Server Name</translation>
    </message>
    <message>
        <source>Server Type</source>
        <translation>Server Type</translation>
    </message>
    <message>
        <source>Group Name</source>
        <translation>Group Name</translation>
    </message>
    <message>
        <source>Object Name</source>
        <translation>Object Name</translation>
    </message>
    <message>
        <source>Object Type</source>
        <translation>Object Type</translation>
    </message>
    <message>
        <source>Operation</source>
        <translation>Operation</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Comment</translation>
    </message>
    <message>
        <source>Major Type</source>
        <translation>Major Type</translation>
    </message>
    <message>
        <source>Minor Type</source>
        <translation>Minor Type</translation>
    </message>
    <message>
        <source>Remote Operator</source>
        <translation>Remote Operator</translation>
    </message>
    <message>
        <source>Local Operator</source>
        <translation>Local Operator</translation>
    </message>
    <message>
        <source>Remote Host Address</source>
        <translation>Remote Host Address</translation>
    </message>
    <message>
        <source>Channel Name</source>
        <translation>Channel Name</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Log File is not match!</source>
        <translation>Log File is not match!</translation>
    </message>
    <message>
        <source>Local Log</source>
        <translation>Local Log</translation>
    </message>
    <message>
        <source>Remote Log</source>
        <translation>Remote Log</translation>
    </message>
    <message>
        <source>Processing...</source>
        <translation>Processing...</translation>
    </message>
</context>
<context>
    <name>CBroadcastDlg</name>
    <message>
        <source>EncodeDevice</source>
        <translation>Encode Device</translation>
    </message>
    <message>
        <source>DecodeDevice</source>
        <translation>Decode Device</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>CCopytoDlg</name>
    <message>
        <source>Please slect an item to be copyed.</source>
        <translation>Please select an item to be copied.</translation>
    </message>
</context>
</TS>
