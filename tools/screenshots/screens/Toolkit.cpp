// The toolkit's dialogs.

#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QLineEdit>
#include <QPainter>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "OrkaGUIToolkit/BaseDialog.h"
#include "OrkaGUIToolkit/Core/FileUtil.h"
#include "OrkaGUIToolkit/LocationWidgets.h"
#include "OrkaGUIToolkit/PagedViews.h"
#include "OrkaGUIToolkit/PictureGroup.h"
#include "OrkaGUIToolkit/ScheduleWidget.h"
#include "OrkaGUIToolkit/SnapShotDialog.h"
#include "OrkaGUIToolkit/TagEditDialog.h"
#include "OrkaGUIToolkit/WaitDialog.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "ScreenRegistry.h"

using namespace OrkaGUIToolkit;

ORKA_SCREEN("base-dialog")
{
    auto* dialog = new CBaseDialog(nullptr, true, true, true, false, true);
    dialog->SetTitle("Add Group");
    dialog->GetCloseBtn()->show();
    // The form goes on the dialog's inner content widget, not on the dialog itself, which has its
    // own title and close button to arrange.
    auto* form = new QFormLayout(dialog->GetSetUpUiWidget());
    form->addRow("Group Name", new QLineEdit("Entrance"));
    form->addRow("Description", new QLineEdit);
    dialog->resize(324, 160);
    return dialog;
}

ORKA_SCREEN("warning-dialog")
{
    // A question the client asks with OK and Cancel (leaving edits asks "Save", "Don't Save", "Cancel").
    return new CWarningDlg(CWarningDlg::Question, "Information", "Do you want to configure email?");
}

ORKA_SCREEN("save-question-dialog")
{
    return new CWarningDlg(CWarningDlg::SaveQuestion, "Information",
                           "Event config parameters have been modified, do you want to save?");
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
        // The day-long range is painted first and the 08:00 to 18:00 one after it, so that the
        // shorter range lies on top. The end is 23:59:59 because QTime cannot hold 24:00.
        PaintSchedule(weekdays[day], QTime(0, 0), QTime(23, 59, 59), 1, 8);
        PaintSchedule(weekdays[day], QTime(8, 0), QTime(18, 0), 2, 8);
    }
    // The loop covers entries 0 to 4 and this line entry 7; entries 5 and 6 keep their initial
    // state.
    PaintSchedule(weekdays[7], QTime(10, 0), QTime(14, 30), 3, 8);
    // Hands over two templates, the painted one and an untouched one. Index 0 below picks the
    // painted one, and it can be selected only once the list is in.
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
    // The path is passed without checking that the file exists. One picture is used for all
    // entries, four in the first group and one in the second, so the groups differ in size.
    group->AddPicGroup("NVR-Entrance", QStringList{placeholder, placeholder, placeholder, placeholder});
    group->AddPicGroup("IPC-Yard", QStringList{placeholder});
    group->resize(430, 300);
    return group;
}

namespace {

// Groups of the demo installation with their cameras, as the trees show them.
QStandardItemModel* GroupTree(QObject* parent)
{
    // A Qt view does not take ownership of its model, so the parent given here is what frees it;
    // pass one that lives as long as the view.
    auto* model = new QStandardItemModel(parent);
    const QList<QPair<QString, QStringList>> groups{
        {"Entrance", {"NVR-Entrance Camera 01", "NVR-Entrance Camera 02", "IPC-Door"}},
        {"Yard", {"IPC-Yard", "IPC-Gate"}},
        {"Storage", {"NVR-Storage Camera 01"}}};
    for (const auto& group : groups) {
        // Two levels only: a group on top, its cameras as child rows. Appending passes ownership
        // on, from camera to group and from group to model.
        auto* item = new QStandardItem(group.first);
        for (const QString& camera : group.second)
            item->appendRow(new QStandardItem(camera));
        model->appendRow(item);
    }
    return model;
}

} // namespace

ORKA_SCREEN("paged-log-table")
{
    auto* frame = new QWidget;
    auto* layout = new QVBoxLayout(frame);
    auto* view = new CFilterTreeView(frame);
    auto* model = new CTreeViewModel(frame);
    const QStringList headers{"Operation Time", "User Name", "Log Type", "Log Description", "Server Name"};
    for (int column = 0; column < headers.size(); ++column)
        model->setHeaderData(column, Qt::Horizontal, headers.at(column));
    view->SetSourceModel(model);
    view->SetPageSize(20);
    QList<CTreeViewItem*> rows;
    // Enough rows for several pages: 130 rows at 20 a page fill six pages and leave 10 rows for a
    // seventh.
    for (int i = 0; i < 130; ++i) {
        auto* row = new CTreeViewItem;
        row->SetText(0,
                     QString("2026-12-12 %1:%2:07").arg(8 + i / 60, 2, 10, QChar('0')).arg(i % 60, 2, 10, QChar('0')));
        // Any nonzero remainder picks the first text, so row 0 is an operator's alarm entry. Log
        // type and description use the same test and must keep doing so, or an alarm would be
        // described as live view.
        row->SetText(1, i % 3 ? "admin" : "operator");
        row->SetText(2, i % 4 ? "OperationLog" : "AlarmLog");
        row->SetText(3, i % 4 ? "Live View" : "Motion Detection Alarm");
        row->SetText(4, i % 2 ? "NVR-Entrance" : "IPC-Yard");
        rows << row;
    }
    view->AddTopLevelItems(rows);
    view->setColumnWidth(0, 150);
    auto* pager = new CPagerCtrl(frame);
    // Passing the view as context drops the connection when the view is destroyed, so the lambda
    // cannot run with a dangling pointer. The pager's page number is unsigned and the view's is
    // int, hence the cast.
    QObject::connect(pager, &CPagerCtrl::SignalShowPage, view,
                     [view](unsigned int page) { view->OnCurrentPageChanged(int(page)); });
    // Asked from the view only after the page size and the rows are set, since the count depends
    // on both.
    pager->SetPageCount(view->GetPageCount());
    pager->ShowSelectedPage(5, true);
    // The view is moved to page 5 explicitly as well, so table and pager agree without relying on
    // the pager's signal.
    view->OnCurrentPageChanged(5);
    layout->addWidget(view, 1);
    layout->addWidget(pager);
    frame->resize(760, 520);
    return frame;
}

ORKA_SCREEN("location-view")
{
    auto* frame = new QWidget;
    auto* layout = new QVBoxLayout(frame);
    auto* tree = new QTreeView(frame);
    tree->setHeaderHidden(true);
    tree->setModel(GroupTree(frame));
    auto* locate = new CLocationViewWidget(frame);
    locate->setMinimumHeight(23);
    locate->SetView(tree);
    layout->addWidget(locate);
    layout->addWidget(tree, 1);
    locate->GetLineEdit()->setText("gate");
    // The only entry with these letters is "IPC-Gate" under "Yard", written there with a capital
    // G.
    locate->LocateNext();
    frame->resize(300, 320);
    return frame;
}

ORKA_SCREEN("filter-view-container")
{
    // The drop-down of a location combo box, shown as a window of its own.
    auto* tree = new QTreeView;
    tree->setHeaderHidden(true);
    auto* container = new CFilterViewContainer(tree, true);
    // The container is made before the model because it is the model's parent.
    container->SetModel(GroupTree(container));
    // In the demo tree "camera" occurs in two entries of "Entrance" and one of "Storage", while
    // "Yard" has none, so the filter has both hits and misses to show.
    container->GetFilterEdit()->setText("camera");
    container->resize(260, 300);
    return container;
}

ORKA_SCREEN("tag-edit-dialog")
{
    auto* dialog = new CTagEditDialog;
    dialog->SetTitle("Add Custom Tag");
    dialog->SetTagTime("2026-12-12 20:15:00");
    dialog->SetInputText("Gate opened");
    return dialog;
}

ORKA_SCREEN("snapshot-dialog")
{
    // A picture like a capture, written to the program folder's copy.
    QImage picture(704, 576, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, 0, 576);
    sky.setColorAt(0, QColor(90, 130, 180));
    sky.setColorAt(1, QColor(40, 60, 50));
    // A new QImage starts with undefined pixels; filling the whole rectangle leaves none of them
    // in the picture.
    painter.fillRect(picture.rect(), sky);
    painter.setPen(Qt::white);
    painter.setFont(QFont("DejaVu Sans", 16));
    // The point is the start of the text's baseline, so the letters stand above y = 32.
    painter.drawText(QPoint(16, 32), "2026-12-12 20:15:00  IPC-Yard");
    // Painting is ended explicitly because the image is saved while the painter is still in scope.
    painter.end();
    const QString path = GetTargetPathFile("capture_IPC-Yard_20261212201500.jpg");
    picture.save(path, "JPG");
    auto* dialog = new CSnapShotDialog;
    // The dialog receives a path and not the image, so the file has to be written first.
    dialog->SetSnapFile(path);
    return dialog;
}

ORKA_SCREEN("tick-all-list")
{
    // A drop-down list of values to tick, with the header's tick-all box.
    auto* table = new CTableView;
    auto* container = new CFilterViewContainer(table, false);
    auto* model = new QStandardItemModel(container);
    // The column must exist before its header is set: QStandardItemModel rejects header data for a
    // section beyond its column count.
    model->setColumnCount(1);
    model->setHeaderData(0, Qt::Horizontal, "All");
    model->setHeaderData(0, Qt::Horizontal, true, CCheckHeaderView::HeaderCheckableRole);
    model->setHeaderData(0, Qt::Horizontal, int(Qt::AlignLeft | Qt::AlignVCenter), Qt::TextAlignmentRole);
    for (const char* value : {"AlarmLog", "OperationLog", "SystemLog", "(Blank)"}) {
        auto* item = new QStandardItem(value);
        item->setCheckable(true);
        // Keeps a click or key press from opening a text editor on the value; only the tick can be
        // changed.
        item->setEditable(false);
        // Three of the four values are ticked and "(Blank)" is not, so the header's box is shown
        // over a partly ticked list.
        item->setCheckState(QString(value) == "(Blank)" ? Qt::Unchecked : Qt::Checked);
        model->appendRow(item);
    }
    container->SetModel(model);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    container->resize(220, 150);
    return container;
}
