#pragma once

// CCalendarTimeWidget: a date-and-time picker, a month calendar over a time
// box and an "OK" button. Picking a moment (the button, or a double click or
// Enter on a day) reports the calendar's day with the box's time through
// SignalDateChanged; moving through the calendar reports nothing.

#include <QDateTime>
#include <QWidget>

class QCalendarWidget;
class QPushButton;
class QTimeEdit;

namespace OrkaGUIToolkit {

class CCalendarTimeWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CCalendarTimeWidget(QWidget* parent = nullptr);

    void SetDateTime(const QDateTime& dateTime);
    QDateTime GetDateTime() const;

    QCalendarWidget* GetCalendar() const { return m_pCalendar; }
    QTimeEdit* GetTimeEdit() const { return m_pTimeEdit; }
    QPushButton* GetConfirmBtn() const { return m_pConfirmBtn; }

signals:
    void SignalDateChanged(const QDateTime& dateTime);

private:
    void Pick();

    QCalendarWidget* m_pCalendar = nullptr;
    QTimeEdit* m_pTimeEdit = nullptr;
    QPushButton* m_pConfirmBtn = nullptr;
};

} // namespace OrkaGUIToolkit
