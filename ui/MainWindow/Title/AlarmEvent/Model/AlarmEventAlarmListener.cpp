#include "ui/MainWindow/Title/AlarmEvent/Model/AlarmEventAlarmListener.h"
#include "Base/QtMetaType.h"

#include <QElapsedTimer>
#include <QMetaObject>

#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "UiDataController/PublicClientController.h"
#include "logical/Delegate/GroupInterfaces.h"
#include "logical/Delegate/ServerInterfaces.h"
#include "ui/MainWindow/Title/AlarmEvent/State/AlarmPanelState.h"

CAlarmEventAlarmListener::CAlarmEventAlarmListener()
{
    Base::RegisterMetaType<int>("Alarm::AlarmType");
    Attach();
}

void CAlarmEventAlarmListener::Attach()
{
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

int CAlarmEventAlarmListener::GetEventKind(int alarmType) { return AlarmPanel::LookUpAlarmType(alarmType).kind; }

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
        if (m_queue.empty())
            return;
        UiDataController::ClientAlarmValues alarm = std::move(m_queue.front());
        m_queue.pop_front();
        Deliver(std::move(alarm));
    } while (slice.elapsed() < kSliceMs);
    if (!m_queue.empty()) {
        m_sliceQueued = true;
        QMetaObject::invokeMethod(this, "OnWorkSlice", Qt::QueuedConnection);
    }
}

void CAlarmEventAlarmListener::Deliver(UiDataController::ClientAlarmValues alarm)
{
    QString name;
    ClientLinkageFlags linkage;
    const int kind = GetEventKind(alarm.alarmType);
    CPublicClientController* controller = CPublicClientController::Instance();
    auto nameOf = [](const std::string& text) { return OrkaGUIToolkit::ConvertToUnicode(text.c_str()); };

    if (alarm.cameraID != -1) {
        orka6300::ICamera* camera = controller != nullptr ? controller->GetICameraByID(alarm.cameraID) : nullptr;
        int own = -1;
        if (camera != nullptr && camera->GetID() != -1) {
            name = nameOf(camera->GetDeviceName());
            camera->GetChannelParam(&linkage, kind);
            own = alarm.cameraID;
        }
        linkage.LinkCameraID = AlarmPanel::LinkedCamera(alarm.linkCameraID, linkage.LinkCameraID, own);
    } else if (alarm.alarmInputID != -1) {
        orka6300::IAlarmInput* input =
            controller != nullptr ? controller->GetIAlarmInputByID(alarm.alarmInputID) : nullptr;
        if (input != nullptr && input->GetID() != -1) {
            name = nameOf(input->GetDeviceName());
            input->GetAlarmInputParam(&linkage, kind);
        }
        linkage.LinkCameraID = AlarmPanel::LinkedCamera(alarm.linkCameraID, linkage.LinkCameraID, -1);
    } else if (alarm.deviceID != -1) {
        orka6300::IAbstractDevice* device =
            controller != nullptr ? controller->GetIDeviceByID(alarm.deviceID, alarm.deviceCategory) : nullptr;
        if (device != nullptr && device->GetID() != -1) {
            name = nameOf(device->GetName());
            device->GetRecordParam(&linkage, kind);
        }
        // The event's linked camera is not taken for a device-level alarm.
    }
    alarm.sourceName = name;
    alarm.linkage = linkage;
    emit SignalAlarmInfoEvent(alarm);
}
