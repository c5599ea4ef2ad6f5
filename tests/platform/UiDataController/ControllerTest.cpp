// The client controller on the demo installation with the logic layer and
// the encoding-device plug-in running: rights of the user logged in now, one
// log row per write, device models that follow their devices, and alarm
// starts and stops as client alarm events on the GUI thread.

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

#include "tests/support/AssemblyEnvironment.h"
#include "tests/support/ClientControllerFixture.h"
#include "tests/support/FaultVfs.h"
#include "tests/support/StoreRefusalText.h"
#include "Base/TimeUtil.h"
#include "UiDataController/ClientAlarmEvent.h"
#include "UiDataController/ClientConfigManager.h"
#include "UiDataController/DeviceModels.h"
#include "UiDataController/GroupModels.h"
#include "UiDataController/InformationSink.h"
#include "UiDataController/ItemRoles.h"
#include "UiDataController/PublicClientController.h"
#include "VexNetSDK/VexNetSDK.h"
#include "VexNetSDK/VexSim.h"
#include "logical/Alarm/AlarmType.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/EmailConfig.h"
#include "logical/Config/Permission.h"
#include "logical/Config/UserConfig.h"
#include "logical/Delegate/GroupManagerDelegate.h"
#include "logical/Delegate/ServerDelegates.h"
#include "logical/DeviceManager/DeviceManagerPluginRegistry.h"
#include "logical/Entity/GroupManager.h"
#include "ui/OrkaApplication/InitLogicalObject.h"
#include "logical/Local/LocalData.h"
#include "logical/Local/LocalLog.h"
#include "logical/NetworkDataHub/NetworkDataHub.h"

using namespace orka6300;
using UiDataController::ClientAlarmValues;

namespace {

// Each test drives one client controller: it sets up users, rights, device state or files, acts
// through the controller or the simulated device SDK, and reads the outcome from return values, Qt
// signals, the sink's notices or the local database. What arrives from another thread is awaited
// with WaitFor before it is checked. The controller and the sink come from the fixture, so a test
// clears the notices before it counts them. Settings outlive a single call, so a test that
// switches a device type off switches it on again.
const char kRecorderAddress[] = "127.0.0.11";

// The logic layer with its plug-ins, the delegates the application hands
// the controller, and the controller.
using ControllerTest = ClientControllerFixture;

// Takes the first camera in the group manager's own order and gives -1 while none is loaded, so a
// caller has to wait for the cameras first.
int FirstCameraID()
{
    const std::vector<CGroup::CameraRef> cameras = GetGroupManager()->GetAllCameras();
    return cameras.empty() ? -1 : cameras.front()->GetID();
}

// Each answer is read from the user logged in at the moment of the call, and
// only way 1 tells the operator of a refusal.
TEST_F(ControllerTest, RightsFollowTheCurrentUserAtOnce)
{
    // Without this wait the camera list could still be empty: camera A would be -1 and camera B 0,
    // and the grants below would name no real camera.
    ASSERT_TRUE(assembly::WaitFor([] { return GetGroupManager()->GetCameraCount() == 11; }));
    const int cameraA = FirstCameraID();
    // Camera B is simply the next number. The test grants and asks by ID and does not look the
    // camera up.
    const int cameraB = cameraA + 1;
    CUser* admin = EnsureUser("admin-a", "Admin.Pass1", 1);
    CUser* viewer = EnsureUser("viewer-b", "Viewer.Pass1", 2);
    ASSERT_NE(admin, nullptr);
    ASSERT_NE(viewer, nullptr);
    // Each grant is as narrow as its object: the camera right names one camera ID, the device
    // right names a device ID, its category and its plug-in. The table below asks about a
    // neighbour of each, which has to be refused.
    ASSERT_TRUE(
        admin->SetPermissions({{Permission::GroupManagement, -1, -1, ""},
                               {Permission::CameraConfig, cameraA, -1, ""},
                               {Permission::DeviceParamConfig, 1, Device::EncodeDevice, "EncodeDeviceManager"}}));
    ASSERT_TRUE(viewer->SetPermissions({{Permission::CameraConfig, cameraB, -1, ""}}));

    // One question with the answer expected for each user. The way is left as a parameter so that
    // the same question can be put silently and then with a message.
    struct Check
    {
        const char* what;
        std::function<bool(int way)> ask;
        bool admin;
        bool viewer;
    };
    CPublicClientController& c = *m_controller;
    const std::vector<Check> checks = {
        {"group management", [&](int way) { return c.CheckOtherOperRight(Permission::GroupManagement, nullptr, way); },
         true, false},
        {"close software", [&](int way) { return c.CheckOtherOperRight(Permission::CloseSoftware, nullptr, way); },
         false, false},
        {"camera A",
         [&](int way) { return c.CheckCameraOperRight(Permission::CameraConfig, cameraA, "A", nullptr, way); }, true,
         false},
        {"camera B",
         [&](int way) { return c.CheckCameraOperRight(Permission::CameraConfig, cameraB, "B", nullptr, way); }, false,
         true},
        {"device 1",
         [&](int way) {
             return c.CheckServerOperRight(Permission::DeviceParamConfig, "EncodeDeviceManager", 1,
                                           Device::EncodeDevice, "Recorder-8CH", nullptr, way);
         },
         true, false},
        {"device 1 of another plug-in",
         [&](int way) {
             // Same device number and category as the row above, under another plug-in's name:
             // device IDs count within a plug-in, so the number alone must not carry the right.
             return c.CheckServerOperRight(Permission::DeviceParamConfig, "Other", 1, Device::EncodeDevice, "X",
                                           nullptr, way);
         },
         false, false},
    };
    // The member pointer picks the column of expected answers for the login. The first user comes
    // back after the second, so an answer remembered from either earlier login would fail here.
    const struct
    {
        const char* user;
        const char* password;
        bool Check::*expected;
    } logins[] = {{"admin-a", "Admin.Pass1", &Check::admin},
                  {"viewer-b", "Viewer.Pass1", &Check::viewer},
                  {"admin-a", "Admin.Pass1", &Check::admin}};
    for (const auto& login : logins) {
        // The next user logs in over the previous one, with no logout between, so the rights must
        // change with the login itself.
        ASSERT_TRUE(Users()->Login(login.user, login.password));
        for (const Check& check : checks) {
            // Cleared for each question, so the counts below belong to this one alone.
            m_sink.notices.clear();
            EXPECT_EQ(check.ask(UiDataController::NoPrivilegeSilent), check.*login.expected)
                << login.user << ": " << check.what;
            EXPECT_TRUE(m_sink.notices.isEmpty()) << "way 0 is silent";
            EXPECT_EQ(check.ask(UiDataController::NoPrivilegeShowMessage), check.*login.expected);
            // One notice for a refusal and none for a grant. The silent call before added nothing,
            // so the count comes from this call only.
            EXPECT_EQ(m_sink.notices.size(), check.*login.expected ? 0 : 1) << login.user << ": " << check.what;
        }
    }
    Users()->Logout();
    // With nobody logged in, even the right the last user held is refused.
    EXPECT_FALSE(c.CheckOtherOperRight(Permission::GroupManagement, nullptr, UiDataController::NoPrivilegeSilent));
}

// Every writer adds exactly one row for the user logged in now, and no
// column carries the element's device password.
TEST_F(ControllerTest, EveryWriteIsOneRowWithoutTheLoginPassword)
{
    // The login has to come before the writes: the rows are searched by this user's name.
    ASSERT_NE(EnsureUser("admin-a", "Admin.Pass1", 1), nullptr);
    ASSERT_TRUE(Users()->Login("admin-a", "Admin.Pass1"));
    // The same device password goes into all three structures, so a single search for part of it
    // at the end covers every kind of element.
    CameraStruct camera;
    camera.cameraID = 77;
    camera.cameraName = "Gate";
    camera.deviceName = "Recorder-8CH";
    camera.deviceCategory = Device::EncodeDevice;
    camera.group = GroupIdName(3, "Entrance");
    camera.loginInfo.userName = "admin";
    camera.loginInfo.password = "Secret.Device9";
    AlarmInputStruct input;
    input.alarmInputID = 5;
    input.name = "Door contact";
    input.loginInfo.password = "Secret.Device9";
    DecodeOutputStruct output;
    output.decodeOutputID = 6;
    output.name = "Wall 1";
    output.loginInfo.password = "Secret.Device9";

    // A writer call and the condition its row must meet. The condition names the columns that tell
    // this row from those of the other writers.
    struct Write
    {
        const char* table;
        std::function<void()> write;
        std::string where;
    };
    CPublicClientController& c = *m_controller;
    // The first number given to most writers is the log type and comes back in the LogType column.
    // ElementType tells the kinds apart: 0 for a camera, 1 for an alarm input, 2 for a decode
    // output, 13 for a group.
    const std::vector<Write> writes = {
        {"OperationLog", [&] { c.WriteGroupManageLog(100, "Lobby"); },
         "LogType = 100 AND GroupName = 'Lobby' AND ElementType = 13"},
        {"OperationLog", [&] { c.WriteEncodeCameraManageLog(103, camera); },
         "LogType = 103 AND ElementName = 'Gate' AND ElementID = 77 AND ElementType = 0 AND GroupName = 'Entrance' "
         "AND DeviceName = 'Recorder-8CH'"},
        {"OperationLog", [&] { c.WriteAlarmInputManageLog(104, input); },
         "LogType = 104 AND ElementName = 'Door contact' AND ElementID = 5 AND ElementType = 1"},
        {"OperationLog", [&] { c.WriteDecodeOutputManageLog(105, output); },
         "LogType = 105 AND ElementName = 'Wall 1' AND ElementID = 6 AND ElementType = 2"},
        {"OperationLog", [&] { c.WriteLiveViewLog(200, camera); }, "LogType = 200 AND ElementID = 77"},
        {"OperationLog", [&] { c.WritePlaybackLog(802, camera); }, "LogType = 802 AND ElementID = 77"},
        {"OperationLog", [&] { c.WriteGroupCycleLog(202, "Entrance", 3); },
         "LogType = 202 AND GroupName = 'Entrance' AND ElementID = 3 AND ElementType = 13"},
        {"OperationLog", [&] { EXPECT_TRUE(c.WriteSnapshotLog(204, camera, "")); }, "LogType = 204 AND ElementID = 77"},
        // A recording's start row is written at its stop, with the second it started.
        {"OperationLog", [&] { c.WriteVideoStartLog(205, 1600000000, camera); },
         "LogType = 205 AND ElementID = 77 AND OccurTime = '" + Base::TimeUtil::TimeT2StrDatetime(1600000000) + "'"},
        {"OperationLog", [&] { c.WriteOtherLog(1300); }, "LogType = 1300"},
        {"OperationLog", [&] { c.WriteStorageServerManageLog(4, "NVR East"); },
         "LogType = 4 AND DeviceName = 'NVR East' AND DeviceCategory = 2"},
        {"OperationLog", [&] { c.WriteStreamMediaServerManageLog(10, "Media 1"); },
         "LogType = 10 AND DeviceName = 'Media 1' AND DeviceCategory = 3"},
        {"OperationLog", [&] { c.WriteServerOperLog(2100, "Recorder-8CH", 0); },
         "LogType = 2100 AND DeviceName = 'Recorder-8CH' AND DeviceCategory = 0"},
        {"SystemLog", [&] { c.WriteSystemLog(2); }, "LogType = 2"},
    };
    // The log is flushed before each count, since a row still waiting to be written would be
    // missed by the query.
    auto count = [](const std::string& table, const std::string& where) {
        GetLocalDataHolder()->GetLocalLog()->Flush();
        return std::atoi(assembly::QueryLocal("SELECT COUNT(*) FROM " + table + " WHERE " + where).c_str());
    };
    for (const Write& write : writes) {
        // The user name is added to every condition, so a row written for anybody else does not
        // count as a match.
        const std::string mine = write.where + " AND UserName = 'admin-a'";
        // Two counts are taken around each write. The condition "1" holds for every row, so the
        // first counts the whole table: a second, wrong row would leave the matching count right
        // but raise the total by 2.
        const int rows = count(write.table, "1");
        const int matching = count(write.table, mine);
        write.write();
        EXPECT_EQ(count(write.table, "1"), rows + 1) << write.where;
        EXPECT_EQ(count(write.table, mine), matching + 1) << write.where;
    }
    // Asked once after all writes, over the text columns that could have taken up the password by
    // mistake.
    EXPECT_EQ(
        assembly::QueryLocal("SELECT COUNT(*) FROM OperationLog WHERE DeviceName LIKE '%Secret%' OR "
                             "GroupName LIKE '%Secret%' OR ElementName LIKE '%Secret%' OR UserName LIKE '%Secret%'"),
        "0");
    Users()->Logout();
}

// The shared encoding-device model lists the devices with their channels and
// follows a device that drops off and comes back.
TEST_F(ControllerTest, DeviceModelFollowsADeviceGoingOfflineAndOnline)
{
    UiDataController::CIEncodeDeviceMgrModel* model = m_controller->GetEncoderMgrModel();
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->rowCount(), 3);
    std::vector<int> channelCounts;
    // Stays -1 if no row has the name, which the assertion after the loop catches before the ID is
    // used.
    int entranceID = -1;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex device = model->index(row, 0);
        EXPECT_EQ(device.data(UiDataController::ItemKindRole).toInt(), UiDataController::EncodeDeviceKind);
        // A login ID of -1 means the device is offline, so all three devices must be logged in at
        // the start.
        EXPECT_NE(device.data(UiDataController::LoginIDRole).toInt(), -1) << row;
        channelCounts.push_back(model->rowCount(device));
        if (device.data().toString() == "IPCam-Entrance")
            entranceID = device.data(UiDataController::DeviceIDRole).toInt();
    }
    // Nine rows for the recorder are its eight channels and the zero channel. With one channel for
    // each of the other two devices this makes 11, the camera count other tests wait for.
    EXPECT_EQ(channelCounts, (std::vector<int>{9, 1, 1})) << "the recorder lists its zero channel";
    ASSERT_NE(entranceID, -1);
    IAbstractDevice* entrance = m_controller->GetIDeviceByID(entranceID, Device::EncodeDevice);
    ASSERT_NE(entrance, nullptr);
    EXPECT_EQ(entrance->GetName(), "IPCam-Entrance");
    EXPECT_EQ(entrance->GetChannelCount(), 1);
    // The delegate gives out the login data without the password, so code that holds the interface
    // cannot pass it on.
    EXPECT_TRUE(entrance->GetLoginInfo().password.empty());
    // A QModelIndex does not follow its row when rows change. This one is used only while the
    // device is dropped and brought back, and the index is fetched anew after the refresh below.
    const QModelIndex row = model->GetDeviceIndex(entranceID);
    const QModelIndex channel = model->index(0, 0, row);
    EXPECT_EQ(channel.data(UiDataController::ItemKindRole).toInt(), UiDataController::DeviceChannelKind);
    EXPECT_NE(channel.data(UiDataController::ChannelIDRole).toInt(), -1);

    // The spy is in place before the device drops, so a change reported at once is counted too.
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    ASSERT_TRUE(VexSim::SetOnline("127.0.0.21", 8000, false));
    // The model learns of the loss later than the simulator, so the row is polled until its login
    // ID turns to -1.
    ASSERT_TRUE(assembly::WaitFor([&] { return row.data(UiDataController::LoginIDRole).toInt() == -1; }));
    EXPECT_FALSE(changed.isEmpty());
    // A channel row reports offline along with its device, so a view can grey it without asking
    // the parent row.
    EXPECT_EQ(model->index(0, 0, row).data(UiDataController::LoginIDRole).toInt(), -1);
    EXPECT_FALSE(entrance->IsLogin());
    EXPECT_FALSE(entrance->Refresh()) << "an offline device cannot report its channels";

    ASSERT_TRUE(VexSim::SetOnline("127.0.0.21", 8000, true));
    // The device may already be logged in again by now, so a login is asked for only if it is not.
    // Either way the model must catch up afterwards.
    if (!entrance->IsLogin()) {
        EXPECT_TRUE(entrance->Login());
    }
    ASSERT_TRUE(assembly::WaitFor([&] { return row.data(UiDataController::LoginIDRole).toInt() != -1; }));
    // The role carries the device's actual login ID, not just a mark that it is online.
    EXPECT_EQ(row.data(UiDataController::LoginIDRole).toInt(), entrance->GetLoginID());
    EXPECT_TRUE(model->RefreshDevice(entranceID));
    // The index is looked up inside the condition on each poll, because a refresh may replace rows
    // and an index kept from before could be stale.
    ASSERT_TRUE(assembly::WaitFor([&] { return model->rowCount(model->GetDeviceIndex(entranceID)) == 1; }));
    EXPECT_NE(model->index(0, 0, model->GetDeviceIndex(entranceID)).data(UiDataController::LoginIDRole).toInt(), -1);
}

// A channel row's picture role is invalid while its picture is awaited and
// becomes the picture file, inside the picture folder, once the device took it.
TEST_F(ControllerTest, ChannelRowsGetTheirPictureOnceTheDeviceTookIt)
{
    UiDataController::CIEncodeDeviceMgrModel* model = m_controller->GetEncoderMgrModel();
    ASSERT_NE(model, nullptr);
    int recorderID = -1;
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, 0).data().toString() == "Recorder-8CH")
            recorderID = model->index(row, 0).data(UiDataController::DeviceIDRole).toInt();
    // The recorder is searched by name, and its ID is what the refresh and the picture lookup
    // below go by.
    ASSERT_NE(recorderID, -1);
    // Row 0 is the recorder, the device with nine channels in the test above. It has to be logged
    // in before it can be asked for pictures.
    ASSERT_TRUE(
        assembly::WaitFor([&] { return model->index(0, 0).data(UiDataController::LoginIDRole).toInt() != -1; }));
    // Looks the device up on each call, so no index is held across the refresh.
    auto pictureAt = [&](int channelRow) {
        return model->index(channelRow, 0, model->GetDeviceIndex(recorderID)).data(UiDataController::SnapshotPathRole);
    };
    // No picture has been asked for yet, so the role must be invalid rather than an empty or
    // guessed path.
    EXPECT_FALSE(pictureAt(0).isValid());
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    ASSERT_TRUE(model->RefreshDevice(recorderID));
    // Row 7 is the eighth channel. Its picture is taken as the sign that the rows before it have
    // theirs, as the loop below reads all eight without another wait. The longer limit leaves time
    // for one picture per channel.
    ASSERT_TRUE(assembly::WaitFor([&] { return pictureAt(7).isValid(); }, 15000));
    const QString folder = QString::fromStdString(assembly::ProgramDir() + "capture/");
    for (int row = 0; row < 8; ++row) {
        const QString path = pictureAt(row).toString();
        EXPECT_TRUE(path.startsWith(folder)) << path.toStdString();
        // QImage is null for a missing or undecodable file, so this proves that a real picture was
        // written and not only a path set.
        EXPECT_FALSE(QImage(path).isNull()) << path.toStdString();
    }
    EXPECT_FALSE(changed.isEmpty());
}

// A motion alarm's start and its stop arrive as two client alarm events on
// the GUI thread, carrying the camera the channel belongs to, with its
// device's name and the client linkage stored for its motion event.
TEST_F(ControllerTest, AlarmStartAndStopArriveAsTwoClientEvents)
{
    // The alarm is matched to a camera by its device and channel, so the cameras must be loaded
    // before one is fired.
    ASSERT_TRUE(assembly::WaitFor([] { return GetGroupManager()->GetCameraCount() == 11; }));
    CGroupManager::GroupRef recorder = GetGroupManager()->FindGroupByName("Recorder-8CH");
    ASSERT_TRUE(recorder);
    std::vector<CGroup::CameraRef> cameras;
    ASSERT_TRUE(recorder->GetCameraList(cameras));
    ASSERT_FALSE(cameras.empty());
    CGroup::CameraRef first;
    // The camera is picked by channel number, since the order of the group's list is not relied
    // on. The alarm record below names the same channel.
    for (const auto& camera : cameras) {
        if (camera->GetChannelNo() == 1)
            first = camera;
    }
    ASSERT_TRUE(first);

    // The fields of one event, copied when it arrives, and whether the slot ran on the GUI thread.
    struct Seen
    {
        int alarmID, deviceID, category, type, objectType, objectID, cameraID, alarmInputID, linkCameraID;
        std::string plugin;
        bool start;
        bool guiThread;
        std::int64_t time;
        QString source;
        ClientLinkageFlags linkage;
    };
    std::vector<Seen> seen;
    // A functor connected without a receiver object runs in the thread that emits the signal, so
    // guiThread shows where the controller emitted. The list needs no lock as long as that is the
    // test's own thread.
    QObject::connect(m_controller, &CPublicClientController::SignalClientAlarmEvent, [&](const ClientAlarmValues& a) {
        seen.push_back({a.alarmID, a.deviceID, a.deviceCategory, a.alarmType, a.objectType, a.objectID, a.cameraID,
                        a.alarmInputID, a.linkCameraID, a.pluginID, a.start,
                        QThread::currentThread() == QCoreApplication::instance()->thread(), a.time, a.sourceName,
                        a.linkage});
    });
    // The last value, -1, names no camera to link. The events are still expected to link to the
    // camera itself: with -1 for the event and -1 stored, LinkedCamera falls back to the alarm's
    // own camera.
    ClientLinkageFlags stored(true, true, false, true, false, -1);
    ASSERT_TRUE(first->SetChannelParam(&stored, 11)); // the motion event's
    // A receiver on another thread gets copies of its own, queued.
    QThread worker;
    // The thread an object lives in decides where its slots run. As the context of the connection
    // below, this one makes Qt queue each event to the worker with a copy of the values.
    QObject workerSide;
    workerSide.moveToThread(&worker);
    // The worker appends to the list while the test thread polls its size, so both take this lock.
    std::mutex workerMutex;
    std::vector<ClientAlarmValues> onWorker;
    QObject::connect(m_controller, &CPublicClientController::SignalClientAlarmEvent, &workerSide,
                     [&](const ClientAlarmValues& a) {
                         std::lock_guard<std::mutex> lock(workerMutex);
                         onWorker.push_back(a);
                     });
    worker.start();
    // Ends and joins the worker on every way out, including the early return of a failed ASSERT,
    // because destroying a running QThread aborts the program. Declared last, it is destroyed
    // first, so the thread has finished before the list, the mutex and the receiver go.
    struct StopWorker
    {
        QThread& thread;
        ~StopWorker()
        {
            thread.quit();
            thread.wait();
        }
    } stopWorker{worker};
    // The clock is set before listening starts, so the alarm's time is known exactly: 1700000000.
    Base::TimeUtil::CTestClock clock(1700000000);
    // Both receivers are connected by now, so the first event cannot slip past them.
    m_controller->StartListenAlarm();

    VEX_ALARMINFO_V30 record;
    // The record is zeroed so that only the fields set below say anything.
    std::memset(&record, 0, sizeof record);
    record.dwAlarmType = Alarm::MotionDetection;
    // The array counts from 0 and channels from 1, so entry 0 is channel 1, the camera picked
    // above.
    record.byChannel[0] = 1;
    ASSERT_EQ(VexSim::FireAlarm(kRecorderAddress, 8000, VEX_COMM_ALARM_V30, &record, sizeof record), 1);
    ASSERT_TRUE(assembly::WaitFor([&] { return seen.size() == 1; }, 8000));
    // The device sends no stop of its own here. The alarm ends because it was not repeated while
    // 11 seconds passed on the test clock, which makes the second event.
    clock.AdvanceMs(11000); // past the alarm's life without a repeat
    ASSERT_TRUE(assembly::WaitFor([&] { return seen.size() == 2; }, 8000));

    for (const Seen& event : seen) {
        EXPECT_TRUE(event.guiThread);
        EXPECT_NE(event.alarmID, -1);
        // Start and stop share one alarm ID, which is how a receiver pairs them.
        EXPECT_EQ(event.alarmID, seen[0].alarmID);
        EXPECT_EQ(event.deviceID, first->GetDeviceID());
        EXPECT_EQ(event.category, Device::EncodeDevice);
        EXPECT_EQ(event.plugin, "EncodeDeviceManager");
        EXPECT_EQ(event.type, Alarm::MotionDetection);
        EXPECT_EQ(event.objectType, AlarmObjectTypes::ChannelObject);
        EXPECT_EQ(event.objectID, first->GetChannelID());
        EXPECT_EQ(event.cameraID, first->GetID());
        EXPECT_EQ(event.alarmInputID, -1);
        // The event itself names no linked camera, as a motion alarm has no related channel. The
        // fallback to the camera's own ID shows only in the linkage further down.
        EXPECT_EQ(event.linkCameraID, -1);
        // This holds for the stop too: it carries the time the alarm began, not 1700000011, when
        // the clock had moved on.
        EXPECT_EQ(event.time, 1700000000);
        EXPECT_EQ(event.source.toStdString(), first->GetDeviceName());
        EXPECT_TRUE(event.linkage.AudioWarning);
        EXPECT_TRUE(event.linkage.EmailLinkage);
        EXPECT_TRUE(event.linkage.AlarmAutoPreview);
        EXPECT_EQ(event.linkage.LinkCameraID, first->GetID()) << "a camera's own alarm links to itself";
    }
    EXPECT_TRUE(seen[0].start);
    EXPECT_FALSE(seen[1].start);
    // The worker handles its copies in its own time, so their arrival is awaited separately from
    // the GUI thread's.
    ASSERT_TRUE(assembly::WaitFor([&] {
        std::lock_guard<std::mutex> lock(workerMutex);
        return onWorker.size() == 2;
    }));
    // Events queued to one receiver keep their order, so entry i on the worker is entry i on the
    // GUI thread. The list is read without the lock because no further alarm has been fired yet.
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(onWorker[i].alarmID, seen[i].alarmID);
        EXPECT_EQ(onWorker[i].cameraID, seen[i].cameraID);
        EXPECT_EQ(onWorker[i].start, seen[i].start);
        EXPECT_EQ(onWorker[i].pluginID, seen[i].plugin);
    }
    // What the receivers do next: look the camera up.
    ICamera* camera = m_controller->GetICameraByID(seen[0].cameraID);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetChannelID(), first->GetChannelID());
    // Asking twice gives the same pointer: a camera has one delegate, and callers may compare
    // pointers. An unknown ID gives null.
    EXPECT_EQ(m_controller->GetICameraByID(seen[0].cameraID), camera);
    EXPECT_EQ(m_controller->GetICameraByID(987654), nullptr);

    // A sensor alarm linked to channel 2 carries that channel's camera and the channel itself.
    CGroup::CameraRef second;
    for (const auto& c : cameras)
        if (c->GetChannelNo() == 2)
            second = c;
    ASSERT_TRUE(second);
    // Created after the motion alarm's two events, so it counts the sensor alarm's event alone.
    QSignalSpy linked(m_controller, &CPublicClientController::SignalClientAlarmEvent);
    // Cleared again, or the motion alarm's channel mark would still be in the record.
    std::memset(&record, 0, sizeof record);
    record.dwAlarmType = Alarm::SensorAlarm;
    record.dwAlarmInputNumber = 0;
    // Entry 1 is channel 2, counted from 0 as above.
    record.byAlarmRelateChannel[1] = 1;
    ASSERT_EQ(VexSim::FireAlarm(kRecorderAddress, 8000, VEX_COMM_ALARM_V30, &record, sizeof record), 1);
    ASSERT_TRUE(assembly::WaitFor([&] { return linked.count() == 1; }, 8000));
    const auto sensor = linked[0][0].value<ClientAlarmValues>();
    EXPECT_EQ(sensor.alarmType, Alarm::SensorAlarm);
    EXPECT_EQ(sensor.objectType, AlarmObjectTypes::AlarmInputObject);
    // The related channel wins over any stored link, so the event and its linkage both name the
    // second camera.
    EXPECT_EQ(sensor.linkCameraID, second->GetID());
    EXPECT_EQ(sensor.linkChannelID, second->GetChannelID());
    // The alarm's object is an alarm input, so it has no channel of its own. The linked channel is
    // carried separately in linkChannelID.
    EXPECT_EQ(sensor.ChannelID(), -1);
    EXPECT_EQ(sensor.sourceName.toStdString(), first->GetDeviceName());
    EXPECT_EQ(sensor.linkage.LinkCameraID, second->GetID());
    // The slots above refer to this test's local lists, so listening ends while those still exist.
    m_controller->UninitAlarmListener();
}

} // namespace

namespace {

// An enabled device type is written to the client configuration and read
// back on the next start; the change is announced once.
TEST_F(ControllerTest, EnabledDeviceTypesSurviveARestart)
{
    CPublicClientController& c = *m_controller;
    // The configuration is one instance for the whole process, which is why the test puts back
    // what it changes.
    UiDataController::CClientConfigManager& config = UiDataController::CClientConfigManager::Instance();
    const QString path = QString::fromStdString(assembly::ProgramDir() + "Setup.xml");
    std::vector<int> types;
    // The list before any change. The decoding device type is not in it, and the test ends on the
    // same list.
    c.GetSupportDeviceTypeList(types);
    EXPECT_EQ(types, (std::vector<int>{Device::EncodeDevice, Device::StorageServer, Device::StreamMediaServer}));

    QSignalSpy updated(&c, &CPublicClientController::SignalSupportDeviceTypeUpdated);
    EXPECT_TRUE(c.SetEnableDeviceMgr(Device::StreamMediaServer, false));
    EXPECT_TRUE(c.SetEnableDeviceMgr(Device::StreamMediaServer, false)); // no change, no notice
    EXPECT_EQ(updated.count(), 1);
    // Puts a different list in memory only, so that the load below has something to replace.
    // Without this the checks would pass on the old memory value even if nothing had been written.
    config.SetClientConfig(UiDataController::CClientConfigManager::EnabledDeviceTypes, "0,1,2,3,4");
    ASSERT_TRUE(config.LoadConfigXml(path)); // as at the next start
    EXPECT_FALSE(c.IsSupportStreamMediaServer());
    EXPECT_TRUE(c.IsSupportStorageServer());
    // Decoding devices need their plug-in as well, which this installation lacks.
    EXPECT_TRUE(c.SetEnableDeviceMgr(Device::DecodeDevice, true));
    EXPECT_FALSE(c.IsSupportDecodeDevice());

    // Puts both types back as they were, and the reload then shows that the file holds the
    // starting list again.
    EXPECT_TRUE(c.SetEnableDeviceMgr(Device::StreamMediaServer, true));
    EXPECT_TRUE(c.SetEnableDeviceMgr(Device::DecodeDevice, false));
    ASSERT_TRUE(config.LoadConfigXml(path));
    c.GetSupportDeviceTypeList(types);
    EXPECT_EQ(types, (std::vector<int>{Device::EncodeDevice, Device::StorageServer, Device::StreamMediaServer}));
}

// Enabled device types the configuration file refuses are told with the
// cause; they stay as the file holds them, and nothing is announced.
TEST_F(ControllerTest, EnabledDeviceTypesTheFileRefusesAreToldAndStayAsStored)
{
    CPublicClientController& c = *m_controller;
    const std::string path = assembly::ProgramDir() + "Setup.xml";
    QSignalSpy updated(&c, &CPublicClientController::SignalSupportDeviceTypeUpdated);
    // The file is written whole as a part beside it, then put in its place:
    // the refusal is the folder's, the volume both lie on.
    const testsupport::Refusal refusals[] = {
        {"full volume", ZUT_FAULT_FULL, 0, ENOSPC},
        {"read-only volume", ZUT_FAULT_READ_ONLY, 0, EROFS},
        {"I/O error", ZUT_FAULT_IO_ERROR, 1, EIO},
    };
    for (const testsupport::Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.label);
        // Cleared for each case, so exactly one notice is expected each time.
        m_sink.notices.clear();
        {
            std::string folder = assembly::ProgramDir();
            // The program folder's path ends in a slash, since file names are appended to it
            // directly. The volume is named without it.
            folder.pop_back();
            // The volume refuses writes only while this object exists. The inner block ends it
            // before the results are read.
            testsupport::CRefusingVolume volume(folder, refusal.fault, refusal.value);
            EXPECT_FALSE(c.SetEnableDeviceMgr(Device::StreamMediaServer, false));
        }
        // The value in memory must not run ahead of the file: after a refused save the type still
        // counts as enabled.
        EXPECT_TRUE(c.IsSupportStreamMediaServer());
        ASSERT_EQ(m_sink.notices.size(), 1);
        // The notice starts with what failed and the file's path, and ends with the cause and what
        // the operator can do, so both ends are checked.
        EXPECT_TRUE(
            m_sink.notices[0].startsWith("The device types could not be saved: " + QString::fromStdString(path)))
            << m_sink.notices[0].toStdString();
        EXPECT_TRUE(m_sink.notices[0].endsWith(testsupport::RefusalCauseText(refusal, "choose them again")))
            << m_sink.notices[0].toStdString();
    }
    // Counted over all three cases: a change that was not stored is not announced.
    EXPECT_EQ(updated.count(), 0);
    // Reading the file again shows that the failed writes left its contents whole.
    ASSERT_TRUE(UiDataController::CClientConfigManager::Instance().LoadConfigXml(QString::fromStdString(path)));
    EXPECT_TRUE(c.IsSupportStreamMediaServer());
}

} // namespace

namespace {

// The group model follows the group manager on the GUI thread: a group added
// at a position, renamed and deleted; each group lists its cameras.
TEST_F(ControllerTest, GroupModelFollowsTheGroupsOnTheGuiThread)
{
    ASSERT_TRUE(assembly::WaitFor([] { return GetGroupManager()->GetGroupCount() == 3; }));
    // Built once the three groups are loaded, so it can be checked for three rows straight away.
    UiDataController::CIGroupManagerModel model(&m_session.m_groups);
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.GetAllGroupModels().size(), 3);
    std::vector<ICamera*> cameras;
    int total = 0;
    for (int row = 0; row < model.rowCount(); ++row) {
        EXPECT_EQ(model.index(row, 0).data(UiDataController::ItemKindRole).toInt(), UiDataController::GroupKind);
        // The same vector is passed for each group and must be refilled, not added to: otherwise
        // the sum would count earlier groups again and pass 11.
        ASSERT_TRUE(model.GetCameras(model.index(row, 0), cameras));
        total += static_cast<int>(cameras.size());
    }
    EXPECT_EQ(total, 11);

    std::vector<int> events;
    // Connected after the model is built, so the groups it started with are not among the events.
    // With no receiver object the functor runs where the signal is emitted, which lets it check
    // the thread.
    QObject::connect(&model, &UiDataController::CAbstractGroupManagerModel::SignalGroupMgrEvent,
                     [&](const UiDataController::CGroupMgrEvent& event) {
                         EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
                         events.push_back(event.GetStateType());
                     });
    // Position 1 is the second place, so the new group must push later ones down rather than go to
    // the end.
    CGroupManager::GroupRef lobby = GetGroupManager()->AddGroup("Lobby", 1);
    ASSERT_TRUE(lobby);
    ASSERT_TRUE(assembly::WaitFor([&] { return model.rowCount() == 4; }));
    const QModelIndex added = model.GetGroupIndexByGroupID(lobby->GetID());
    EXPECT_EQ(added.row(), 1);
    EXPECT_EQ(added.data().toString(), "Lobby");
    // The rename is followed through the row's text. It adds no entry to the recorded events,
    // which hold one addition and one deletion at the end.
    ASSERT_TRUE(lobby->SetName("Hall"));
    EXPECT_TRUE(
        assembly::WaitFor([&] { return model.GetGroupIndexByGroupID(lobby->GetID()).data().toString() == "Hall"; }));
    ASSERT_TRUE(GetGroupManager()->DeleteGroup(lobby->GetID()));
    ASSERT_TRUE(assembly::WaitFor([&] { return model.rowCount() == 3; }));
    // The manager has dropped the group, so its ID must find neither an index nor a group model.
    EXPECT_FALSE(model.GetGroupIndexByGroupID(lobby->GetID()).isValid());
    EXPECT_EQ(model.GetGroupModel(lobby->GetID()), nullptr);
    EXPECT_EQ(events, (std::vector<int>{UiDataController::CGroupMgrEvent::GroupAdded,
                                        UiDataController::CGroupMgrEvent::GroupDeleted}));
}

} // namespace

namespace {

// A voice talk whose connection breaks is stopped from the SDK's exception
// callback; once the controller is gone the callback reaches nothing.
TEST_F(ControllerTest, BrokenVoiceTalkConnectionStopsTheTalk)
{
    int stops = 0;
    // A talk is registered with its camera, its login and the action that stops it. The actions
    // add 1 and 100, so the sum tells which of them ran: 1 is the first alone, 101 both.
    m_controller->RegisterVoiceTalk({11, 70, [&stops] { ++stops; }});
    m_controller->RegisterVoiceTalk({12, 71, [&stops] { stops += 100; }});
    QSignalSpy state(m_controller, &CPublicClientController::SignalCameraVoiceTalkStateChanged);
    // The callback is called directly, as the SDK would, with the login of the first talk. The
    // count is read right after it, so the stop must run within the call; only the signal may come
    // later.
    CSDKException::SDKExceptionCallBack(VEX_EXCEPTION_AUDIOEXCHANGE, 70, 0, nullptr);
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(m_controller->IsCameraVoiceTalk(11));
    EXPECT_TRUE(m_controller->IsCameraVoiceTalk(12)) << "only the broken login's talk";
    ASSERT_TRUE(assembly::WaitFor([&state] { return state.count() >= 1; }));
    EXPECT_EQ(state.last(), (QList<QVariant>{11, false}));

    // After this the second login's exception must find no controller: the count stays at 1 and
    // the second talk is still registered.
    m_controller->UninitController();
    CSDKException::SDKExceptionCallBack(VEX_EXCEPTION_AUDIOEXCHANGE, 71, 0, nullptr);
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(m_controller->IsCameraVoiceTalk(12));
}

} // namespace

namespace {

// Pictures and finished videos the client saves enter the Local index with
// their sizes from the files; a finished recording (206) and a saved clip
// (808) do, a started one (205) does not; the same path is not indexed twice.
TEST_F(ControllerTest, SavedPicturesAndVideosEnterTheFileIndex)
{
    const QString folder = QString::fromStdString(assembly::ProgramDir()) + "index-test/";
    ASSERT_TRUE(QDir().mkpath(folder));
    // Writes a file of the given size and returns its full path. The file is closed when the
    // helper returns, so its size on disk is final before the controller reads it.
    auto write = [&](const QString& name, int bytes) {
        QFile file(folder + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(bytes, 'x'));
        return (folder + name).toStdString();
    };
    auto count = [](const std::string& table, const std::string& where) {
        return std::atoi(assembly::QueryLocal("SELECT COUNT(*) FROM " + table + " WHERE " + where).c_str());
    };
    CameraStruct camera;
    camera.cameraID = 78;
    camera.cameraName = "Gate";
    // A snapshot is logged without a time of its own, so the fixed clock supplies the OccurTime
    // checked below.
    Base::TimeUtil::CTestClock clock(1700000000);

    const std::string picture = write("78_1.jpg", 3000);
    ASSERT_TRUE(m_controller->WriteSnapshotLog(204, camera, picture));
    PictureFileStruct found;
    ASSERT_TRUE(m_controller->FindPictureFileByPath(found, picture));
    EXPECT_EQ(found.CameraID, 78);
    EXPECT_EQ(found.FileName, "78_1.jpg");
    EXPECT_EQ(found.OccurTime, 1700000000);
    // 3000 bytes are 2.93 kilobytes and become 3. The video further down has 2048 bytes, exactly
    // 2, and must not be rounded up to 3.
    EXPECT_EQ(found.FileSize, 3) << "kilobytes, rounded up";
    EXPECT_FALSE(m_controller->FindPictureFileByPath(found, picture + ".missing"));
    EXPECT_FALSE(m_controller->FindPictureFileByPath(found, ""));

    const std::string video = write("78_b_e_1.mp4", 2048);
    // Same name as the video but for the ending, which is how it is found as the video's picture.
    write("78_b_e_1.jpg", 10);
    const std::string where = "FilePath = '" + video + "'";
    // The call succeeds because the log row is written, although nothing enters the file index
    // yet.
    ASSERT_TRUE(m_controller->WriteVideoLog(205, 1699999990, camera, video, "", 1699999990, 1700000000));
    EXPECT_EQ(count("VideoFile", where), 0) << "a started recording is not a file yet";
    ASSERT_TRUE(m_controller->WriteVideoLog(206, 1700000000, camera, video, "", 1699999990, 1700000000));
    ASSERT_EQ(count("VideoFile", where), 1);
    EXPECT_EQ(assembly::QueryLocal("SELECT PicturePath FROM VideoFile WHERE " + where),
              folder.toStdString() + "78_b_e_1.jpg")
        << "the picture beside it";
    EXPECT_EQ(assembly::QueryLocal("SELECT FileSize FROM VideoFile WHERE " + where), "2");
    EXPECT_EQ(assembly::QueryLocal("SELECT FileName FROM VideoFile WHERE " + where), "78_b_e_1.mp4");
    // The same path is saved again, this time with a picture named. The existing row takes the new
    // picture path, and no second row appears.
    ASSERT_TRUE(
        m_controller->WriteVideoLog(808, 1700000001, camera, video, "/elsewhere/thumb.jpg", 1699999990, 1700000000));
    EXPECT_EQ(count("VideoFile", where), 1) << "updated, not added";
    EXPECT_EQ(assembly::QueryLocal("SELECT PicturePath FROM VideoFile WHERE " + where), "/elsewhere/thumb.jpg");
    QDir(folder).removeRecursively();
}

// The e-mail settings, zero channels and voice talks as the pages ask for them.
TEST_F(ControllerTest, EmailSettingsZeroChannelsAndVoiceTalk)
{
    ASSERT_TRUE(assembly::WaitFor([] { return GetGroupManager()->GetCameraCount() == 11; }));
    CEmailConfig* email = ::GetConfigManager()->GetEmailConfig();
    ASSERT_TRUE(email->SetSMTPAddr(""));
    EXPECT_TRUE(m_controller->CheckEmailConfigEmpty());
    // A server address alone is not enough. The settings count as filled in only once a recipient
    // is stored as well.
    ASSERT_TRUE(email->SetSMTPAddr("smtp.example.test"));
    ASSERT_TRUE(email->SetEmailTo(""));
    EXPECT_TRUE(m_controller->CheckEmailConfigEmpty()) << "no one to send to";
    ASSERT_TRUE(email->SetEmailTo("guard@example.test"));
    EXPECT_FALSE(m_controller->CheckEmailConfigEmpty());
    ASSERT_TRUE(email->SetSMTPAddr(""));
    QSignalSpy settings(m_controller, &CPublicClientController::SignalShowEmailConfig);
    // The controller opens no window itself but asks for it with a signal, so the signal is all
    // there is to count.
    m_controller->ShowEMailConfigWindow();
    EXPECT_EQ(settings.count(), 1);

    ICamera* zero = nullptr;
    ICamera* first = nullptr;
    ICamera* entrance = nullptr;
    // The zero channel is known by its channel number. Channel 1 is not unique to the recorder, so
    // there the device's name is compared too.
    for (const CGroup::CameraRef& camera : GetGroupManager()->GetAllCameras()) {
        ICamera* delegate = m_controller->GetICameraByID(camera->GetID());
        if (camera->GetChannelNo() == VEX_START_ZERO_CHAN)
            zero = delegate;
        else if (camera->GetChannelNo() == 1 && camera->GetCameraInfo().deviceName == "Recorder-8CH")
            first = delegate;
        else if (camera->GetCameraInfo().deviceName == "IPCam-Entrance")
            entrance = delegate;
    }
    ASSERT_NE(zero, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(entrance, nullptr);
    EXPECT_TRUE(m_controller->IsZeroChannel(zero));
    EXPECT_FALSE(m_controller->IsZeroChannel(first));
    EXPECT_FALSE(m_controller->IsZeroChannel(nullptr));

    // One talk at a time: a second camera's talk ends the first.
    QSignalSpy state(m_controller, &CPublicClientController::SignalCameraVoiceTalkStateChanged);
    // The simulator counts the talks open on its side, so the checks below compare what the
    // controller believes with what is really open.
    ASSERT_TRUE(m_controller->StartVoiceTalk(first, nullptr));
    EXPECT_TRUE(m_controller->IsCameraVoiceTalk(first->GetID()));
    EXPECT_EQ(VexSim::OpenVoiceTalkCount(), 1);
    // A repeated start for the same camera reports success but opens no second connection.
    EXPECT_TRUE(m_controller->StartVoiceTalk(first, nullptr)) << "already talking";
    EXPECT_EQ(VexSim::OpenVoiceTalkCount(), 1);
    // The first talk must be closed before or as this one opens, which leaves the count at 1
    // instead of 2.
    ASSERT_TRUE(m_controller->StartVoiceTalk(entrance, nullptr));
    EXPECT_FALSE(m_controller->IsCameraVoiceTalk(first->GetID()));
    EXPECT_TRUE(m_controller->IsCameraVoiceTalk(entrance->GetID()));
    EXPECT_EQ(VexSim::OpenVoiceTalkCount(), 1);
    // Three changes: the first camera's start, its end, and the entrance camera's start. The
    // repeated start changed nothing and sends none.
    ASSERT_TRUE(assembly::WaitFor([&] { return state.count() == 3; }));
    EXPECT_TRUE(m_controller->StopVoiceTalk(entrance));
    EXPECT_EQ(VexSim::OpenVoiceTalkCount(), 0);

    // A device that cannot talk: refused, and said so.
    m_sink.notices.clear();
    // Only the next start is made to fail, so later tests find the SDK working again.
    VexSim::FailNext("VEX_StartVoiceTalk", 1, VEX_NETWORK_FAIL_CONNECT);
    EXPECT_FALSE(m_controller->StartVoiceTalk(first, nullptr));
    ASSERT_EQ(m_sink.notices.size(), 1);
    EXPECT_TRUE(m_sink.notices[0].startsWith(QString::fromStdString(first->GetName()) + " Start voice talk failed.\n"));
    // A refused start must leave no talk registered, or the next camera would seem to interrupt
    // one that never began.
    EXPECT_FALSE(m_controller->IsVoiceTalk());
    EXPECT_FALSE(m_controller->StartVoiceTalk(nullptr, nullptr));
}

} // namespace
