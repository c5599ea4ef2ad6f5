#include "ImportResource.h"

#include <algorithm>
#include <tuple>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include "Base/Error.h"
#include "ChannelCaptureList.h"
#include "ImportGroupWidget.h"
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
#include "logical/Server/LinkageFlags.h"
#include "UiDataController/Models/DeviceCombinationModels.h"
#include "UiDataController/Models/DeviceListModels.h"
#include "UiDataController/Models/GroupMgrModels.h"
#include "ui/MainWindow/Common/GroupTree/GroupTreeView.h"
#include "pictures/Icon.h"
#include "pictures/Tab.h"
#include "pictures/Tree.h"
#include "pictures/Dialog.h"

using namespace UiDataController;
using DeviceManagement::ElementOutcome;

namespace {

const char kLoadingPicture[] = ":/Orka6300/Dialog/Images/Public/Control/Dialog/Loading.gif";

// The linkage records a freshly imported element starts with: every action on, no linked camera.
CameraConfigFlags ImportedFlags() { return CameraConfigFlags(true, true, true, true, true, -1); }

QString ViewStyle(const char* image)
{
    return QStringLiteral("QPushButton{border-image: url(:/Orka6300/Icon/Images/Public/Icon/%1);}")
        .arg(QLatin1String(image));
}

} // namespace

CImportResource::CImportResource(QWidget* parent, int tab) : QFrame(parent)
{
    BuildForm();
    m_pEncodeGroupModel = new CEncodeGroupMgrModel(this);
    m_pAlarmInGroupModel = new CAlarmInputGroupMgrModel(this);
    m_pEncodeDeviceModel = new CEncodeDeviceCombinationModel(this);
    m_pDecodeDeviceModel = new CDecodeDeviceCombinationModel(this);
    m_pAlarmInDeviceModel = new CDeviceAlarmInputMgrModel(this);
    m_pComboModel = new OrkaGUIToolkit::CComboBoxModel(this);

    connect(m_pTabTitle, &QTabWidget::currentChanged, this, &CImportResource::OnTitleTabChanged);

    m_pDeviceTreeView->SetMultiSelection(true);
    qRegisterMetaType<OrkaGUIToolkit::CItemDataRole>("OrkaGUIToolkit::CItemDataRole");
    connect(m_pDeviceTreeView, &CGroupTreeView::SignalClicked, this,
            [this](const QModelIndex& index, OrkaGUIToolkit::CItemDataRole role) {
                OnDeviceTreeItemRightClicked(index, static_cast<int>(role));
            });
    m_pLocationViewWidget->SetView(m_pDeviceTreeView);

    m_pComboModel->AddComboBoxModel(m_pEncodeDeviceModel);
    m_pComboxDevice->setModel(m_pComboModel);
    connect(m_pComboxDevice, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CImportResource::OnDeviceComboxChanged);

    connect(m_pBtnListView, &QPushButton::clicked, this, &CImportResource::OnViewModeChanged);
    connect(m_pBtnPictureView, &QPushButton::clicked, this, &CImportResource::OnViewModeChanged);
    m_pBtnExpandAll->setToolTip(tr("All Shrink"));
    connect(m_pBtnExpandAll, &QPushButton::clicked, this, &CImportResource::OnBtnExpandAllClicked);

    m_pChanPictureList->SetModel(m_pEncodeDeviceModel);
    connect(m_pChanPictureList, &CChannelCaptureList::SignalPictureListImport, this,
            &CImportResource::OnDeviceTreeItemRightImport);
    connect(this, &CImportResource::SignalImportOneSucceed, m_pChanPictureList,
            &CChannelCaptureList::SignalMoveToNextChannel);

    connect(m_pBtnImportSelect, &QPushButton::clicked, this, &CImportResource::OnBtnImportSelectClicked);
    connect(m_pBtnImportAll, &QPushButton::clicked, this, &CImportResource::OnBtnImportAllClicked);
    m_pTabTitle->setStyleSheet(QStringLiteral(
        "QTabWidget::pane{top:-1px;}"
        "QTabBar::tab{border-image:url(:/Orka6300/Tab/Images/Public/Control/Tab/Tab.png) 4 4 1 4;"
        "border-width:4px 4px 1px 4px;min-width:100px;height:25px;color:black;}"
        "QTabBar::tab:selected{border-image:url(:/Orka6300/Tab/Images/Public/Control/Tab/TabSel.png) 4 4 1 4;"
        "color:rgb(200,69,69);}"));

    const QSignalBlocker blocker(m_pTabTitle);
    m_pTabTitle->setCurrentIndex(tab);
    OnTitleTabChanged(tab);
}

CImportResource::~CImportResource() = default;

void CImportResource::BuildForm()
{
    setObjectName(QStringLiteral("CImportResource"));
    setWindowTitle(QStringLiteral("CImportResource"));
    resize(1000, 749);
    auto* outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_6"));
    outer->setSpacing(6);
    outer->setContentsMargins(11, 11, 11, 11);
    m_pTabTitle = new QTabWidget(this);
    m_pTabTitle->setObjectName(QStringLiteral("m_pTabTitle"));
    m_pTabEncode = new QWidget();
    m_pTabEncode->setObjectName(QStringLiteral("m_pTabEncode"));
    auto* encodeLayout = new QGridLayout(m_pTabEncode);
    encodeLayout->setObjectName(QStringLiteral("gridLayout_7"));
    encodeLayout->setSpacing(6);
    encodeLayout->setContentsMargins(0, 0, 0, 0);
    m_pTabAlarmIn = new QWidget();
    m_pTabAlarmIn->setObjectName(QStringLiteral("m_pTabAlarmIn"));
    auto* alarmLayout = new QGridLayout(m_pTabAlarmIn);
    alarmLayout->setObjectName(QStringLiteral("gridLayout_13"));
    alarmLayout->setSpacing(6);
    alarmLayout->setContentsMargins(0, 0, 0, 0);
    m_pTabTitle->addTab(m_pTabEncode, tr("Encode Channel"));
    m_pTabTitle->addTab(m_pTabAlarmIn, tr("Alarm Input"));
    outer->addWidget(m_pTabTitle, 0, 0);

    m_pFrame = new QWidget(m_pTabEncode);
    m_pFrame->setObjectName(QStringLiteral("frame_2"));
    auto* grid = new QGridLayout(m_pFrame);
    grid->setObjectName(QStringLiteral("gridLayout_3"));
    grid->setSpacing(6);
    grid->setContentsMargins(5, 3, 5, 9);

    auto* top = new QHBoxLayout();
    top->setObjectName(QStringLiteral("horizontalLayout"));
    m_pLabelDevice = new QLabel(tr("Select Device"), m_pFrame);
    m_pLabelDevice->setObjectName(QStringLiteral("m_pLabelDevice"));
    m_pLabelDevice->setMinimumSize(120, 20);
    m_pLabelDevice->setIndent(5);
    top->addWidget(m_pLabelDevice);
    m_pComboxDevice = new OrkaGUIToolkit::CFilterComboBox(m_pFrame);
    m_pComboxDevice->setObjectName(QStringLiteral("m_pComboxDevice"));
    m_pComboxDevice->setMinimumSize(180, 24);
    top->addWidget(m_pComboxDevice);
    auto* spare = new QWidget(m_pFrame);
    spare->setObjectName(QStringLiteral("widget_2"));
    spare->setMinimumSize(100, 24);
    spare->setMaximumHeight(24);
    top->addWidget(spare);
    top->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addLayout(top, 0, 0, 1, 3);

    auto* left = new QWidget(m_pFrame);
    left->setObjectName(QStringLiteral("widget"));
    left->setMinimumWidth(520);
    left->setStyleSheet(QStringLiteral("QWidget#widget\n{\n\tborder-image:url(:/Orka6300/Tree/Images/Public/Control/"
                                       "Tree/TreeBgEx.png) 34 5 16 5;\n\tborder-width:34 5 16 5;\n}"));
    auto* leftGrid = new QGridLayout(left);
    leftGrid->setObjectName(QStringLiteral("gridLayout"));
    leftGrid->setContentsMargins(3, 3, 3, 9);
    auto* titleFrame = new QFrame(left);
    titleFrame->setObjectName(QStringLiteral("frame"));
    titleFrame->setFixedHeight(30);
    auto* titleLayout = new QHBoxLayout(titleFrame);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    m_pLabelChannelTitle = new QLabel(titleFrame);
    m_pLabelChannelTitle->setObjectName(QStringLiteral("m_pLabelChannelTitle"));
    m_pLabelChannelTitle->setFixedHeight(30);
    m_pLabelChannelTitle->setIndent(5);
    titleLayout->addWidget(m_pLabelChannelTitle);
    m_pBtnListView = new QPushButton(titleFrame);
    m_pBtnListView->setObjectName(QStringLiteral("m_pBtnListView"));
    m_pBtnListView->setFixedSize(30, 26);
    m_pBtnListView->setIcon(QIcon(QStringLiteral(":/Orka6300/Icon/Images/Public/Icon/ListView.png")));
    m_pBtnListView->setToolTip(tr("List"));
    m_pBtnListView->setFlat(true);
    m_pBtnListView->setAutoExclusive(true);
    m_pBtnListView->setStyleSheet(ViewStyle("ListBtn.png"));
    titleLayout->addWidget(m_pBtnListView);
    m_pBtnPictureView = new QPushButton(titleFrame);
    m_pBtnPictureView->setObjectName(QStringLiteral("m_pBtnPictureView"));
    m_pBtnPictureView->setFixedSize(31, 26);
    m_pBtnPictureView->setIcon(QIcon(QStringLiteral(":/Orka6300/Icon/Images/Public/Icon/IconView.png")));
    m_pBtnPictureView->setToolTip(tr("Thumbnails"));
    m_pBtnPictureView->setFlat(true);
    m_pBtnPictureView->setAutoExclusive(true);
    m_pBtnPictureView->setStyleSheet(ViewStyle("ViewBtnSelected.png"));
    titleLayout->addWidget(m_pBtnPictureView);
    titleLayout->addStretch(1);
    m_pBtnExpandAll = new QPushButton(titleFrame);
    m_pBtnExpandAll->setObjectName(QStringLiteral("m_pBtnExpandAll"));
    m_pBtnExpandAll->setFixedSize(24, 24);
    m_pBtnExpandAll->setIcon(QIcon(QStringLiteral(":/Orka6300/Tree/Images/Public/Control/Tree/TreeArrowUp.png")));
    titleLayout->addWidget(m_pBtnExpandAll);
    leftGrid->addWidget(titleFrame, 0, 0);
    m_pStackWidget = new QStackedWidget(left);
    m_pStackWidget->setObjectName(QStringLiteral("m_pStackWidget"));
    m_pStackWidget->setMinimumWidth(500);
    m_pStackWidget->setFrameShape(QFrame::NoFrame);
    auto* page1 = new QWidget();
    page1->setObjectName(QStringLiteral("Page1"));
    auto* page1Layout = new QVBoxLayout(page1);
    page1Layout->setContentsMargins(0, 0, 0, 0);
    m_pChanPictureList = new CChannelCaptureList(page1);
    m_pChanPictureList->setObjectName(QStringLiteral("m_pChanPictureList"));
    page1Layout->addWidget(m_pChanPictureList);
    m_pStackWidget->addWidget(page1);
    auto* page2 = new QWidget();
    page2->setObjectName(QStringLiteral("page2"));
    auto* page2Layout = new QVBoxLayout(page2);
    page2Layout->setContentsMargins(0, 0, 0, 0);
    m_pLocationViewWidget = new OrkaGUIToolkit::CLocationViewWidget(page2);
    m_pLocationViewWidget->setObjectName(QStringLiteral("m_pLocationViewWidget"));
    m_pLocationViewWidget->setMinimumHeight(23);
    page2Layout->addWidget(m_pLocationViewWidget);
    m_pDeviceTreeView = new CGroupTreeView(page2);
    m_pDeviceTreeView->SetRowButtonsShown(true);
    m_pDeviceTreeView->setObjectName(QStringLiteral("m_pDeviceTreeView"));
    page2Layout->addWidget(m_pDeviceTreeView);
    m_pStackWidget->addWidget(page2);
    leftGrid->addWidget(m_pStackWidget, 1, 0);
    grid->addWidget(left, 1, 0, 3, 1);

    auto* middle = new QVBoxLayout();
    middle->setObjectName(QStringLiteral("verticalLayout"));
    middle->setSpacing(15);
    middle->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_pBtnImportSelect = new QPushButton(tr("Import Select"), m_pFrame);
    m_pBtnImportSelect->setObjectName(QStringLiteral("m_pBtnImportSelect"));
    m_pBtnImportSelect->setFixedWidth(120);
    m_pBtnImportSelect->setMinimumHeight(26);
    middle->addWidget(m_pBtnImportSelect);
    m_pBtnImportAll = new QPushButton(tr("Import All"), m_pFrame);
    m_pBtnImportAll->setObjectName(QStringLiteral("m_pBtnImportAll"));
    m_pBtnImportAll->setFixedWidth(120);
    m_pBtnImportAll->setMinimumHeight(26);
    middle->addWidget(m_pBtnImportAll);
    middle->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    grid->addLayout(middle, 1, 1);

    m_pImportGroupWidget = new CImportGroupWidget(m_pFrame);
    m_pImportGroupWidget->setObjectName(QStringLiteral("m_pImportGroupWidget"));
    m_pImportGroupWidget->setFixedWidth(300);
    grid->addWidget(m_pImportGroupWidget, 1, 2, 3, 1);

    setTabOrder(m_pTabTitle, m_pComboxDevice);
    setTabOrder(m_pComboxDevice, m_pBtnListView);
    setTabOrder(m_pBtnListView, m_pBtnPictureView);
    setTabOrder(m_pBtnPictureView, m_pBtnExpandAll);
    setTabOrder(m_pBtnExpandAll, m_pDeviceTreeView);
    encodeLayout->addWidget(m_pFrame, 0, 0);
}

QAbstractItemModel* CImportResource::DeviceTreeModel() const { return m_pDeviceTreeView->model(); }

void CImportResource::OnTitleTabChanged(int index)
{
    const QModelIndex current = m_pImportGroupWidget->CurrentIndex();
    const QModelIndex group = current.parent().isValid() ? current.parent() : current;
    const int groupID = group.data(GroupIDRole).isValid() ? static_cast<int>(group.data(GroupIDRole).toUInt()) : -1;

    if (index != 0 && index != 1)
        return;
    const bool encode = index == 0;
    m_pLabelDevice->setVisible(encode && m_bPictureView);
    m_pComboxDevice->setVisible(encode && m_bPictureView);
    m_pBtnListView->setVisible(encode);
    m_pBtnPictureView->setVisible(encode);
    if (encode) {
        m_pTabEncode->layout()->addWidget(m_pFrame);
        m_pTabTitle->setTabIcon(
            0, QIcon(QStringLiteral(":/Orka6300/Tree/Images/Public/Control/Tree/ChannelTabHover.png")));
        m_pTabTitle->setTabIcon(1,
                                QIcon(QStringLiteral(":/Orka6300/Tree/Images/Public/Control/Tree/AlarmInputTab.png")));
        m_iResourceKind = 0;
        m_pImportGroupWidget->SetKindModel(CImportGroupWidget::CameraKind, m_pEncodeGroupModel);
        m_pDeviceTreeView->setModel(m_pEncodeDeviceModel);
        m_pLabelChannelTitle->setText(tr("Encode Channel"));
        if (m_bPictureView)
            ShowPictureView();
        else
            ShowListView();
    } else {
        m_pTabAlarmIn->layout()->addWidget(m_pFrame);
        m_pTabTitle->setTabIcon(0, QIcon(QStringLiteral(":/Orka6300/Tree/Images/Public/Control/Tree/ChannelTab.png")));
        m_pTabTitle->setTabIcon(
            1, QIcon(QStringLiteral(":/Orka6300/Tree/Images/Public/Control/Tree/AlarmInputTabHover.png")));
        m_iResourceKind = 1;
        m_pImportGroupWidget->SetKindModel(CImportGroupWidget::AlarmInputKind, m_pAlarmInGroupModel);
        m_pDeviceTreeView->setModel(m_pAlarmInDeviceModel);
        m_pLabelChannelTitle->setText(tr("Alarm Input"));
        m_pStackWidget->setCurrentIndex(1);
    }
    m_pFrame->show();
    SelectGroup(static_cast<unsigned>(groupID));
    const bool allowed = HasGroupManagementRight(this, 0);
    m_pImportGroupWidget->SetOperateEnabled(allowed);
    m_pBtnImportSelect->setEnabled(allowed);
    m_pBtnImportAll->setEnabled(allowed);
    m_pChanPictureList->UpdateImportButtonState();
}

void CImportResource::ShowPictureView()
{
    m_pStackWidget->setCurrentIndex(0);
    m_pLabelDevice->show();
    m_pComboxDevice->show();
    m_pBtnPictureView->setStyleSheet(ViewStyle("ViewBtnSelected.png"));
    m_pBtnListView->setStyleSheet(ViewStyle("ListBtn.png"));
}

void CImportResource::ShowListView()
{
    m_pStackWidget->setCurrentIndex(1);
    m_pLabelDevice->hide();
    m_pComboxDevice->hide();
    m_pBtnPictureView->setStyleSheet(ViewStyle("ViewBtn.png"));
    m_pBtnListView->setStyleSheet(ViewStyle("ListBtnSelected.png"));
}

void CImportResource::OnViewModeChanged()
{
    QObject* button = sender();
    if ((!m_bPictureView && button == m_pBtnListView) || (m_bPictureView && button == m_pBtnPictureView))
        return;
    m_bPictureView = !m_bPictureView;
    if (m_bPictureView)
        ShowPictureView();
    else
        ShowListView();
}

void CImportResource::OnDeviceComboxChanged(int entry)
{
    if (entry <= 0) {
        m_pChanPictureList->ResetShownGroup();
        return;
    }
    const QModelIndex device = m_pEncodeDeviceModel->index(entry - 1, 0);
    if (device.isValid())
        m_pChanPictureList->ShowDeviceGroup(device);
}

void CImportResource::ToggleExpandAll(bool fromButton)
{
    if (m_bAllExpanded) {
        m_pBtnExpandAll->setIcon(QIcon(QStringLiteral(":/Orka6300/Tree/Images/Public/Control/Tree/TreeArrowDown.png")));
        m_pBtnExpandAll->setToolTip(tr("All Expand"));
    } else {
        m_pBtnExpandAll->setIcon(QIcon(QStringLiteral(":/Orka6300/Tree/Images/Public/Control/Tree/TreeArrowUp.png")));
        m_pBtnExpandAll->setToolTip(tr("All Shrink"));
    }
    if (m_iResourceKind == 0)
        m_pChanPictureList->SetAllFolded(m_bAllExpanded);
    m_bAllExpanded = !m_bAllExpanded;
    if (fromButton) {
        if (m_bAllExpanded)
            m_pDeviceTreeView->SetAllExpand(true);
        else
            m_pDeviceTreeView->SetAllExpand(false);
    }
}

void CImportResource::OnBtnExpandAllClicked() { ToggleExpandAll(true); }

void CImportResource::OnDeviceTreeViewAllExpanded(bool) { ToggleExpandAll(false); }

DeviceManagement::ImportTarget CImportResource::Target()
{
    return DeviceManagement::ChooseImportTarget(m_pImportGroupWidget->CurrentIndex(),
                                                m_pImportGroupWidget->SelectedIndexes());
}

bool CImportResource::CheckGroupSelection()
{
    const DeviceManagement::ImportTarget target = Target();
    if (!target.accepted)
        CInformationMgr::Instance()->ShowInformationAtScreenRightBottom(target.notice, this, false);
    return target.accepted;
}

void CImportResource::OnBtnImportSelectClicked()
{
    if (DeviceTreeModel() == nullptr || !HasGroupManagementRight(this, 1) || !CheckGroupSelection())
        return;
    const DeviceManagement::ImportTarget target = Target();
    QList<QModelIndex> rows;
    if (m_pStackWidget->currentIndex() == 1) {
        QModelIndexList selected = m_pDeviceTreeView->selectionModel()->selectedRows(0);
        // In tree order: a device, then its rows.
        auto order = [](const QModelIndex& index) {
            return index.parent().isValid() ? std::make_tuple(index.parent().row(), 1, index.row())
                                            : std::make_tuple(index.row(), 0, 0);
        };
        std::sort(selected.begin(), selected.end(),
                  [&](const QModelIndex& a, const QModelIndex& b) { return order(a) < order(b); });
        if (selected.isEmpty()) {
            CInformationMgr::Instance()->ShowInformationAtScreenRightBottom(tr("Please select channel."), this, false);
            return;
        }
        if (selected.first().parent().isValid()) {
            rows = selected;
        } else {
            QAbstractItemModel* model = DeviceTreeModel();
            for (const QModelIndex& device : selected)
                for (int row = 0; row < model->rowCount(device); ++row)
                    rows << model->index(row, 0, device);
        }
    } else if (!m_pChanPictureList->GetSelectedChannels(rows) || rows.isEmpty()) {
        CInformationMgr::Instance()->ShowInformationAtScreenRightBottom(tr("Please select channel."), this, false);
        return;
    }
    ImportItems(rows, target.groupID, target.position);
}

void CImportResource::OnBtnImportAllClicked()
{
    if (DeviceTreeModel() == nullptr || !HasGroupManagementRight(this, 1) || !CheckGroupSelection())
        return;
    const DeviceManagement::ImportTarget target = Target();
    QList<QModelIndex> rows;
    QAbstractItemModel* model = DeviceTreeModel();
    const int entry = m_pComboxDevice->currentIndex();
    if (m_iResourceKind == 0 && m_pStackWidget->currentIndex() == 0 && entry >= 1) {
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

QModelIndex CImportResource::FindGroupRow(int groupID) const
{
    QAbstractItemModel* model = m_iResourceKind == 0 ? static_cast<QAbstractItemModel*>(m_pEncodeGroupModel)
                                                     : static_cast<QAbstractItemModel*>(m_pAlarmInGroupModel);
    const QModelIndexList hits =
        model->match(model->index(0, 0), GroupIDRole, QVariant(static_cast<unsigned>(groupID)), 1, Qt::MatchExactly);
    return hits.isEmpty() ? QModelIndex() : hits.first();
}

void CImportResource::ImportItems(const QList<QModelIndex>& rows, int groupID, int position)
{
    if (rows.isEmpty())
        return;
    if (m_iResourceKind == 0)
        ImportCameras(rows, groupID, position);
    else
        ImportAlarmInputs(rows, groupID, position);
    if (m_bImportWholeDevice) {
        const QModelIndex group = FindGroupRow(groupID);
        if (group.isValid())
            m_pImportGroupWidget->SetCurrentIndex(group);
    }
}

namespace {

// Imports the rows in order: each row's copy is added at the run's next
// position; a copy the add refused is handed back.
template <class CopyOf, class Add, class Destroy>
void ImportRows(const QList<QModelIndex>& rows, DeviceManagement::CImportRun& run, CopyOf copyOf, Add add,
                Destroy destroy)
{
    for (const QModelIndex& row : rows) {
        const QString deviceName = row.parent().data().toString();
        const QString name = row.data().toString();
        if (run.IsStopped()) {
            run.ListUntried(deviceName, name);
            continue;
        }
        auto* copy = copyOf(row);
        if (copy == nullptr) {
            run.Record(deviceName, name, ElementOutcome::Unavailable());
            continue;
        }
        Base::Error::ClearLastError();
        if (add(copy, run.NextPosition())) {
            run.Record(deviceName, name, ElementOutcome::Success());
            continue;
        }
        const ElementOutcome failure = LastElementFailure();
        destroy(row, copy);
        run.Record(deviceName, name, failure);
    }
}

} // namespace

void CImportResource::ShowImportNotice(const DeviceManagement::CImportRun& run, int listLength)
{
    const DeviceManagement::ImportNotice notice = run.Notice(listLength, m_bImportWholeDevice);
    if (notice.failure) {
        CInformationMgr::Instance()->ShowInfoAtRightBottomANDAddEvent(notice.text, this);
        return;
    }
    CInformationMgr::Instance()->ShowInformationAtScreenRightBottom(notice.text, this, false);
    if (m_iResourceKind == 0 && m_pStackWidget->currentIndex() == 0 && listLength == 1)
        emit SignalImportOneSucceed();
}

void CImportResource::ImportCameras(const QList<QModelIndex>& rows, int groupID, int position)
{
    CIEncodeDeviceMgrModel* devices = m_pEncodeDeviceModel->GetEncodeDeviceMgrModel();
    DeviceManagement::CImportRun run(DeviceManagement::ImportKind::Camera, position);
    std::vector<CGroupMgrInterface::CameraRef> imported;
    ImportRows(
        rows, run,
        [&](const QModelIndex& row) -> orka6300::IAbstractChannel* {
            // Only channels of encoding devices have copies; a sub-system's channel or a device row has none.
            if (row.data(ItemKindRole).toInt() != DeviceChannelKind || devices == nullptr)
                return nullptr;
            return devices->CreateChannelCopy(row.data(ChannelIDRole).toInt());
        },
        [&](orka6300::IAbstractChannel* copy, int at) {
            CGroupMgrInterface::CameraRef camera = m_pEncodeGroupModel->AddCamera(copy, groupID, at);
            if (camera)
                imported.push_back(camera);
            return bool(camera);
        },
        [&](const QModelIndex&, orka6300::IAbstractChannel* copy) { devices->DestroyChannelCopy(copy); });
    for (const auto& camera : imported)
        for (int kind = 10; kind <= 13; ++kind) {
            CameraConfigFlags flags = ImportedFlags();
            camera->SetChannelParam(&flags, kind);
        }
    ShowImportNotice(run, rows.size());
}

void CImportResource::ImportAlarmInputs(const QList<QModelIndex>& rows, int groupID, int position)
{
    // Alarm inputs of encoding devices have copies; the decoding devices' model offers none.
    auto devicesOf = [this](const QModelIndex& row) -> CIEncodeDeviceMgrModel* {
        if (row.parent().data(ItemKindRole).toInt() != EncodeDeviceKind ||
            row.data(ItemKindRole).toInt() != AlarmInputKind)
            return nullptr;
        return qobject_cast<CIEncodeDeviceMgrModel*>(m_pAlarmInDeviceModel->GetSourceModel(row));
    };
    DeviceManagement::CImportRun run(DeviceManagement::ImportKind::AlarmInput, position);
    std::vector<CGroupMgrInterface::AlarmInputRef> imported;
    ImportRows(
        rows, run,
        [&](const QModelIndex& row) -> orka6300::IAbstractAlarmInput* {
            CIEncodeDeviceMgrModel* devices = devicesOf(row);
            return devices ? devices->CreateAlarmInputCopy(row.data(DeviceAlarmInputIDRole).toInt()) : nullptr;
        },
        [&](orka6300::IAbstractAlarmInput* copy, int at) {
            CGroupMgrInterface::AlarmInputRef input = m_pAlarmInGroupModel->AddAlarmInput(copy, groupID, at);
            if (input)
                imported.push_back(input);
            return bool(input);
        },
        [&](const QModelIndex& row, orka6300::IAbstractAlarmInput* copy) {
            devicesOf(row)->DestroyAlarmInputCopy(copy);
        });
    for (const auto& input : imported) {
        CameraConfigFlags flags = ImportedFlags();
        input->SetAlarmInputParam(&flags, 0);
    }
    ShowImportNotice(run, rows.size());
}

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

void CImportResource::OnDeviceTreeItemRightImport(const QModelIndex& device)
{
    orka6300::IAbstractDevice* object = GetRowDevice(device);
    if (object == nullptr || !HasGroupManagementRight(this, 1) || !EnsureLogin(object, tr("import group failed!")))
        return;
    const int groupID = m_pImportGroupWidget->FindOrCreateGroup(device.data().toString());
    if (groupID == -1)
        return;
    QList<QModelIndex> rows;
    const QAbstractItemModel* model = device.model();
    for (int row = 0; row < model->rowCount(device); ++row)
        rows << model->index(row, 0, device);
    m_bImportWholeDevice = true;
    ImportItems(rows, groupID, -1);
    m_bImportWholeDevice = false;
}

void CImportResource::SelectGroup(unsigned int groupID)
{
    if (static_cast<int>(groupID) == -1)
        return;
    const QModelIndex group = FindGroupRow(static_cast<int>(groupID));
    if (!group.isValid())
        return;
    m_pImportGroupWidget->SetExpanded(m_pImportGroupWidget->CurrentIndex(), false);
    m_pImportGroupWidget->SetCurrentIndex(group);
    m_pImportGroupWidget->SetExpanded(group, true);
}

CImportResourceDialog::CImportResourceDialog(QWidget* parent, int tab)
    : OrkaGUIToolkit::CBaseDialog(parent, false, true, true, false, true)
{
    m_pPage = new CImportResource(GetSetUpUiWidget(), tab);
    SetContentWnd(m_pPage);
    SetTitle(tr("Import"));
    GetCloseBtn()->show();
    setFixedSize(1000, 720);
}

void CImportResourceDialog::SelectGroup(unsigned int groupID) { m_pPage->SelectGroup(groupID); }
