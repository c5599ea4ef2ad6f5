// The device tools of the Tools menu on the demo installation: "I/O Control"
// with an output switched on, "Device Setalarm" with a disarmed camera, and
// "Broadcast" with one device receiving and one whose addition the device
// refuses (retried by the dialog's timer).

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

#include "Base/FileUtil.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "ScreenRegistry.h"
#include "ScreenSessions.h"
#include "UiDataController/Models/DeviceManager.h"
#include "VexNetSDK/VexSim.h"
#include "ui/MainWindow/Title/AlarmIO/AlarmIOConfig/AlarmIOControlDialog.h"
#include "ui/MainWindow/Title/BroadcastDlg.h"
#include "ui/MainWindow/Title/BroadcastMgr.h"
#include "ui/MainWindow/Title/DeviceSetalarm.h"

namespace {

// The session under a dialog: made before it, ended after it, the device
// manager over its controller first.
class CToolsSession : public QObject
{
public:
    CToolsSession() : m_session(new OrkaScreens::CControllerSession(nullptr)) {}
    ~CToolsSession() override
    {
        CBroadcastMgr::DeleteInstance();
        CDeviceManager::DeleteInstance();
        delete m_session;
    }

private:
    OrkaScreens::CControllerSession* m_session;
};

template <class Dialog>
Dialog* WithSession(CToolsSession* session, Dialog* dialog)
{
    session->setParent(dialog);
    return dialog;
}

void WaitFor(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

IAbstractDevice* Device(const std::string& name)
{
    std::vector<IAbstractDevice*> devices;
    CDeviceManager::Instance()->GetEncodeDevices(devices);
    for (IAbstractDevice* device : devices)
        if (device->GetName() == name)
            return device;
    return nullptr;
}

// Ticks exactly the named rows and confirms.
void Confirm(CBroadcastDlg* dialog, const QStringList& names)
{
    dialog->show();
    QStandardItemModel* model = dialog->GetEncodeModel();
    for (int row = 0; row < model->rowCount(); ++row)
        model->item(row, 0)->setCheckState(names.contains(model->item(row, 0)->text()) ? Qt::Checked : Qt::Unchecked);
    dialog->GetConfirmBtn()->click();
}

} // namespace

ORKA_SCREEN("io-control")
{
    auto* session = new CToolsSession;
    VexSim::SetAlarmOutState("127.0.0.11", 8000, 1, true);
    return WithSession(session, new CAlarmIOControlDialog);
}

ORKA_SCREEN("device-setalarm")
{
    auto* session = new CToolsSession;
    if (IAbstractDevice* camera = Device("IPCam-Yard"))
        if (!camera->SetAutoGuard(false))
            qWarning("IPCam-Yard stays armed on the screen");
    return WithSession(session, new CDeviceSetalarm);
}

// An arming the store refused, told in a box that stays until it is closed.
ORKA_SCREEN("device-setalarm-refused")
{
    const QString store = QString::fromStdString(Base::FileUtil::GetCurExeDirUtf8() + "Entity");
    auto* box = new OrkaGUIToolkit::CWarningDlg(
        OrkaGUIToolkit::CWarningDlg::Critical, QStringLiteral("Device Setalarm"),
        "NVR A set armed failed. The change could not be saved: " + store +
            ". The volume holding it is full (0 bytes free). Free space on it, then try again.");
    box->KeepWhole({store});
    return box;
}

ORKA_SCREEN("broadcast")
{
    auto* session = new CToolsSession;
    auto* dialog = WithSession(session, new CBroadcastDlg);
    Confirm(dialog, {"Recorder-8CH"});
    WaitFor([] { return VexSim::OpenBroadcastCount() == 1; });
    VexSim::FailNext("VEX_AddDVR_V30", 1000, 17);
    Confirm(dialog, {"Recorder-8CH", "IPCam-Entrance"});
    WaitFor([] { return CBroadcastMgr::Instance()->Contains(Device("IPCam-Entrance")); });
    dialog->hide();
    return dialog;
}
