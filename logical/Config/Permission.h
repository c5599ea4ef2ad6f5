#pragma once

namespace orka6300 {
namespace Permission {

// The rights a user can hold. Camera rights carry the camera ID in IParam;
// device rights the device ID, category and manager PID in IParam, IParam2
// and SParam; the others no parameters.
enum Type
{
    NoPermission = 0,
    Preview = 1,
    PTZControl = 2,
    Snapshot = 3,
    Record = 4,
    CameraConfig = 5,
    RemotePlayback = 7,
    RemoteDownload = 8,
    RemoteRecord = 9,
    VoiceTalk = 10,
    SyncTime = 12,
    BackupLocalSnapshot = 13,
    BackupLocalRecord = 14,
    DeviceParamConfig = 100,
    Broadcast = 101,
    SendEmail = 200,
    OperateTVWall = 201,
    DeviceManagement = 300,
    GroupManagement = 301,
    StreamMediaServerManagement = 302,
    NVRManagement = 303,
    DecoderManagement = 304,
    MatrixManagement = 305,
    AlarmHostManagement = 306,
    CloseSoftware = 400,
    LocalParamSettings = 401,
    EMapConfig = 402,
    TVWallConfig = 403,
    ImportExportConfig = 404,
    SetRecordSchedule = 405,
    UserManagement = 406,
    EventConfig = 407,
    Reserved500 = 500,
    Reserved501 = 501,
};

} // namespace Permission
} // namespace orka6300
