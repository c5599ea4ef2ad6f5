/*
 * Builds one picture group per device row of the combination model and keeps the groups in step as
 * rows come and go. The link between the two sides is m_groupSerials, which maps a device's kind
 * and ID to the serial CPictureGroup gave its group, so a title click leads back to a device and a
 * device leads to its group. Channels whose picture file is still missing are handed to m_wait,
 * and a timer passes it the labels and the model's picture role until the wait ends. SetModel has
 * to come first: before it, lookups find no device and no channel source.
 */
#include "ChannelCaptureList.h"

#include "ImportGroupWidget.h"

#include <QFileInfo>
#include <QResizeEvent>
#include <QTimer>

#include "OrkaGUIToolkit/Core/FileUtil.h"
#include "OrkaGUIToolkit/PictureGroup.h"
#include "OrkaGUIToolkit/SnapShotDialog.h"
#include "UiDataController/DeviceModels.h"
#include "UiDataController/ItemRoles.h"
#include "UiDataController/PublicClientController.h"
#include "UiDataController/Widgets/DeviceLoginWaitManager.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "logical/Delegate/ServerInterfaces.h"
#include "logical/Plugin/AbstractDevice.h"
#include "UiDataController/Models/DeviceCombinationModels.h"
#include "pictures/Dialog.h"
#include "pictures/Icon.h"

using namespace UiDataController;

namespace {

const char kPlaceholder[] = "ChannelCapture/example_pic.png";
const int kPictureShownLog = 900;

// A directory or an empty path doesn't count as a picture, while a link to a file does, since
// QFileInfo follows links. The timer pass hands this same test to m_wait, so building a group and
// waiting for its pictures agree on when a file is there.
bool FileExists(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

} // namespace

// Builds the picture group and the timer as children of this widget, so Qt deletes them and the
// destructor has nothing to do. Each button's nID comes back as the id in OnTitleBtnClicked, which
// tells refresh from import by the same constants. The timer is only configured here; StartWaiting
// starts it once a channel is awaited.
CChannelCaptureList::CChannelCaptureList(QWidget* parent) : QFrame(parent)
{
    m_pPictureGroup = new OrkaGUIToolkit::CPictureGroup(this);
    m_pPictureGroup->setObjectName(QStringLiteral("m_pPictureGroup"));
    m_pPictureGroup->Init(28, 95, 75, 0);

    QList<OrkaGUIToolkit::tagTitleBtnInfo> buttons;
    OrkaGUIToolkit::tagTitleBtnInfo refresh;
    refresh.nID = kRefreshButton;
    refresh.strText = tr("Refresh");
    refresh.icon.addFile(QStringLiteral(":/Orka6300/Icon/Images/Public/Icon/Fresh.png"), QSize(), QIcon::Normal,
                         QIcon::Off);
    OrkaGUIToolkit::tagTitleBtnInfo import;
    import.nID = kImportButton;
    import.strText = tr("Import to Group");
    import.icon.addFile(QStringLiteral(":/Orka6300/Icon/Images/Public/Icon/AddGroup.png"), QSize(), QIcon::Normal,
                        QIcon::Off);
    buttons << refresh << import;
    m_pPictureGroup->AddButtoninTitle(buttons);
    connect(m_pPictureGroup, &OrkaGUIToolkit::CPictureGroup::SignalTitleBtnClicked, this,
            &CChannelCaptureList::OnTitleBtnClicked);
    connect(m_pPictureGroup, &OrkaGUIToolkit::CPictureGroup::SignalPicDbClicked, this,
            &CChannelCaptureList::OnLabelDbClicked);
    // This widget's own signal goes straight on to the picture group, so whoever emits it needs no
    // pointer to the group.
    connect(this, &CChannelCaptureList::SignalMoveToNextChannel, m_pPictureGroup,
            &OrkaGUIToolkit::CPictureGroup::OnMoveToNext);

    m_pLoadTimer = new QTimer(this);
    m_pLoadTimer->setInterval(kWaitIntervalMs);
    connect(m_pLoadTimer, &QTimer::timeout, this, &CChannelCaptureList::OnLoadCaptureTimerOut);
}

CChannelCaptureList::~CChannelCaptureList() = default;

QString CChannelCaptureList::PlaceholderPath()
{
    return OrkaGUIToolkit::GetTargetPathFile(QString::fromLatin1(kPlaceholder));
}

void CChannelCaptureList::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // The group sits in no layout, so it would keep its old size if it weren't stretched over the
    // new one here.
    m_pPictureGroup->setGeometry(0, 0, event->size().width(), event->size().height());
}

void CChannelCaptureList::SetModel(QAbstractItemModel* model)
{
    // A null or different kind of model is turned down, and the current one stays connected.
    // Otherwise the old connections go first, which also keeps a repeated call with the same model
    // from running each slot twice.
    auto* combination = qobject_cast<CEncodeDeviceCombinationModel*>(model);
    if (combination == nullptr)
        return;
    if (m_pModel != nullptr)
        disconnect(m_pModel, nullptr, this, nullptr);
    m_pModel = combination;
    connect(m_pModel, &QAbstractItemModel::dataChanged, this, &CChannelCaptureList::OnModelDataChanged);
    connect(m_pModel, &QAbstractItemModel::rowsInserted, this, &CChannelCaptureList::OnModelRowsInserted);
    connect(m_pModel, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            &CChannelCaptureList::OnModelRowsAboutToBeRemoved);
    ReloadGroups();
}

CChannelCaptureList::DeviceKey CChannelCaptureList::KeyOf(const QModelIndex& device)
{
    // The kind is part of the key so that devices of different kinds with the same ID stay apart.
    // Unlike a QModelIndex, the key stays good when rows are inserted or removed above the device.
    return DeviceKey(device.data(ItemKindRole).toUInt(), device.data(DeviceIDRole).toUInt());
}

QModelIndex CChannelCaptureList::FindDevice(const DeviceKey& key) const
{
    if (m_pModel == nullptr)
        return QModelIndex();
    // Searches from the top on each call because no row numbers are stored; the invalid index at
    // the end means the device has no row now.
    for (int row = 0; row < m_pModel->rowCount(); ++row) {
        const QModelIndex device = m_pModel->index(row, 0);
        if (KeyOf(device) == key)
            return device;
    }
    return QModelIndex();
}

unsigned CChannelCaptureList::GroupSerial(const QModelIndex& device) const
{
    // Using find instead of operator[] keeps a lookup from adding an entry. Zero stands for no
    // group, which ShowDeviceGroup and UpdateDeviceGroup test for.
    auto it = m_groupSerials.find(KeyOf(device));
    return it == m_groupSerials.end() ? 0 : it->second;
}

bool CChannelCaptureList::IsAwaited(const QModelIndex& device) const { return m_wait.IsAwaited(KeyOf(device)); }

// Only encoding devices have a channel source here; the data controller
// offers no channel objects of a cascading server's sub-systems.
bool CChannelCaptureList::HasChannelSource(const QModelIndex& device) const
{
    // The order matters, as each later test dereferences what an earlier one checked. After a true
    // answer, ChannelOf and RefreshDeviceGroup use the manager model and the device object without
    // testing them again.
    return m_pModel != nullptr && device.data(ItemKindRole).toInt() == EncodeDeviceKind &&
           m_pModel->GetEncodeDeviceMgrModel() != nullptr &&
           m_pModel->GetEncodeDeviceMgrModel()->GetDevice(device.data(DeviceIDRole).toInt()) != nullptr;
}

orka6300::IAbstractChannel* CChannelCaptureList::ChannelOf(const QModelIndex& device, int channelID) const
{
    // The device only decides whether there is a source; the copy is made by channel ID alone. It
    // can still be null, so callers test it before reading from it.
    if (!HasChannelSource(device))
        return nullptr;
    return m_pModel->GetEncodeDeviceMgrModel()->CreateChannelCopy(channelID);
}

void CChannelCaptureList::ReleaseChannel(orka6300::IAbstractChannel* channel) const
{
    // The copy goes back through the manager model that made it, so it must be released before
    // SetModel puts another model in place. Callers turn the picture path into a QString first,
    // which keeps its text after the copy is gone.
    if (channel != nullptr && m_pModel != nullptr && m_pModel->GetEncodeDeviceMgrModel() != nullptr)
        m_pModel->GetEncodeDeviceMgrModel()->DestroyChannelCopy(channel);
}

void CChannelCaptureList::ReloadGroups()
{
    // Old groups and waits go before the new rows are read, because a leftover serial or wait
    // would belong to a device of the former model.
    for (const auto& entry : m_groupSerials)
        m_pPictureGroup->DelPicGroup(entry.second);
    m_groupSerials.clear();
    for (const DeviceKey& key : m_wait.Keys())
        m_wait.Drop(key);
    if (m_pModel == nullptr)
        return;
    for (int row = 0; row < m_pModel->rowCount(); ++row) {
        const QModelIndex device = m_pModel->index(row, 0);
        const int serial = AddDeviceGroup(device);
        if (serial != -1)
            m_groupSerials[KeyOf(device)] = static_cast<unsigned>(serial);
    }
}

// Returns the new group's serial, or -1 if no group was made, and leaves storing it in
// m_groupSerials to the caller. The wait is registered by then, and a timer pass drops a wait that
// has no stored serial, so the caller has to store it before control returns to the event loop. A
// device without a channel source still gets a group, with no pictures in it.
int CChannelCaptureList::AddDeviceGroup(const QModelIndex& device)
{
    QStringList pictures;
    QList<unsigned> awaited;
    if (HasChannelSource(device)) {
        for (int row = 0; m_pModel->index(row, 0, device).isValid(); ++row) {
            const QModelIndex channelRow = m_pModel->index(row, 0, device);
            const int channelID = channelRow.data(ChannelIDRole).toInt();
            orka6300::IAbstractChannel* channel = ChannelOf(device, channelID);
            if (channel == nullptr)
                continue;
            const QString path = QString::fromLocal8Bit(channel->GetPicturePath().c_str());
            // A missing file is awaited if the channel is online and has taken a picture. Say
            // channel 1 has its file, channel 2 is online with its picture taken but no file, and
            // channel 3 is offline without a file: awaited becomes [2], and channel 3's role is
            // set to an empty string.
            if (!FileExists(path)) {
                if (channel->IsOnline() && channel->IsPictureTaken())
                    awaited << static_cast<unsigned>(channelID);
                else
                    m_pModel->setData(channelRow, QString(""), SnapshotPathRole); // none will come
            }
            // The path is added even if its file is missing, so the picture keeps its place among
            // those that have a file.
            pictures << path;
            ReleaseChannel(channel);
        }
    }
    const int serial = m_pPictureGroup->AddPicGroup(device.data().toString(), pictures);
    if (serial == -1)
        return -1;
    StartWaiting(KeyOf(device), awaited);
    return serial;
}

void CChannelCaptureList::StartWaiting(const DeviceKey& key, const QList<unsigned>& channelIDs)
{
    if (channelIDs.isEmpty())
        return;
    m_wait.Await(key, channelIDs);
    // Starting a running timer would begin its 500 ms anew, so a series of added devices could
    // keep putting off the next pass. An active timer is therefore left alone.
    if (!m_pLoadTimer->isActive())
        m_pLoadTimer->start(kWaitIntervalMs);
}

// Appends to paths, so the caller passes an empty list. False means the device has no channel
// source; a device that has a source but no channel rows answers true with nothing added.
bool CChannelCaptureList::GetChannelPictures(const QModelIndex& device, QStringList& paths) const
{
    if (!HasChannelSource(device))
        return false;
    for (int row = 0; m_pModel->index(row, 0, device).isValid(); ++row) {
        orka6300::IAbstractChannel* channel =
            ChannelOf(device, m_pModel->index(row, 0, device).data(ChannelIDRole).toInt());
        if (channel == nullptr)
            continue;
        paths << QString::fromLocal8Bit(channel->GetPicturePath().c_str());
        ReleaseChannel(channel);
    }
    return true;
}

void CChannelCaptureList::UpdateDeviceGroup(const QModelIndex& device)
{
    QStringList paths;
    const unsigned serial = GroupSerial(device);
    if (serial != 0 && GetChannelPictures(device, paths))
        m_pPictureGroup->ModifyPicGroup(serial, device.data().toString(), paths);
}

bool CChannelCaptureList::ShowDeviceGroup(const QModelIndex& device)
{
    // An invalid index is answered at once, since its missing data would otherwise be looked up as
    // the key (0, 0).
    const unsigned serial = device.isValid() ? GroupSerial(device) : 0;
    return serial != 0 && m_pPictureGroup->ShowCurGroup(serial);
}

void CChannelCaptureList::ResetShownGroup() { m_pPictureGroup->ShowCurGroup(0); }

void CChannelCaptureList::SetAllFolded(bool folded)
{
    if (folded)
        m_pPictureGroup->FoldAllPicList();
    else
        m_pPictureGroup->ExpandAllPicList();
}

void CChannelCaptureList::UpdateImportButtonState()
{
    m_pPictureGroup->UpdateTitleBtn(kImportButton, HasGroupManagementRight(this, 0), 0);
}

bool CChannelCaptureList::GetSelectedChannels(QList<QModelIndex>& channels) const
{
    QMap<unsigned, QList<int>> selected;
    if (m_pModel == nullptr || !m_pPictureGroup->GetSelectedPics(selected))
        return false;
    // The picture group answers by serial, so each serial is turned back into a device by
    // searching the map's values. Picture numbers start at 1 and model rows at 0: numbers 1 and 3
    // of a device stand for its rows 0 and 2.
    for (auto it = selected.constBegin(); it != selected.constEnd(); ++it) {
        for (const auto& entry : m_groupSerials) {
            if (entry.second != it.key())
                continue;
            const QModelIndex device = FindDevice(entry.first);
            for (int number : it.value()) {
                const QModelIndex channel = m_pModel->index(number - 1, 0, device);
                if (channel.isValid())
                    channels << channel;
            }
        }
    }
    return true;
}

// Nothing happens on a data change, because OnLoadCaptureTimerOut reads the picture role itself on
// each pass.
void CChannelCaptureList::OnModelDataChanged(const QModelIndex&, const QModelIndex&) {}

QList<unsigned> CChannelCaptureList::ChannelIDs(const QModelIndex& device, int first, int last) const
{
    QList<unsigned> ids;
    for (int row = first; row <= last; ++row)
        ids << m_pModel->index(row, 0, device).data(ChannelIDRole).toUInt();
    return ids;
}

void CChannelCaptureList::OnModelRowsInserted(const QModelIndex& parent, int first, int last)
{
    // A valid parent means channel rows under a device, an invalid one means device rows. The
    // paths read here only show whether the device has a channel source; UpdateDeviceGroup
    // collects its own list.
    if (parent.isValid()) {
        QStringList paths;
        if (!GetChannelPictures(parent, paths))
            return;
        UpdateDeviceGroup(parent);
        m_wait.AddInserted(KeyOf(parent), ChannelIDs(parent, first, last));
        return;
    }
    for (int row = first; row <= last; ++row) {
        const QModelIndex device = m_pModel->index(row, 0);
        const int serial = AddDeviceGroup(device);
        if (serial != -1)
            m_groupSerials[KeyOf(device)] = static_cast<unsigned>(serial);
    }
}

void CChannelCaptureList::OnModelRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last)
{
    if (parent.isValid()) {
        QStringList paths;
        if (!GetChannelPictures(parent, paths))
            return;
        UpdateDeviceGroup(parent);
        m_wait.RemoveChannels(KeyOf(parent), ChannelIDs(parent, first, last));
        return;
    }
    for (int row = first; row <= last; ++row) {
        // The row still exists while this slot runs, so its kind and ID can be read; after the
        // removal they would be out of reach. The key is a copy and still serves Drop once the map
        // entry is erased.
        const DeviceKey key = KeyOf(m_pModel->index(row, 0));
        auto it = m_groupSerials.find(key);
        if (it == m_groupSerials.end())
            continue;
        m_pPictureGroup->DelPicGroup(it->second);
        m_groupSerials.erase(it);
        m_wait.Drop(key);
    }
}

// Makes one pass over the awaited devices: it collects a slot per channel row, lets m_wait decide
// what each label does next, and carries that out. A key whose group or device row has gone is
// dropped first, as there is nothing left to fill in.
void CChannelCaptureList::OnLoadCaptureTimerOut()
{
    const QString placeholder = PlaceholderPath();
    for (const DeviceKey& key : m_wait.Keys()) {
        auto serial = m_groupSerials.find(key);
        const QModelIndex device = FindDevice(key);
        if (serial == m_groupSerials.end() || !device.isValid()) {
            m_wait.Drop(key);
            continue;
        }
        const int count = m_pModel->rowCount(device);
        QList<OrkaGUIToolkit::CPicLabel*> labels;
        if (OrkaGUIToolkit::CPicGroupRow* list = m_pPictureGroup->GetPicListbyLsh(serial->second))
            labels = list->GetPicLabels();
        QList<DeviceManagement::CPictureWait::Slot> cells;
        for (int row = 0; row < count; ++row) {
            DeviceManagement::CPictureWait::Slot slot;
            // Labels and channel rows are paired by position. With 3 labels and 4 rows, slots 0 to
            // 2 carry a label's path and slot 3 has hasLabel false, so labels.at isn't asked for a
            // fourth entry. If the group has no list, no slot has a label.
            slot.hasLabel = row < labels.size();
            if (slot.hasLabel)
                slot.labelPath = labels.at(row)->GetPicPath();
            const QModelIndex channel = m_pModel->index(row, 0, device);
            slot.rowValid = channel.isValid();
            slot.picture = channel.data(SnapshotPathRole);
            cells << slot;
        }
        const DeviceManagement::CPictureWait::Step step = m_wait.Advance(cells, placeholder, FileExists);
        for (int i = 0; i < step.labels.size(); ++i) {
            const auto& action = step.labels.at(i);
            if (action.kind == DeviceManagement::CPictureWait::LabelAction::Show) {
                labels.at(i)->SetWaitTick(0);
                labels.at(i)->SetPicture(action.path);
            } else if (action.kind == DeviceManagement::CPictureWait::LabelAction::Wait) {
                labels.at(i)->SetWaitTick(action.tick);
            }
        }
        // A complete device gets its group rewritten with the step's final paths and leaves the
        // wait, so later passes skip it.
        if (step.complete) {
            m_pPictureGroup->ModifyPicGroup(serial->second, device.data().toString(), step.paths);
            m_wait.Drop(key);
        }
    }
    // Asked once the whole pass is done. When the timer stops here, StartWaiting is what starts it
    // again.
    if (m_wait.FinishPass())
        m_pLoadTimer->stop();
}

void CChannelCaptureList::OnTitleBtnClicked(int id, unsigned int serial)
{
    for (const auto& entry : m_groupSerials) {
        if (entry.second != serial)
            continue;
        const QModelIndex device = FindDevice(entry.first);
        if (!device.isValid())
            return;
        if (id == kRefreshButton)
            RefreshDeviceGroup(device);
        else if (id == kImportButton)
            emit SignalPictureListImport(device);
        // Leaves the loop at once, because a refresh can open a login dialog and an import runs
        // outside slots, and either could change m_groupSerials while it is being walked.
        return;
    }
}

void CChannelCaptureList::RefreshDeviceGroup(const QModelIndex& device)
{
    if (!HasChannelSource(device))
        return;
    orka6300::IAbstractDevice* object =
        m_pModel->GetEncodeDeviceMgrModel()->GetDevice(device.data(DeviceIDRole).toInt());
    // A login ID of -1 stands for a device that isn't logged in, so a login with a wait dialog
    // comes before the refresh.
    if (object->GetLoginID() == -1) {
        CDeviceLoginWaitManager login(this);
        if (login.LoginWithWaitDialog(static_cast<unsigned>(object->GetID()), object->GetDeviceType(), &login,
                                      &CDeviceLoginWaitManager::EmptyWaiteFunction, this,
                                      QStringLiteral(":/Orka6300/Dialog/Images/Public/Control/Dialog/Loading.gif"),
                                      tr("Processing...")) == -1) {
            CPublicClientController* controller = CPublicClientController::Instance();
            CInformationMgr::Instance()->ShowLastErrorInfo(controller ? controller->GetErrorInfo() : QString(),
                                                           QString(), tr("device login failed!"), this);
        }
    }
    CPublicClientController* controller = CPublicClientController::Instance();
    const QString folder = controller != nullptr ? controller->GetPictureSavedPath() : QString();
    QList<unsigned> awaited;
    for (int row = 0; m_pModel->index(row, 0, device).isValid(); ++row) {
        const QModelIndex channelRow = m_pModel->index(row, 0, device);
        const int channelID = channelRow.data(ChannelIDRole).toInt();
        orka6300::IAbstractChannel* channel = ChannelOf(device, channelID);
        if (channel == nullptr)
            continue;
        // The role is cleared and the old file deleted before the device is refreshed; the other
        // way round, this loop could wipe out a picture that had just arrived. The invalid variant
        // written here differs from the valid but empty string set below for a channel that is
        // offline or has taken no picture.
        m_pModel->setData(channelRow, QVariant(), SnapshotPathRole);
        // Only a picture file of the picture folder goes, never what a link points to.
        DeviceManagement::DeletePictureInFolder(QString::fromLocal8Bit(channel->GetPicturePath().c_str()), folder);
        if (!(channel->IsOnline() && channel->IsPictureTaken()))
            m_pModel->setData(channelRow, QString(""), SnapshotPathRole);
        awaited << static_cast<unsigned>(channelID);
        ReleaseChannel(channel);
    }
    // The device takes its pictures again; its channel rows get them.
    object->Refresh();
    StartWaiting(KeyOf(device), awaited);
}

// Goes by the current selection and not by the serial passed in, and shows the first selected
// picture. A label without a path opens the placeholder. A path whose file is gone ends in a
// notice, with no dialog and no log entry.
void CChannelCaptureList::OnLabelDbClicked(unsigned int)
{
    QList<OrkaGUIToolkit::CPicLabel*> labels;
    if (!m_pPictureGroup->GetSelectedPics(labels))
        return;
    QString path = labels.first()->GetPicPath();
    if (path.isEmpty())
        path = PlaceholderPath();
    if (!FileExists(path)) {
        CInformationMgr::Instance()->ShowInformationAtScreenRightBottom(tr("Snapshot File does not exist."), this,
                                                                        false);
        return;
    }
    // Made on first use and reused afterwards; as a child of this widget, the dialog is deleted
    // along with it.
    if (m_pSnapshotDialog == nullptr)
        m_pSnapshotDialog = new OrkaGUIToolkit::CSnapShotDialog(this);
    m_pSnapshotDialog->SetSnapFile(path);
    m_pSnapshotDialog->show();
    if (CPublicClientController* controller = CPublicClientController::Instance())
        controller->WriteOtherLog(kPictureShownLog);
}
