#pragma once

// The pictures of group and element rows; every call makes a new object.

#include <QIcon>
#include <QPixmap>

class CGroupIcon
{
public:
    static QPixmap GetDeletePixmap() { return QPixmap(":/Orka6300/Icon/Images/Public/Icon/Delete.png"); }
    static QPixmap GetEditPixmap() { return QPixmap(":/Orka6300/Icon/Images/Public/Icon/Edit.png"); }
    static QIcon GetCameraOnlineIcon() { return QIcon(":/Orka6300/Tree/Images/Public/Control/Tree/Camera.png"); }
    static QIcon GetCameraOfflineIcon() { return QIcon(":/Orka6300/Tree/Images/Public/Control/Tree/CameraOffline.png"); }
    static QIcon GetAlarmInputOnlineIcon() { return QIcon(":/Orka6300/Tree/Images/Public/Control/Tree/AlarmInputOnline.png"); }
    static QIcon GetAlarmInputOfflineIcon() { return QIcon(":/Orka6300/Tree/Images/Public/Control/Tree/AlarmInputOffline.png"); }
    static QIcon GetDecodeOutputOnlineIcon() { return QIcon(":/Orka6300/Tree/Images/Public/Control/Tree/DecodeOutput.png"); }
    static QIcon GetDecodeOutputOfflineIcon() { return QIcon(":/Orka6300/Tree/Images/Public/Control/Tree/DecodeOutputDisable.png"); }
    static QIcon GetGroupIcon() { return QIcon(":/Orka6300/Tree/Images/Public/Control/Tree/Group.png"); }
};
