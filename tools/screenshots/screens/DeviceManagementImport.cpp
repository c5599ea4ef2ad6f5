// The resource import dialog on the demo installation: its channel pictures,
// the channel list, the alarm input tab, one picture shown large, imports
// the Entity store refuses (of a selection, of a whole device), and an alarm
// input moved in its group.

#include <cerrno>

#include <QPushButton>
#include <QTimer>

#include "Base/FileUtil.h"
#include "OrkaGUIToolkit/GuiUtil.h"
#include "OrkaGUIToolkit/PictureGroup.h"
#include "OrkaGUIToolkit/SnapShotDialog.h"
#include "ScreenNotices.h"
#include "ScreenRegistry.h"
#include "ScreenSessions.h"
#include "UiDataController/ItemRoles.h"
#include "logical/Entity/GroupManager.h"
#include "ui/MainWindow/Common/GroupTree/GroupTreeView.h"
#include "ui/DeviceManagement/Import/ChannelCaptureList.h"
#include "ui/DeviceManagement/Import/ImportGroupWidget.h"
#include "ui/DeviceManagement/Import/ImportResource.h"
#ifdef ORKA_SCREENS_FAULT_VFS
#include "tests/support/FaultVfs.h"
#endif

using OrkaScreens::CControllerSession;

namespace {

// The dialog with its session; the pictures are in once nothing is awaited.
CImportResourceDialog* ImportDialog(int tab)
{
    auto* holder = new QObject;
    auto* session = new CControllerSession(holder);
    auto* dialog = new CImportResourceDialog(nullptr, tab);
    holder->setParent(dialog); // the dialog's children go before the session
    if (session->IsRunning() && tab == 0) {
        CChannelCaptureList* pictures = dialog->GetPage()->GetPictureList();
        for (int i = 0; i < 1000 && pictures->GetLoadTimer()->isActive(); ++i)
            OrkaGUIToolkit::qWait(10);
    }
    const QModelIndex group = dialog->GetPage()->GetGroupWidget()->CurrentIndex();
    dialog->GetPage()->GetGroupWidget()->SetExpanded(group, true);
    return dialog;
}

} // namespace

ORKA_SCREEN("import-dialog-pictures") { return ImportDialog(0); }

ORKA_SCREEN("import-dialog-list")
{
    CImportResourceDialog* dialog = ImportDialog(0);
    dialog->GetPage()->GetListViewBtn()->click();
    dialog->GetPage()->GetDeviceTree()->expandAll();
    return dialog;
}

ORKA_SCREEN("import-dialog-alarm-inputs")
{
    CImportResourceDialog* dialog = ImportDialog(1);
    dialog->GetPage()->GetDeviceTree()->expandAll();
    return dialog;
}

ORKA_SCREEN("import-large-picture")
{
    CImportResourceDialog* dialog = ImportDialog(0);
    OrkaGUIToolkit::CPictureGroup* group = dialog->GetPage()->GetPictureList()->GetPictureGroup();
    const QList<unsigned> serials = group->GetSerials();
    auto* large = new OrkaGUIToolkit::CSnapShotDialog;
    if (!serials.isEmpty() && !group->GetPicListbyLsh(serials.first())->GetPicLabels().isEmpty())
        large->SetSnapFile(group->GetPicListbyLsh(serials.first())->GetPicLabels().first()->GetPicPath());
    // The import dialog (with the logic session) goes, unseen, with the large picture.
    dialog->setParent(large, dialog->windowFlags());
    return large;
}

// The recorder's four alarm inputs imported into "IPCam-Yard" while the
// Entity store is read-only: refused whole, the notice giving the store's
// cause and the inputs; the dialog, unchanged, goes with the notice.
ORKA_SCREEN("import-store-refused-notice")
{
#ifdef ORKA_SCREENS_FAULT_VFS
    // Before the stores are opened: they then meet the plan.
    testsupport::InstallFaultVfs();
    CImportResourceDialog* dialog = ImportDialog(1);
    CImportResource* page = dialog->GetPage();
    auto select = [](QAbstractItemView* view, const QString& name) {
        QAbstractItemModel* model = view->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 0).data().toString() == name)
                view->setCurrentIndex(model->index(row, 0));
    };
    select(page->GetGroupWidget()->GetGroupView(), QStringLiteral("IPCam-Yard"));
    select(page->GetDeviceTree(), QStringLiteral("Recorder-8CH"));
    {
        testsupport::CRefusingStore store(Base::FileUtil::GetCurExeDirUtf8(), "Entity",
                                          testsupport::Refusal{"read-only volume", ZUT_FAULT_READ_ONLY, 0, EROFS});
        page->GetImportSelectBtn()->click();
    }
    UiDataController::CNoticeWidget* notice = OrkaScreens::CopyOfShownNotice();
    dialog->hide();
    dialog->setParent(notice);
    return notice;
#else
    return nullptr;
#endif
}

namespace {

// The row of that text (under the role) among the view's top rows.
QModelIndex TopRow(QAbstractItemView* view, const QString& text, int role = Qt::DisplayRole)
{
    QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, 0).data(role).toString() == text)
            return model->index(row, 0);
    return QModelIndex();
}

#ifdef ORKA_SCREENS_FAULT_VFS
// The alarm input tab after the recorder's "Import to Group" the Entity store
// refused (read-only): its group, which the demo's renamed one leaves to be
// made, is not made, and the tree is as it was.
CImportResourceDialog* WholeDeviceRefused()
{
    // Before the stores are opened: they then meet the plan.
    testsupport::InstallFaultVfs();
    // The corner's notices, as the client has them from its start.
    UiDataController::CInformationMgr::Instance();
    CImportResourceDialog* dialog = ImportDialog(1);
    if (const auto demo = orka6300::GetGroupManager()->FindGroupByName("Recorder-8CH"))
        (void)demo->SetName("Recorder-8CH Demo");
    OrkaGUIToolkit::qWait(300);
    CImportResource* page = dialog->GetPage();
    const QModelIndex recorder = TopRow(page->GetDeviceTree(), QStringLiteral("Recorder-8CH"));
    {
        testsupport::CRefusingStore store(Base::FileUtil::GetCurExeDirUtf8(), "Entity",
                                          {"read-only volume", ZUT_FAULT_READ_ONLY, 0, EROFS});
        page->OnDeviceTreeItemRightClicked(recorder, UiDataController::SecondButtonPixmapRole);
    }
    OrkaGUIToolkit::qWait(300);
    page->GetDeviceTree()->expand(recorder);
    return dialog;
}
#endif

} // namespace

ORKA_SCREEN("import-whole-device-refused")
{
#ifdef ORKA_SCREENS_FAULT_VFS
    return WholeDeviceRefused();
#else
    return nullptr;
#endif
}

// What the operator was told of it, in the corner.
ORKA_SCREEN("import-whole-device-refused-notice")
{
#ifdef ORKA_SCREENS_FAULT_VFS
    CImportResourceDialog* dialog = WholeDeviceRefused();
    UiDataController::CNoticeWidget* notice = OrkaScreens::CopyOfShownNotice();
    dialog->hide();
    dialog->setParent(notice, dialog->windowFlags());
    return notice;
#else
    return nullptr;
#endif
}

// The recorder group's second alarm input dragged before its first.
ORKA_SCREEN("import-alarm-input-moved")
{
    CImportResourceDialog* dialog = ImportDialog(1);
    CImportGroupWidget* tree = dialog->GetPage()->GetGroupWidget();
    CGroupTreeView* view = tree->GetGroupView();
    const QModelIndex group = TopRow(view, QStringLiteral("Recorder-8CH"), UiDataController::GroupNameRole);
    if (!group.isValid() || view->model()->rowCount(group) < 2)
        return dialog;
    view->expand(group);
    view->setCurrentIndex(view->model()->index(1, 0, group));
    view->selectionModel()->select(view->model()->index(1, 0, group),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    emit view->SignalDrop(0, group.row());
    OrkaGUIToolkit::qWait(300);
    return dialog;
}
