/*
 * Combines a calendar and a time box into one moment. The two child widgets hold the only state:
 * SetDateTime() splits a value over them and GetDateTime() joins them again. The button and an
 * activated day both end in Pick(), which sends the joined value.
 */
#include "OrkaGUIToolkit/CalendarTimeWidget.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace OrkaGUIToolkit {

CCalendarTimeWidget::CCalendarTimeWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CCalendarTimeWidget"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    m_pCalendar = new QCalendarWidget(this);
    m_pCalendar->setObjectName(QStringLiteral("m_pCalendar"));
    m_pCalendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_pCalendar->setGridVisible(true);
    layout->addWidget(m_pCalendar, 1);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    m_pTimeEdit = new QTimeEdit(this);
    m_pTimeEdit->setObjectName(QStringLiteral("m_pTimeEdit"));
    m_pTimeEdit->setDisplayFormat(QStringLiteral("hh:mm:ss"));
    row->addWidget(m_pTimeEdit, 1);
    m_pConfirmBtn = new QPushButton(tr("OK"), this);
    m_pConfirmBtn->setObjectName(QStringLiteral("m_pConfirmBtn"));
    row->addWidget(m_pConfirmBtn);
    layout->addLayout(row);
    SetDateTime(QDateTime::currentDateTime());
    connect(m_pConfirmBtn, &QPushButton::clicked, this, &CCalendarTimeWidget::Pick);
    // activated passes the day along, but Pick() takes no argument and reads both widgets instead,
    // so the time is included.
    connect(m_pCalendar, &QCalendarWidget::activated, this, &CCalendarTimeWidget::Pick);
}

void CCalendarTimeWidget::SetDateTime(const QDateTime& dateTime)
{
    // Both Qt setters ignore an invalid value, so a null dateTime leaves the earlier day and time
    // in place.
    m_pCalendar->setSelectedDate(dateTime.date());
    m_pTimeEdit->setTime(dateTime.time());
}

QDateTime CCalendarTimeWidget::GetDateTime() const
{
    // The result is in local time, whatever time zone the value given to SetDateTime() had.
    return QDateTime(m_pCalendar->selectedDate(), m_pTimeEdit->time());
}

void CCalendarTimeWidget::Pick() { emit SignalDateChanged(GetDateTime()); }

} // namespace OrkaGUIToolkit
