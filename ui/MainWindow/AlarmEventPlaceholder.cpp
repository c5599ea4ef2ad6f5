#include "ui/MainWindow/AlarmEventPlaceholder.h"

namespace Orka6300 {

CAlarmEventPlaceholder::CAlarmEventPlaceholder(QWidget* parent) : CBaseFrame(parent)
{
    setObjectName(QStringLiteral("AlarmEvent"));
    setFixedHeight(35);
}

QString CAlarmEventPlaceholder::GetID()
{
    return QStringLiteral("AlarmEvent");
}

QString CAlarmEventPlaceholder::GetTitle()
{
    return tr("Alarm Event");
}

QPixmap CAlarmEventPlaceholder::GetControlPanelIcon()
{
    return QPixmap(QStringLiteral(":/Orka6300/ControlPanel/Images/ControlPanel/AlarmEvent.png"));
}

QString CAlarmEventPlaceholder::GetNavigateTitle()
{
    return tr("Alarm Event");
}

QPixmap CAlarmEventPlaceholder::GetNavigateIcon()
{
    return QPixmap(QStringLiteral(":/Orka6300/Navigate/Images/Public/Component/Navigate/AlarmEvent.png"));
}

QString CAlarmEventPlaceholder::GetMenuTitle()
{
    return tr("Alarm Event");
}

QPixmap CAlarmEventPlaceholder::GetMenuIcon()
{
    return QPixmap(QStringLiteral(":/Orka6300/Menu/Images/System/Menu/AlarmEvent.png"));
}

} // namespace Orka6300
