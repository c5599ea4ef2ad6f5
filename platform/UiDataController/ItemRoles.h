#pragma once

// Item data roles and item kinds of the device and group models.

namespace UiDataController {

enum ItemRole
{
    ItemKindRole = 433,
    GroupIDRole = 442,
    GroupNameRole = 443,
    CameraIDRole = 452,
    DecodeOutputIDRole = 462,
    AlarmInputIDRole = 472,
    DeviceIDRole = 482,
    // The device's (or channel's device's) SDK login ID, -1 while offline.
    LoginIDRole = 489,
    ChannelIDRole = 492,
    DeviceAlarmInputIDRole = 502,
    SMSIDRole = 522,
    StorageServerIDRole = 527,
    CascadeServerIDRole = 532,
};

enum ItemKind
{
    GroupKind = 0,
    CameraCategoryKind = 1,
    DecodeOutputCategoryKind = 2,
    AlarmInputCategoryKind = 3,
    CameraKind = 4,
    DecodeOutputKind = 5,
    AlarmInputKind = 6,
    EncodeDeviceKind = 8,
    DecodeDeviceKind = 9,
    EncodeSubsystemKind = 10,
    DecodeSubsystemKind = 11,
    DeviceChannelKind = 12,
    SubsystemChannelKind = 13,
    StorageServerKind = 17,
    CascadeServerKind = 18,
};

} // namespace UiDataController
