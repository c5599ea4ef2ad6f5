// The toolkit's dialogs.

#include <QFormLayout>
#include <QLineEdit>
#include <QToolButton>

#include "OrkaGUIToolkit/BaseDialog.h"
#include "OrkaGUIToolkit/Core/FileUtil.h"
#include "OrkaGUIToolkit/PictureGroup.h"
#include "OrkaGUIToolkit/ScheduleWidget.h"
#include "OrkaGUIToolkit/WaitDialog.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "ScreenRegistry.h"

using namespace OrkaGUIToolkit;

ORKA_SCREEN("base-dialog")
{
    auto* dialog = new CBaseDialog(nullptr, true, true, true, false, true);
    dialog->SetTitle("Add Group");
    dialog->GetCloseBtn()->show();
    auto* form = new QFormLayout(dialog->GetSetUpUiWidget());
    form->addRow("Group Name", new QLineEdit("Entrance"));
    form->addRow("Description", new QLineEdit);
    dialog->resize(324, 160);
    return dialog;
}

ORKA_SCREEN("warning-dialog")
{
    return new CWarningDlg(CWarningDlg::Question, "Information",
                           "Record schedule config parameters have been modified, do you want to save?");
}

ORKA_SCREEN("wait-dialog")
{
    return new ChaseDialog(nullptr, ":/Orka6300/Dialog/Images/Public/Control/Dialog/Loading.gif", "Processing...",
                           false);
}

ORKA_SCREEN("schedule-editor")
{
    auto* editor = new ScheduleWidget(18, true);
    ScheduleTemplate weekdays;
    for (int day = 0; day < 5; ++day) {
        PaintSchedule(weekdays[day], QTime(0, 0), QTime(23, 59, 59), 1, 8);
        PaintSchedule(weekdays[day], QTime(8, 0), QTime(18, 0), 2, 8);
    }
    PaintSchedule(weekdays[7], QTime(10, 0), QTime(14, 30), 3, 8);
    editor->AddScheduleTemplate({weekdays, ScheduleTemplate()});
    editor->SetCurrentTemplate(0);
    editor->resize(760, 330);
    return editor;
}

ORKA_SCREEN("picture-group")
{
    auto* group = new CPictureGroup;
    group->Init(28, 95, 75, 0);
    group->AddButtoninTitle({{0, "Refresh", QIcon()}, {1, "Import to Group", QIcon()}});
    // The placeholder picture of the program folder, where the demo has one.
    const QString placeholder = GetTargetPathFile("ChannelCapture/example_pic.png");
    group->AddPicGroup("NVR-Entrance", QStringList{placeholder, placeholder, placeholder, placeholder});
    group->AddPicGroup("IPC-Yard", QStringList{placeholder});
    group->resize(430, 300);
    return group;
}
