/*
 * Decouples alarm arrival from handling: OnClientAlarmEvent only queues a copy, and OnWorkSlice
 * emits the copies later. m_sliceQueued keeps a burst from posting one slice per alarm.
 */
#include "ui/MainWindow/Title/AlarmEvent/Model/AlarmEventAlarmListener.h"

#include <QElapsedTimer>
#include <QMetaObject>

#include "UiDataController/PublicClientController.h"

CAlarmEventAlarmListener::CAlarmEventAlarmListener() { Attach(); }

void CAlarmEventAlarmListener::Attach()
{
    // May be called again later, because the controller may not exist yet when the singleton is
    // made.
    CPublicClientController* controller = CPublicClientController::Instance();
    if (controller == nullptr || controller == m_attached)
        return;
    m_attached = controller;
    connect(controller, &CPublicClientController::SignalClientAlarmEvent, this,
            &CAlarmEventAlarmListener::OnClientAlarmEvent);
    connect(controller, &QObject::destroyed, this, [this](QObject* gone) {
        if (gone == m_attached)
            m_attached = nullptr;
    });
}

void CAlarmEventAlarmListener::OnClientAlarmEvent(const UiDataController::ClientAlarmValues& alarm)
{
    m_queue.push_back(alarm);
    if (!m_sliceQueued) {
        m_sliceQueued = true;
        QMetaObject::invokeMethod(this, "OnWorkSlice", Qt::QueuedConnection);
    }
}

void CAlarmEventAlarmListener::OnWorkSlice()
{
    m_sliceQueued = false;
    QElapsedTimer slice;
    slice.start();
    // At least one event a slice, so a slow receiver still moves on.
    do {
        // An event that arrives during the emit below posts its own slice, so a slice can find the
        // queue already emptied.
        if (m_queue.empty())
            return;
        const UiDataController::ClientAlarmValues alarm = std::move(m_queue.front());
        // Removed before the emit, so a nested slice cannot hand on the same event twice.
        m_queue.pop_front();
        emit SignalAlarmInfoEvent(alarm);
    } while (slice.elapsed() < kSliceMs);
    if (!m_queue.empty()) {
        m_sliceQueued = true;
        QMetaObject::invokeMethod(this, "OnWorkSlice", Qt::QueuedConnection);
    }
}
