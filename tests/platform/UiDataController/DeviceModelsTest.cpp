// The device, board and group models' rows over small fake managers: rows
// in ID (or the manager's) order as devices and groups come, go and move,
// look-ups by ID that name the right row afterwards, and notices applied to
// the row of their device.

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <gtest/gtest.h>

#include "UiDataController/DeviceModels.h"
#include "UiDataController/GroupModels.h"
#include "UiDataController/ItemRoles.h"
#include "logical/Delegate/GroupInterfaces.h"
#include "tests/support/FakeDevices.h"

using namespace UiDataController;

namespace {

using Kind = orka6300::IDeviceListObserver::Kind;

// A device with no behaviour of its own: Login and Refresh return false and change nothing. A test
// plays a login or a rename by writing loginID or name directly and then sending
// DeviceStateChanged through the manager.
class CDevice : public orka6300::IAbstractDevice
{
public:
    // The name has the same form that CEncodeManager::Add passes to the base fake, so the two
    // records of one device agree until a test changes the name here.
    explicit CDevice(int id) : id(id), name("Recorder " + std::to_string(id)) {}
    std::string GetPID() const override { return "EncodeDevicePlugin"; }
    int GetID() const override { return id; }
    std::string GetName() const override { return name; }
    int GetDeviceType() const override { return orka6300::Device::EncodeDevice; }
    int GetDeviceSubType() const override { return 0; }
    DeviceLoginInfo GetLoginInfo() const override { return DeviceLoginInfo(); }
    int GetLoginID() const override { return loginID; }
    std::string GetSerialNo() const override { return "SN"; }
    int GetChannelCount() const override { return 0; }
    int GetStartChannel() const override { return 1; }
    bool Login() override { return false; }
    void Logout() override {}
    // Derived from loginID, so the two cannot disagree: -1 is logged out, and writing 99 alone
    // makes the device count as logged in.
    bool IsLogin() const override { return loginID != -1; }
    bool Refresh() override { return false; }
    bool GetDeviceFlag() const override { return false; }
    bool GetRecordParam(void*, int) override { return false; }
    orka6300::WriteAnswer SetRecordParam(int, const void*) override { return orka6300::WriteAnswer::Code(2); }
    bool IsAutoGuard() const override { return false; }
    orka6300::WriteAnswer SetAutoGuard(bool) override { return orka6300::WriteAnswer::Code(2); }

    const int id;
    std::string name;
    int loginID = -1;
};

// Notices go to the one observer, as the plug-in's device list sends them.
template <class Manager>
class CNotifying : public Manager
{
public:
    // There is one slot, so a second registration replaces the first without a word. Give each
    // manager to one model at a time, or the earlier model stops getting notices.
    bool AddDeviceListObserver(orka6300::IDeviceListObserver* o) override
    {
        observer = o;
        return true;
    }
    // The argument is ignored and the slot emptied whoever asks. A Notify after this fails at its
    // assertion.
    bool RemoveDeviceListObserver(orka6300::IDeviceListObserver*) override
    {
        observer = nullptr;
        return true;
    }
    // Handed over as from the plug-in's thread, then taken on this one.
    void Notify(int kind, int deviceID)
    {
        // ASSERT_NE leaves only this function, which has to return void for it; the calling test
        // runs on with the failure recorded.
        ASSERT_NE(observer, nullptr);
        observer->OnDeviceListChanged(orka6300::IDeviceListObserver::Param(kind, deviceID));
        // Work queued for this thread is delivered before Notify returns, so a test can check the
        // rows in its next statement without waiting.
        QCoreApplication::processEvents();
    }

    orka6300::IDeviceListObserver* observer = nullptr;
};

// Recorders with channels and a device list in ascending ID order.
class CEncodeManager : public CNotifying<entitytest::FakeEncodeManager>
{
public:
    // Enters the device twice: in the base fake, which holds its channels, and in listed, which
    // the look-ups here read. Adding an ID again replaces its CDevice, and references returned
    // earlier for that ID then dangle.
    CDevice& Add(int id, int channels)
    {
        AddDevice(id, "Recorder " + std::to_string(id), channels, 0);
        return *(listed[id] = std::make_unique<CDevice>(id));
    }
    // Takes the device out of both records, so list, look-up and channels agree that it is gone.
    // The CDevice is destroyed here, before the test sends DeviceRemoved, so pointers handed out
    // for it are already dead when the notice arrives. An unknown ID changes nothing.
    void Remove(int id)
    {
        listed.erase(id);
        devices.erase(std::remove_if(devices.begin(), devices.end(),
                                     [id](const auto& device) { return device->data.deviceID == id; }),
                      devices.end());
    }
    bool GetDeviceList(std::vector<orka6300::IAbstractDevice*>& out) override
    {
        out.clear();
        // The map walks its keys in ascending order whatever the order of the Add calls: 2, 5, 9
        // and then 7, 1, 12 come out as 1, 2, 5, 7, 9, 12. The pointers are lent; listed keeps
        // ownership.
        for (auto& entry : listed)
            out.push_back(entry.second.get());
        return true;
    }
    orka6300::IAbstractDevice* GetAbstractDevice(int id) override
    {
        auto it = listed.find(id);
        return it == listed.end() ? nullptr : it->second.get();
    }
    // Nothing is freed, since GetAbstractDevice lends pointers that listed owns. Deleting here
    // would destroy the device a second time later.
    bool ReleaseAbstractDevice(orka6300::IAbstractDevice*) override { return true; }

    std::map<int, std::unique_ptr<CDevice>> listed;
};

// Cascading servers whose boards stand as the model's rows; a server gone stays an object.
class CCascadeManager : public CNotifying<entitytest::FakeCascadingManager>
{
public:
    bool GetDeviceList(std::vector<orka6300::IAbstractDevice*>& out) override
    {
        entitytest::FakeCascadingManager::GetDeviceList(out);
        // Filters what the base fake has just listed, so a server in gone vanishes from the list
        // while its object and boards live on in the base.
        out.erase(std::remove_if(out.begin(), out.end(), [this](auto* d) { return gone.count(d->GetID()) != 0; }),
                  out.end());
        return true;
    }
    orka6300::IAbstractDevice* GetAbstractDevice(int id) override
    {
        return gone.count(id) != 0 ? nullptr : entitytest::FakeCascadingManager::GetAbstractDevice(id);
    }
    bool GetEncodeSubsystems(std::vector<orka6300::IAbstractDeviceElement*>& out, int serverID) override
    {
        // For a server that is gone the base is not asked at all: the answer is false and out
        // keeps whatever it held.
        return gone.count(serverID) == 0 && entitytest::FakeCascadingManager::GetEncodeSubsystems(out, serverID);
    }

    // Inserting an ID here before sending DeviceRemoved is how a test removes a server; the list,
    // the look-up and the encoding boards all consult this set.
    std::set<int> gone;
};

// The top-level rows' values of the role, in row order.
std::vector<int> Column(const QAbstractItemModel& model, int role)
{
    // A row without the role counts as 0, because toInt on an invalid QVariant gives 0. That is
    // why unticked rows appear as 0 in the check state column; to tell an absent value from a
    // stored 0, test isValid on the data itself.
    std::vector<int> values;
    for (int row = 0; row < model.rowCount(); ++row)
        values.push_back(model.index(row, 0).data(role).toInt());
    return values;
}

// Every listed device's look-up names its own row.
void ExpectLookUps(CIDeviceListModel& model, const std::vector<int>& ids)
{
    // Goes from ID to index and back to ID, by way of the row's data, the device model and the
    // device. A row number left stale by an insertion or removal above it would name a neighbour
    // and fail here. The assertions stop the helper before a null pointer is used.
    for (int id : ids) {
        const QModelIndex index = model.GetDeviceIndex(id);
        ASSERT_TRUE(index.isValid()) << id;
        EXPECT_EQ(index.data(DeviceIDRole).toInt(), id);
        ASSERT_NE(model.GetDeviceModel(index), nullptr);
        EXPECT_EQ(model.GetDeviceModel(index)->GetDeviceID(), id);
        ASSERT_NE(model.GetDevice(id), nullptr);
        EXPECT_EQ(model.GetDevice(id)->GetID(), id);
    }
}

// Follows the rows through insertions and removals at the front, in the middle and at the end,
// checking the look-ups after each round because every row below a change gets a new number.
TEST(DeviceModelsTest, DeviceRowsStayInIdOrderAsDevicesComeAndGo)
{
    // Declared before the model, so it is destroyed after it: the model still has a live manager
    // while it is being torn down.
    CEncodeManager manager;
    for (int id : {2, 5, 9})
        manager.Add(id, 1);
    CIEncodeDeviceMgrModel model(EncodeDeviceParam{true, true, false}, &manager);
    EXPECT_EQ(Column(model, DeviceIDRole), (std::vector<int>{2, 5, 9}));

    // Before the first, between two, after the last.
    for (int id : {7, 1, 12}) {
        // The manager has to know the device before the notice goes out, since the notice carries
        // only a kind and an ID and the rest must be read back from the manager.
        manager.Add(id, 1);
        manager.Notify(Kind::DeviceAdded, id);
    }
    EXPECT_EQ(Column(model, DeviceIDRole), (std::vector<int>{1, 2, 5, 7, 9, 12}));
    ExpectLookUps(model, {1, 2, 5, 7, 9, 12});
    // A second notice of a device shown adds no row.
    manager.Notify(Kind::DeviceAdded, 7);
    EXPECT_EQ(model.rowCount(), 6);

    // Takes one from the middle, then the first, then the last: 1, 2, 5, 7, 9, 12 loses 5, 1 and
    // 12 and leaves 2, 7, 9.
    for (int id : {5, 1, 12}) {
        manager.Remove(id);
        manager.Notify(Kind::DeviceRemoved, id);
    }
    EXPECT_EQ(Column(model, DeviceIDRole), (std::vector<int>{2, 7, 9}));
    ExpectLookUps(model, {2, 7, 9});
    // 1, 5 and 12 were shown and removed, 40 was never there; both kinds must give an invalid
    // index and a null device.
    for (int id : {1, 5, 12, 40}) {
        EXPECT_FALSE(model.GetDeviceIndex(id).isValid()) << id;
        EXPECT_EQ(model.GetDevice(id), nullptr) << id;
    }
    // Notices of devices the model does not show change nothing.
    manager.Notify(Kind::DeviceRemoved, 40);
    manager.Notify(Kind::DeviceStateChanged, 40);
    EXPECT_EQ(Column(model, DeviceIDRole), (std::vector<int>{2, 7, 9}));
    EXPECT_EQ(model.GetAllDeviceModels().size(), 3);
}

// The load's notices counted from the start: a device model that connects
// before it fills its rows, as a view over the model would see them.
class CCountedLoad : public CIDeviceListModel
{
public:
    explicit CCountedLoad(orka6300::IAbstractDeviceList* list)
        : CIDeviceListModel(list, EncodeDeviceKind, DeviceIDRole, nullptr)
    {
        // first and last are both inclusive, hence the + 1: rows 0 to 9999 count as 10000. The
        // parent is not looked at, so channel rows inserted under a device would be counted too.
        connect(this, &QAbstractItemModel::rowsInserted,
                [this](const QModelIndex&, int first, int last) { insertions.push_back(last - first + 1); });
        connect(this, &QAbstractItemModel::modelReset, [this] { ++resets; });
        Load();
    }
    // Called while this object is still whole. The lambdas above write to insertions and resets,
    // which are destroyed before the base class destructor begins.
    ~CCountedLoad() override { StopNotices(); }

    std::vector<int> insertions; // rows a notice
    int resets = 0;
};

// The manager lists its devices last first.
class CReversedManager : public CEncodeManager
{
public:
    bool GetDeviceList(std::vector<orka6300::IAbstractDevice*>& out) override
    {
        CEncodeManager::GetDeviceList(out);
        // Turns the ascending list round, so a model that merely kept the manager's order would
        // show 10000 first and fail the ID order check.
        std::reverse(out.begin(), out.end());
        return true;
    }
};

// 10,000 devices, as a large installation starts with, come in one
// insertion in ID order, whatever order the manager lists them in.
TEST(DeviceModelsTest, LoadInsertsEveryDeviceAtOnce)
{
    CReversedManager manager;
    std::vector<int> ids;
    for (int id = 1; id <= 10000; ++id) {
        // No channels, so that the insertions counted are those of device rows alone.
        manager.Add(id, 0);
        ids.push_back(id);
    }
    CCountedLoad model(&manager);
    // The braces make a vector with the single element 10000, not one of 10000 zeros: exactly one
    // insertion, covering all the rows. A load that inserted device by device would give 10000
    // entries of 1.
    EXPECT_EQ(model.insertions, std::vector<int>{10000});
    EXPECT_EQ(model.resets, 0);
    EXPECT_EQ(Column(model, DeviceIDRole), ids);
    ExpectLookUps(model, {1, 5000, 10000});
    EXPECT_EQ(model.index(9999, 0).data().toString(), "Recorder 10000");
}

// Changes one device among fifty and then reads all fifty, so a notice applied to the wrong row,
// or to more rows than its own, shows up as well as one that is lost.
TEST(DeviceModelsTest, NoticesChangeTheRowOfTheirDevice)
{
    CEncodeManager manager;
    for (int id = 1; id <= 50; ++id)
        manager.Add(id, 2);
    CIEncodeDeviceMgrModel model(EncodeDeviceParam{true, true, false}, &manager);
    QSignalSpy changed(&model, &CIDeviceListModel::SignalDeviceStateChanged);

    // Logged in under a new name.
    manager.listed[37]->loginID = 99;
    manager.listed[37]->name = "Gate";
    manager.Notify(Kind::DeviceStateChanged, 37);
    // Login and name changed together but one notice was sent, so one signal is expected, carrying
    // the device's ID.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().first().toInt(), 37);
    for (int id = 1; id <= 50; ++id) {
        const QModelIndex row = model.GetDeviceIndex(id);
        const int login = id == 37 ? 99 : -1;
        EXPECT_EQ(row.data(LoginIDRole).toInt(), login) << id;
        EXPECT_EQ(row.data().toString(), id == 37 ? "Gate" : QString("Recorder %1").arg(id)) << id;
        // Asserted before the children are read: each channel row must repeat the login of its
        // device, 99 under device 37 and -1 under the others.
        ASSERT_EQ(model.rowCount(row), 2) << id;
        for (int child = 0; child < 2; ++child)
            EXPECT_EQ(model.index(child, 0, row).data(LoginIDRole).toInt(), login) << id;
    }

    // Channels reported again: only that device's children change.
    manager.Find(20)->channels.push_back(
        std::make_unique<entitytest::FakeChannel>(manager.Find(20)->data, 20 * 1000 + 2, 3));
    manager.Notify(Kind::ChannelsChanged, 20);
    for (int id = 1; id <= 50; ++id)
        EXPECT_EQ(model.rowCount(model.GetDeviceIndex(id)), id == 20 ? 3 : 2) << id;
    // Channel IDs here are the device ID times 1000 plus the position from zero, so the third
    // channel of device 20 is 20002, in row 2.
    EXPECT_EQ(model.index(2, 0, model.GetDeviceIndex(20)).data(ChannelIDRole).toInt(), 20 * 1000 + 2);
}

// What pages write into the rows (check states, buttons) stays with its
// device and channel while other devices come and go around them.
TEST(DeviceModelsTest, WrittenRolesStayWithTheirRowsAsDevicesComeAndGo)
{
    CEncodeManager manager;
    for (int id : {2, 5, 9})
        manager.Add(id, 2);
    CIEncodeDeviceMgrModel model(EncodeDeviceParam{true, true, false}, &manager);
    // Qt's tester checks the model's indexes, parents and row signals on each change, and in Fatal
    // mode a violation ends the test program instead of failing one expectation.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_TRUE(model.setData(model.GetDeviceIndex(5), Qt::Checked, CheckStateStoreRole));
    // A persistent index follows its item. Device 9 starts in row 2, moves to 3 when 7 comes, to 4
    // when 1 comes and back to 3 when 2 goes, and this index must still name its second channel.
    const QPersistentModelIndex channel = model.index(1, 0, model.GetDeviceIndex(9));
    ASSERT_TRUE(model.setData(channel, Qt::Checked, CheckStateStoreRole));
    // Created after the two check states were written, so that only the button writes below are
    // counted.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    const QMap<int, QVariant> buttons{{FirstButtonToolTipRole, "Refresh"}, {SecondButtonToolTipRole, "Import"}};
    ASSERT_TRUE(model.setItemData(model.GetDeviceIndex(9), buttons));
    // Writing equal values still answers true, though it must announce no change.
    ASSERT_TRUE(model.setItemData(model.GetDeviceIndex(9), buttons));
    EXPECT_EQ(changed.count(), 1) << "one change for the roles written together, none for the same again";

    for (int id : {7, 1}) {
        manager.Add(id, 2);
        manager.Notify(Kind::DeviceAdded, id);
    }
    manager.Remove(2);
    manager.Notify(Kind::DeviceRemoved, 2);
    // The refresh after this notice has to bring in the new login while leaving alone the roles
    // that were written from outside.
    manager.listed[9]->loginID = 4;
    manager.Notify(Kind::DeviceStateChanged, 9);

    EXPECT_EQ(Column(model, DeviceIDRole), (std::vector<int>{1, 5, 7, 9}));
    EXPECT_EQ(Column(model, CheckStateStoreRole), (std::vector<int>{0, Qt::Checked, 0, 0}));
    const QModelIndex nine = model.GetDeviceIndex(9);
    EXPECT_EQ(nine.data(FirstButtonToolTipRole).toString(), "Refresh");
    EXPECT_EQ(nine.data(DeviceIDRole).toInt(), 9) << "kept beside the roles written";
    EXPECT_EQ(nine.data().toString(), "Recorder 9");
    ASSERT_TRUE(channel.isValid());
    EXPECT_EQ(channel.parent(), nine);
    EXPECT_EQ(channel.data(ChannelIDRole).toInt(), 9 * 1000 + 1);
    EXPECT_EQ(channel.data(CheckStateStoreRole).toInt(), Qt::Checked);
    EXPECT_EQ(channel.data(LoginIDRole).toInt(), 4);
    // Writing nothing takes the role out.
    ASSERT_TRUE(model.setData(model.GetDeviceIndex(5), QVariant(), CheckStateStoreRole));
    // Checked with isValid because a stored 0 would also read as unticked; the role itself must be
    // gone.
    EXPECT_FALSE(model.GetDeviceIndex(5).data(CheckStateStoreRole).isValid());
}

// A device's channel rows read for the first time after its notices show
// what those notices told: a picture taken is there, channels reported
// again await theirs.
TEST(DeviceModelsTest, ChannelRowsReadLateShowTheNoticesBeforeThem)
{
    QTemporaryFile picture;
    // The file gets its name only once it is opened, and it exists until picture is destroyed,
    // which covers all the cases.
    ASSERT_TRUE(picture.open());
    const struct
    {
        const char* name;
        std::vector<Kind> notices;
        bool shown;
    } cases[] = {
        {"pictures taken", {Kind::PicturesTaken}, true},
        {"channels reported after the pictures", {Kind::PicturesTaken, Kind::ChannelsChanged}, false},
        {"pictures taken after the channels reported", {Kind::ChannelsChanged, Kind::PicturesTaken}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CEncodeManager manager;
        manager.Add(3, 2);
        CIEncodeDeviceMgrModel model(EncodeDeviceParam{true, true, false}, &manager);
        // Both channels count as taken but only the first gets a path, so the second is the
        // control: a notice alone must not make a picture appear.
        for (auto& channel : manager.Find(3)->channels)
            channel->pictureTaken = true;
        manager.Find(3)->channels[0]->picturePath = picture.fileName().toStdString();
        for (Kind notice : c.notices)
            manager.Notify(notice, 3);
        const QModelIndex device = model.GetDeviceIndex(3);
        // The first time the channel rows are asked for, after all the notices. Reading them
        // earlier would test how existing rows are updated instead.
        ASSERT_EQ(model.rowCount(device), 2);
        const QVariant shown = model.index(0, 0, device).data(SnapshotPathRole);
        // In the second case the manager still holds the path and the taken flag, yet nothing may
        // be shown: the later ChannelsChanged outdates the picture told before it.
        EXPECT_EQ(shown.isValid(), c.shown);
        if (c.shown) {
            EXPECT_EQ(shown.toString(), picture.fileName());
        }
        EXPECT_FALSE(model.index(1, 0, device).data(SnapshotPathRole).isValid()) << "no file yet: awaited";
    }
}

// The notices name a server while the rows are its boards, so one notice adds, replaces or removes
// a run of rows. Server 20 starts with no board and thus no row, which leaves the model to find
// its place from the servers around it.
TEST(DeviceModelsTest, BoardRowsOfAServerStayTogetherInServerOrder)
{
    CCascadeManager manager;
    for (int id : {10, 20, 30})
        manager.AddServer(id, "Server " + std::to_string(id));
    manager.AddEncodeSubsystem(10, 101, "Board 101", 1);
    manager.AddEncodeSubsystem(10, 102, "Board 102", 1);
    manager.AddEncodeSubsystem(30, 301, "Board 301", 1);
    // Server rows left out: the encoding boards are the rows.
    CICascadeServerManagerModel model(CascadeServerParam{false, true, false, false, false}, &manager);
    EXPECT_EQ(Column(model, DeviceIDRole), (std::vector<int>{101, 102, 301}));
    EXPECT_EQ(Column(model, CascadeServerIDRole), (std::vector<int>{10, 10, 30}));

    manager.AddServer(25, "Server 25");
    manager.AddEncodeSubsystem(25, 251, "Board 251", 1);
    manager.AddEncodeSubsystem(25, 252, "Board 252", 1);
    // Boards 251 and 252 must land between 102 and 301 although server 25 was added last, as 25
    // sorts before 30.
    manager.Notify(Kind::DeviceAdded, 25);
    EXPECT_EQ(Column(model, DeviceIDRole), (std::vector<int>{101, 102, 251, 252, 301}));

    // A board of the server that had none goes in its place in server order.
    manager.AddEncodeSubsystem(20, 201, "Board 201", 1);
    manager.Notify(Kind::ChannelsChanged, 20);
    EXPECT_EQ(Column(model, DeviceIDRole), (std::vector<int>{101, 102, 201, 251, 252, 301}));
    EXPECT_EQ(Column(model, CascadeServerIDRole), (std::vector<int>{10, 10, 20, 25, 25, 30}));

    manager.gone.insert(10);
    manager.Notify(Kind::DeviceRemoved, 10);
    EXPECT_EQ(Column(model, DeviceIDRole), (std::vector<int>{201, 251, 252, 301}));
    // The boards of a server reported again replace its rows where they stood.
    manager.Notify(Kind::ChannelsChanged, 25);
    // The list is the same as before the notice: the boards of server 25 are neither doubled nor
    // moved behind 301.
    EXPECT_EQ(Column(model, DeviceIDRole), (std::vector<int>{201, 251, 252, 301}));
    manager.gone.insert(25);
    manager.Notify(Kind::DeviceRemoved, 25);
    EXPECT_EQ(Column(model, DeviceIDRole), (std::vector<int>{201, 301}));
    EXPECT_EQ(Column(model, CascadeServerIDRole), (std::vector<int>{20, 30}));
}

// Groups in the manager's order; notices of additions, moves and deletions.
class CGroup : public orka6300::IGroup
{
public:
    explicit CGroup(int id) : id(id) {}
    int GetID() const override { return id; }
    std::string GetName() const override { return "Group " + std::to_string(id); }
    GroupIdName GetIDAndName() const override { return GroupIdName(id, GetName()); }
    // Observers are accepted but not kept, so a group never sends notices of its own; changes come
    // only through CGroupManager::Notify.
    bool AddObserver(orka6300::IGroupObserver*) override { return true; }
    bool RemoveObserver(orka6300::IGroupObserver*) override { return true; }
    bool RemoveObserverAndWait(orka6300::IGroupObserver*) override { return true; }

    const int id;
};

// The vector order is the whole state: the list, the look-up and the names are all derived from
// it. The camera, alarm input and decode output calls answer false or null, so the groups have no
// content.
class CGroupManager : public orka6300::IGroupManager
{
public:
    bool GetGroupInfoList(std::vector<GroupIdName>& groups) override
    {
        groups.clear();
        for (int id : order)
            groups.emplace_back(id, "Group " + std::to_string(id));
        return true;
    }
    bool GetGroupInfo(GroupIdName&, int) override { return false; }
    orka6300::IGroup* GetGroup(int groupID) override
    {
        // Each call for a listed ID makes a new CGroup that the caller owns and must hand back to
        // ReleaseGroup. Two calls for one ID give different pointers, so the tests compare IDs.
        return std::find(order.begin(), order.end(), groupID) == order.end() ? nullptr : new CGroup(groupID);
    }
    bool GetGroupList(std::vector<orka6300::IGroup*>&) override { return false; }
    bool ReleaseGroup(orka6300::IGroup* group) override
    {
        delete group;
        return true;
    }
    bool GetCameraInfoList(std::vector<orka6300::CameraStruct>&, int) override { return false; }
    bool GetCameraInfo(orka6300::CameraStruct&, int) override { return false; }
    orka6300::ICamera* GetCamera(int) override { return nullptr; }
    bool GetCameraList(std::vector<orka6300::ICamera*>&, int) override { return false; }
    bool ReleaseCamera(orka6300::ICamera*) override { return false; }
    bool GetAlarmInputInfoList(std::vector<orka6300::AlarmInputStruct>&, int) override { return false; }
    bool GetAlarmInputInfo(orka6300::AlarmInputStruct&, int) override { return false; }
    orka6300::IAlarmInput* GetAlarmInput(int) override { return nullptr; }
    bool GetAlarmInputList(std::vector<orka6300::IAlarmInput*>&, int) override { return false; }
    bool ReleaseAlarmInput(orka6300::IAlarmInput*) override { return false; }
    bool GetDecodeOutputInfoList(std::vector<orka6300::DecodeOutputStruct>&, int) override { return false; }
    bool GetDecodeOutputInfo(orka6300::DecodeOutputStruct&, int) override { return false; }
    orka6300::IDecodeOutput* GetDecodeOutput(int) override { return nullptr; }
    bool GetDecodeOutputList(std::vector<orka6300::IDecodeOutput*>&, int) override { return false; }
    bool ReleaseDecodeOutput(orka6300::IDecodeOutput*) override { return false; }
    bool AddObserver(orka6300::IGroupManagerObserver* o) override
    {
        observer = o;
        return true;
    }
    bool RemoveObserver(orka6300::IGroupManagerObserver*) override
    {
        observer = nullptr;
        return true;
    }
    // There is nothing to wait for, because Notify calls the observer on the calling thread.
    bool RemoveObserverAndWait(orka6300::IGroupManagerObserver* o) override { return RemoveObserver(o); }

    void Notify(int kind, int groupID)
    {
        ASSERT_NE(observer, nullptr);
        orka6300::IGroupManagerObserver::Param param(kind);
        param.groupID = groupID;
        observer->GroupManagerStateChanged(param);
        QCoreApplication::processEvents();
    }

    // Tests set this before each notice. A notice says only which group changed; its new place has
    // to be read from here.
    std::vector<int> order;
    orka6300::IGroupManagerObserver* observer = nullptr;
};

void ExpectGroupLookUps(CIGroupManagerModel& model, const std::vector<int>& ids)
{
    EXPECT_EQ(Column(model, GroupIDRole), ids);
    for (std::size_t row = 0; row < ids.size(); ++row) {
        const QModelIndex index = model.GetGroupIndexByGroupID(ids[row]);
        // An invalid index has row -1, so this also catches a group that is not found.
        EXPECT_EQ(index.row(), int(row)) << ids[row];
        ASSERT_NE(model.GetGroupModel(ids[row]), nullptr);
        EXPECT_EQ(model.GetGroupModel(ids[row])->GroupID(), ids[row]);
        ASSERT_NE(model.GetGroup(index), nullptr);
        EXPECT_EQ(model.GetGroup(index)->GetID(), ids[row]);
    }
}

// Every step gives the manager its new order first and then sends the notice, and compares all
// rows and look-ups, not only those of the group named.
TEST(DeviceModelsTest, GroupRowsFollowTheManagersOrder)
{
    CGroupManager manager;
    manager.order = {1, 2, 3, 4, 5};
    CIGroupManagerModel model(&manager);
    ExpectGroupLookUps(model, {1, 2, 3, 4, 5});

    using GroupKind = orka6300::IGroupManagerObserver::Kind;
    manager.order = {1, 2, 6, 3, 4, 5};
    manager.Notify(GroupKind::GroupAdded, 6);
    ExpectGroupLookUps(model, {1, 2, 6, 3, 4, 5});
    manager.order = {7, 1, 2, 6, 3, 4, 5};
    manager.Notify(GroupKind::GroupAdded, 7);
    ExpectGroupLookUps(model, {7, 1, 2, 6, 3, 4, 5});

    // Moves to the end, to the front and into the middle.
    manager.order = {1, 2, 6, 3, 4, 5, 7};
    manager.Notify(GroupKind::GroupMoved, 7);
    ExpectGroupLookUps(model, {1, 2, 6, 3, 4, 5, 7});
    manager.order = {4, 1, 2, 6, 3, 5, 7};
    manager.Notify(GroupKind::GroupMoved, 4);
    ExpectGroupLookUps(model, {4, 1, 2, 6, 3, 5, 7});
    // Group 2 goes down from row 2 to row 4, past 6 and 3, which each move up by one.
    manager.order = {4, 1, 6, 3, 2, 5, 7};
    manager.Notify(GroupKind::GroupMoved, 2);
    ExpectGroupLookUps(model, {4, 1, 6, 3, 2, 5, 7});

    // Both groups leave the manager before the first notice, so while the deletion of 3 is handled
    // the model still has a row for 5 that the manager no longer lists.
    manager.order = {4, 1, 6, 2, 7};
    manager.Notify(GroupKind::GroupDeleted, 3);
    manager.Notify(GroupKind::GroupDeleted, 5);
    ExpectGroupLookUps(model, {4, 1, 6, 2, 7});
    for (int gone : {3, 5}) {
        EXPECT_FALSE(model.GetGroupIndexByGroupID(gone).isValid());
        EXPECT_EQ(model.GetGroupModel(gone), nullptr);
    }
    EXPECT_EQ(model.GetAllGroupModels().size(), 5);
}

// The load's top-level notices counted from the start, as a view over the
// model would see them.
class CCountedGroupLoad : public CIGroupManagerModel
{
public:
    explicit CCountedGroupLoad(orka6300::IGroupManager* manager) : CIGroupManagerModel(manager, nullptr, NoGroups())
    {
        // Connected before LoadGroups runs, or the load's own insertion would be missed.
        // Insertions below a group are left out by the parent check.
        connect(this, &QAbstractItemModel::rowsInserted, [this](const QModelIndex& parent, int first, int last) {
            if (!parent.isValid())
                insertions.push_back(last - first + 1);
        });
        LoadGroups();
    }

    std::vector<int> insertions; // rows a notice
};

// 10,000 groups come in one insertion, in the manager's order: a notice a
// group made a start with many groups grow with their square. The groups
// added later still come one a notice, at their place.
TEST(DeviceModelsTest, LoadInsertsEveryGroupAtOnce)
{
    CGroupManager manager;
    // IDs descend, so a model that sorted by ID would fail: ID 10000 is in row 0, 5000 in row 5000
    // and 1 in row 9999, which is row 10000 - id.
    for (int id = 10000; id >= 1; --id)
        manager.order.push_back(id);
    CCountedGroupLoad model(&manager);
    EXPECT_EQ(model.insertions, std::vector<int>{10000});
    EXPECT_EQ(Column(model, GroupIDRole), manager.order);
    for (int id : {10000, 5000, 1}) {
        const QModelIndex index = model.GetGroupIndexByGroupID(id);
        EXPECT_EQ(index.row(), 10000 - id);
        ASSERT_NE(model.GetGroup(index), nullptr);
        EXPECT_EQ(model.GetGroup(index)->GetID(), id);
    }

    // Drops the entry of the load, so the next comparison sees only what the added group causes.
    model.insertions.clear();
    manager.order.insert(manager.order.begin() + 1, 10001);
    manager.Notify(orka6300::IGroupManagerObserver::GroupAdded, 10001);
    EXPECT_EQ(model.insertions, std::vector<int>{1});
    EXPECT_EQ(model.GetGroupIndexByGroupID(10001).row(), 1);
    // The insertion at row 1 pushes every group below it down by one, so ID 1 goes from row 9999
    // to row 10000 and its look-up has to follow.
    EXPECT_EQ(model.GetGroupIndexByGroupID(1).row(), 10000);
}

} // namespace
