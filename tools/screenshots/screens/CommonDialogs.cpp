// The small dialogs other modules share; the copy dialog over the demo
// installation's groups with their cameras, checkable.

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>

#include "Base/MessageLoop.h"
#include "Base/Singleton.h"
#include "OrkaGUIToolkit/GuiUtil.h"
#include "OrkaGUIToolkit/Widgets.h"
#include "ScreenRegistry.h"
#include "UiDataController/Widgets/ExpandTreeView.h"
#include "ui/OrkaApplication/InitLogicalObject.h"
#include "logical/DeviceManager/DeviceManagerPluginRegistry.h"
#include "logical/NetworkDataHub/NetworkDataHub.h"
#include "ui/DeviceManagement/Model/GroupMgrModels.h"
#include "ui/MainWindow/Common/CopytoDlg.h"
#include "ui/MainWindow/Common/InputInfoDlg.h"
#include "ui/MainWindow/Common/LogBackup.h"

namespace {

// The logic layer with its plug-ins for as long as the window lives; what is
// made under it goes first.
class CLogicSession : public QObject
{
public:
    explicit CLogicSession(QObject* parent) : QObject(parent)
    {
        Base::CSingleton<Base::CMessageLoopForNotify>::Instance().Start();
        Base::CSingleton<Base::CMessageLoopForCleanup>::Instance().Start();
        Base::CSingleton<Base::CMessageLoopForNetSDK>::Instance().Start();
        m_running = m_init.InitLogical(&m_hub);
        if (m_running)
            m_init.LoadPlugins();
        // The plug-in puts the demo devices' channels into groups.
        for (int i = 0; m_running && i < 500 && orka6300::GetGroupManager()->GetCameraCount() < 10; ++i)
            OrkaGUIToolkit::qWait(10);
    }
    ~CLogicSession() override
    {
        qDeleteAll(children());
        if (m_running) {
            m_init.UnloadPlugins();
            m_init.UninitLogical();
        }
        Base::CSingleton<Base::CMessageLoopForNotify>::Instance().Stop();
        Base::CSingleton<Base::CMessageLoopForCleanup>::Instance().Stop();
        Base::CSingleton<Base::CMessageLoopForNetSDK>::Instance().Stop();
    }
    bool IsRunning() const { return m_running; }

private:
    orka6300::CNetworkDataHub m_hub;
    Orka6300::CInitLogicalObject m_init;
    bool m_running = false;
};

} // namespace

ORKA_SCREEN("copy-settings-dialog")
{
    auto* dialog = new CCopytoDlg("Camera 01");
    auto* session = new CLogicSession(dialog);
    if (session->IsRunning()) {
        auto* model = new CCheckedEncodeGroupModel(session);
        dialog->SetModel(model);
        const QModelIndex first = model->index(0, 0);
        model->setData(model->index(1, 0, first), Qt::Checked, Qt::CheckStateRole);
        model->setData(model->index(2, 0, first), Qt::Checked, Qt::CheckStateRole);
        dialog->GetTree()->expandAll();
        dialog->GetTree()->header()->resizeSection(0, 260);
    }
    dialog->SetCopyItems({"Encoder Record Schedule", "Snapshot Schedule", "Storage Server Record Schedule"});
    dialog->GetCopyItemBox(0)->setChecked(true);
    return dialog;
}

ORKA_SCREEN("name-input-dialog")
{
    auto* dialog = new CInputInfoDlg;
    dialog->SetTitle("Modify Group");
    dialog->SetInputText("Entrance");
    return dialog;
}

ORKA_SCREEN("log-backup-dialog")
{
    auto* dialog = new CLogBackup;
    dialog->GetPathBox()->SetPath("/home/operator/backup/OperationLog.xml");
    return dialog;
}
