#pragma once

// The one receiver of the data controller's client alarm events. Each event
// is copied at once (the controller deletes it after the emission) and
// queued; the queue is worked off in arrival order, a slice at a time
// between event-loop turns, so a burst never freezes the GUI thread. For each
// alarm the listener reads the element's client linkage and name and emits a
// self-contained CAlarmInfoEvent, which the receiver deletes.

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
    static int GetEventKind(int alarmType);
    // Events copied but not yet handed on.
    int Pending() const { return int(m_queue.size()); }

signals:
    void SignalAlarmInfoEvent(QObject* event);

public slots:
    void OnClientAlarmEvent(QObject* event);

private slots:
    void OnWorkSlice();

private:
    void Deliver(const UiDataController::ClientAlarmValues& values);

    std::deque<UiDataController::ClientAlarmValues> m_queue;
    bool m_sliceQueued = false;
    QObject* m_attached = nullptr;
};
