/*
 * Runs the group tree of the device management page: adding, deleting, renaming and reordering
 * groups, and importing whole devices. Imports and the Delete Group button run a worker behind a
 * wait dialog; the worker emits one signal per item, and a blocking queued connection has the slot
 * touch the model on this object's thread. Import results arrive as model notifications and gather
 * in m_importRun under m_importMutex, while m_importAnswered wakes the waiting worker.
 * m_newGroupId names a group whose row is still to come, so that OnRowsInserted can make it
 * current.
 */
#include "ui/DeviceManagement/GroupResourceMgr.h"
#include "Base/QtMetaType.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QGridLayout>
#include <QHeaderView>
#include <QMenu>

#include "OrkaGUIToolkit/BasicWidgets.h"
#include "OrkaGUIToolkit/GuiUtil.h"
#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "OrkaGUIToolkit/LocationWidgets.h"
#include "OrkaGUIToolkit/Models/FilterModels.h"
#include "OrkaGUIToolkit/WaitDialog.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "UiDataController/DeviceModels.h"
#include "UiDataController/ItemRoles.h"
#include "UiDataController/PublicClientController.h"
#include "UiDataController/InformationSink.h"
#include "logical/Delegate/GroupInterfaces.h"
#include "logical/Delegate/ServerInterfaces.h"
#include "logical/Entity/GroupManager.h"
#include "ui/DeviceManagement/Import/ImportGroupWidget.h"
#include "ui/DeviceManagement/Import/ImportedLinkage.h"
#include "ui/DeviceManagement/ManagerPlugins.h"
#include "UiDataController/Models/DeviceListModels.h"
#include "ui/DeviceManagement/PanelForm.h"
#include "ui/DeviceManagement/Widgets/AddGroup.h"
#include "ui/MainWindow/Common/GroupTree/GroupTreeView.h"
#include "pictures/Icon.h"
#include "pictures/Tree.h"

using namespace UiDataController;

namespace {

enum
{
    kGroupCreatedLog = 100,
    kElementAddedLog = 103,
    // Device list rows: encoding devices, decoding devices, encode sub-systems.
    kEncodeDeviceRow = 8,
    kDecodeDeviceRow = 9,
    kEncodeSubsystemRow = 10,
};

const char kLoading[] = ":/Orka6300/Dialog/Images/Public/Control/Dialog/Loading.gif";

// The root is an invalid index and no category. Its data is an empty QVariant that reads as 0, and
// isValid() rules it out in any case.
bool IsCategoryRow(const QModelIndex& index)
{
    const int kind = index.data(ItemKindRole).toInt();
    return index.isValid() && (kind == CameraCategoryKind || kind == 2 || kind == 3);
}

// Qt gives selected rows in the order of the selection, not of the tree. Deleting relies on the
// first entry being the topmost row, and dropping relies on the groups keeping their order.
QModelIndexList SortedRows(QModelIndexList rows)
{
    std::sort(rows.begin(), rows.end(), OrkaGUIToolkit::SortIndexByRow);
    return rows;
}

// Name is a pointer to a member, so one function serves the camera, alarm input and decode output
// records, whose name fields are called differently.
template <class Record, class Name>
void AddNames(const std::vector<Record>& records, Name name, QStringList& names)
{
    for (const Record& record : records)
        names << OrkaGUIToolkit::ConvertToUnicode((record.*name).c_str());
}

} // namespace

CGroupResourceModel::CGroupResourceModel(QObject* parent) : CGroupMgrModel(parent) {}

// Category rows claim to have no children, which makes them the leaves of this tree. hasChildren
// has to give the same answer, or the view would draw an expander that opens onto nothing.
int CGroupResourceModel::rowCount(const QModelIndex& parent) const
{
    return IsCategoryRow(parent) ? 0 : CGroupMgrModel::rowCount(parent);
}

bool CGroupResourceModel::hasChildren(const QModelIndex& parent) const
{
    return IsCategoryRow(parent) ? false : CGroupMgrModel::hasChildren(parent);
}

CGroupResourceMgr::CGroupResourceMgr(QWidget* parent) : QFrame(parent)
{
    // SignalDeviceToGroup carries a std::string through a queued connection, and Qt can queue only
    // argument types it knows by name. CItemDataRole is registered further down for the same
    // reason.
    Base::RegisterMetaType<std::string>("std::string");
    QGridLayout* grid =
        DeviceManagement::BuildPanelForm(this, "CGroupResourceMgr", QSize(279, 660), QMargins(6, 5, 6, 9));
    QWidget* widget = grid->parentWidget();
    auto text = [](const char* source) { return QCoreApplication::translate("CGroupResourceMgr", source); };
    m_pAddGroupBtn = new OrkaGUIToolkit::CPushButton(widget);
    m_pAddGroupBtn->setObjectName(QStringLiteral("m_pAddGroupBtn"));
    m_pAddGroupBtn->setFixedSize(100, 24);
    m_pAddGroupBtn->setFlat(true);
    m_pAddGroupBtn->setIcon(QIcon(QStringLiteral(":/Orka6300/Icon/Images/Public/Icon/AddGroup.png")));
    m_pAddGroupBtn->setText(text("Add Group"));
    m_pAddGroupBtn->setToolTip(text("Add Group"));
    grid->addWidget(m_pAddGroupBtn, 0, 0);
    m_pDeleteGroupBtn = new OrkaGUIToolkit::CPushButton(widget);
    m_pDeleteGroupBtn->setObjectName(QStringLiteral("m_pDeleteGroupBtn"));
    m_pDeleteGroupBtn->setFixedSize(110, 24);
    m_pDeleteGroupBtn->setFlat(true);
    m_pDeleteGroupBtn->setIcon(QIcon(QStringLiteral(":/Orka6300/Icon/Images/Public/Icon/DeleteGroup.png")));
    m_pDeleteGroupBtn->setText(text("Delete Group"));
    m_pDeleteGroupBtn->setToolTip(text("Delete Group"));
    grid->addWidget(m_pDeleteGroupBtn, 0, 1);
    m_pLocationViewWidget = new OrkaGUIToolkit::CLocationViewWidget(widget);
    m_pLocationViewWidget->setObjectName(QStringLiteral("m_pLocationViewWidget"));
    m_pLocationViewWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_pLocationViewWidget->setMinimumHeight(23);
    grid->addWidget(m_pLocationViewWidget, 1, 0, 1, 3);
    m_pGroupTreeView = new CGroupTreeView(widget);
    m_pGroupTreeView->SetRowButtonsShown(true);
    m_pGroupTreeView->setObjectName(QStringLiteral("m_pGroupTreeView"));
    m_pGroupTreeView->header()->hide();
    grid->addWidget(m_pGroupTreeView, 2, 0, 1, 3);

    // Held for the drag switch and the state of the context menu. The operations do not rely on it
    // and ask HasGroupManagementRight again when they run.
    m_bOperateRight = HasGroupManagementRight(this, 0);

    m_pGroupTreeView->CloseDefaultContextMenu(true);
    m_pGroupTreeView->SetMultiSelection(true);
    m_pGroupTreeView->setAcceptDrops(true);
    m_pGroupTreeView->SetGroupDragEnabled(true);
    m_pGroupTreeView->SetMimeFormat(QStringLiteral("application/x-qstandarditemmodeldatalist"));
    m_pGroupTreeView->setDragDropMode(QAbstractItemView::DragDrop);
    m_pGroupTreeView->SetDragEnabled(m_bOperateRight);

    connect(m_pGroupTreeView, &CGroupTreeView::SignalDrop, this, &CGroupResourceMgr::OnDrop);
    qRegisterMetaType<OrkaGUIToolkit::CItemDataRole>("OrkaGUIToolkit::CItemDataRole");
    // Queued, so the slot runs after the view has finished with the mouse event. The slot may open
    // a question and remove the very row that was clicked.
    connect(
        m_pGroupTreeView, &OrkaGUIToolkit::CTreeView::SignalClicked, this,
        [this](const QModelIndex& index, OrkaGUIToolkit::CItemDataRole) { OnGroupTreeItemDeleteRectClicked(index); },
        Qt::QueuedConnection);
    connect(m_pGroupTreeView, &CGroupTreeView::SignalItemRightClicked, this,
            &CGroupResourceMgr::OnGroupTreeItemRightClicked);
    connect(m_pGroupTreeView, &CGroupTreeView::SignalItemDoubleClicked, this,
            &CGroupResourceMgr::OnGroupTreeItemDoubleClicked);

    // The actions join the tree's own menu behind a separator. OnGroupTreeItemRightClicked tells
    // the tree's entries from these by their place, so the order matters.
    m_pMenu = m_pGroupTreeView->GetMenu();
    m_pMenu->addSeparator();
    // The two arrays are matched by position. QT_TR_NOOP only marks the texts for translation;
    // tr() looks them up in the loop.
    QAction** actions[] = {&m_pMoveUpAction, &m_pMoveDownAction, &m_pNewAction, &m_pRenameAction, &m_pDeleteAction};
    const char* names[] = {QT_TR_NOOP("Move Up"), QT_TR_NOOP("Move Down"), QT_TR_NOOP("New"), QT_TR_NOOP("Rename"),
                           QT_TR_NOOP("Delete")};
    for (int i = 0; i < 5; ++i) {
        *actions[i] = new QAction(tr(names[i]), this);
        (*actions[i])->setEnabled(true);
        connect(*actions[i], &QAction::triggered, this, &CGroupResourceMgr::OnMenuTriggered);
        m_pMenu->addAction(*actions[i]);
    }

    connect(m_pAddGroupBtn, &QPushButton::clicked, this, &CGroupResourceMgr::OnAddGroupBtnClicked);
    connect(m_pDeleteGroupBtn, &QPushButton::clicked, this, &CGroupResourceMgr::OnDeleteGroupBtnClicked);
    m_pLocationViewWidget->SetView(m_pGroupTreeView);

    // Both signals are meant for the worker thread. The emit returns only after the slot has run
    // on this object's thread, and emitting one from that same thread would deadlock.
    connect(this, &CGroupResourceMgr::SignalDeviceToGroup, this, &CGroupResourceMgr::OnDeviceToGroup,
            Qt::BlockingQueuedConnection);
    connect(this, &CGroupResourceMgr::SignalDeleteGroup, this, &CGroupResourceMgr::OnDeleteGroup,
            Qt::BlockingQueuedConnection);
}

// Ties this object to the model and the selection model the tree has now, or cuts those ties.
// Before the first setModel there is no model and nothing to undo.
void CGroupResourceMgr::ConnectTreeModel(bool connectIt)
{
    QAbstractItemModel* model = m_pGroupTreeView->model();
    if (model == nullptr)
        return;
    if (connectIt) {
        connect(model, &QAbstractItemModel::rowsInserted, this, &CGroupResourceMgr::OnRowsInserted);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &CGroupResourceMgr::OnRowsRemoved);
        connect(m_pGroupTreeView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &CGroupResourceMgr::OnGroupTreeSelectionChanged);
    } else {
        disconnect(model, &QAbstractItemModel::rowsInserted, this, &CGroupResourceMgr::OnRowsInserted);
        disconnect(model, &QAbstractItemModel::rowsRemoved, this, &CGroupResourceMgr::OnRowsRemoved);
        disconnect(m_pGroupTreeView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                   &CGroupResourceMgr::OnGroupTreeSelectionChanged);
    }
}

void CGroupResourceMgr::SetGroupMgrModel(CBaseGroupMgrModel* model)
{
    if (model == nullptr)
        return;
    // The unique connections let the same model be set again without each import result being
    // handled twice.
    connect(model, &CBaseGroupMgrModel::SignalDeviceImportGroupSucceed, this,
            &CGroupResourceMgr::OnDeviceImportGroupSucceed, Qt::UniqueConnection);
    connect(model, &CBaseGroupMgrModel::SignalDeviceImportGroupFailed, this,
            &CGroupResourceMgr::OnDeviceImportGroupFailed, Qt::UniqueConnection);
    // The old ties are cut before setModel and made anew after it, because setModel gives the view
    // another selection model and the old one could no longer be reached through the view.
    ConnectTreeModel(false);
    // The page's own model is shared when it can be: a second model loads every group and camera again.
    if (auto* shared = qobject_cast<CGroupResourceModel*>(model))
        m_pModel = shared;
    else if (m_pModel == nullptr)
        m_pModel = new CGroupResourceModel(this);
    m_pGroupTreeView->setModel(m_pModel);
    ConnectTreeModel(true);
    m_pGroupTreeView->setCurrentIndex(m_pModel->index(0, 0));
}

void CGroupResourceMgr::SetCurrentIndex(const QModelIndex& index)
{
    if (index.isValid() && m_pGroupTreeView->selectionModel() != nullptr)
        m_pGroupTreeView->setCurrentIndex(index);
}

QModelIndex CGroupResourceMgr::CurrentIndex() const { return m_pGroupTreeView->currentIndex(); }

// The menu reads m_bOperateRight each time it opens, so its actions need no update here.
void CGroupResourceMgr::SetOperateEnabled(bool enabled)
{
    m_bOperateRight = enabled;
    m_pGroupTreeView->SetDragEnabled(enabled);
    m_pAddGroupBtn->setEnabled(enabled);
    m_pDeleteGroupBtn->setEnabled(enabled);
}

// Sends the group id and the row of the category below it. The second child of group 7 gives (7,
// 1), the group itself gives (7, -1), and without a current row the id is -1 as an unsigned value.
void CGroupResourceMgr::OnGroupTreeSelectionChanged()
{
    QModelIndex index = m_pGroupTreeView->currentIndex();
    if (!index.isValid()) {
        emit SignalGroupResourceItemClicked(static_cast<unsigned int>(-1), -1);
        return;
    }
    int row = -1;
    if (index.parent().isValid()) {
        row = index.row();
        index = index.parent();
    }
    const QVariant id = index.data(GroupIDRole);
    if (id.isValid())
        emit SignalGroupResourceItemClicked(id.toUInt(), row);
}

// Adding groups

void CGroupResourceMgr::OnAddGroupBtnClicked()
{
    if (!HasGroupManagementRight(this, 1) || m_pModel == nullptr)
        return;
    // The device model is made once and used again by later dialogs. Its check marks outlast a
    // dialog, which is why they are cleared further down.
    if (m_pDeviceModel == nullptr)
        m_pDeviceModel = new CDeviceListModel(this);
    auto* proxy = new OrkaGUIToolkit::CSortFilterModel(this);
    proxy->setSourceModel(m_pDeviceModel);
    proxy->SetFilterMode(1);
    proxy->setFilterRole(ItemKindRole);
    proxy->setDynamicSortFilter(true);
    proxy->setFilterRegExp(QRegExp(QStringLiteral("11|17")));
    // Writes the type text into column 1 of the source model. Going by source rows keeps the loop
    // independent of what the proxy filters out. Kinds without a case get an empty text.
    for (int row = 0; row < m_pDeviceModel->rowCount(); ++row) {
        QString type;
        switch (m_pDeviceModel->index(row, 0).data(ItemKindRole).toInt()) {
        case kEncodeDeviceRow:
            type = tr("Encode Device");
            break;
        case kDecodeDeviceRow:
            type = tr("Decode Device");
            break;
        case kEncodeSubsystemRow:
            type = tr("Encode SubSystem");
            break;
        case 11:
            type = tr("Decode SubSystem");
            break;
        default:
            break;
        }
        m_pDeviceModel->setData(m_pDeviceModel->index(row, 1), type, Qt::DisplayRole);
    }
    // -1 means that no group is awaited. Clearing it drops a wait left from an earlier operation,
    // which could otherwise take the selection later.
    m_newGroupId = -1;
    m_pDeviceModel->setHeaderData(0, Qt::Horizontal, 0, Qt::CheckStateRole);
    m_pDeviceModel->SetAllCheckState(0);
    {
        // Starts a run without devices, so that nothing is awaited while the dialog is open.
        std::lock_guard<std::mutex> lock(m_importMutex);
        m_importRun.Start({});
    }

    CAddGroup dialog(this, CAddGroup::AddMode);
    dialog.SetTitle(tr("Add Group"));
    dialog.SetDeviceModel(proxy);
    // The checked devices decide, whatever the box says now.
    const auto noDeviceChecked = [this] {
        return m_pDeviceModel->GetCheckedEncodeDeviceIndexes().isEmpty() &&
               m_pDeviceModel->GetCheckedDecodeDeviceIndexes().isEmpty() &&
               m_pDeviceModel->GetCheckedEncodeSubsystemIndexes().isEmpty();
    };
    // A group by name is made while the dialog is open: one the store refuses
    // keeps it open with the name typed.
    CGroupMgrInterface::GroupRef created;
    // With a device checked there is nothing to save yet, and true lets the dialog close for the
    // import that follows. The captured references stay valid because exec() runs within this
    // function.
    dialog.SetSave([this, &created, &noDeviceChecked](const QString& name) {
        if (!noDeviceChecked())
            return true;
        created = m_pModel->CreateGroup(name, -1);
        return static_cast<bool>(created);
    });
    if (dialog.exec() != QDialog::Accepted)
        return;

    const QList<QModelIndex> encode = m_pDeviceModel->GetCheckedEncodeDeviceIndexes();
    const QList<QModelIndex> decode = m_pDeviceModel->GetCheckedDecodeDeviceIndexes();
    const QList<QModelIndex> subsystems = m_pDeviceModel->GetCheckedEncodeSubsystemIndexes();
    // Without checked devices the group was already made by the save callback; only its row
    // remains to be selected.
    if (encode.isEmpty() && decode.isEmpty() && subsystems.isEmpty()) {
        if (CGroupMgrInterface::GroupRef group = created) {
            m_newGroupId = group->GetID();
            // The row stands already when the model followed at once.
            const QModelIndexList hits =
                m_pModel->match(m_pModel->index(0, 0), GroupIDRole, m_newGroupId, 1, Qt::MatchExactly);
            // With no hit the id stays in m_newGroupId, and OnRowsInserted selects the row when it
            // comes.
            if (!hits.isEmpty()) {
                SetCurrentIndex(hits.first());
                m_newGroupId = -1;
            }
        }
        return;
    }

    std::vector<DeviceManagement::GroupImportRun::Device> pending;
    // Turns checked rows into pairs of plug-in id and device id. Each list is looked up in its own
    // device model, and a row whose model or device is no longer there is left out. The plug-in id
    // later picks the import category and, with the device id, tells which device a result belongs
    // to.
    auto queue = [&](const QList<QModelIndex>& rows, auto device) {
        for (const QModelIndex& row : rows) {
            if (!row.isValid())
                continue;
            const unsigned int id = row.data(DeviceIDRole).toUInt();
            if (orka6300::IAbstractDevice* object = device(static_cast<int>(id)))
                pending.emplace_back(object->GetPID(), id);
        }
    };
    queue(encode, [this](int id) -> orka6300::IAbstractDevice* {
        CIEncodeDeviceMgrModel* model = m_pDeviceModel->GetEncodeDeviceMgrModel();
        return model != nullptr ? model->GetDevice(id) : nullptr;
    });
    queue(decode, [this](int id) -> orka6300::IAbstractDevice* {
        CIDecodeDeviceMgrModel* model = m_pDeviceModel->GetDecodeDeviceMgrModel();
        return model != nullptr ? model->GetDevice(id) : nullptr;
    });
    queue(subsystems, [this](int id) -> orka6300::IAbstractDevice* {
        CICascadeServerManagerModel* model = m_pDeviceModel->GetCascadeServerMgrModel();
        return model != nullptr ? model->GetDevice(id) : nullptr;
    });
    {
        std::lock_guard<std::mutex> lock(m_importMutex);
        // The run has to be filled before the worker starts, as the worker takes its list from
        // Pending().
        m_importRun.Start(pending);
    }
    // The Report below counts on this call coming back only after the worker has ended.
    OrkaGUIToolkit::CWaitWatcher::Instance()->RunPageWorkerInWaitDialog(
        this, &CGroupResourceMgr::WaitForDeviceToGroupFinished, this, QLatin1String(kLoading), tr("Processing..."),
        false);
    Report();
}

// Runs on the worker thread. It asks for the imports one at a time through SignalDeviceToGroup and
// then waits until every device has been answered or the time is up.
void CGroupResourceMgr::WaitForDeviceToGroupFinished()
{
    qDebug("==hnw==CGroupResourceMgr::WaitForDeviceToGroupFinished!");
    std::vector<DeviceManagement::GroupImportRun::Device> pending;
    {
        // The list is copied and the lock given up before the loop. The slot behind the signal
        // takes the same mutex on the other thread while this one is held in the emit, so keeping
        // the lock would stop both for good.
        std::lock_guard<std::mutex> lock(m_importMutex);
        pending = m_importRun.Pending();
    }
    std::vector<IClientManagerPluginAPI*> plugins;
    DeviceManagement::GetManagerPlugins(plugins);
    for (const auto& device : pending) {
        int category = -1;
        for (IClientManagerPluginAPI* plugin : plugins) {
            if (plugin->GetPluginID() == device.first)
                category = DeviceManagement::ImportCategoryOf(DeviceManagement::KindOf(plugin));
        }
        // A device of a plug-in the page does not know is skipped.
        if (category < 0)
            continue;
        emit SignalDeviceToGroup(device.second, device.first, category);
    }
    // The results come as notifications, maybe after the imports returned.
    std::unique_lock<std::mutex> lock(m_importMutex);
    // The condition is tested before the first wait, so answers that came during the loop end it
    // at once. The mutex is free while waiting, which lets the notifications record their results.
    // After m_importTimeoutMs the wait ends anyway, and Report tells what has arrived by then.
    m_importAnswered.wait_for(lock, std::chrono::milliseconds(m_importTimeoutMs),
                              [this] { return m_importRun.AllAnswered(); });
}

void CGroupResourceMgr::OnDeviceToGroup(unsigned int deviceId, const std::string& pluginId, int category)
{
    if (m_pModel == nullptr)
        return;
    // Called without the mutex: a success or failure notification delivered inside this call would
    // lock it on this same thread, and std::mutex cannot be locked twice.
    const orka6300::WriteAnswer imported = m_pModel->ImportGroup(static_cast<int>(deviceId), pluginId, category, false);
    if (imported) {
        std::lock_guard<std::mutex> lock(m_importMutex);
        m_importRun.MarkAsked(pluginId, deviceId);
        return;
    }
    // Turned down at once: the device itself is the failure, told by the answer.
    QString name = QString::number(deviceId);
    if (CPublicClientController* controller = CPublicClientController::Instance()) {
        // The lookup kind is 1 for category 1 and 0 for any other, so category 2 also gives 0. A
        // device that is not found goes by its number in the message.
        const int kind = category == 1 ? 1 : 0;
        if (orka6300::IAbstractDevice* device = controller->GetIDeviceByID(static_cast<int>(deviceId), kind))
            name = OrkaGUIToolkit::ConvertToUnicode(device->GetName().c_str());
    }
    const QString error = CPublicClientController::AnswerText(imported);
    std::lock_guard<std::mutex> lock(m_importMutex);
    // A refusal is an answer too, with nothing imported. No wake-up is needed, because the worker
    // is still held in its emit and tests the condition once it reaches its wait.
    m_importRun.OnFailed(pluginId, deviceId, error, {name}, 0);
}

// Records the result and wakes the worker, then writes the logs and switches on the alarm actions
// of what was imported. These later steps work without the lock.
void CGroupResourceMgr::OnDeviceImportGroupSucceed(CBaseGroupMgrModel::DeviceImportGroupResult result)
{
    qDebug("==hnw==CGroupMgrEvent::DeviceImported!");
    {
        std::lock_guard<std::mutex> lock(m_importMutex);
        // The model also reports imports that this run did not ask for. They are left alone
        // altogether, with no log entry and no linkage from here.
        if (!m_importRun.Concerns(result.devicePID, result.deviceID))
            return;
        // The count covers all three kinds of element: 4 cameras, 2 alarm inputs and no decode
        // output make 6.
        m_importRun.OnSucceeded(result.devicePID, result.deviceID,
                                static_cast<int>(result.importedCameras.size() + result.importedAlarmInputs.size() +
                                                 result.importedDecodeOutputs.size()));
    }
    m_importAnswered.notify_all();
    CPublicClientController* controller = CPublicClientController::Instance();
    if (controller == nullptr)
        return;
    // The name is empty when the import made no new group, and then there is no creation to log.
    if (!result.createdGroupName.empty())
        controller->WriteGroupManageLog(kGroupCreatedLog, result.createdGroupName);
    // The client's alarm actions are switched on for every imported element.
    std::vector<orka6300::ICamera*> cameras;
    // An id the controller does not find is passed over, both for the log and for the linkage.
    for (unsigned int id : result.importedCameras) {
        if (orka6300::ICamera* camera = controller->GetICameraByID(static_cast<int>(id))) {
            cameras.push_back(camera);
            controller->WriteEncodeCameraManageLog(kElementAddedLog, camera->GetCameraInfo());
        }
    }
    orka6300::WriteAnswer switched = DeviceManagement::SwitchOnImportedLinkage(cameras);
    std::vector<orka6300::IAlarmInput*> alarmInputs;
    for (unsigned int id : result.importedAlarmInputs) {
        if (orka6300::IAlarmInput* alarmInput = controller->GetIAlarmInputByID(static_cast<int>(id))) {
            alarmInputs.push_back(alarmInput);
            controller->WriteAlarmInputManageLog(kElementAddedLog, alarmInput->GetAlarmInputInfo());
        }
    }
    orka6300::WriteAnswer inputs = DeviceManagement::SwitchOnImportedAlarmInputLinkage(alarmInputs);
    // Both kinds are attempted in any case, but one message is shown at most. A failure with the
    // cameras is kept; the answer for the alarm inputs counts only when the cameras went well.
    if (switched)
        switched = std::move(inputs);
    if (!switched)
        ShowInformation(DeviceManagement::ImportedLinkageText(switched), this, true);
}

void CGroupResourceMgr::OnDeviceImportGroupFailed(CBaseGroupMgrModel::DeviceImportGroupResult result)
{
    qDebug("==hnw==CGroupMgrEvent::DeviceImportFailed!");
    QStringList names;
    AddNames(result.failedCameras, &orka6300::AbstractChannelStruct::channelName, names);
    AddNames(result.failedAlarmInputs, &orka6300::AbstractAlarmInputStruct::alarmInputName, names);
    AddNames(result.failedDecodeOutputs, &orka6300::AbstractDecodeOutputStruct::decodeOutputName, names);
    // A store's refusal has no code in the record: the import's answer told it.
    const QString error = result.errorKind == 0 && result.errorCode == 0
                              ? QString()
                              : CPublicClientController::GetErrorInfoByCode(result.errorKind, result.errorCode);
    {
        std::lock_guard<std::mutex> lock(m_importMutex);
        // A failure can be partial, so the number of elements that did come in is handed over with
        // the names of those that did not.
        m_importRun.OnFailed(result.devicePID, result.deviceID, error, names,
                             static_cast<int>(result.importedCameras.size() + result.importedAlarmInputs.size() +
                                              result.importedDecodeOutputs.size()));
    }
    m_importAnswered.notify_all();
}

// Any failed name makes the whole report a failure, even when other elements were imported. With
// none, the text depends on whether anything came in at all. One failed camera "Gate" gives the
// error text, "Failed list:" and then "Gate" on a line of its own.
void CGroupResourceMgr::Report()
{
    bool imported = false;
    QStringList failed;
    QString error;
    {
        // The results are copied out under the lock, as a late notification can still change the
        // run after a timeout. The message is shown with the lock released.
        std::lock_guard<std::mutex> lock(m_importMutex);
        imported = m_importRun.Imported();
        failed = m_importRun.FailedNames();
        error = m_importRun.Error();
    }
    // Through the installed notice sink: the information manager in the program;
    // an event either way, as the next notice soon replaces the corner's.
    if (failed.isEmpty()) {
        ShowInformation(imported ? tr("Import succeed!") : tr("There is no resource to be imported."), this, true);
        return;
    }
    QString text = tr("Import failed!") + QLatin1Char(' ') + error + QLatin1Char(' ') + tr("Failed list:");
    for (const QString& name : failed)
        text += QLatin1Char('\n') + name;
    ShowInformation(text, this, true);
}

// Deleting groups

bool CGroupResourceMgr::AskDelete()
{
    // Only the answer 1 counts as consent; any other result leaves the groups alone.
    return OrkaGUIToolkit::CWarningDlg::CheckMessageInfo(
               tr("Information"), tr("This operation will delete all resources in the group, are you sure to delete?"),
               this) == 1;
}

void CGroupResourceMgr::OnDeleteGroupBtnClicked()
{
    if (!HasGroupManagementRight(this, 1) || m_pModel == nullptr)
        return;
    const QModelIndexList rows = SortedRows(m_pGroupTreeView->selectionModel()->selectedRows(0));
    if (rows.isEmpty())
        return;
    // Row of the group above the topmost selected one, to become current afterwards. With rows 3
    // and 5 selected this is row 2.
    int rowAbove = rows.first().row() - 1;
    // Ids are collected before anything is deleted, because row indexes do not survive the
    // removals. The loop goes from the bottom up and skips category rows, so a selection of
    // categories alone ends without a question.
    QList<int> ids;
    for (int i = rows.size() - 1; i >= 0; --i) {
        const QVariant id = rows[i].data(GroupIDRole);
        if (id.isValid() && !rows[i].parent().isValid())
            ids << id.toInt();
    }
    if (ids.isEmpty() || !AskDelete())
        return;
    // The worker gets its input through members, set before it starts. m_deleteRefused is cleared
    // here, since a refusal from an earlier delete would stop this one after its first group.
    m_pendingDeletes = ids;
    m_deleteRefused = false;
    OrkaGUIToolkit::CWaitWatcher::Instance()->RunPageWorkerInWaitDialog(
        this, &CGroupResourceMgr::WaitForDeleteGroupFinished, this, QLatin1String(kLoading), tr("Processing..."),
        false);
    // Refused, the selection stays on the groups the store keeps.
    if (m_deleteRefused)
        return;
    // Above row 0 there is nothing, and SetCurrentIndex would ignore the invalid index of row -1,
    // so row 1 is tried. If that row does not exist either, the current row is left as it is.
    if (rowAbove < 0)
        rowAbove = 1;
    SetCurrentIndex(m_pModel->index(rowAbove, 0));
}

void CGroupResourceMgr::WaitForDeleteGroupFinished()
{
    // The first refusal, told once, ends the delete.
    for (int id : m_pendingDeletes) {
        // The emit comes back only after OnDeleteGroup has run on the page's thread, so the flag
        // read next is the answer for this very id.
        emit SignalDeleteGroup(id);
        if (m_deleteRefused)
            break;
    }
}

void CGroupResourceMgr::OnDeleteGroup(int groupId)
{
    if (m_pModel != nullptr && !m_pModel->DeleteGroup(groupId))
        m_deleteRefused = true;
}

// Deletes at once on the calling thread, without the wait dialog. It does not check the right
// itself: the row's delete button and the menu both ask for it before they call.
void CGroupResourceMgr::DeleteCurrentGroup()
{
    const QModelIndex index = m_pGroupTreeView->currentIndex();
    if (!index.isValid() || m_pModel == nullptr)
        return;
    int rowAbove = index.row() - 1;
    // Only top-level rows of the group kind can be deleted here; a category below a group ends the
    // call before the question.
    if (index.data(ItemKindRole).toInt() != GroupKind || index.parent().isValid())
        return;
    if (!AskDelete())
        return;
    const QVariant id = index.data(GroupIDRole);
    // Refused (told by the model), the group stays current.
    if (id.isValid() && id.toInt() != -1 && !m_pModel->DeleteGroup(id.toInt()))
        return;
    if (rowAbove < 0)
        rowAbove = 1;
    SetCurrentIndex(m_pModel->index(rowAbove, 0));
}

void CGroupResourceMgr::OnGroupTreeItemDeleteRectClicked(const QModelIndex& index)
{
    if (!HasGroupManagementRight(this, 1))
        return;
    // DeleteCurrentGroup works on the current row, so the clicked row is made current first.
    SetCurrentIndex(index);
    DeleteCurrentGroup();
}

// Renaming and moving

void CGroupResourceMgr::RenameGroup(const QModelIndex& index)
{
    if (!HasGroupManagementRight(this, 1) || m_pModel == nullptr)
        return;
    const QVariant id = index.isValid() ? index.data(GroupIDRole) : QVariant();
    // Leaves out category rows and the id -1, which this class uses for "no group".
    if (!id.isValid() || id.toInt() == -1 || index.parent().isValid())
        return;
    CAddGroup dialog(this, CAddGroup::ModifyMode);
    dialog.SetTitle(tr("Modify Group"));
    dialog.SetName(index.data(Qt::DisplayRole).toString());
    // A name the store refuses keeps the dialog open with the name typed.
    dialog.SetSave([this, &id](const QString& name) { return m_pModel->ModifyGroup(id.toInt(), name); });
    // The result is not needed: the save callback has already written the new name by the time the
    // dialog is accepted.
    dialog.exec();
}

void CGroupResourceMgr::OnGroupTreeItemDoubleClicked(const QModelIndex& index)
{
    if (index.isValid() && !index.parent().isValid())
        RenameGroup(index);
}

void CGroupResourceMgr::MoveCurrentGroup(int step)
{
    const QModelIndex current = m_pGroupTreeView->currentIndex();
    if (m_pModel == nullptr || !current.isValid() || current.parent().isValid())
        return;
    // The actions follow the right; the right is checked again here.
    if (!HasGroupManagementRight(this, 1))
        return;
    const QVariant id = current.data(GroupIDRole);
    if (!id.isValid() || id.toInt() == -1)
        return;
    // Row 3 with step -1 gives 2. The target is not checked against the ends of the list here; the
    // menu sees to that by disabling Move Up on the first row and Move Down on the last.
    const int target = current.row() + step;
    // Refused (told by the model), the group stays where it is, current.
    if (m_pModel->SetGroupSequence(id.toInt(), target))
        SelectGroupAt(id.toInt(), target);
}

void CGroupResourceMgr::SelectGroupAt(int groupId, int row)
{
    // The tree may follow the move later: then its row is made current when it comes.
    const QModelIndex index = m_pModel->index(row, 0);
    // The id is compared because, until the tree has followed the move, this row still holds
    // another group.
    if (index.data(GroupIDRole).isValid() && index.data(GroupIDRole).toInt() == groupId) {
        SetCurrentIndex(index);
        return;
    }
    // OnRowsInserted picks this up, selects the row and clears the mark.
    m_newGroupId = groupId;
}

void CGroupResourceMgr::OnGroupTreeItemRightClicked(const QModelIndex& index)
{
    if (!index.isValid() || index.parent().isValid() || m_pMenu == nullptr)
        return;
    const QList<QAction*> actions = m_pMenu->actions();
    // Everything is enabled first, because the actions still carry the states set for the row
    // clicked last time. The two moves are then cut back at the ends of the list.
    if (m_bOperateRight) {
        for (QAction* action : actions)
            action->setEnabled(true);
        m_pMoveUpAction->setEnabled(index.row() != 0);
        m_pMoveDownAction->setEnabled(index.row() + 1 != index.model()->rowCount());
    } else {
        // The tree's own entries stand before the separator.
        for (int i = 0; i < actions.size(); ++i)
            actions[i]->setEnabled(i < 2);
    }
    m_pGroupTreeView->OnShowMenu(QCursor::pos());
}

void CGroupResourceMgr::OnMenuTriggered()
{
    // One slot serves all five actions, and sender() tells which was chosen. It names the action
    // only while the slot runs from its signal, so this must not be called directly.
    QObject* action = sender();
    if (action == m_pMoveUpAction)
        MoveCurrentGroup(-1);
    else if (action == m_pMoveDownAction)
        MoveCurrentGroup(1);
    else if (action == m_pNewAction)
        OnAddGroupBtnClicked();
    else if (action == m_pRenameAction)
        RenameGroup(m_pGroupTreeView->currentIndex());
    else if (action == m_pDeleteAction) {
        // The right is asked here because DeleteCurrentGroup does not ask, while moving, adding
        // and renaming check it themselves.
        if (HasGroupManagementRight(this, 1))
            DeleteCurrentGroup();
    } else
        m_pGroupTreeView->OnMenuTriggered();
}

// Moves the selected groups to the gap they were dropped in. The order comes from the group
// manager's list, and every move goes through the model, so a refusal ends the rest.
void CGroupResourceMgr::OnDrop(int row, int groupRow)
{
    if (m_pModel == nullptr)
        return;
    // Cutting the row to the last one lets a drop below the last group pass this test. An empty
    // tree has no valid row and ends here.
    const int check = groupRow != -1 ? groupRow : std::min(row, m_pModel->rowCount() - 1);
    if (!m_pModel->index(check, 0).isValid())
        return;
    const QModelIndexList rows = SortedRows(m_pGroupTreeView->selectionModel()->selectedRows(0));
    // Only a drop between rows moves groups; one onto a group, where groupRow is set, changes
    // nothing.
    if (rows.isEmpty() || groupRow != -1)
        return;
    if (!HasGroupManagementRight(this, 1))
        return;
    orka6300::CGroupManager* manager = orka6300::GetGroupManager();
    // The groups themselves are kept, as each move can shift the rows the indexes point to.
    std::vector<orka6300::CGroupManager::GroupRef> moving;
    for (const QModelIndex& index : rows) {
        if (!index.parent().isValid() && index.data(GroupIDRole).isValid())
            moving.push_back(manager->GetGroup(index.data(GroupIDRole).toInt()));
    }
    // The anchor is the group the moved ones should end up in front of. The uncut row is used on
    // purpose: past the end it gives no id, hence no anchor, and the groups go to the end.
    const QVariant anchorId = m_pModel->index(row, 0).data(GroupIDRole);
    const orka6300::CGroupManager::GroupRef anchor =
        anchorId.isValid() ? manager->GetGroup(anchorId.toInt()) : orka6300::CGroupManager::GroupRef();
    for (const auto& group : moving) {
        if (!group)
            continue;
        // Read afresh for each group, because the move before has changed the positions.
        std::vector<orka6300::CGroupManager::GroupRef> list;
        manager->GetGroupList(list);
        const auto at = std::find(list.begin(), list.end(), group);
        if (at == list.end())
            break;
        const auto anchorAt = anchor ? std::find(list.begin(), list.end(), anchor) : list.end();
        const int groupPos = static_cast<int>(at - list.begin());
        const int anchorPos = static_cast<int>(anchorAt - list.begin());
        // A group that stands before the anchor leaves a gap when taken out, which pulls the
        // anchor up by one. In A B C D, A dropped before D has positions 0 and 3 and goes to 2,
        // giving B C A D. D dropped before B has 3 and 1 and goes to 1, giving A D B C. Without an
        // anchor, anchorPos is the list size 4, so A goes to 3, the end.
        const int position = groupPos < anchorPos ? anchorPos - 1 : anchorPos;
        // Refused (told by the model): the groups left stay where they are, as does the selection.
        if (!m_pModel->SetGroupSequence(group->GetID(), position))
            return;
    }
    if (!moving.empty() && moving.front())
        SelectGroupAt(moving.front()->GetID(), std::min(row, m_pModel->rowCount() - 1));
}

void CGroupResourceMgr::OnRowsInserted(const QModelIndex& parent, int first, int)
{
    // Rows that appear below a group are of no interest, as only groups are awaited.
    if (m_newGroupId == -1 || parent.isValid())
        return;
    const QModelIndex row = m_pModel->index(first, 0);
    const QVariant id = row.data(GroupIDRole);
    // The mark is cleared with the hit, so rows inserted later do not take the selection away from
    // the user.
    if (id.isValid() && id.toInt() == m_newGroupId) {
        m_pGroupTreeView->setCurrentIndex(row);
        m_newGroupId = -1;
    }
}

void CGroupResourceMgr::OnRowsRemoved(const QModelIndex& parent, int, int)
{
    if (parent.isValid())
        return;
    const QModelIndex current = m_pGroupTreeView->currentIndex();
    // When the current row is removed, Qt moves the current index to a neighbour without selecting
    // it. Setting it again selects that row, and OnGroupTreeSelectionChanged then tells the page
    // about it.
    if (current.isValid())
        m_pGroupTreeView->setCurrentIndex(current);
}
