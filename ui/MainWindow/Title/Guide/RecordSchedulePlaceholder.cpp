#include "ui/MainWindow/Title/Guide/RecordSchedulePlaceholder.h"

#include <QLabel>
#include <QVBoxLayout>

namespace Orka6300 {

CRecordSchedulePlaceholder::CRecordSchedulePlaceholder(QWidget* parent) : CBaseFrame(parent)
{
    setObjectName(QStringLiteral("RecordSchedule"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(tr("The record schedule is set here once its module is part of the client."), this);
    text->setObjectName(QStringLiteral("m_pPlaceholderLabel"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    layout->addWidget(text);
}

QString CRecordSchedulePlaceholder::GetID()
{
    return QStringLiteral("RecordSchedule");
}

QString CRecordSchedulePlaceholder::GetTitle()
{
    return tr("Record Schedule");
}

QPixmap CRecordSchedulePlaceholder::GetControlPanelIcon()
{
    return QPixmap(QStringLiteral(":/Orka6300/ControlPanel/Images/ControlPanel/RecordSchedule.png"));
}

QString CRecordSchedulePlaceholder::GetNavigateTitle()
{
    return tr("Record Schedule");
}

QPixmap CRecordSchedulePlaceholder::GetNavigateIcon()
{
    return QPixmap(QStringLiteral(":/Orka6300/Navigate/Images/Public/Component/Navigate/RecordSchedule.png"));
}

QString CRecordSchedulePlaceholder::GetMenuTitle()
{
    return tr("Record Schedule");
}

QPixmap CRecordSchedulePlaceholder::GetMenuIcon()
{
    return QPixmap(QStringLiteral(":/Orka6300/Menu/Images/System/Menu/RecordSchedule.png"));
}

} // namespace Orka6300
