/*
 * Lets an operator copy the cameras or alarm inputs of devices into groups, picked from a device
 * tree or a picture list. The import buttons check the management right, take the target from the
 * group widget and gather rows; a device's own button logs in first and names a new group after
 * it. Both ways meet in ImportItems, which picks cameras or alarm inputs by m_iResourceKind, and
 * ImportRows then makes the copies, offers them in one write and records each outcome for the
 * notice. The tab slot must set m_iResourceKind before a group is looked up, because it also
 * selects the group model. m_bImportWholeDevice holds just for the length of one device import.
 */
#include "ImportResource.h"

#include <algorithm>
#include <functional>
#include <tuple>

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>

#include "Base/Error.h"
#include "ChannelCaptureList.h"
#include "ImportGroupWidget.h"
#include "ImportedLinkage.h"
#include "OrkaGUIToolkit/LocationWidgets.h"
#include "OrkaGUIToolkit/Models/ComboBoxModel.h"
#include "UiDataController/DeviceModels.h"
#include "UiDataController/ItemRoles.h"
#include "UiDataController/PublicClientController.h"
#include "UiDataController/Widgets/DeviceLoginWaitManager.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "logical/Delegate/ServerInterfaces.h"
#include "logical/Entity/AlarmInputNode.h"
#include "logical/Entity/Camera.h"
#include "UiDataController/Models/DeviceCombinationModels.h"
#include "UiDataController/Models/DeviceListModels.h"
#include "UiDataController/Models/GroupMgrModels.h"
#include "ui/MainWindow/Common/GroupTree/GroupTreeView.h"
#include "pictures/Icon.h"
#include "pictures/Tab.h"
#include "pictures/Tree.h"
#include "pictures/Dialog.h"
#include "ui_ImportResource.h"

using namespace UiDataController;
using DeviceManagement::ElementOutcome;

namespace {

const char kLoadingPicture[] = ":/Orka6300/Dialog/Images/Public/Control/Dialog/Loading.gif";

// Puts the picture's file name into the resource path of a button's border image; the name is read
// as Latin-1.
QString ViewStyle(const char* image)
{
    return QStringLiteral("QPushButton{border-image: url(:/Orka6300/Icon/Images/Public/Icon/%1);}")
        .arg(QLatin1String(image));
}

} // namespace

CImportResource::CImportResource(QWidget* parent, int tab) : QFrame(parent), m_ui(new Ui::CImportResource)
{
    m_ui->setupUi(this);
    m_ui->m_pDeviceTreeView->SetRowButtonsShown(true);
    m_pEncodeGroupModel = new CEncodeGroupMgrModel(this);
    m_pAlarmInGroupModel = new CAlarmInputGroupMgrModel(this);
    m_pEncodeDeviceModel = new CEncodeDeviceCombinationModel(this);
    m_pDecodeDeviceModel = new CDecodeDeviceCombinationModel(this);
    m_pAlarmInDeviceModel = new CDeviceAlarmInputMgrModel(this);
    m_pComboModel = new OrkaGUIToolkit::CComboBoxModel(this);

    connect(m_ui->m_pTabTitle, &QTabWidget::currentChanged, this, &CImportResource::OnTitleTabChanged);

    m_ui->m_pDeviceTreeView->SetMultiSelection(true);
    qRegisterMetaType<OrkaGUIToolkit::CItemDataRole>("OrkaGUIToolkit::CItemDataRole");
    connect(m_ui->m_pDeviceTreeView, &CGroupTreeView::SignalClicked, this,
            [this](const QModelIndex& index, OrkaGUIToolkit::CItemDataRole role) {
                OnDeviceTreeItemRightClicked(index, static_cast<int>(role));
            });
    m_ui->m_pLocationViewWidget->SetView(m_ui->m_pDeviceTreeView);

    // The box has one more entry than the model has devices: entry 0 stands for no single device,
    // and entry n for the model's row n - 1.
    m_pComboModel->AddComboBoxModel(m_pEncodeDeviceModel);
    m_ui->m_pComboxDevice->setModel(m_pComboModel);
    connect(m_ui->m_pComboxDevice, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CImportResource::OnDeviceComboxChanged);

    connect(m_ui->m_pBtnListView, &QPushButton::clicked, this, &CImportResource::OnViewModeChanged);
    connect(m_ui->m_pBtnPictureView, &QPushButton::clicked, this, &CImportResource::OnViewModeChanged);
    m_ui->m_pBtnExpandAll->setToolTip(tr("All Shrink"));
    connect(m_ui->m_pBtnExpandAll, &QPushButton::clicked, this, &CImportResource::OnBtnExpandAllClicked);

    m_ui->m_pChanPictureList->SetModel(m_pEncodeDeviceModel);
    // The picture list asks for a whole device here, so its request takes the same slot as the
    // second button of a device row in the tree.
    connect(m_ui->m_pChanPictureList, &CChannelCaptureList::SignalPictureListImport, this,
            &CImportResource::OnDeviceTreeItemRightImport);
    // ShowImportNotice emits this after a single row went in from the picture page, and the list
    // then moves on to its next channel.
    connect(this, &CImportResource::SignalImportOneSucceed, m_ui->m_pChanPictureList,
            &CChannelCaptureList::SignalMoveToNextChannel);

    connect(m_ui->m_pBtnImportSelect, &QPushButton::clicked, this, &CImportResource::OnBtnImportSelectClicked);
    connect(m_ui->m_pBtnImportAll, &QPushButton::clicked, this, &CImportResource::OnBtnImportAllClicked);
    m_ui->m_pTabTitle->setStyleSheet(QStringLiteral(
        "QTabWidget::pane{top:-1px;}"
        "QTabBar::tab{border-image:url(:/Orka6300/Tab/Images/Public/Control/Tab/Tab.png) 4 4 1 4;"
        "border-width:4px 4px 1px 4px;min-width:100px;height:25px;color:black;}"
        "QTabBar::tab:selected{border-image:url(:/Orka6300/Tab/Images/Public/Control/Tab/TabSel.png) 4 4 1 4;"
        "color:rgb(192,64,64);}"));

    // Setting the index emits currentChanged only if the index really changes, so for the tab
    // already current the slot would not run. With the signal blocked and the slot called
    // directly, the page is set up exactly once for either tab.
    const QSignalBlocker blocker(m_ui->m_pTabTitle);
    m_ui->m_pTabTitle->setCurrentIndex(tab);
    OnTitleTabChanged(tab);
}

CImportResource::~CImportResource() = default;

QTabWidget* CImportResource::GetTabWidget() const { return m_ui->m_pTabTitle; }

CChannelCaptureList* CImportResource::GetPictureList() const { return m_ui->m_pChanPictureList; }

CGroupTreeView* CImportResource::GetDeviceTree() const { return m_ui->m_pDeviceTreeView; }

CImportGroupWidget* CImportResource::GetGroupWidget() const { return m_ui->m_pImportGroupWidget; }

QPushButton* CImportResource::GetImportSelectBtn() const { return m_ui->m_pBtnImportSelect; }

QPushButton* CImportResource::GetImportAllBtn() const { return m_ui->m_pBtnImportAll; }

QPushButton* CImportResource::GetListViewBtn() const { return m_ui->m_pBtnListView; }

QPushButton* CImportResource::GetPictureViewBtn() const { return m_ui->m_pBtnPictureView; }

QPushButton* CImportResource::GetExpandAllBtn() const { return m_ui->m_pBtnExpandAll; }

OrkaGUIToolkit::CFilterComboBox* CImportResource::GetDeviceCombo() const { return m_ui->m_pComboxDevice; }

QStackedWidget* CImportResource::GetStack() const { return m_ui->m_pStackWidget; }

QAbstractItemModel* CImportResource::DeviceTreeModel() const { return m_ui->m_pDeviceTreeView->model(); }

// Switches the page between cameras (index 0) and alarm inputs (index 1) by exchanging the models
// behind the same widgets. The current group is carried over by its ID, since a row index of one
// group model means nothing in the other.
void CImportResource::OnTitleTabChanged(int index)
{
    // This has to be read before SetKindModel below puts another model into the group widget. With
    // an element current, its parent is the group: for a camera inside group 7, groupID becomes 7.
    const QModelIndex current = m_ui->m_pImportGroupWidget->CurrentIndex();
    const QModelIndex group = current.parent().isValid() ? current.parent() : current;
    // Without a current group the ID stays -1, which SelectGroup takes as nothing to select, even
    // after the cast to unsigned and back.
    const int groupID = group.data(GroupIDRole).isValid() ? static_cast<int>(group.data(GroupIDRole).toUInt()) : -1;

    if (index != 0 && index != 1)
        return;
    const bool encode = index == 0;
    m_ui->m_pLabelDevice->setVisible(encode && m_bPictureView);
    m_ui->m_pComboxDevice->setVisible(encode && m_bPictureView);
    m_ui->m_pBtnListView->setVisible(encode);
    m_ui->m_pBtnPictureView->setVisible(encode);
    if (encode) {
        // Both tabs share one frame, and adding it to this tab's layout takes it out of the other
        // tab.
        m_ui->m_pTabEncode->layout()->addWidget(m_ui->frame_2);
        m_ui->m_pTabTitle->setTabIcon(
            0, QIcon(QStringLiteral(":/Orka6300/Tree/Images/Public/Control/Tree/ChannelTabHover.png")));
        m_ui->m_pTabTitle->setTabIcon(
            1, QIcon(QStringLiteral(":/Orka6300/Tree/Images/Public/Control/Tree/AlarmInputTab.png")));
        // FindGroupRow and ImportItems go by this value. It must be set before the SelectGroup
        // call below, or the group would be searched in the model of the tab just left.
        m_iResourceKind = 0;
        m_ui->m_pImportGroupWidget->SetKindModel(CImportGroupWidget::CameraKind, m_pEncodeGroupModel);
        m_ui->m_pDeviceTreeView->setModel(m_pEncodeDeviceModel);
        m_ui->m_pLabelChannelTitle->setText(tr("Encode Channel"));
        if (m_bPictureView)
            ShowPictureView();
        else
            ShowListView();
    } else {
        m_ui->m_pTabAlarmIn->layout()->addWidget(m_ui->frame_2);
        m_ui->m_pTabTitle->setTabIcon(
            0, QIcon(QStringLiteral(":/Orka6300/Tree/Images/Public/Control/Tree/ChannelTab.png")));
        m_ui->m_pTabTitle->setTabIcon(
            1, QIcon(QStringLiteral(":/Orka6300/Tree/Images/Public/Control/Tree/AlarmInputTabHover.png")));
        m_iResourceKind = 1;
        m_ui->m_pImportGroupWidget->SetKindModel(CImportGroupWidget::AlarmInputKind, m_pAlarmInGroupModel);
        m_ui->m_pDeviceTreeView->setModel(m_pAlarmInDeviceModel);
        m_ui->m_pLabelChannelTitle->setText(tr("Alarm Input"));
        // Alarm inputs have no picture page, so the tree page is shown directly. m_bPictureView is
        // left as it was, and returning to the cameras brings back the view used there.
        m_ui->m_pStackWidget->setCurrentIndex(1);
    }
    // Qt hides a widget when its parent changes, so the frame has to be shown again after its
    // move.
    m_ui->frame_2->show();
    SelectGroup(static_cast<unsigned>(groupID));
    // Way 0 asks quietly: a mere change of tab disables the controls without a message. The import
    // handlers ask again with way 1, which does tell a refusal.
    const bool allowed = HasGroupManagementRight(this, 0);
    m_ui->m_pImportGroupWidget->SetOperateEnabled(allowed);
    m_ui->m_pBtnImportSelect->setEnabled(allowed);
    m_ui->m_pBtnImportAll->setEnabled(allowed);
    m_ui->m_pChanPictureList->UpdateImportButtonState();
}

// Page 0 of the stack holds the pictures, and the device box belongs to it alone. m_bPictureView
// is not touched here, so the caller sets it.
void CImportResource::ShowPictureView()
{
    m_ui->m_pStackWidget->setCurrentIndex(0);
    m_ui->m_pLabelDevice->show();
    m_ui->m_pComboxDevice->show();
    m_ui->m_pBtnPictureView->setStyleSheet(ViewStyle("ViewBtnSelected.png"));
    m_ui->m_pBtnListView->setStyleSheet(ViewStyle("ListBtn.png"));
}

void CImportResource::ShowListView()
{
    m_ui->m_pStackWidget->setCurrentIndex(1);
    m_ui->m_pLabelDevice->hide();
    m_ui->m_pComboxDevice->hide();
    m_ui->m_pBtnPictureView->setStyleSheet(ViewStyle("ViewBtn.png"));
    m_ui->m_pBtnListView->setStyleSheet(ViewStyle("ListBtnSelected.png"));
}

// Serves both view buttons and tells them apart by sender(), so it has to be reached through their
// signals. A click on the button of the view already shown changes nothing; the other one flips
// the view.
void CImportResource::OnViewModeChanged()
{
    QObject* button = sender();
    if ((!m_bPictureView && button == m_ui->m_pBtnListView) || (m_bPictureView && button == m_ui->m_pBtnPictureView))
        return;
    m_bPictureView = !m_bPictureView;
    if (m_bPictureView)
        ShowPictureView();
    else
        ShowListView();
}

// Entry 0 or -1 names no device and resets the shown group. Otherwise entry 3, for example, shows
// the device in row 2 of the model.
void CImportResource::OnDeviceComboxChanged(int entry)
{
    if (entry <= 0) {
        m_ui->m_pChanPictureList->ResetShownGroup();
        return;
    }
    const QModelIndex device = m_pEncodeDeviceModel->index(entry - 1, 0);
    if (device.isValid())
        m_ui->m_pChanPictureList->ShowDeviceGroup(device);
}

// Flips between all expanded and all folded. Starting with everything expanded, the button gets
// the down arrow and the tip to expand, the picture list folds, the flag becomes false and the
// tree is folded. With fromButton false the tree itself is left alone, and the button, the picture
// list and the flag follow.
void CImportResource::ToggleExpandAll(bool fromButton)
{
    if (m_bAllExpanded) {
        m_ui->m_pBtnExpandAll->setIcon(
            QIcon(QStringLiteral(":/Orka6300/Tree/Images/Public/Control/Tree/TreeArrowDown.png")));
        m_ui->m_pBtnExpandAll->setToolTip(tr("All Expand"));
    } else {
        m_ui->m_pBtnExpandAll->setIcon(
            QIcon(QStringLiteral(":/Orka6300/Tree/Images/Public/Control/Tree/TreeArrowUp.png")));
        m_ui->m_pBtnExpandAll->setToolTip(tr("All Shrink"));
    }
    // The flag still has its old value here, which is just what folding needs: true, meaning
    // expanded until now, folds the list. Moved below the flip, the call would do the opposite.
    if (m_iResourceKind == 0)
        m_ui->m_pChanPictureList->SetAllFolded(m_bAllExpanded);
    m_bAllExpanded = !m_bAllExpanded;
    if (fromButton) {
        if (m_bAllExpanded)
            m_ui->m_pDeviceTreeView->SetAllExpand(true);
        else
            m_ui->m_pDeviceTreeView->SetAllExpand(false);
    }
}

void CImportResource::OnBtnExpandAllClicked() { ToggleExpandAll(true); }

void CImportResource::OnDeviceTreeViewAllExpanded(bool) { ToggleExpandAll(false); }

// Works out the target afresh from the group widget's current and selected rows, so it reflects
// the selection at the moment of the call. The group ID and position are to be used only if the
// target is accepted.
DeviceManagement::ImportTarget CImportResource::Target()
{
    return DeviceManagement::ChooseImportTarget(m_ui->m_pImportGroupWidget->CurrentIndex(),
                                                m_ui->m_pImportGroupWidget->SelectedIndexes());
}

bool CImportResource::CheckGroupSelection()
{
    const DeviceManagement::ImportTarget target = Target();
    if (!target.accepted)
        CInformationMgr::Instance()->ShowInformationAtScreenRightBottom(target.notice, this, false);
    return target.accepted;
}

// Imports the rows picked on the page in view, tree or pictures. The right is checked before the
// group selection, so an operator without it hears of the refusal and not of a missing group.
void CImportResource::OnBtnImportSelectClicked()
{
    if (DeviceTreeModel() == nullptr || !HasGroupManagementRight(this, 1) || !CheckGroupSelection())
        return;
    const DeviceManagement::ImportTarget target = Target();
    QList<QModelIndex> rows;
    if (m_ui->m_pStackWidget->currentIndex() == 1) {
        QModelIndexList selected = m_ui->m_pDeviceTreeView->selectionModel()->selectedRows(0);
        // In tree order: a device, then its rows.
        auto order = [](const QModelIndex& index) {
            // The key is the device's row, then 0 for the device or 1 for a row below it, then
            // that row. Device 2 gives (2, 0, 0), its row 4 gives (2, 1, 4) and device 3 gives (3,
            // 0, 0), so they sort in that order however they were clicked.
            return index.parent().isValid() ? std::make_tuple(index.parent().row(), 1, index.row())
                                            : std::make_tuple(index.row(), 0, 0);
        };
        std::sort(selected.begin(), selected.end(),
                  [&](const QModelIndex& a, const QModelIndex& b) { return order(a) < order(b); });
        if (selected.isEmpty()) {
            CInformationMgr::Instance()->ShowInformationAtScreenRightBottom(tr("Please select channel."), this, false);
            return;
        }
        // The first row in tree order decides how the selection is read: a row below a device
        // means the selected rows themselves are imported, a device means the rows below the
        // selected devices.
        if (selected.first().parent().isValid()) {
            rows = selected;
        } else {
            QAbstractItemModel* model = DeviceTreeModel();
            for (const QModelIndex& device : selected)
                for (int row = 0; row < model->rowCount(device); ++row)
                    rows << model->index(row, 0, device);
        }
    } else if (!m_ui->m_pChanPictureList->GetSelectedChannels(rows) || rows.isEmpty()) {
        CInformationMgr::Instance()->ShowInformationAtScreenRightBottom(tr("Please select channel."), this, false);
        return;
    }
    ImportItems(rows, target.groupID, target.position);
}

// Imports what the page offers without regard to the rows selected on the device side; the group
// side still has to give an accepted target.
void CImportResource::OnBtnImportAllClicked()
{
    if (DeviceTreeModel() == nullptr || !HasGroupManagementRight(this, 1) || !CheckGroupSelection())
        return;
    const DeviceManagement::ImportTarget target = Target();
    QList<QModelIndex> rows;
    QAbstractItemModel* model = DeviceTreeModel();
    const int entry = m_ui->m_pComboxDevice->currentIndex();
    // On the picture page a device chosen in the box narrows the import to that device: entry 2
    // takes the rows of device row 1. With entry 0, in the list view or for alarm inputs, the rows
    // of all devices in the tree are taken.
    if (m_iResourceKind == 0 && m_ui->m_pStackWidget->currentIndex() == 0 && entry >= 1) {
        const QModelIndex device = m_pEncodeDeviceModel->index(entry - 1, 0);
        for (int row = 0; row < m_pEncodeDeviceModel->rowCount(device); ++row)
            rows << m_pEncodeDeviceModel->index(row, 0, device);
    } else {
        for (int top = 0; top < model->rowCount(); ++top)
            for (int row = 0; row < model->rowCount(model->index(top, 0)); ++row)
                rows << model->index(row, 0, model->index(top, 0));
    }
    ImportItems(rows, target.groupID, target.position);
}

// Finds the top-level row of a group in the model of the current kind, or an invalid index if it
// is not listed. Rows below the groups are not searched, as the match is not recursive.
QModelIndex CImportResource::FindGroupRow(int groupID) const
{
    QAbstractItemModel* model = m_iResourceKind == 0 ? static_cast<QAbstractItemModel*>(m_pEncodeGroupModel)
                                                     : static_cast<QAbstractItemModel*>(m_pAlarmInGroupModel);
    // The ID is wrapped as unsigned, the type in which the tab slot reads this role too. One hit
    // is enough, and the search starts at row 0 without wrapping, which covers the top level.
    const QModelIndexList hits =
        model->match(model->index(0, 0), GroupIDRole, QVariant(static_cast<unsigned>(groupID)), 1, Qt::MatchExactly);
    return hits.isEmpty() ? QModelIndex() : hits.first();
}

// A non-empty deviceGroup asks for a group of that name and comes with groupID -1; otherwise
// groupID and position say where the rows go. An empty row list with no name does nothing.
void CImportResource::ImportItems(const QList<QModelIndex>& rows, int groupID, int position, const QString& deviceGroup)
{
    // A whole device without rows still gets its group.
    if (rows.isEmpty() && deviceGroup.isEmpty())
        return;
    // Both functions take groupID by reference, so the ID of a group made for a device comes back
    // into this local copy and can be used below.
    if (m_iResourceKind == 0)
        ImportCameras(rows, groupID, position, deviceGroup);
    else
        ImportAlarmInputs(rows, groupID, position, deviceGroup);
    // Only the import of a whole device moves the current row to its group. An ID still at -1
    // means that no group was made, so there is none to show.
    if (m_bImportWholeDevice && groupID != -1)
        m_ui->m_pImportGroupWidget->MakeCurrentWhenListed(groupID);
}

namespace {

// Imports the rows in one write: every row's copy first (null for a row that
// has none), then the copies into the group together, all or none. Each row's
// outcome is recorded, and a copy the add turned down is handed back; the
// elements made, in the rows' order.
template <class Copy, class Added, class Element>
std::vector<Element> ImportRows(const QList<QModelIndex>& rows, DeviceManagement::CImportRun& run,
                                const std::function<Copy*(const QModelIndex&)>& copyOf,
                                const std::function<std::vector<Added>(const std::vector<Copy*>&)>& addAll,
                                const std::function<Element(const Added&)>& made,
                                const std::function<void(const QModelIndex&, Copy*)>& destroy)
{
    // copies keeps one entry for each row, null included, while offered has only the real ones.
    // For rows A, B and C where B has no copy, copies is a, null, c and offered is a, c.
    std::vector<Copy*> copies;
    std::vector<Copy*> offered;
    for (const QModelIndex& row : rows) {
        Copy* copy = copyOf(row);
        copies.push_back(copy);
        if (copy != nullptr)
            offered.push_back(copy);
    }
    // Cleared after the copies are made, so that an error left by making them is not still
    // standing when the add runs.
    Base::Error::ClearLastError();
    const std::vector<Added> added = addAll(offered);
    std::vector<Element> imported;
    std::size_t next = 0;
    for (int i = 0; i < rows.size(); ++i) {
        const QString deviceName = rows[i].parent().data().toString();
        const QString name = rows[i].data().toString();
        // A row without a copy was not part of the write and so has no answer to read. It must not
        // advance next, or the later rows would be given each other's answers.
        if (copies[i] == nullptr) {
            if (run.IsStopped())
                run.ListUntried(deviceName, name);
            else
                run.Record(deviceName, name, ElementOutcome::Unavailable());
            continue;
        }
        // This needs addAll to return one answer for each copy offered, in the same order, also
        // when the write fails as a whole. In the example above, A reads added[0] and C reads
        // added[1].
        const Added& add = added[next++];
        if (Element element = made(add)) {
            imported.push_back(element);
            run.Record(deviceName, name, ElementOutcome::Success());
            continue;
        }
        // Only a copy turned down is destroyed here. One that was accepted now belongs to the
        // element made from it, and destroying it too would free it twice.
        destroy(rows[i], copies[i]);
        run.Record(deviceName, name, ElementFailure(add.answer));
    }
    return imported;
}

} // namespace

// Speaks up only if switching on the linkage failed; success is passed over in silence, as the
// import notice follows anyway.
void CImportResource::TellImportedLinkage(const orka6300::WriteAnswer& switched)
{
    if (!switched)
        CInformationMgr::Instance()->ShowInfoAtRightBottomANDAddEvent(DeviceManagement::ImportedLinkageText(switched),
                                                                      this);
}

// Sums up the run in one notice. listLength is the number of rows asked for, not the number that
// went in.
void CImportResource::ShowImportNotice(const DeviceManagement::CImportRun& run, int listLength)
{
    const DeviceManagement::ImportNotice notice = run.Notice(listLength, m_bImportWholeDevice);
    // An event either way, as the next notice soon replaces the corner's.
    CInformationMgr::Instance()->ShowInfoAtRightBottomANDAddEvent(notice.text, this);
    if (notice.failure)
        return;
    // Moving on to the next picture makes sense only for one camera imported from the picture
    // page. After a longer list, from the tree or after a failure the list stays where it is.
    if (m_iResourceKind == 0 && m_ui->m_pStackWidget->currentIndex() == 0 && listLength == 1)
        emit SignalImportOneSucceed();
}

// groupID is the target when deviceGroup is empty. Otherwise it is filled in by the add to the
// named group, and the caller has to pass -1 so that a group not made can be told afterwards.
void CImportResource::ImportCameras(const QList<QModelIndex>& rows, int& groupID, int position,
                                    const QString& deviceGroup)
{
    // This may be null. Then no row gets a copy and each is recorded as having none, and the
    // destroying function below, which does not check the pointer, is not reached.
    CIEncodeDeviceMgrModel* devices = m_pEncodeDeviceModel->GetEncodeDeviceMgrModel();
    DeviceManagement::CImportRun run(DeviceManagement::ImportKind::Camera, position);
    const std::vector<CGroupMgrInterface::CameraRef> imported =
        ImportRows<orka6300::IAbstractChannel, orka6300::CameraAdd, CGroupMgrInterface::CameraRef>(
            rows, run,
            [devices](const QModelIndex& row) -> orka6300::IAbstractChannel* {
                // Only channels of encoding devices have copies; a sub-system's channel or a device row has none.
                return row.data(ItemKindRole).toInt() == DeviceChannelKind && devices != nullptr
                           ? devices->CreateChannelCopy(row.data(ChannelIDRole).toInt())
                           : nullptr;
            },
            [&](const std::vector<orka6300::IAbstractChannel*>& copies) {
                // The named form passes no position, only the name and the variable that receives
                // the group's ID.
                return deviceGroup.isEmpty()
                           ? m_pEncodeGroupModel->AddCameras(copies, groupID, position)
                           : m_pEncodeGroupModel->AddCamerasToNamedGroup(copies, deviceGroup, groupID);
            },
            [](const orka6300::CameraAdd& add) { return add.camera; },
            [devices](const QModelIndex&, orka6300::IAbstractChannel* copy) { devices->DestroyChannelCopy(copy); });
    // A group not made ended the import, and was told.
    if (!deviceGroup.isEmpty() && groupID == -1)
        return;
    // By this point ImportRows has destroyed the copies turned down, so only the cameras really
    // made get their linkage switched on.
    TellImportedLinkage(DeviceManagement::SwitchOnImportedLinkage(imported));
    // A device without rows has had its group made by now, but there is nothing to count in a
    // notice.
    if (!rows.isEmpty())
        ShowImportNotice(run, rows.size());
}

// Follows the same steps as ImportCameras. The difference is that the model making the copies is
// found for each row, because the alarm input tree combines several device models.
void CImportResource::ImportAlarmInputs(const QList<QModelIndex>& rows, int& groupID, int position,
                                        const QString& deviceGroup)
{
    // Alarm inputs of encoding devices have copies; the decoding devices' model offers none.
    auto devicesOf = [this](const QModelIndex& row) -> CIEncodeDeviceMgrModel* {
        if (row.parent().data(ItemKindRole).toInt() != EncodeDeviceKind ||
            row.data(ItemKindRole).toInt() != AlarmInputKind)
            return nullptr;
        return qobject_cast<CIEncodeDeviceMgrModel*>(m_pAlarmInDeviceModel->GetSourceModel(row));
    };
    DeviceManagement::CImportRun run(DeviceManagement::ImportKind::AlarmInput, position);
    const std::vector<CGroupMgrInterface::AlarmInputRef> imported =
        ImportRows<orka6300::IAbstractAlarmInput, orka6300::AlarmInputAdd, CGroupMgrInterface::AlarmInputRef>(
            rows, run,
            [&](const QModelIndex& row) -> orka6300::IAbstractAlarmInput* {
                CIEncodeDeviceMgrModel* devices = devicesOf(row);
                return devices ? devices->CreateAlarmInputCopy(row.data(DeviceAlarmInputIDRole).toInt()) : nullptr;
            },
            [&](const std::vector<orka6300::IAbstractAlarmInput*>& copies) {
                return deviceGroup.isEmpty()
                           ? m_pAlarmInGroupModel->AddAlarmInputs(copies, groupID, position)
                           : m_pAlarmInGroupModel->AddAlarmInputsToNamedGroup(copies, deviceGroup, groupID);
            },
            [](const orka6300::AlarmInputAdd& add) { return add.alarmInput; },
            [&](const QModelIndex& row, orka6300::IAbstractAlarmInput* copy) {
                // The result needs no null check: a copy exists only where devicesOf found a model
                // for this very row when the copy was made.
                devicesOf(row)->DestroyAlarmInputCopy(copy);
            });
    if (!deviceGroup.isEmpty() && groupID == -1)
        return;
    TellImportedLinkage(DeviceManagement::SwitchOnImportedAlarmInputLinkage(imported));
    if (!rows.isEmpty())
        ShowImportNotice(run, rows.size());
}

// Finds the device object behind a tree row. The kind is looked at first because the ID is looked
// up in a separate model for encoding and for decoding devices. Null comes back for other rows and
// while the model needed is not there, so callers must check.
orka6300::IAbstractDevice* CImportResource::GetRowDevice(const QModelIndex& device) const
{
    const int id = device.data(DeviceIDRole).toInt();
    switch (device.data(ItemKindRole).toInt()) {
    case EncodeDeviceKind:
        return m_pEncodeDeviceModel->GetEncodeDeviceMgrModel()
                   ? m_pEncodeDeviceModel->GetEncodeDeviceMgrModel()->GetDevice(id)
                   : nullptr;
    case DecodeDeviceKind:
        return m_pDecodeDeviceModel->GetDecodeDeviceMgrModel()
                   ? m_pDecodeDeviceModel->GetDecodeDeviceMgrModel()->GetDevice(id)
                   : nullptr;
    default:
        return nullptr; // the data controller offers no sub-system objects
    }
}

// True if the device is logged in already or the login made here succeeds; a login ID of -1 means
// it is not. The device must not be null. On failure the operator has been told with failureText,
// so callers just stop.
bool CImportResource::EnsureLogin(orka6300::IAbstractDevice* device, const QString& failureText)
{
    if (device->GetLoginID() != -1)
        return true;
    CDeviceLoginWaitManager login(this);
    if (login.LoginWithWaitDialog(static_cast<unsigned>(device->GetID()), device->GetDeviceType(), &login,
                                  &CDeviceLoginWaitManager::EmptyWaiteFunction, this,
                                  QString::fromLatin1(kLoadingPicture), tr("Processing...")) != -1)
        return true;
    CPublicClientController* controller = CPublicClientController::Instance();
    CInformationMgr::Instance()->ShowLastErrorInfo(controller ? controller->GetErrorInfo() : QString(), QString(),
                                                   failureText, this);
    return false;
}

// Answers the two buttons drawn in a device row: the first refreshes the device after a login, the
// second imports it whole. Rows without a device object do nothing on the first.
void CImportResource::OnDeviceTreeItemRightClicked(const QModelIndex& index, int role)
{
    if (!index.isValid())
        return;
    if (role == FirstButtonPixmapRole) {
        orka6300::IAbstractDevice* device = GetRowDevice(index);
        if (device != nullptr && EnsureLogin(device, tr("device login failed!")))
            device->Refresh();
    } else if (role == SecondButtonPixmapRole) {
        OnDeviceTreeItemRightImport(index);
    }
}

// Imports a whole device into a group bearing its name. The right is checked before the login, so
// nobody waits for a login only to be refused afterwards.
void CImportResource::OnDeviceTreeItemRightImport(const QModelIndex& device)
{
    orka6300::IAbstractDevice* object = GetRowDevice(device);
    if (object == nullptr || !HasGroupManagementRight(this, 1) || !EnsureLogin(object, tr("import group failed!")))
        return;
    // The group named after the device, made with its rows in one write.
    const QString name = device.data().toString();
    // An empty name has to stop here: further on, an empty deviceGroup means that no named group
    // is wanted, and the rows would be added to group -1.
    if (name.isEmpty())
        return;
    QList<QModelIndex> rows;
    // The index may come from the tree or from the picture list, so the rows are read from the
    // index's own model and not from the one the tree shows.
    const QAbstractItemModel* model = device.model();
    for (int row = 0; row < model->rowCount(device); ++row)
        rows << model->index(row, 0, device);
    // ImportItems and ShowImportNotice read this flag during the call, which is why it is set just
    // before and cleared right after. Left on, later imports of single rows would also move the
    // current group.
    m_bImportWholeDevice = true;
    ImportItems(rows, -1, -1, name);
    m_bImportWholeDevice = false;
}

// Makes the group current and expanded and folds what was current before. For -1 or a group the
// current kind does not list, the selection stays as it is.
void CImportResource::SelectGroup(unsigned int groupID)
{
    if (static_cast<int>(groupID) == -1)
        return;
    const QModelIndex group = FindGroupRow(static_cast<int>(groupID));
    if (!group.isValid())
        return;
    // Folding has to come first, since after SetCurrentIndex the current index would already be
    // the new group. If the group was current all along, it is folded and then expanded again.
    m_ui->m_pImportGroupWidget->SetExpanded(m_ui->m_pImportGroupWidget->CurrentIndex(), false);
    m_ui->m_pImportGroupWidget->SetCurrentIndex(group);
    m_ui->m_pImportGroupWidget->SetExpanded(group, true);
}

// Wraps the page in a dialog of fixed size. tab is handed on as the page's first tab: 0 for
// cameras, 1 for alarm inputs.
CImportResourceDialog::CImportResourceDialog(QWidget* parent, int tab)
    : OrkaGUIToolkit::CBaseDialog(parent, false, true, true, false, true)
{
    m_pPage = new CImportResource(GetSetUpUiWidget(), tab);
    SetContentWnd(m_pPage);
    SetTitle(tr("Import"));
    GetCloseBtn()->show();
    setFixedSize(1020, 720);
}

void CImportResourceDialog::SelectGroup(unsigned int groupID) { m_pPage->SelectGroup(groupID); }
