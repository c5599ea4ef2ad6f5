#pragma once

// Item data roles and item kinds of the device and group models.

#include <QModelIndex>
#include <QVariant>

namespace UiDataController {

enum ItemRole
{
    // The untranslated text of the "Clear" row of a combo model.
    ClearItemRole = 33,
    // Where checkable models keep an item's check state.
    CheckStateStoreRole = 136,
    // Set to 1 on the header of a checkable column.
    HeaderCheckableRole = 162,
    // The sort text of an address column.
    AddressSortRole = 172,
    // Pixmaps and tool tips of the two action buttons at a row's right.
    FirstButtonPixmapRole = 212,
    SecondButtonPixmapRole = 213,
    FirstButtonToolTipRole = 227,
    SecondButtonToolTipRole = 228,
    ItemKindRole = 433,
    GroupIDRole = 442,
    GroupNameRole = 443,
    // "-" and the category name on the group row of an element group model.
    GroupCategoryRole = 445,
    CameraIDRole = 452,
    // The camera's record (orka6300::CameraStruct), device password cleared.
    CameraInfoRole = 454,
    DecodeOutputIDRole = 462,
    AlarmInputIDRole = 472,
    AlarmInputStateRole = 474,
    DeviceIDRole = 482,
    // The device's (or channel's device's) SDK login ID, -1 while offline.
    LoginIDRole = 489,
    ChannelIDRole = 492,
    ChannelNoRole = 493,
    ChannelTypeRole = 495,
    // The channel's snapshot path: invalid while awaited, empty when none comes.
    SnapshotPathRole = 496,
    DeviceAlarmInputIDRole = 502,
    DecodeOutputTypeRole = 513,
    SMSIDRole = 522,
    StorageServerIDRole = 527,
    CascadeServerIDRole = 532,
    // Marks a status cell of the storage server table.
    StatusCellRole = 572,
    // 100 on a heading row that stands for a kind of device, not one device.
    HeadingRole = 1131,
};

enum
{
    kHeadingRow = 100,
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

// A group, category or heading row: one that stands for the rows under it.
inline bool IsGroupRow(const QModelIndex& index)
{
    if (index.data(HeadingRole).toInt() == kHeadingRow)
        return true;
    const QVariant kind = index.data(ItemKindRole);
    return kind.isValid() && kind.toInt() >= GroupKind && kind.toInt() <= AlarmInputCategoryKind;
}

} // namespace UiDataController
