/*
 * Runs a page with a server tab and a group tab, which switch one shared stack of pages. A click
 * in the group panel is looked up in the lazily made group model, whose element lists are joined
 * in one list model and shown through a filter proxy. m_resourceKind remembers the kind listed,
 * for the title and the import dialog. Modify, delete and config branch on the kind stored in the
 * table row. Button states are computed again when the selection, the listed group or the user's
 * rights change.
 */
#include "ui/DeviceManagement/ResourceMgr.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QStackedWidget>

#include "OrkaGUIToolkit/BasicWidgets.h"
#include "OrkaGUIToolkit/GuiUtil.h"
#include "ui/DeviceManagement/Import/ImportGroupWidget.h"
#include "ui/DeviceManagement/Import/ImportResource.h"
#include "OrkaGUIToolkit/Models/FilterModels.h"
#include "OrkaGUIToolkit/Views.h"
#include "OrkaGUIToolkit/Widgets.h"
#include "UiDataController/ItemRoles.h"
#include "UiDataController/PublicClientController.h"
#include "ui/DeviceManagement/DeviceResourceMgr.h"
#include "ui/DeviceManagement/GroupResourceMgr.h"
#include "ui/DeviceManagement/ManagerPlugins.h"
#include "UiDataController/Models/DeviceListModels.h"
#include "UiDataController/DeviceModels.h"
#include "UiDataController/Models/GroupMgrModels.h"
#include "ui/DeviceManagement/State/ResourceMgrState.h"
#include "ui/MainWindow/Common/DragTableViews.h"
#include "ui/DeviceManagement/Widgets/ModifyCameraDlg.h"
#include "ui/MainWindow/Common/InputInfoDlg.h"
#include "ui/ServerManagement/NVRManage.h"
#include "ui/ServerManagement/SMSManage.h"
#include "pictures/Icon.h"
#include "pictures/LineEdit.h"
#include "pictures/Tab.h"
#include "pictures/Tree.h"
#include "pictures/Dialog.h"
#include "ui_ResourceMgr.h"
#include "logical/Config/Permission.h"

using namespace DeviceManagement;
using namespace UiDataController;

namespace Orka6300 {

namespace {

enum
{
    kDeviceTypeRole = 33,
};

const char kTreeImages[] = ":/Orka6300/Tree/Images/Public/Control/Tree/";

QIcon TreeIcon(const char* name) { return QIcon(QLatin1String(kTreeImages) + QLatin1String(name)); }

// The remote configuration of the device that holds the element.
template <class Element>
void ConfigDeviceOf(const Element& element, QWidget* parent)
{
    CPublicClientController* controller = CPublicClientController::Instance();
    if (!element || controller == nullptr)
        return;
    const int deviceID = element->GetDeviceID();
    const int category = element->GetDeviceCategory();
    // The right is asked for this very device, with its ID and category; a refusal stops before
    // the configuration opens.
    if (!controller->CheckServerOperRight(orka6300::Permission::DeviceParamConfig, element->GetPID(), deviceID,
                                          category, element->GetDeviceName(), parent, 1))
        return;
    controller->ShowRemoteConfig(deviceID, category, parent);
}

int DeviceCount(const CIDeviceListModel* model) { return model != nullptr ? model->GetAllDeviceModels().size() : 0; }

} // namespace

// Qt style sheets write the :: of a namespaced class as --, so these selectors match
// OrkaGUIToolkit::CTabWidget and CTabBar. The whole look is kept here so that ShowTabBar can put
// it back after HideTabBar replaced it.
QString CResourceMgr::TabStyleSheet()
{
    return QStringLiteral(
        "OrkaGUIToolkit--CTabWidget::pane{top: -1px;} "
        "OrkaGUIToolkit--CTabBar::tab{border-image:url(:/Orka6300/Tab/Images/Public/Control/Tab/Tab.png) 4 4 1 4;"
        "border-width:4px 4px 1px 4px;min-width:100px;height:25px;color:black;} "
        "OrkaGUIToolkit--CTabBar::tab:selected{border-image:url(:/Orka6300/Tab/Images/Public/Control/Tab/TabSel.png) "
        "4 4 1 4;border-width:4px 4px 1px 4px;color:rgb(192,64,64);}");
}

CResourceMgr::CResourceMgr(QWidget* parent) : CLookFrame(&Look, parent), m_ui(new Ui::CResourceMgr)
{
    m_ui->setupUi(this);
    ShowTabBar();

    m_pGroupListModel = new CGroupListModel(this);
    // Search and sorting work on this proxy, so indexes taken from the table are proxy indexes,
    // and their row numbers can differ from those of m_pGroupListModel once a filter or sort
    // applies.
    m_pFilterProxyModel = new OrkaGUIToolkit::CMutilColumnFilterProxyModel(this);
    m_pFilterProxyModel->setSourceModel(m_pGroupListModel);
    m_ui->m_pCameraTableView->setSortingEnabled(true);
    m_ui->m_pCameraTableView->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    connect(m_ui->m_pCameraTableView->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &CResourceMgr::OnSortCameraTable);
    m_ui->m_pCameraTableView->setDragEnabled(false);
    m_ui->m_pCameraTableView->setModel(m_pFilterProxyModel);
    m_ui->m_pCameraTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_ui->m_pCameraTableView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_ui->m_pCameraTableView->setColumnWidth(0, 350);
    m_ui->m_pCameraTableView->setColumnWidth(1, 160);
    // The address column fits its addresses and the serial number takes the
    // rest of the row, so that neither is cut at the guide's narrower width.
    m_ui->m_pCameraTableView->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_ui->m_pCameraTableView->horizontalHeader()->setStretchLastSection(true);
    // setModel gives the view a new selection model, so this connection has to come after it; a
    // later setModel would leave it on the old one.
    connect(m_ui->m_pCameraTableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CResourceMgr::OnSlotSelectionChanged);
    connect(m_ui->m_pCameraTableView, &QAbstractItemView::doubleClicked, this,
            &CResourceMgr::OnCameraTableViewDoubleClicked);

    // Queued, so the slot runs from the event loop after the panel has finished handling the
    // click, not in the middle of it.
    connect(m_ui->m_pGroupResMgr, &CGroupResourceMgr::SignalGroupResourceItemClicked, this,
            &CResourceMgr::OnGroupResourceItemClicked, Qt::QueuedConnection);
    m_ui->m_pTabWidgetGroup->installEventFilter(this);

    SetTabIcons(false);
    connect(m_ui->m_pTabWidget, &QTabWidget::currentChanged, this, &CResourceMgr::OnCurrentTabChanged);
    connect(m_ui->m_pBtnImport, &QPushButton::clicked, this, &CResourceMgr::OnImportBtnClicked);
    connect(m_ui->m_pBtnModify, &QPushButton::clicked, this, &CResourceMgr::OnModifyBtnClicked);
    connect(m_ui->m_pBtnDelete, &QPushButton::clicked, this, &CResourceMgr::OnDeleteBtnClicked);
    connect(m_ui->m_pBtnConfig, &QPushButton::clicked, this, &CResourceMgr::OnConfigBtnClicked);

    m_ui->m_pSearchEdit->setValidator(new OrkaGUIToolkit::CRegExpValidator(32, m_ui->m_pSearchEdit));
    connect(m_ui->m_pSearchEdit, &OrkaGUIToolkit::CFilterLineEdit::SignalFilterChanged, this,
            &CResourceMgr::OnSearchGroup);
    connect(m_ui->m_pFrameDeviceResource, &CDeviceResourceMgr::SignalShowDeviceFram, this,
            &CResourceMgr::OnSignalShowDeviceFram);

    std::vector<IClientManagerPluginAPI*> plugins;
    GetManagerPlugins(plugins);
    for (IClientManagerPluginAPI* plugin : plugins) {
        IManagerResourcePage* page = plugin->GetResourcePage();
        QWidget* widget = page != nullptr ? page->GetWidget() : nullptr;
        if (widget == nullptr)
            continue;
        switch (KindOf(plugin)) {
        case ManagerPluginKind::Encode:
            // The first page of a kind becomes the one opened for that device type. A second
            // encode page, say, still enters the stack and m_pluginPages but leaves
            // m_pEncodeDevicePage as it is.
            if (m_pEncodeDevicePage == nullptr)
                m_pEncodeDevicePage = widget;
            break;
        case ManagerPluginKind::Decode:
            if (m_pDecodeDevicePage == nullptr)
                m_pDecodeDevicePage = widget;
            break;
        case ManagerPluginKind::Cascading:
            if (m_pCascadingServerPage == nullptr)
                m_pCascadingServerPage = widget;
            break;
        default:
            break;
        }
        m_ui->m_pStackedWidget->addWidget(widget);
        m_pluginPages.append(widget);
    }
    m_pNVRManage = new CNVRManage(this);
    m_pSMSManage = new CSMSManage(this);
    m_ui->m_pStackedWidget->addWidget(m_pNVRManage);
    m_ui->m_pStackedWidget->addWidget(m_pSMSManage);

    // Storage and stream media servers do not count here.
    int encode = 0, cascade = 0, decode = 0;
    if (CPublicClientController* controller = CPublicClientController::Instance()) {
        encode = DeviceCount(controller->GetEncoderMgrModel());
        cascade = DeviceCount(controller->GetMatrixMgrModel());
        decode = DeviceCount(controller->GetDecoderMgrModel());
    }
    if (InitialResourceTab(encode, cascade, decode) == 0) {
        m_ui->m_pTabWidget->setCurrentIndex(0);
        OnCurrentTabChanged(0);
    }

    m_ui->m_pFrameDeviceResource->SetHelpText(
        tr("You can add EncodeDevice: DVR/DVS/NVR/IPC/IPD/Orka-6300 TOLVA/Orka-6300 EncodeCard server"));
    UpdateButtonState();
    // The buttons follow a right taken away elsewhere as they follow a login.
    if (CPublicClientController* controller = CPublicClientController::Instance())
        connect(controller, &CPublicClientController::SignalUserRightsChanged, this, &CResourceMgr::OnUserLogin);
}

CResourceMgr::~CResourceMgr()
{
    // The plug-ins own their pages and delete them when they are released.
    for (const QPointer<QWidget>& page : m_pluginPages) {
        // The QPointer turns null when a plug-in has already deleted its page; there is nothing to
        // detach then.
        if (page.isNull())
            continue;
        m_ui->m_pStackedWidget->removeWidget(page);
        page->hide();
        // Without a parent the page is no longer destroyed along with this widget's children,
        // which would clash with the plug-in deleting it.
        page->setParent(nullptr);
    }
}

// Makes the model on first use and returns the same one afterwards. Callers go through here rather
// than m_pGroupMgrModel, which is null until then; the group panel is given the model here too.
CGroupMgrModel* CResourceMgr::GroupModel()
{
    if (m_pGroupMgrModel == nullptr) {
        m_pGroupMgrModel = new CGroupResourceModel(this);
        connect(m_pGroupMgrModel, &QAbstractItemModel::dataChanged, this, &CResourceMgr::OnModelDataChanged);
        m_ui->m_pGroupResMgr->SetGroupMgrModel(m_pGroupMgrModel);
    }
    return m_pGroupMgrModel;
}

bool CResourceMgr::eventFilter(QObject* watched, QEvent* event)
{
    // The group tab is the current one when the page first shows.
    if (watched == m_ui->m_pTabWidgetGroup && event->type() == QEvent::Show)
        GroupModel();
    return CBaseFrame::eventFilter(watched, event);
}

OrkaGUIToolkit::CTabWidget* CResourceMgr::TabWidget() const { return m_ui->m_pTabWidget; }

CDeviceResourceMgr* CResourceMgr::DeviceResourceMgr() const { return m_ui->m_pFrameDeviceResource; }

CGroupResourceMgr* CResourceMgr::GroupResourceMgr() const { return m_ui->m_pGroupResMgr; }

QStackedWidget* CResourceMgr::StackedWidget() const { return m_ui->m_pStackedWidget; }

QTableView* CResourceMgr::ResourceTable() const { return m_ui->m_pCameraTableView; }

QLabel* CResourceMgr::TitleLabel() const { return m_ui->m_pLabelTitle; }

OrkaGUIToolkit::CPushButton* CResourceMgr::ImportButton() const { return m_ui->m_pBtnImport; }

OrkaGUIToolkit::CPushButton* CResourceMgr::ModifyButton() const { return m_ui->m_pBtnModify; }

OrkaGUIToolkit::CPushButton* CResourceMgr::DeleteButton() const { return m_ui->m_pBtnDelete; }

OrkaGUIToolkit::CPushButton* CResourceMgr::ConfigButton() const { return m_ui->m_pBtnConfig; }

OrkaGUIToolkit::CFilterLineEdit* CResourceMgr::SearchEdit() const { return m_ui->m_pSearchEdit; }

QString CResourceMgr::GetID() { return QStringLiteral("ResourceManagement"); }
Orka6300::ViewElement CResourceMgr::Look()
{
    return PageLook(tr("Device Management"),
                    tr("Server resources management and import, export, modify, configure of the group resources."),
                    QStringLiteral("ResourceManagement"), QStringLiteral("DeviceManagement"));
}

// Zero height puts the bar out of sight while the tabs and their pages stay; SetCurrentTab still
// switches them. This sheet replaces the one from TabStyleSheet as a whole.
void CResourceMgr::HideTabBar()
{
    m_ui->m_pTabWidget->setStyleSheet(QStringLiteral("OrkaGUIToolkit--CTabBar::tab{ height:0px; border:0px; }"));
}

void CResourceMgr::ShowTabBar() { m_ui->m_pTabWidget->setStyleSheet(TabStyleSheet()); }

int CResourceMgr::CurrentTab() const { return m_ui->m_pTabWidget->currentIndex(); }

void CResourceMgr::SetCurrentTab(int index)
{
    // setCurrentIndex emits currentChanged only for a real change, so the slot is also called
    // directly to refresh the page when the tab is already current.
    m_ui->m_pTabWidget->setCurrentIndex(index);
    OnCurrentTabChanged(index);
}

void CResourceMgr::SetAddDeviceTypeVisible(bool show) { m_ui->m_pFrameDeviceResource->SetAddDeviceTypeVisible(show); }

void CResourceMgr::SetTabIcons(bool serverCurrent)
{
    m_ui->m_pTabWidget->setTabIcon(0, TreeIcon(serverCurrent ? "ServerHover.png" : "TabServer.png"));
    m_ui->m_pTabWidget->setTabIcon(1, TreeIcon(serverCurrent ? "TabGroup.png" : "GroupHover.png"));
}

// Plug-in pages are counted from stack index 2, so the form has to keep exactly two pages of its
// own, the group table being at 1. n = 0 gives index 2; with no plug-in page that is the NVR page,
// which is added next.
void CResourceMgr::ShowPluginPage(int n) { m_ui->m_pStackedWidget->setCurrentIndex(n + 2); }

// The server side returns to the device type chosen last; before any choice, or once that index is
// no longer valid, it opens the first page after the form's own.
void CResourceMgr::OnCurrentTabChanged(int index)
{
    if (index == 1) {
        GroupModel();
        SetTabIcons(false);
        m_ui->m_pStackedWidget->setCurrentIndex(1);
        return;
    }
    SetTabIcons(true);
    if (m_lastDeviceTypeIndex.isValid()) {
        // The slot overwrites m_lastDeviceTypeIndex, so it is given the address of a copy.
        const QModelIndex last = m_lastDeviceTypeIndex;
        OnSignalShowDeviceFram(&last);
    } else {
        ShowPluginPage(0);
    }
}

// Takes an index at any depth of the device type tree. The type comes from its top-level ancestor,
// while the index itself is remembered and, for cascading servers, passed on to the page. A null
// pointer changes nothing.
void CResourceMgr::OnSignalShowDeviceFram(const QModelIndex* index)
{
    if (index == nullptr)
        return;
    m_lastDeviceTypeIndex = *index;
    m_ui->m_pFrameDeviceResource->SetHelpText(QString());
    QModelIndex top = *index;
    while (top.parent().isValid())
        top = top.parent();
    // A missing value converts to 0, so the validity test keeps a row without a type from passing
    // for the add row should that constant be 0.
    if (top.data(kDeviceTypeRole).toInt() == AddDeviceTypeRow && top.data(kDeviceTypeRole).isValid()) {
        CAddDeviceTypeDlg dialog(this);
        if (dialog.exec() == QDialog::Accepted)
            m_ui->m_pFrameDeviceResource->Refresh();
        m_ui->m_pFrameDeviceResource->SelectFirstItem();
        return;
    }
    const int code = m_ui->m_pFrameDeviceResource->GetDeviceType(top);
    QString help;
    QWidget* page = nullptr;
    switch (PageOfDeviceType(code)) {
    case ServerPage::EncodeDevices:
        help = tr("You can add EncodeDevice: DVR/DVS/NVR/IPC/IPD/Orka-6300 TOLVA/Orka-6300 EncodeCard server");
        page = m_pEncodeDevicePage;
        break;
    case ServerPage::DecodeDevices:
        help = tr("You can add DecodeDevice: Decoder/Orka-6300 DecodeCard server");
        page = m_pDecodeDevicePage;
        break;
    case ServerPage::CascadingServers:
        help = tr("You can add CascadingServer: ") + tr("Orka-6300 cascading server");
        page = m_pCascadingServerPage;
        break;
    case ServerPage::NvrServers:
        help = tr("You can add NVR: CVR/Orka-6300 NVR");
        page = m_pNVRManage;
        break;
    case ServerPage::StreamMediaServers:
        help = tr("Stream Media Server: Transmitting real-time audio and video streaming, reduce device network "
                  "pressure");
        page = m_pSMSManage;
        break;
    case ServerPage::None:
        return;
    }
    m_ui->m_pFrameDeviceResource->SetHelpText(help);
    // Null when no plug-in supplied a page of this kind; the help text has then changed and the
    // stack keeps the page it shows.
    if (page != nullptr)
        m_ui->m_pStackedWidget->setCurrentWidget(page);
    // Only the page widget was kept, so the plug-in is found again by comparing widgets. The first
    // match gets the original index, which may lie below the type row.
    if (code == CascadingServerType && m_pCascadingServerPage != nullptr) {
        std::vector<IClientManagerPluginAPI*> plugins;
        GetManagerPlugins(plugins);
        for (IClientManagerPluginAPI* plugin : plugins) {
            IManagerResourcePage* object = plugin->GetResourcePage();
            if (object != nullptr && object->GetWidget() == m_pCascadingServerPage) {
                object->ShowItem(index);
                break;
            }
        }
    }
}

// Only the sign of child matters here: below 0 means the whole group, otherwise m_resourceKind
// picks the wording. That field must therefore be set before the call.
QString CResourceMgr::GroupTitle(int child, const QString& groupName) const
{
    if (child < 0)
        return tr("Resources of Group %1").arg(groupName);
    return m_resourceKind == 1 ? tr("Alarm Input Resources of Group %1").arg(groupName)
                               : tr("Encode Channel Resources of Group %1").arg(groupName);
}

// child is -1 for the group itself, otherwise it stands for one kind of resource in it. Once the
// ID is accepted the lists shown before are dropped, so a group that is not found leaves the table
// empty.
void CResourceMgr::OnGroupResourceItemClicked(unsigned int groupId, int child)
{
    m_ui->m_pLabelTitle->clear();
    // The unsigned ID 4294967295 turns into -1 here, the mark for no group.
    if (static_cast<int>(groupId) == -1)
        return;
    m_pGroupListModel->RemoveAllModels();
    CGroupMgrModel* model = GroupModel();
    const QModelIndexList hits = model->match(model->index(0, 0), GroupIDRole, groupId, 1, Qt::MatchExactly);
    if (hits.isEmpty())
        return;
    const QModelIndex group = hits.first();
    const QString name = group.data(GroupNameRole).toString();
    if (child == -1) {
        m_ui->m_pLabelTitle->setText(GroupTitle(-1, name));
        m_resourceKind = 0;
        for (int row = 0; row < model->rowCount(group); ++row) {
            if (CGroupElementListModel* list = model->GetElementListModel(model->index(row, 0, group)))
                m_pGroupListModel->AddModel(list);
        }
    } else {
        // The previous kind goes in along with the child, and the result serves as a row number
        // below the group: 1, for example, is the node of its alarm inputs.
        m_resourceKind = ResourceKindOfChild(child, m_resourceKind);
        const QModelIndex node = model->index(m_resourceKind, 0, group);
        if (!node.isValid())
            return;
        m_ui->m_pLabelTitle->setText(GroupTitle(child, name));
        if (CGroupElementListModel* list = model->GetElementListModel(node))
            m_pGroupListModel->AddModel(list);
    }
    m_ui->m_pCameraTableView->setCurrentIndex(m_pFilterProxyModel->index(0, 0));
    // Called directly, because moving from one empty group to another changes no selection and so
    // sends no signal.
    UpdateButtonState();
}

// Keeps the title in step with a renamed group. Changes below the top level and changes to groups
// that are not shown are ignored; when a child node is shown, its parent is the group to compare.
void CResourceMgr::OnModelDataChanged(const QModelIndex& topLeft, const QModelIndex&)
{
    if (!topLeft.isValid() || topLeft.parent().isValid() || !topLeft.data(GroupIDRole).isValid())
        return;
    QModelIndex shown = m_ui->m_pGroupResMgr->CurrentIndex();
    const bool child = shown.parent().isValid();
    if (child)
        shown = shown.parent();
    if (!shown.isValid() || shown.data(GroupIDRole).toUInt() != topLeft.data(GroupIDRole).toUInt())
        return;
    const QString title = GroupTitle(child ? m_resourceKind : -1, topLeft.data(GroupNameRole).toString());
    if (m_ui->m_pLabelTitle->text() != title)
        m_ui->m_pLabelTitle->setText(title);
}

// selectedRows promises no order, so the rows are sorted; OnDeleteBtnClicked relies on the topmost
// row being first. Each index is in column 0.
QModelIndexList CResourceMgr::SelectedRows() const
{
    QModelIndexList rows = m_ui->m_pCameraTableView->selectionModel()->selectedRows(0);
    std::sort(rows.begin(), rows.end(), OrkaGUIToolkit::SortIndexByRow);
    return rows;
}

void CResourceMgr::UpdateButtonState()
{
    const QModelIndexList rows = m_ui->m_pCameraTableView->selectionModel()->selectedRows(0);
    const QModelIndex current = m_ui->m_pCameraTableView->currentIndex();
    // The count comes from the selection but the kind from the current row, read in column 0
    // whichever cell is current. With no current row the kind is -1.
    const int kind = current.isValid() ? current.sibling(current.row(), 0).data(ItemKindRole).toInt() : -1;
    const ResourceButtons buttons = ComputeResourceButtons(rows.size(), kind, HasGroupManagementRight(this, 0));
    m_ui->m_pBtnImport->setEnabled(buttons.import);
    m_ui->m_pBtnModify->setEnabled(buttons.modify);
    m_ui->m_pBtnDelete->setEnabled(buttons.remove);
    m_ui->m_pBtnConfig->setEnabled(buttons.config);
    m_ui->m_pGroupResMgr->SetOperateEnabled(buttons.groupEditing);
}

void CResourceMgr::OnSlotSelectionChanged(const QItemSelection&, const QItemSelection&) { UpdateButtonState(); }

void CResourceMgr::OnImportBtnClicked() { ShowImportDialog(); }

void CResourceMgr::ShowImportDialog()
{
    if (!HasGroupManagementRight(this, 1))
        return;
    // On the tab of the kind shown, with the shown group current.
    CImportResourceDialog dialog(this, m_resourceKind == 1 ? 1 : 0);
    // The dialog selects by group ID, so for a child node the parent group is taken; if no group
    // is shown the dialog opens without a selection from here.
    QModelIndex shown = m_ui->m_pGroupResMgr->CurrentIndex();
    if (shown.parent().isValid())
        shown = shown.parent();
    if (shown.isValid() && shown.data(GroupIDRole).isValid())
        dialog.SelectGroup(shown.data(GroupIDRole).toUInt());
    dialog.exec();
}

void CResourceMgr::OnModifyBtnClicked()
{
    const QModelIndex current = m_ui->m_pCameraTableView->currentIndex();
    if (current.isValid())
        Modify(current.sibling(current.row(), 0));
}

void CResourceMgr::OnCameraTableViewDoubleClicked(const QModelIndex& index)
{
    if (index.isValid())
        Modify(index.sibling(index.row(), 0));
}

void CResourceMgr::Modify(const QModelIndex& row)
{
    switch (row.data(ItemKindRole).toInt()) {
    case CameraResource:
        ModifyCamera(row);
        break;
    case DecodeOutputResource:
        ModifyDecodeOutput(row);
        break;
    case AlarmInputResource:
        ModifyAlarmInput(row);
        break;
    default:
        break;
    }
}

// An ID that is missing or -1, or a camera the model cannot find, ends the method before the
// dialog opens. The management right is asked for at the rename, not up front as for alarm inputs
// and decode outputs.
void CResourceMgr::ModifyCamera(const QModelIndex& row)
{
    const QVariant id = row.data(CameraIDRole);
    if (!id.isValid() || id.toInt() == -1)
        return;
    const CGroupMgrInterface::CameraRef camera = GroupModel()->GetCameraByIndex(row);
    if (!camera)
        return;
    CModifyCameraDlg dialog(this);
    dialog.SetTitle(tr("Modify Camera"));
    dialog.SetName(row.data(Qt::DisplayRole).toString());
    dialog.SetCamera(camera);
    // The dialog writes the connection itself (with a new name). A rename
    // needs the right; refused, the model tells why, the row keeps the
    // stored name and the dialog what was typed.
    const int cameraID = id.toInt();
    dialog.SetRename([this, cameraID](const QString& name) {
        return !HasGroupManagementRight(this, 0) || GroupModel()->ModifyCamera(cameraID, name);
    });
    dialog.exec();
}

// Checks the right before the dialog opens, so a user without it types nothing in vain. Cancelling
// or leaving the name empty keeps the stored one.
void CResourceMgr::ModifyAlarmInput(const QModelIndex& row)
{
    if (!HasGroupManagementRight(this, 1))
        return;
    const QVariant id = row.data(AlarmInputIDRole);
    if (!id.isValid() || id.toInt() == -1)
        return;
    CInputInfoDlg dialog(this);
    dialog.SetTitle(tr("Modify Alarm Input"));
    dialog.SetInputText(row.data(Qt::DisplayRole).toString());
    // Refused, the model tells why; the row keeps the stored name.
    if (dialog.exec() == QDialog::Accepted && !dialog.GetInputText().isEmpty())
        static_cast<void>(GroupModel()->ModifyAlarmInput(id.toInt(), dialog.GetInputText()));
}

void CResourceMgr::ModifyDecodeOutput(const QModelIndex& row)
{
    if (!HasGroupManagementRight(this, 1))
        return;
    const QVariant id = row.data(DecodeOutputIDRole);
    if (!id.isValid() || id.toInt() == -1)
        return;
    CInputInfoDlg dialog(this);
    dialog.SetTitle(tr("Modify Decode Output"));
    dialog.SetInputText(row.data(Qt::DisplayRole).toString());
    // Refused, the model tells why; the row keeps the stored name.
    if (dialog.exec() == QDialog::Accepted && !dialog.GetInputText().isEmpty())
        static_cast<void>(GroupModel()->ModifyDecodeOutput(id.toInt(), dialog.GetInputText()));
}

void CResourceMgr::OnDeleteBtnClicked()
{
    const QModelIndexList rows = SelectedRows();
    if (rows.isEmpty())
        return;
    // The button follows the right; the right is checked again where it acts.
    if (!HasGroupManagementRight(this, 1))
        return;
    // Worked out before anything is removed, from the topmost selected row, whose number is not
    // shifted by removing rows below it. With rows 2, 4 and 5 selected, the input is 2.
    const int next = RowAfterDelete(rows.first().row());
    // Persistent indexes follow their rows when others are removed, where plain ones could point
    // at the wrong rows.
    QList<QPersistentModelIndex> targets;
    for (const QModelIndex& row : rows)
        targets << QPersistentModelIndex(row);
    // The first refusal (told once by the model) ends the delete: the rows
    // left stay as stored and selected.
    for (int i = targets.size() - 1; i >= 0; --i) {
        // Taken from the bottom up: of rows 2, 4 and 5, row 5 goes first and row 2 last.
        const QModelIndex row = targets[i];
        // Starts as true so that a row of another kind is passed over instead of ending the loop.
        bool deleted = true;
        switch (row.data(ItemKindRole).toInt()) {
        case CameraResource:
            deleted = DeleteCamera(row);
            break;
        case DecodeOutputResource:
            deleted = DeleteDecodeOutput(row);
            break;
        case AlarmInputResource:
            deleted = DeleteAlarmInput(row);
            break;
        default:
            break;
        }
        if (!deleted)
            return;
    }
    m_ui->m_pCameraTableView->setCurrentIndex(m_pFilterProxyModel->index(next, 0));
}

// Returns true when there is nothing to delete, the ID being missing or -1, so that the caller
// goes on to the next row; false means the model refused.
bool CResourceMgr::DeleteCamera(const QModelIndex& row)
{
    const QVariant id = row.data(CameraIDRole);
    return !id.isValid() || id.toInt() == -1 || GroupModel()->DeleteCamera(id.toInt());
}

bool CResourceMgr::DeleteAlarmInput(const QModelIndex& row)
{
    const QVariant id = row.data(AlarmInputIDRole);
    return !id.isValid() || id.toInt() == -1 || GroupModel()->DeleteAlarmInput(id.toInt());
}

bool CResourceMgr::DeleteDecodeOutput(const QModelIndex& row)
{
    const QVariant id = row.data(DecodeOutputIDRole);
    return !id.isValid() || id.toInt() == -1 || GroupModel()->DeleteDecodeOutput(id.toInt());
}

// Needs exactly one selected row, since the configuration opens for a single device. The three
// kinds differ only in the lookup; ConfigDeviceOf does the rest and ignores an element that was
// not found.
void CResourceMgr::OnConfigBtnClicked()
{
    const QModelIndexList rows = SelectedRows();
    if (rows.size() != 1)
        return;
    const QModelIndex source = m_pFilterProxyModel->mapToSource(rows.first());
    switch (rows.first().data(ItemKindRole).toInt()) {
    case CameraResource:
        ConfigDeviceOf(GroupModel()->GetCameraByIndex(source), this);
        break;
    case DecodeOutputResource:
        ConfigDeviceOf(GroupModel()->GetDecodeOutputByIndex(source), this);
        break;
    case AlarmInputResource:
        ConfigDeviceOf(GroupModel()->GetAlarmInputByIndex(source), this);
        break;
    default:
        break;
    }
}

void CResourceMgr::OnSearchGroup(const QString& text)
{
    // FixedString takes the typed text literally, so a dot matches only a dot; case is ignored and
    // spaces around the text are dropped.
    m_pFilterProxyModel->SetCoustomFilter(QRegExp(text.trimmed(), Qt::CaseInsensitive, QRegExp::FixedString));
    // Setting the base expression makes the proxy filter its rows again, and an empty one rejects
    // nothing by itself.
    m_pFilterProxyModel->setFilterRegExp(QRegExp());
    m_ui->m_pCameraTableView->setCurrentIndex(m_pFilterProxyModel->index(0, 0));
}

void CResourceMgr::OnSortCameraTable(int column)
{
    // Column 1 is ordered by its own sort role, because comparing addresses as plain text would
    // place 10 before 9; the other columns go by the text they show.
    m_pFilterProxyModel->setSortRole(column == 1 ? int(AddressSortRole) : int(Qt::DisplayRole));
}

// Serves both a login and a change of rights: the buttons here are computed again, then the
// plug-in pages and the two server pages are told to follow. Plug-ins without a page are passed
// over.
void CResourceMgr::OnUserLogin()
{
    UpdateButtonState();
    std::vector<IClientManagerPluginAPI*> plugins;
    GetManagerPlugins(plugins);
    for (IClientManagerPluginAPI* plugin : plugins) {
        if (IManagerResourcePage* page = plugin->GetResourcePage())
            page->OnUserLogin();
    }
    m_pNVRManage->UpdateButtonState();
    m_pSMSManage->UpdateButtonState();
}

} // namespace Orka6300
