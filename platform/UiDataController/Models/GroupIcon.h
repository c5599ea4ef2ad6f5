#pragma once

// The pictures of group and element rows. Each is read once and shared (the
// copies are cheap): a tree of a thousand cameras would otherwise read and
// decode the same picture for every row. GUI thread only, as pixmaps are.

#include <QIcon>
#include <QPixmap>

class CGroupIcon
{
public:
    static QPixmap GetDeletePixmap()
    {
        static const QPixmap picture(QStringLiteral(":/Orka6300/Icon/Images/Public/Icon/Delete.png"));
        return picture;
    }
    static QPixmap GetEditPixmap()
    {
        static const QPixmap picture(QStringLiteral(":/Orka6300/Icon/Images/Public/Icon/Edit.png"));
        return picture;
    }
    static QIcon GetCameraOnlineIcon()
    {
        static const QIcon picture(QStringLiteral(":/Orka6300/Tree/Images/Public/Control/Tree/Camera.png"));
        return picture;
    }
    static QIcon GetCameraOfflineIcon()
    {
        static const QIcon picture(QStringLiteral(":/Orka6300/Tree/Images/Public/Control/Tree/CameraOffline.png"));
        return picture;
    }
    static QIcon GetAlarmInputOnlineIcon()
    {
        static const QIcon picture(QStringLiteral(":/Orka6300/Tree/Images/Public/Control/Tree/AlarmInputOnline.png"));
        return picture;
    }
    static QIcon GetAlarmInputOfflineIcon()
    {
        static const QIcon picture(QStringLiteral(":/Orka6300/Tree/Images/Public/Control/Tree/AlarmInputOffline.png"));
        return picture;
    }
    static QIcon GetDecodeOutputOnlineIcon()
    {
        static const QIcon picture(QStringLiteral(":/Orka6300/Tree/Images/Public/Control/Tree/DecodeOutput.png"));
        return picture;
    }
    static QIcon GetDecodeOutputOfflineIcon()
    {
        static const QIcon picture(
            QStringLiteral(":/Orka6300/Tree/Images/Public/Control/Tree/DecodeOutputDisable.png"));
        return picture;
    }
    static QIcon GetGroupIcon()
    {
        static const QIcon picture(QStringLiteral(":/Orka6300/Tree/Images/Public/Control/Tree/Group.png"));
        return picture;
    }
};
