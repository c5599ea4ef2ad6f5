#include "ui/MainWindow/Title/AlarmEvent/Model/AlarmEventAlarmListener.h"
#include "Base/QtMetaType.h"

#include <QElapsedTimer>
#include <QMetaObject>

#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "UiDataController/PublicClientController.h"
#include "logical/Delegate/GroupInterfaces.h"
#include "logical/Delegate/ServerInterfaces.h"
#include "ui/MainWindow/Title/AlarmEvent/Model/AlarmInfo.h"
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

void CAlarmEventAlarmListener::OnClientAlarmEvent(QObject* event)
{
    auto* pool = qobject_cast<UiDataController::CClientAlarmEventPool*>(event);
    if (pool == nullptr)
        return;
    m_queue.push_back(pool->Values());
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
        const UiDataController::ClientAlarmValues values = std::move(m_queue.front());
        m_queue.pop_front();
        Deliver(values);
    } while (slice.elapsed() < kSliceMs);
    if (!m_queue.empty()) {
        m_sliceQueued = true;
        QMetaObject::invokeMethod(this, "OnWorkSlice", Qt::QueuedConnection);
    }
}

void CAlarmEventAlarmListener::Deliver(const UiDataController::ClientAlarmValues& values)
{
    QString name;
    ClientLinkageFlags linkage;
    const int kind = GetEventKind(values.alarmType);
    CPublicClientController* controller = CPublicClientController::Instance();
    auto nameOf = [](const std::string& text) { return OrkaGUIToolkit::ConvertToUnicode(text.c_str()); };

    if (values.cameraID != -1) {
        orka6300::ICamera* camera = controller != nullptr ? controller->GetICameraByID(values.cameraID) : nullptr;
        int own = -1;
        if (camera != nullptr && camera->GetID() != -1) {
            name = nameOf(camera->GetDeviceName());
            camera->GetChannelParam(&linkage, kind);
            own = values.cameraID;
        }
        linkage.LinkCameraID = AlarmPanel::LinkedCamera(values.linkCameraID, linkage.LinkCameraID, own);
    } else if (values.alarmInputID != -1) {
        orka6300::IAlarmInput* input =
            controller != nullptr ? controller->GetIAlarmInputByID(values.alarmInputID) : nullptr;
        if (input != nullptr && input->GetID() != -1) {
            name = nameOf(input->GetDeviceName());
            input->GetAlarmInputParam(&linkage, kind);
        }
        linkage.LinkCameraID = AlarmPanel::LinkedCamera(values.linkCameraID, linkage.LinkCameraID, -1);
    } else if (values.deviceID != -1) {
        orka6300::IAbstractDevice* device =
            controller != nullptr ? controller->GetIDeviceByID(values.deviceID, values.deviceCategory) : nullptr;
        if (device != nullptr && device->GetID() != -1) {
            name = nameOf(device->GetName());
            device->GetRecordParam(&linkage, kind);
        }
        // The event's linked camera is not taken for a device-level alarm.
    }

    AlarmInfo info;
    info.ObjectType = values.objectType;
    info.ObjectID = unsigned(values.objectType == 1   ? values.cameraID
                             : values.objectType == 2 ? values.alarmInputID
                                                      : values.objectID);
    info.AlarmID = unsigned(values.alarmID);
    info.AlarmType = values.alarmType;
    info.DeviceID = unsigned(values.deviceID);
    info.DeviceCategory = values.deviceCategory;
    info.PluginID = values.pluginID;
    info.AlarmDetail = QString::fromStdString(values.detail);
    info.AlarmTime = values.time;
    emit SignalAlarmInfoEvent(new CAlarmInfoEvent(info, linkage, name, !values.start));
}
