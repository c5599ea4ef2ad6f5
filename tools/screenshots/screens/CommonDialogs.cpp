// The small dialogs other modules share (the copy dialog is shot as the
// record schedule page opens it).

#include <QLineEdit>

#include "OrkaGUIToolkit/GuiUtil.h"
#include "OrkaGUIToolkit/Widgets.h"
#include "ScreenRegistry.h"
#include "ui/MainWindow/Common/InputInfoDlg.h"
#include "ui/MainWindow/Common/LogBackup.h"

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
