// The data-controller library's windows.

#include <cerrno>
#include <functional>

#include "Base/FileUtil.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "ScreenRegistry.h"
#include "SendMail/SendMail.h"
#include "UiDataController/AlarmStoreNotice.h"
#include "UiDataController/EmailManager.h"
#include "UiDataController/Widgets/EmailMgrDialog.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "UiDataController/Widgets/RemoteConfigDialog.h"
#include "logical/Delegate/ServerInterfaces.h"
#include "logical/Plugin/AbstractDeviceManager.h"
#include "zut/zut.h"

using namespace UiDataController;

namespace {

// The recorder of the demo installation as the device list shows it.
class CDemoRecorder : public orka6300::IAbstractDevice
{
public:
    std::string GetPID() const override { return "EncodeDeviceManager"; }
    int GetID() const override { return 1; }
    std::string GetName() const override { return "Recorder-8CH"; }
    int GetDeviceType() const override { return orka6300::Device::EncodeDevice; }
    int GetDeviceSubType() const override { return 0; }
    DeviceLoginInfo GetLoginInfo() const override
    {
        DeviceLoginInfo info;
        info.address = "127.0.0.11";
        info.port = 8000;
        info.userName = "admin";
        return info;
    }
    int GetLoginID() const override { return 3; }
    std::string GetSerialNo() const override { return "RC8020261201CCWR512345678"; }
    int GetChannelCount() const override { return 8; }
    int GetStartChannel() const override { return 1; }
    bool Login() override { return true; }
    void Logout() override {}
    bool IsLogin() const override { return true; }
    bool Refresh() override { return true; }
    bool GetDeviceFlag() const override { return false; }
    bool GetRecordParam(void*, int) override { return false; }
    orka6300::WriteAnswer SetRecordParam(int, const void*) override { return orka6300::WriteAnswer::Code(2); }
    bool IsAutoGuard() const override { return true; }
    orka6300::WriteAnswer SetAutoGuard(bool) override { return orka6300::WriteAnswer::Code(2); }
};

} // namespace

ORKA_SCREEN("information-notice")
{
    auto* notice = new CNoticeWidget;
    notice->ShowText("Information", "Entrance create group failed!\nThe group name already exists. (0-210)", nullptr);
    notice->hide();
    return notice;
}

namespace {

// A text about the local log's write refused on a full volume, as SQLite
// answers it, with the free bytes the file layer's plan of faults gives the
// program folder's volume.
QString OnFullVolume(const std::function<QString(const orka6300::StoreFailure&)>& text)
{
    ZUT_PlanFault(Base::FileUtil::GetCurExeDirUtf8().c_str(), ZUT_FAULT_FULL, 0);
    const QString said = text(orka6300::StoreFailure{13, ENOSPC, "database or disk is full"});
    ZUT_ClearFaults();
    return said;
}

} // namespace

// Alarms stop being stored: the local log's volume is full.
ORKA_SCREEN("alarm-store-notice")
{
    auto* notice = new CNoticeWidget;
    notice->ShowText("Information", OnFullVolume(&CAlarmStoreNotice::NotStoredText), nullptr);
    notice->hide();
    return notice;
}

// The operator's Exit while the local log keeps alarms and a notation it could not store.
ORKA_SCREEN("alarm-store-exit")
{
    return new OrkaGUIToolkit::CWarningDlg(
        OrkaGUIToolkit::CWarningDlg::Question, QObject::tr("Exit"),
        OnFullVolume([](const orka6300::StoreFailure& full) { return CAlarmStoreNotice::KeptAtExitText(2, 1, full); }));
}

ORKA_SCREEN("email-queue")
{
    CEmailManager* mails = CEmailManager::Instance();
    mails->CreateEmail("Motion Detection Alarm Start", "Alarm Time: 2026-12-12 08:15:02", {}, 0, 1);
    mails->CreateEmail("Sensor Alarm Start", "Alarm Time: 2026-12-12 08:16:40", {"snapshot-entrance-0816.jpg"}, 0, 1);
    mails->CreateEmail("Video lost Alarm Start", "Alarm Time: 2026-12-12 08:20:11", {}, 0, 1);
    mails->CreateEmail("Email Snapshot (Recorder-8CH_Camera 01 at the north entrance)", "Camera Name: Camera 01",
                       {"/home/operator/Orka-6300/Capture/Recorder-8CH_Camera 01_20261212082514123.jpg"}, 0, 1);
    // As the sending thread reports a mail it could not send.
    QMetaObject::invokeMethod(mails, "OnSendState", Q_ARG(int, mails->GetModel()->rowCount() - 1),
                              Q_ARG(int, CEmailManager::Failed),
                              Q_ARG(QString, "Failed to connect to the SMTP server smtp.example.org on port 465: "
                                             "the connection was refused"));
    return new CEmailMgrDialog;
}

// The queue held up by a mail server that takes the connection and never answers.
ORKA_SCREEN("email-queue-server-silent")
{
    CEmailManager* mails = CEmailManager::Instance();
    mails->CreateEmail("Motion Detection Alarm Start", "Alarm Time: 2026-12-12 08:15:02", {}, 0, 1);
    mails->CreateEmail("Motion Detection Alarm Stop", "Alarm Time: 2026-12-12 08:15:09", {}, 0, 1);
    mails->CreateEmail("Sensor Alarm Start", "Alarm Time: 2026-12-12 08:15:11", {}, 0, 1);
    // As the sending thread reports the first mail not taken, waiting for its
    // next try, and the server's silence. A slot renamed would leave a plain
    // queue shown: no window then.
    const bool told =
        QMetaObject::invokeMethod(mails, "OnSendState", Q_ARG(int, 0), Q_ARG(int, CEmailManager::Waiting),
                                  Q_ARG(QString, "Sending mail to 192.0.2.25:25 failed: the server gave no answer in "
                                                 "15 s. It is tried again at 08:16:02.")) &&
        QMetaObject::invokeMethod(mails, "OnServerHeld", Q_ARG(QString, "192.0.2.25:25"),
                                  Q_ARG(int, static_cast<int>(SendMail::Failure::NoAnswer)), Q_ARG(int, 15),
                                  Q_ARG(QString, "08:16:02"));
    if (!told)
        return nullptr;
    return new CEmailMgrDialog;
}

ORKA_SCREEN("remote-config")
{
    static CDemoRecorder recorder;
    return new CRemoteConfigDialog(&recorder);
}
