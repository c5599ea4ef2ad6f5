// The user interface's device and group models on the demo installation with
// the logic layer and the encoding-device plug-in running: rights that follow
// the rows of every notification, signals per row, the time synchronisation
// from its own thread, and the combination models' rows.

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

#include "tests/support/AssemblyEnvironment.h"
#include "tests/support/ClientControllerFixture.h"
#include "OrkaGUIToolkit/Models/FilterModels.h"
#include "UiDataController/ClientConfigManager.h"
#include "UiDataController/DeviceModels.h"
#include "UiDataController/GroupModels.h"
#include "UiDataController/InformationSink.h"
#include "UiDataController/ItemRoles.h"
#include "UiDataController/PublicClientController.h"
#include "ui/OrkaApplication/InitLogicalObject.h"
#include "logical/Common/BaseDBConn.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/UserConfig.h"
#include "logical/Delegate/GroupManagerDelegate.h"
#include "logical/Delegate/ServerDelegates.h"
#include "logical/DeviceManager/DeviceManagerPluginRegistry.h"
#include "logical/Entity/GroupManager.h"
#include "logical/NetworkDataHub/NetworkDataHub.h"
#include "UiDataController/Models/DeviceCombinationModels.h"
#include "UiDataController/Models/DeviceListModels.h"
#include "UiDataController/Models/DeviceManager.h"
#include "UiDataController/Models/ElementMetaTypes.h"
#include "UiDataController/Models/GroupMgr.h"
#include "UiDataController/Models/GroupMgrModels.h"

using namespace orka6300;
using namespace UiDataController;

namespace {

class DeviceModelsTest : public ClientControllerFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ClientControllerFixture::SetUp());
        EnsureUser("admin1", "Admin.Pass1", 1);
        ASSERT_TRUE(assembly::WaitFor([this] { return m_controller->GetEncoderMgrModel()->rowCount() == 3; }));
    }

    // Permission rows of the kind on the object, over all users.
    static int Rights(int type, int id)
    {
        return std::stoi(assembly::QueryText("System", "SELECT COUNT(*) FROM UserPermission WHERE PermissionType=" +
                                                           std::to_string(type) + " AND IParam=" + std::to_string(id)));
    }
};

// Device rows that stand for the devices of the IDs, in one notification.
QList<QStandardItem*> DeviceRows(const std::vector<int>& ids)
{
    QList<QStandardItem*> rows;
    for (int id : ids) {
        auto* item = new QStandardItem;
        item->setData(id, DeviceIDRole);
        rows << item;
    }
    return rows;
}

// One notice of the model's rows first to last, as a model sends it for rows
// it took in or is about to give up together.
enum class Notice
{
    Inserted,
    AboutToBeRemoved
};
void Announce(QAbstractItemModel* model, Notice notice, int first, int last)
{
    if (notice == Notice::Inserted)
        ASSERT_TRUE(QMetaObject::invokeMethod(model, "rowsInserted", Qt::DirectConnection,
                                              Q_ARG(QModelIndex, QModelIndex()), Q_ARG(int, first), Q_ARG(int, last)));
    else
        ASSERT_TRUE(QMetaObject::invokeMethod(model, "rowsAboutToBeRemoved", Qt::DirectConnection,
                                              Q_ARG(QModelIndex, QModelIndex()), Q_ARG(int, first), Q_ARG(int, last)));
}

// Every row of an insertion or removal grants or revokes its device's rights
// and gets its signal, also when one notification carries several rows.
TEST_F(DeviceModelsTest, DeviceRightsFollowEveryRowOfANotification)
{
    CDeviceManager manager(m_controller);
    std::vector<int> ids;
    manager.GetEncodeDeviceIds(ids);
    ASSERT_EQ(ids.size(), 3u);

    const struct
    {
        const char* name;
        int first, last;
    } cases[] = {
        {"one row", 0, 0},
        {"several rows", 0, 2},
    };
    CIEncodeDeviceMgrModel* model = m_controller->GetEncoderMgrModel();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> rows;
        for (int row = c.first; row <= c.last; ++row)
            rows.push_back(model->index(row, 0).data(DeviceIDRole).toInt());
        for (int id : rows)
            ASSERT_TRUE(Users()->RevokeDevicePermissions(id, Device::EncodeDevice, model->GetDevice(id)->GetPID()));
        QSignalSpy inserted(&manager, &CDeviceManager::SignalInsertEncode);
        QSignalSpy removed(&manager, &CDeviceManager::SignalRemoveEncode);
        Announce(model, Notice::Inserted, c.first, c.last);
        EXPECT_EQ(inserted.count(), static_cast<int>(rows.size()));
        for (int id : rows) {
            EXPECT_GE(Rights(100, id), 1) << id;
            EXPECT_GE(Rights(101, id), 1) << id;
        }
        Announce(model, Notice::AboutToBeRemoved, c.first, c.last);
        EXPECT_EQ(removed.count(), static_cast<int>(rows.size()));
        for (int id : rows)
            EXPECT_EQ(Rights(100, id), 0) << id;
    }
    // The devices keep their rights in the end.
    for (int id : ids)
        ASSERT_TRUE(Users()->GrantDeviceToAdministrators(id, Device::EncodeDevice, model->GetDevice(id)->GetPID()));
}

// Rights the store refuses for devices arriving or leaving are told to the
// operator once a notification, naming every device of it.
TEST_F(DeviceModelsTest, RefusedDeviceRightsAreToldOncePerNotification)
{
    CDeviceManager manager(m_controller);
    CIEncodeDeviceMgrModel* model = m_controller->GetEncoderMgrModel();
    std::vector<int> ids;
    manager.GetEncodeDeviceIds(ids);
    ASSERT_EQ(ids.size(), 3u);
    // Rights held before, so that a removal has some to take.
    for (int id : ids)
        ASSERT_TRUE(Users()->GrantDeviceToAdministrators(id, Device::EncodeDevice, model->GetDevice(id)->GetPID()));
    const auto name = [&](int row) {
        const int id = model->index(row, 0).data(DeviceIDRole).toInt();
        return QString::fromStdString(model->GetDevice(id)->GetName());
    };
    const struct
    {
        const char* refused;
        Notice notice;
        QString told;
    } cases[] = {
        {"BEFORE INSERT ON UserPermission", Notice::Inserted,
         "The administrators' rights on device " + name(0) + ", device " + name(1) + " could not be saved:"},
        {"BEFORE DELETE ON UserPermission", Notice::AboutToBeRemoved,
         "The rights on the deleted device " + name(0) + ", device " + name(1) + " could not be removed:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refused);
        ASSERT_TRUE(GetSystemDBConn()->Execute(std::string("CREATE TEMP TRIGGER Refuse ") + c.refused +
                                               " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        m_sink.notices.clear();
        Announce(model, c.notice, 0, 1);
        ASSERT_TRUE(GetSystemDBConn()->Execute("DROP TRIGGER Refuse"));
        ASSERT_EQ(m_sink.notices.size(), 1) << m_sink.notices.join("\n").toStdString();
        EXPECT_TRUE(m_sink.notices[0].startsWith(c.told)) << m_sink.notices[0].toStdString();
        EXPECT_TRUE(m_sink.notices[0].contains("refused")) << "the store's own error";
    }
    // The devices keep their rights in the end.
    for (int id : ids)
        ASSERT_TRUE(Users()->GrantDeviceToAdministrators(id, Device::EncodeDevice, model->GetDevice(id)->GetPID()));
}

// A change over a range of rows reports each device of the range; rows that
// stand for no device (channels) report nothing.
TEST_F(DeviceModelsTest, ChangedRangeReportsEachDevice)
{
    CDeviceManager manager(m_controller);
    CIEncodeDeviceMgrModel* model = m_controller->GetEncoderMgrModel();
    QSignalSpy changed(&manager, &CDeviceManager::SignalEncodeChanged);
    emit model->dataChanged(model->index(0, 0), model->index(2, 0));
    ASSERT_EQ(changed.count(), 3);
    std::vector<IAbstractDevice*> devices;
    manager.GetEncodeDevices(devices);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(changed.at(i).at(0).value<const IAbstractDevice*>(), devices[i]);
}

// From the synchronisation thread: each logged-in device's clock is set, the
// notices are shown on the GUI thread, the lists name every device once.
TEST_F(DeviceModelsTest, TimeSyncFromItsOwnThreadShowsNoticesOnTheGuiThread)
{
    ASSERT_TRUE(assembly::WaitFor([this] {
        std::vector<IAbstractDevice*> devices;
        CDeviceManager(m_controller).GetEncodeDevices(devices);
        for (IAbstractDevice* device : devices)
            if (device->GetLoginID() < 0)
                return false;
        return true;
    }));
    CDeviceManager manager(m_controller);
    std::vector<std::string> succeeded, failed;
    std::atomic<bool> done{false};
    std::thread sync([&] {
        manager.SyncAllDeviceTime(succeeded, failed);
        done = true;
    });
    ASSERT_TRUE(assembly::WaitFor([&] { return done.load(); }));
    sync.join();
    std::vector<int> all;
    manager.GetAllDeviceIds(all);
    EXPECT_EQ(succeeded.size() + failed.size(), all.size());
    EXPECT_GE(succeeded.size(), 3u);
    ASSERT_TRUE(assembly::WaitFor([&] { return m_sink.notices.size() == static_cast<int>(succeeded.size()); }));
    EXPECT_TRUE(m_sink.onGuiThread);
    EXPECT_TRUE(m_sink.notices.front().endsWith(" set time success."));
}

// The combination models: device rows with their buttons and kinds, the
// "Clear" row first, headings in the remote device tree, checked rows by kind.
TEST_F(DeviceModelsTest, CombinationModelsShowTheDemoDevices)
{
    CEncodeDeviceCombinationModel encode;
    ASSERT_NE(encode.GetEncodeDeviceMgrModel(), nullptr);
    EXPECT_EQ(encode.GetCascadeServerMgrModel(), nullptr); // the encode model is the last one
    ASSERT_EQ(encode.rowCount(), 3);
    for (int row = 0; row < encode.rowCount(); ++row) {
        const QModelIndex index = encode.index(row, 0);
        EXPECT_EQ(index.data(ItemKindRole).toInt(), EncodeDeviceKind);
        EXPECT_EQ(index.data(FirstButtonToolTipRole).toString(), "Refresh");
        EXPECT_EQ(index.data(SecondButtonToolTipRole).toString(), "Import to Group");
        EXPECT_GT(encode.rowCount(index), 0); // channels
    }

    CCheckedDeviceModel checked;
    EXPECT_TRUE(checked.GetCheckedEncodeDeviceIndexes().isEmpty());
    checked.SetAllCheckState(Qt::Checked);
    EXPECT_EQ(checked.GetCheckedEncodeDeviceIndexes().size(), 3);
    EXPECT_TRUE(checked.flags(checked.index(0, 0)) & Qt::ItemIsUserCheckable);
    EXPECT_EQ(checked.index(0, 0).data(CheckStateStoreRole).toInt(), Qt::Checked);

    CCombinationModelWithClearItem clear;
    clear.AddModel(new CEncodeDeviceCombinationModel(&clear));
    ASSERT_EQ(clear.rowCount(), 4);
    EXPECT_EQ(clear.index(0, 0).data(ClearItemRole).toString(), "Clear");

    CRemoteDeviceModel remote;
    ASSERT_GE(remote.rowCount(), 1);
    for (int row = 0; row < remote.rowCount(); ++row)
        EXPECT_EQ(remote.index(row, 0).data(HeadingRole).toInt(), kHeadingRow);
    EXPECT_EQ(remote.index(0, 0).data().toString(), "EncodeServers");
    EXPECT_EQ(remote.rowCount(remote.index(0, 0)), 3);

    CGroupListModel list;
    EXPECT_EQ(list.columnCount(), 3);
    list.appendRow(new QStandardItem(QIcon(":/Orka6300/Tree/Images/Public/Control/Tree/Group.png"), "x"));
    EXPECT_FALSE(list.index(0, 0).data(Qt::DecorationRole).isValid());

    CDeviceAlarmInputMgrModel alarmInputs;
    ASSERT_EQ(alarmInputs.rowCount(), 3);
    EXPECT_EQ(alarmInputs.index(2, 0).data(FirstButtonToolTipRole).toString(), "Refresh");
    EXPECT_NE(alarmInputs.GetEncodeDeviceModel(alarmInputs.index(0, 0)), nullptr);
    EXPECT_EQ(alarmInputs.GetDecodeDeviceModel(alarmInputs.index(0, 0)), nullptr);
}

// A row insertion of several device rows decorates each of them.
TEST_F(DeviceModelsTest, EveryInsertedDeviceRowGetsItsButtons)
{
    CEncodeDeviceCombinationModel encode;
    ASSERT_EQ(encode.rowCount(), 3);
    encode.invisibleRootItem()->insertRows(encode.rowCount(), DeviceRows({901, 902}));
    ASSERT_EQ(encode.rowCount(), 5);
    EXPECT_EQ(encode.index(3, 0).data(FirstButtonToolTipRole).toString(), "Refresh");
    EXPECT_EQ(encode.index(4, 0).data(FirstButtonToolTipRole).toString(), "Refresh");
}

// Group ID → its element IDs, in row order, as a group manager model shows
// them under each group's row (or under its category row of that row).
std::map<int, std::vector<int>> Shown(const QAbstractItemModel& model, int idRole, int category = -1)
{
    std::map<int, std::vector<int>> shown;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex group = model.index(row, 0);
        const QModelIndex parent = category < 0 ? group : model.index(category, 0, group);
        std::vector<int>& ids = shown[group.data(GroupIDRole).toInt()];
        for (int child = 0; child < model.rowCount(parent); ++child)
            ids.push_back(model.index(child, 0, parent).data(idRole).toInt());
    }
    return shown;
}

// The same from the entity model: the cameras, or the alarm inputs.
std::map<int, std::vector<int>> Held(bool alarmInputs = false)
{
    std::map<int, std::vector<int>> held;
    std::vector<CGroupManager::GroupRef> groups;
    GetGroupManager()->GetGroupList(groups);
    for (const auto& group : groups) {
        std::vector<int>& ids = held[group->GetID()];
        if (alarmInputs) {
            std::vector<CGroup::AlarmInputRef> inputs;
            group->GetAlarmInputList(inputs);
            for (const auto& input : inputs)
                ids.push_back(input->GetID());
            continue;
        }
        std::vector<CGroup::CameraRef> cameras;
        group->GetCameraList(cameras);
        for (const auto& camera : cameras)
            ids.push_back(camera->GetID());
    }
    return held;
}

// The group rows' IDs in row order, read without asking for anything under them.
std::vector<int> GroupRows(const QAbstractItemModel& model)
{
    std::vector<int> ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids.push_back(model.index(row, 0).data(GroupIDRole).toInt());
    return ids;
}

std::vector<int> HeldGroups()
{
    std::vector<CGroupManager::GroupRef> groups;
    GetGroupManager()->GetGroupList(groups);
    std::vector<int> ids;
    for (const auto& group : groups)
        ids.push_back(group->GetID());
    return ids;
}

// The group trees show every group with its elements: the whole-group tree
// with its two categories, the camera tree with category data on the group
// row and camera records without the device password.
TEST_F(DeviceModelsTest, GroupTreesShowTheGroupsWithTheirElements)
{
    ASSERT_TRUE(assembly::WaitFor([] { return GetGroupManager()->GetCameraCount() == 11; }));
    CGroupMgrModel whole;
    ASSERT_EQ(whole.rowCount(), 3);
    int cameras = 0;
    for (int row = 0; row < whole.rowCount(); ++row) {
        const QModelIndex group = whole.index(row, 0);
        EXPECT_EQ(group.data(ItemKindRole).toInt(), GroupKind);
        EXPECT_EQ(group.data(FirstButtonToolTipRole).toString(), "Delete");
        ASSERT_EQ(whole.rowCount(group), 2);
        const QModelIndex channels = whole.index(0, 0, group);
        EXPECT_EQ(channels.data().toString(), "Encode Channel");
        EXPECT_EQ(whole.index(1, 0, group).data().toString(), "Alarm Input");
        CGroupElementListModel* list = whole.GetElementListModel(channels);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->rowCount(), whole.rowCount(channels));
        EXPECT_EQ(whole.GetElementListModel(group), nullptr);
        EXPECT_FALSE(whole.GetCameraByIndex(channels));
        for (int c = 0; c < whole.rowCount(channels); ++c)
            EXPECT_TRUE(whole.GetCameraByIndex(whole.index(c, 0, channels)));
        cameras += whole.rowCount(channels);
    }
    EXPECT_EQ(cameras, 11);

    CEncodeGroupMgrModel encode;
    EXPECT_EQ(Shown(encode, CameraIDRole), Held());
    const QModelIndex group = encode.index(0, 0);
    EXPECT_EQ(group.data(ItemKindRole).toInt(), CameraCategoryKind);
    EXPECT_EQ(group.data(GroupCategoryRole).toString(), "-Encode Channel");
    EXPECT_EQ(group.data(SecondButtonToolTipRole).toString(), "Modify");
    const QModelIndex camera = encode.index(0, 0, group);
    EXPECT_EQ(camera.data(ItemKindRole).toInt(), CameraKind);
    EXPECT_EQ(encode.columnCount(group), 3);
    const CGroup::CameraRef entity = encode.GetCameraByIndex(camera);
    ASSERT_TRUE(entity);
    EXPECT_FALSE(entity->GetCameraInfo().loginInfo.password.empty());
    const auto record = camera.data(CameraInfoRole).value<orka6300::CameraStruct>();
    EXPECT_EQ(record.cameraID, entity->GetID());
    EXPECT_TRUE(record.loginInfo.password.empty());
    EXPECT_FALSE(encode.GetCamera(-1));

    CDecodeGroupMgrModel decode;
    EXPECT_EQ(decode.rowCount(), 3);
    EXPECT_EQ(decode.index(0, 0).data(GroupCategoryRole).toString(), "-Decode Channel");
    EXPECT_FALSE(decode.index(0, 0).data(SecondButtonToolTipRole).isValid());
}

// Notifications from the notification loop change exactly the rows they
// name, on the GUI thread: one camera moving, a device imported as a group
// with its cameras, that group deleted. The administrators' camera rights
// follow every camera row, also those arriving and leaving with their group.
TEST_F(DeviceModelsTest, GroupRowsAndCameraRightsFollowTheEntityModel)
{
    ASSERT_TRUE(assembly::WaitFor([] { return GetGroupManager()->GetCameraCount() == 11; }));
    CGroupMgr groupMgr(m_controller);
    auto* shared = qobject_cast<CEncodeGroupMgrModel*>(m_controller->GetEncodeGroupMgrModel());
    ASSERT_NE(shared, nullptr); // made by the group manager
    EXPECT_EQ(groupMgr.GetEncodeGroupMgrModel(), shared);
    CEncodeGroupMgrModel model;
    bool offThread = false;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] {
        offThread = offThread || QThread::currentThread() != QCoreApplication::instance()->thread();
    });

    std::vector<CGroupManager::GroupRef> groups;
    GetGroupManager()->GetGroupList(groups);
    std::vector<CGroup::CameraRef> first;
    groups[0]->GetCameraList(first);
    ASSERT_FALSE(first.empty());
    IAbstractDevice* recorder = m_controller->GetEncoderMgrModel()->GetDevice(
        m_controller->GetEncoderMgrModel()->index(0, 0).data(DeviceIDRole).toInt());
    ASSERT_NE(recorder, nullptr);
    std::vector<int> left;
    for (const auto& camera : first)
        left.push_back(camera->GetID());
    left.erase(left.begin());
    for (int id : left)
        ASSERT_TRUE(Users()->GrantCameraToAdministrators(id));
    ASSERT_GE(Rights(1, left.front()), 1);

    const struct
    {
        const char* name;
        std::function<WriteAnswer()> change;
        unsigned groups;
    } steps[] = {
        {"one camera moves",
         [&] { return GetGroupManager()->MoveCamera(first[0]->GetID(), groups[0]->GetID(), groups[1]->GetID(), 0); },
         3},
        {"a group leaves with its cameras", [&] { return GetGroupManager()->DeleteGroup(groups[0]->GetID()); }, 2},
        {"a group arrives with its cameras",
         [&] {
             return GetGroupManager()->ImportGroup(recorder->GetID(), recorder->GetPID(), Device::EncodeDevice, false);
         },
         3},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(step.change());
        EXPECT_TRUE(assembly::WaitFor([&] {
            return GetGroupManager()->GetGroupCount() == step.groups && Shown(model, CameraIDRole) == Held() &&
                   Shown(*shared, CameraIDRole) == Held() && Held().size() == step.groups;
        }));
    }
    for (int id : left)
        EXPECT_EQ(Rights(1, id), 0) << id;
    std::vector<int> all;
    groupMgr.GetAllCameraIds(all);
    EXPECT_EQ(all.size(), GetGroupManager()->GetCameraCount());
    const std::vector<int> imported = Held().rbegin()->second;
    EXPECT_EQ(imported.size(), first.size());
    for (int id : imported)
        EXPECT_GE(Rights(1, id), 1) << id;
    EXPECT_FALSE(offThread);
}

// A group's rows are made when first asked for: groups added, moved and
// deleted, and a camera moved into a group whose rows nobody asked for yet,
// while models (each under the model tester) only show the group rows; asked
// for then, every group shows what the entity model holds. The camera arriving
// in a group never asked for still gets the administrators' rights.
TEST_F(DeviceModelsTest, GroupsNeverAskedForShowWhatTheEntityModelHolds)
{
    ASSERT_TRUE(assembly::WaitFor([] { return GetGroupManager()->GetCameraCount() > 0; }));
    // Empty when the models load it.
    const CGroupManager::GroupRef first = GetGroupManager()->AddGroup("Never Asked A", -1);
    ASSERT_TRUE(first);
    CGroupMgr groupMgr(m_controller);
    CEncodeGroupMgrModel encode;
    CAlarmInputGroupMgrModel alarmInputs;
    CGroupMgrModel whole;
    const struct
    {
        const char* name;
        QAbstractItemModel* model;
        int idRole;
        int category;
        bool alarmInputs;
    } views[] = {
        {"the shared camera tree", groupMgr.GetEncodeGroupMgrModel(), CameraIDRole, -1, false},
        {"a camera tree", &encode, CameraIDRole, -1, false},
        {"an alarm input tree", &alarmInputs, AlarmInputIDRole, -1, true},
        {"the whole tree's cameras", &whole, CameraIDRole, 0, false},
        {"the whole tree's alarm inputs", &whole, AlarmInputIDRole, 1, true},
    };
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
    for (QAbstractItemModel* model : {views[0].model, views[1].model, views[2].model, views[3].model})
        testers.push_back(
            std::make_unique<QAbstractItemModelTester>(model, QAbstractItemModelTester::FailureReportingMode::Fatal));

    // A group holding cameras gives one away; another one goes.
    std::vector<CGroupManager::GroupRef> demo;
    GetGroupManager()->GetGroupList(demo);
    ASSERT_GE(demo.size(), 2u);
    std::vector<CGroup::CameraRef> cameras;
    const auto giving = std::find_if(demo.begin(), demo.end(), [&](const CGroupManager::GroupRef& group) {
        return group->GetCameraList(cameras) && !cameras.empty();
    });
    ASSERT_NE(giving, demo.end());
    const CGroupManager::GroupRef source = *giving;
    const CGroupManager::GroupRef doomed = giving == demo.begin() ? demo[1] : demo[0];
    const int arriving = cameras.front()->GetID();
    ASSERT_TRUE(Users()->RevokeCameraPermissions(arriving));

    const CGroupManager::GroupRef second = GetGroupManager()->AddGroup("Never Asked B", 0);
    const CGroupManager::GroupRef third = GetGroupManager()->AddGroup("Never Asked C", 1);
    ASSERT_TRUE(second && third);
    ASSERT_TRUE(GetGroupManager()->SetGroupSequence(second->GetID(), 4));
    ASSERT_TRUE(GetGroupManager()->DeleteGroup(third->GetID()));
    ASSERT_TRUE(GetGroupManager()->DeleteGroup(doomed->GetID()));
    for (const auto& view : views) {
        SCOPED_TRACE(view.name);
        EXPECT_TRUE(assembly::WaitFor([&] { return GroupRows(*view.model) == HeldGroups(); }));
    }
    // Into a group shown empty.
    ASSERT_TRUE(GetGroupManager()->MoveCamera(arriving, source->GetID(), first->GetID(), 0));
    EXPECT_TRUE(assembly::WaitFor([&] { return Rights(1, arriving) >= 1; })) << "the arriving camera's rights";
    // The empty groups' rows were never asked for by anyone.
    EXPECT_LT(encode.GetAllModels().size(), encode.rowCount());

    for (const auto& view : views) {
        SCOPED_TRACE(view.name);
        EXPECT_EQ(Shown(*view.model, view.idRole, view.category), Held(view.alarmInputs));
    }
    EXPECT_EQ(Shown(encode, CameraIDRole)[first->GetID()], std::vector<int>{arriving});
}

// The display texts of the rows the filter shows whose role holds the value.
QStringList ShownTexts(const QAbstractItemModel& model, int role, int value, const QModelIndex& parent = QModelIndex())
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        if (index.data(role) == value)
            texts << index.data().toString();
        texts << ShownTexts(model, role, value, index);
    }
    return texts;
}

// A camera or a group renamed: the group tree's filter finds the row by its
// new name and shows that name, never the old one.
TEST_F(DeviceModelsTest, TheFilterFindsAndShowsRenamedRows)
{
    ASSERT_TRUE(assembly::WaitFor([] { return GetGroupManager()->GetCameraCount() > 0; }));
    std::vector<CGroupManager::GroupRef> groups;
    GetGroupManager()->GetGroupList(groups);
    std::vector<CGroup::CameraRef> cameras;
    auto group = std::find_if(groups.begin(), groups.end(), [&](const CGroupManager::GroupRef& g) {
        return g->GetCameraList(cameras) && !cameras.empty();
    });
    ASSERT_NE(group, groups.end());
    const int cameraID = cameras[0]->GetID();
    const int groupID = (*group)->GetID();
    const QString cameraName = QString::fromStdString(cameras[0]->GetName());
    const QString groupName = QString::fromStdString((*group)->GetName());

    CGroupMgrModel tree;
    OrkaGUIToolkit::CMutilColumnFilterProxyModel filter;
    filter.setSourceModel(&tree);
    const auto shown = [&](const QString& text, int role, int id) {
        filter.SetCoustomFilter(QRegExp(text, Qt::CaseInsensitive, QRegExp::FixedString));
        return ShownTexts(filter, role, id);
    };
    ASSERT_EQ(shown(cameraName, CameraIDRole, cameraID), QStringList{cameraName});

    const struct
    {
        const char* name;
        std::function<bool(const QString&)> rename;
        QString before;
        int role, id;
    } cases[] = {
        {"a camera", [&](const QString& name) { return tree.ModifyCamera(cameraID, name); }, cameraName, CameraIDRole,
         cameraID},
        {"a group", [&](const QString& name) { return tree.ModifyGroup(groupID, name); }, groupName, GroupIDRole,
         groupID},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.rename("Quay Seven"));
        EXPECT_TRUE(assembly::WaitFor([&] { return shown("quay sev", c.role, c.id) == QStringList{"Quay Seven"}; }))
            << shown("quay sev", c.role, c.id).join(",").toStdString();
        // A group may stay for a camera its old name matches, but never under that name.
        EXPECT_FALSE(shown(c.before, c.role, c.id).contains(c.before));
        ASSERT_TRUE(c.rename(c.before));
        EXPECT_TRUE(assembly::WaitFor([&] { return shown(c.before, c.role, c.id) == QStringList{c.before}; }));
    }
}

// Models destroyed while notifications to them and their items are being
// delivered: the delivery ends before they go, and nothing reaches them after.
TEST_F(DeviceModelsTest, ModelDestroyedDuringDeliveryDoesNotCrash)
{
    ASSERT_TRUE(assembly::WaitFor([] { return GetGroupManager()->GetCameraCount() >= 10; }));
    std::vector<CGroupManager::GroupRef> groups;
    GetGroupManager()->GetGroupList(groups);
    std::vector<CGroup::CameraRef> cameras;
    groups[0]->GetCameraList(cameras);
    const std::string name = cameras[0]->GetName();
    std::atomic<bool> stop{false};
    std::thread renamer([&] {
        for (int i = 0; !stop; ++i) {
            static_cast<void>(cameras[0]->SetName(name + std::to_string(i % 7)));
            static_cast<void>(groups[0]->SetName("Renamed " + std::to_string(i % 5)));
        }
    });
    for (int round = 0; round < 30; ++round) {
        std::unique_ptr<QAbstractItemModel> model;
        if (round % 2 == 0)
            model.reset(new CGroupMgrModel);
        else
            model.reset(new CCheckedEncodeGroupModel);
        QCoreApplication::processEvents();
        model.reset();
        QCoreApplication::processEvents();
    }
    stop = true;
    renamer.join();
    EXPECT_TRUE(cameras[0]->SetName(name));
    QCoreApplication::processEvents();
}

} // namespace
