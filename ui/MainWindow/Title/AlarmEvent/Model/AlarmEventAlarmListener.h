#pragma once

// The alarm panel's receiver of the data controller's client alarms (filled
// by the controller with the element's name and client linkage). Each alarm
// is queued as it comes; the queue is worked off in arrival order, a slice at
// a time between event-loop turns, so a burst never freezes the GUI thread.

#include <deque>

#include <QObject>

#include "OrkaGUIToolkit/Core/Singleton.h"
#include "UiDataController/ClientAlarmEvent.h"

class CAlarmEventAlarmListener : public QObject, public OrkaGUIToolkit::CUiSingleton<CAlarmEventAlarmListener>
{
    Q_OBJECT

public:
    // Time one slice may take before the rest waits for the next turn.
    static constexpr int kSliceMs = 8;

    CAlarmEventAlarmListener();

    // Connects the data controller's alarm events, once per controller.
    void Attach();
    // Events copied but not yet handed on.
    int Pending() const { return int(m_queue.size()); }

signals:
    void SignalAlarmInfoEvent(const UiDataController::ClientAlarmValues& alarm);

public slots:
    void OnClientAlarmEvent(const UiDataController::ClientAlarmValues& alarm);

private slots:
    void OnWorkSlice();

private:
    std::deque<UiDataController::ClientAlarmValues> m_queue;
    bool m_sliceQueued = false;
    QObject* m_attached = nullptr;
};
