// The small dialogs other modules share; the copy dialog over the demo
// installation's groups with their cameras, checkable.

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>

#include "OrkaGUIToolkit/GuiUtil.h"
#include "OrkaGUIToolkit/Widgets.h"
#include "ScreenRegistry.h"
#include "ScreenSessions.h"
#include "UiDataController/Widgets/ExpandTreeView.h"
#include "UiDataController/Models/GroupMgrModels.h"
#include "ui/MainWindow/Common/CopytoDlg.h"
#include "ui/MainWindow/Common/InputInfoDlg.h"
#include "ui/MainWindow/Common/LogBackup.h"

using OrkaScreens::CLogicSession;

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
