// The user interface's device and group models on the demo installation with
// the logic layer and the encoding-device plug-in running: rights that follow
// the rows of every notification, signals per row, the time synchronisation
// from its own thread, and the combination models' rows.

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

#include "tests/support/AssemblyEnvironment.h"
#include "tests/support/ClientControllerFixture.h"
#include "UiDataController/ClientConfigManager.h"
#include "UiDataController/DeviceModels.h"
#include "UiDataController/GroupModels.h"
#include "UiDataController/InformationSink.h"
#include "UiDataController/ItemRoles.h"
#include "UiDataController/PublicClientController.h"
#include "ui/OrkaApplication/InitLogicalObject.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/UserConfig.h"
#include "logical/Delegate/GroupManagerDelegate.h"
#include "logical/Delegate/ServerDelegates.h"
#include "logical/DeviceManager/DeviceManagerPluginRegistry.h"
#include "logical/Entity/GroupManager.h"
#include "logical/NetworkDataHub/NetworkDataHub.h"
#include "ui/DeviceManagement/Model/DeviceCombinationModels.h"
#include "ui/DeviceManagement/Model/DeviceListModels.h"
#include "ui/DeviceManagement/Model/DeviceManager.h"
#include "ui/DeviceManagement/Model/GroupMgr.h"

using namespace orka6300;
using namespace UiDataController;

namespace {

class DeviceModelsTest : public ClientControllerFixture
{
protected:
    void SetUp() override
    {
        ClientControllerFixture::SetUp();
        EnsureUser("admin1", "Admin.Pass1", 1);
        ASSERT_TRUE(assembly::WaitFor([this] { return m_controller->GetEncoderMgrModel()->rowCount() == 3; }));
    }

    // Permission rows of the kind on the object, over all users.
    static int Rights(int type, int id)
    {
        return std::stoi(assembly::QueryText("System", "SELECT COUNT(*) FROM UserPermission WHERE PermissionType=" +
                                                           std::to_string(type) + " AND IParam=" +
                                                           std::to_string(id)));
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
        std::vector<int> rows;
    } cases[] = {
        {"one row", {ids[0]}},
        {"several rows", {ids[0], ids[1], ids[2]}},
    };
    CIEncodeDeviceMgrModel* model = m_controller->GetEncoderMgrModel();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int id : c.rows)
            Users()->RevokeDevicePermissions(id, Device::EncodeDevice, model->GetDevice(id)->GetPID());
        QSignalSpy inserted(&manager, &CDeviceManager::SignalInsertEncode);
        QSignalSpy removed(&manager, &CDeviceManager::SignalRemoveEncode);
        const int row = model->rowCount();
        model->invisibleRootItem()->insertRows(row, DeviceRows(c.rows));
        EXPECT_EQ(inserted.count(), static_cast<int>(c.rows.size()));
        for (int id : c.rows) {
            EXPECT_GE(Rights(100, id), 1) << id;
            EXPECT_GE(Rights(101, id), 1) << id;
        }
        model->removeRows(row, static_cast<int>(c.rows.size()));
        EXPECT_EQ(removed.count(), static_cast<int>(c.rows.size()));
        for (int id : c.rows)
            EXPECT_EQ(Rights(100, id), 0) << id;
    }
    // The devices keep their rights in the end.
    for (int id : ids)
        Users()->GrantDeviceToAdministrators(id, Device::EncodeDevice, model->GetDevice(id)->GetPID());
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
    bool done = false;
    std::thread sync([&] {
        manager.SyncAllDeviceTime(succeeded, failed);
        done = true;
    });
    ASSERT_TRUE(assembly::WaitFor([&] { return done; }));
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
    CIEncodeDeviceMgrModel* source = encode.GetEncodeDeviceMgrModel();
    ASSERT_NE(source, nullptr);
    source->invisibleRootItem()->insertRows(source->rowCount(), DeviceRows({901, 902}));
    ASSERT_EQ(encode.rowCount(), 5);
    EXPECT_EQ(encode.index(3, 0).data(FirstButtonToolTipRole).toString(), "Refresh");
    EXPECT_EQ(encode.index(4, 0).data(FirstButtonToolTipRole).toString(), "Refresh");
}

} // namespace
