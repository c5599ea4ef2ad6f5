// The docked alarm and event panel unfolded with alarms of each group (one
// stopped, one with a notation, the newest selected), and the same panel as
// a tab page showing the client event list.

#include <QDateTime>
#include <QAbstractButton>
#include <QItemSelectionModel>
#include <QTableView>

#include "ScreenRegistry.h"
#include "logical/Alarm/AlarmType.h"
#include "ui/MainWindow/Title/AlarmEvent/AlarmEvent.h"
#include "ui/MainWindow/Title/AlarmEvent/Model/AlarmModel.h"
#include "ui/MainWindow/Title/AlarmEvent/Model/EventModel.h"

namespace {

// A child of the panel by its object name; a tab button also under its
// unselected name.
template <class T>
T* Child(QWidget* panel, const char* name)
{
    // For "m_pBtnEvents" the second try is "m_pBtnEventsUnSel". The result is null when neither
    // exists, and the screens below use it directly, so the names here must match those in the
    // panel.
    T* child = panel->findChild<T*>(QString::fromLatin1(name));
    return child != nullptr ? child : panel->findChild<T*>(QString::fromLatin1(name) + QStringLiteral("UnSel"));
}

void AddAlarms(Orka6300::CAlarmEvent* panel)
{
    struct Row
    {
        // Not unique among the rows: the fourth repeats the ID, type and source of the first with
        // `stop` set, which makes it the end of that alarm.
        unsigned alarmID;
        int type;
        bool stop;
        const char* source;
        const char* detail;
        // Sets the preview flag of the linkage and its last value with it: 3 when true, -1 when
        // false.
        bool preview;
    };
    const Row rows[] = {
        {1, 0, false, "Recorder-8CH", "Alarm In 1", false}, {2, 3, false, "IPCam-Entrance", "Camera 01", true},
        {3, 2, false, "Recorder-8CH", "Camera 05", false},  {1, 0, true, "Recorder-8CH", "Alarm In 1", false},
        {4, 1, false, "Recorder-8CH", "HDD 1", false},      {5, 801, false, "IPCam-Yard", "Camera 01", true},
    };
    // A fixed moment, not the current time, so the alarm times do not change from run to run.
    const std::int64_t base = QDateTime(QDate(2026, 12, 13), QTime(18, 2, 11)).toSecsSinceEpoch();
    int i = 0;
    for (const Row& row : rows) {
        UiDataController::ClientAlarmValues alarm;
        // Only the HddFull type goes without an object; the other rows, the alarm input included,
        // are sent as channel alarms.
        alarm.objectType = row.type == orka6300::Alarm::HddFull ? orka6300::AlarmObjectTypes::NoObject
                                                                : orka6300::AlarmObjectTypes::ChannelObject;
        alarm.alarmID = int(row.alarmID);
        alarm.alarmType = row.type;
        alarm.deviceCategory = 0;
        alarm.detail = row.detail;
        // The rows lie 37 s apart in array order: 18:02:11, 18:02:48, 18:03:25 and so on to
        // 18:05:16. The stop in the fourth row therefore comes 111 s after its start.
        alarm.time = base + 37 * i++;
        alarm.start = !row.stop;
        alarm.sourceName = QString::fromLatin1(row.source);
        alarm.linkage = ClientLinkageFlags(false, false, false, row.preview, false, row.preview ? 3 : -1);
        panel->GetAlarmModel()->OnAlarmInfoEvent(alarm);
    }
    // Row 2 is counted in the model, not in the array above, so the note has to be set once the
    // events are in.
    panel->GetAlarmModel()->setData(panel->GetAlarmModel()->index(2, CAlarmModel::NotationColumn),
                                    QStringLiteral("Checked on site, door closed"));
}

} // namespace

ORKA_SCREEN("alarm-panel")
{
    auto* panel = new Orka6300::CAlarmEvent;
    panel->resize(1100, Orka6300::CAlarmEvent::kExpandedHeight);
    AddAlarms(panel);
    // Clicking takes the same path as an operator's click, so the panel's own handlers do the
    // unfolding.
    Child<QAbstractButton>(panel, "m_pBtnShowHideContent")->click();
    Child<QAbstractButton>(panel, "m_pVoiceBtn")->click();
    // Needs the rows to exist, so it comes after AddAlarms.
    Child<QTableView>(panel, "m_pAlarmView")->selectRow(0);
    return panel;
}

ORKA_SCREEN("alarm-panel-tab")
{
    auto* panel = new Orka6300::CAlarmEvent;
    AddAlarms(panel);
    panel->OnMaxsizeState();
    Child<QAbstractButton>(panel, "m_pBtnEvents")->click();
    // The events carry 18:20:05, 18:20:46 and 18:21:40, all later than the last alarm.
    const QDateTime at(QDate(2026, 12, 13), QTime(18, 20, 5));
    panel->GetEventModel()->PostEvent(QStringLiteral("Recorder-8CH: device offline."), at);
    panel->GetEventModel()->PostEvent(QStringLiteral("Save successful."), at.addSecs(41));
    // The line break is part of the message, so the list is also shown with a text of two lines.
    panel->GetEventModel()->PostEvent(QStringLiteral("IPCam-Yard: login failed,\n  wrong user name or password."),
                                      at.addSecs(95));
    // Set last, so that this size stands whatever the calls above did to it.
    panel->resize(1100, 500);
    return panel;
}
