// Each delegate forwards to its entity or manager; list operations leave the
// caller's vector untouched when they fail.

#include <cstring>
#include <functional>
#include <memory>
#include <mutex>

#include <gtest/gtest.h>

#include "tests/support/AssemblyEnvironment.h"
#include "Base/MessageLoop.h"
#include "tests/support/FakeDevices.h"
#include "tests/support/Slowdown.h"
#include "logical/Common/BaseDBConn.h"
#include "logical/Config/ConfigManager.h"
#include "logical/DeviceManager/DeviceManagerPluginRegistry.h"
#include "logical/Delegate/ElementDelegates.h"
#include "logical/Delegate/GroupManagerDelegate.h"
#include "logical/Delegate/ServerDelegates.h"
#include "logical/Entity/GroupManager.h"
#include "ui/OrkaApplication/InitLogicalObject.h"
#include "logical/Local/LocalData.h"
#include "logical/Local/LocalFile.h"
#include "logical/Local/LocalLog.h"
#include "logical/Server/LinkageFlags.h"
#include "logical/Server/SMSManager.h"
#include "logical/Server/StorageServerManager.h"
#include "logical/View/ViewManager.h"

using namespace orka6300;

namespace {

// An ID the tests expect no entity to have; every lookup with it must fail. Entities added by a
// test must never reach this number, or the failure checks would find something.
const int kNoSuchID = 99999;

// Runs the logical layer once for the whole suite and talks to it through delegates. Entities,
// views and servers live in process-wide managers, so whatever one test adds is still there for
// the next. That is why each test deletes what it created and puts changed settings back: several
// of them check exact counts, such as three groups or one stream media server.
class DelegateTest : public ::testing::Test
{
protected:
    // Runs once before the first test. The plug-in list is restored before the layer starts, and
    // the plug-ins are loaded only after InitLogical has succeeded.
    static void SetUpTestSuite()
    {
        assembly::RestorePluginList();
        s_init = new Orka6300::CInitLogicalObject;
        ASSERT_TRUE(s_init->InitLogical());
        s_init->LoadPlugins();
        // The groups may appear some time after LoadPlugins returns, so the count is polled. Tests
        // that look up the recorder by name or expect three groups rely on this wait.
        ASSERT_TRUE(assembly::WaitFor([] { return GetGroupManager()->GetGroupCount() == 3; }));
    }

    static void TearDownTestSuite()
    {
        delete s_init;
        s_init = nullptr;
    }

    // Looks the recorder's group up by name on each call, so no test depends on a fixed group ID
    // or keeps a reference beyond its own body.
    static CGroupManager::GroupRef Recorder() { return GetGroupManager()->FindGroupByName("Recorder-8CH"); }

    // The test framework builds a new fixture for each test, so this delegate is fresh every time,
    // while the static pointer below is shared by the whole suite.
    CGroupManagerDeletage m_groups;
    static Orka6300::CInitLogicalObject* s_init;
};

Orka6300::CInitLogicalObject* DelegateTest::s_init = nullptr;

// Pairs one call made through the delegate with the matching call on the entity. Both results are
// turned into text, so getters that return numbers, flags and strings fit into one table and can
// be compared in one loop; the name tells which getter differed.
template <class Delegate, class Entity>
struct Op
{
    const char* name;
    std::function<std::string(Delegate&)> viaDelegate;
    std::function<std::string(Entity&)> viaEntity;
};

// Serves numbers and flags: 554 becomes "554" and true becomes "1". Strings have no
// std::to_string, so they need the overload below, which the compiler prefers to this template for
// an exact std::string.
template <class T>
std::string Text(const T& value)
{
    return std::to_string(value);
}
std::string Text(const std::string& value) { return value; }

// Builds one Op from two call expressions. Each is pasted after the object and a dot, so it may go
// on into the result: GetLoginInfo().address compares a single field of a struct that Text could
// not convert as a whole.
#define OP(D, E, name, delegateCall, entityCall)                                                                       \
    Op<D, E>                                                                                                           \
    {                                                                                                                  \
        name, [](D& d) { return Text(d.delegateCall); }, [](E& e) { return Text(e.entityCall); }                       \
    }

// Compares each camera of the recorder, as seen through its delegate, with the entity of the same
// ID. With nine cameras and 29 table rows that makes 261 comparisons, so a getter wired to the
// wrong field shows up as soon as two fields differ on any channel.
TEST_F(DelegateTest, CameraOperationsForwardToTheCamera)
{
    // The two sides normally carry the same name. GetChannelDeviceID is the exception: the
    // delegate's answer is held against the camera's plain GetDeviceID.
    const std::vector<Op<ICamera, CCamera>> ops = {
        OP(ICamera, CCamera, "GetGroupID", GetGroupID(), GetGroupID()),
        OP(ICamera, CCamera, "GetGroupName", GetGroupName(), GetGroupName()),
        OP(ICamera, CCamera, "GetPID", GetPID(), GetPID()),
        OP(ICamera, CCamera, "IsSubsystemElement", IsSubsystemElement(), IsSubsystemElement()),
        OP(ICamera, CCamera, "GetDeviceID", GetDeviceID(), GetDeviceID()),
        OP(ICamera, CCamera, "GetLoginID", GetLoginID(), GetLoginID()),
        OP(ICamera, CCamera, "GetDeviceName", GetDeviceName(), GetDeviceName()),
        OP(ICamera, CCamera, "GetDeviceCategory", GetDeviceCategory(), GetDeviceCategory()),
        OP(ICamera, CCamera, "GetDeviceSubValue", GetDeviceSubValue(), GetDeviceSubValue()),
        OP(ICamera, CCamera, "GetLoginInfo", GetLoginInfo().address, GetLoginInfo().address),
        OP(ICamera, CCamera, "GetDeviceNumber", GetDeviceNumber(), GetDeviceNumber()),
        OP(ICamera, CCamera, "GetDeviceText", GetDeviceText(), GetDeviceText()),
        OP(ICamera, CCamera, "GetDeviceAddress", GetDeviceAddress(), GetDeviceAddress()),
        OP(ICamera, CCamera, "GetDeviceWord", GetDeviceWord(), GetDeviceWord()),
        OP(ICamera, CCamera, "GetDeviceOption", GetDeviceOption(), GetDeviceOption()),
        OP(ICamera, CCamera, "GetID", GetID(), GetID()),
        OP(ICamera, CCamera, "GetName", GetName(), GetName()),
        OP(ICamera, CCamera, "GetChannelID", GetChannelID(), GetChannelID()),
        OP(ICamera, CCamera, "GetChannelType", GetChannelType(), GetChannelType()),
        OP(ICamera, CCamera, "GetChannelNo", GetChannelNo(), GetChannelNo()),
        OP(ICamera, CCamera, "GetChannelDeviceID", GetChannelDeviceID(), GetDeviceID()),
        OP(ICamera, CCamera, "GetStreamType", GetStreamType(), GetStreamType()),
        OP(ICamera, CCamera, "GetProtocolType", GetProtocolType(), GetProtocolType()),
        OP(ICamera, CCamera, "GetSMSID", GetSMSID(), GetSMSID()),
        OP(ICamera, CCamera, "IsChannelEnabled", IsChannelEnabled(), IsChannelEnabled()),
        OP(ICamera, CCamera, "IsChannelOnline", IsChannelOnline(), IsChannelOnline()),
        OP(ICamera, CCamera, "GetCameraInfo", GetCameraInfo().cameraName, GetCameraInfo().cameraName),
        OP(ICamera, CCamera, "GetDeviceDefinedName", GetDeviceDefinedName(), GetDeviceDefinedName()),
        OP(ICamera, CCamera, "GetChannelState", GetChannelState(), GetChannelState()),
    };
    std::vector<CGroup::CameraRef> cameras;
    ASSERT_TRUE(Recorder()->GetCameraList(cameras));
    ASSERT_EQ(cameras.size(), 9u) << "eight channels and the zero channel";
    for (const auto& camera : cameras) {
        // The delegate is fetched by ID and must be handed back with ReleaseCamera at the end of
        // the pass. The entity comes from the group's own list, so the two sides are reached by
        // different routes.
        ICamera* delegate = m_groups.GetCamera(camera->GetID());
        ASSERT_NE(delegate, nullptr);
        for (const auto& op : ops)
            EXPECT_EQ(op.viaDelegate(*delegate), op.viaEntity(*camera)) << op.name << " of " << camera->GetName();
        EXPECT_NE(delegate->GetLoginID(), -1); // answered from the live channel
        EXPECT_EQ(delegate->GetChannelPtzState(), camera->GetChannelPtzState());

        // Writing through the delegate and reading from the entity shows that both work on the
        // same camera and not on a copy. Type 7 is refused. The final 0 is a valid value again, so
        // the camera is not left on type 1 for later tests.
        EXPECT_TRUE(delegate->SetStreamType(1));
        EXPECT_EQ(camera->GetStreamType(), 1);
        EXPECT_FALSE(delegate->SetStreamType(7));
        EXPECT_TRUE(delegate->SetStreamType(0));
        EXPECT_TRUE(m_groups.ReleaseCamera(delegate));
    }
}

// Does for alarm inputs what the camera test does for cameras, then checks the group delegate and
// the two ways of reading group names.
TEST_F(DelegateTest, AlarmInputAndGroupOperationsForward)
{
    const std::vector<Op<IAlarmInput, CAlarmInputNode>> ops = {
        OP(IAlarmInput, CAlarmInputNode, "GetGroupName", GetGroupName(), GetGroupName()),
        OP(IAlarmInput, CAlarmInputNode, "GetPID", GetPID(), GetPID()),
        OP(IAlarmInput, CAlarmInputNode, "GetLoginID", GetLoginID(), GetLoginID()),
        OP(IAlarmInput, CAlarmInputNode, "GetDeviceOption", GetDeviceOption(), GetDeviceOption()),
        OP(IAlarmInput, CAlarmInputNode, "GetID", GetID(), GetID()),
        OP(IAlarmInput, CAlarmInputNode, "GetName", GetName(), GetName()),
        OP(IAlarmInput, CAlarmInputNode, "GetAbsAlarmInputID", GetAbsAlarmInputID(), GetAbsAlarmInputID()),
        OP(IAlarmInput, CAlarmInputNode, "GetAlarmInputState", GetAlarmInputState(), GetAlarmInputState()),
        OP(IAlarmInput, CAlarmInputNode, "GetAlarmInputNo", GetAlarmInputNo(), GetAlarmInputNo()),
        OP(IAlarmInput, CAlarmInputNode, "IsSubsystem", IsSubsystem(), IsSubsystem()),
        OP(IAlarmInput, CAlarmInputNode, "GetAlarmInputStatus", GetAlarmInputStatus(), GetAlarmInputStatus()),
        OP(IAlarmInput, CAlarmInputNode, "GetAlarmInputInfo", GetAlarmInputInfo().name, GetAlarmInputInfo().name),
        OP(IAlarmInput, CAlarmInputNode, "GetDeviceDefinedName", GetDeviceDefinedName(), GetDeviceDefinedName()),
    };
    CGroupManager::GroupRef group = Recorder();
    std::vector<IAlarmInput*> inputs;
    // The list call fills the vector with raw delegate pointers, and the caller has to release
    // each one, as the loop below does once it has compared it.
    ASSERT_TRUE(m_groups.GetAlarmInputList(inputs, group->GetID()));
    ASSERT_EQ(inputs.size(), 4u);
    for (IAlarmInput* input : inputs) {
        // The entity is fetched from the manager with the ID the delegate reports. A delegate with
        // a wrong ID would therefore either find no entity here or be compared with another input.
        CGroupManager::AlarmInputRef entity = GetGroupManager()->GetAlarmInput(input->GetID());
        ASSERT_TRUE(entity);
        for (const auto& op : ops)
            EXPECT_EQ(op.viaDelegate(*input), op.viaEntity(*entity)) << op.name;
        EXPECT_TRUE(m_groups.ReleaseAlarmInput(input));
    }

    IGroup* delegate = m_groups.GetGroup(group->GetID());
    ASSERT_NE(delegate, nullptr);
    EXPECT_EQ(delegate->GetID(), group->GetID());
    EXPECT_EQ(delegate->GetName(), "Recorder-8CH");
    EXPECT_EQ(delegate->GetIDAndName().groupName, group->GetName());
    EXPECT_TRUE(m_groups.ReleaseGroup(delegate));

    std::vector<GroupIdName> infos;
    ASSERT_TRUE(m_groups.GetGroupInfoList(infos));
    // The same three groups that the suite's start waited for. A group left over from another test
    // would make this count fail, which is why the matrix test deletes its own.
    ASSERT_EQ(infos.size(), 3u);
    GroupIdName info;
    EXPECT_TRUE(m_groups.GetGroupInfo(info, group->GetID()));
    EXPECT_EQ(info.groupName, "Recorder-8CH");
}

// Fills each output with recognisable content, makes a lookup fail and checks that the content is
// still there. Callers may thus keep showing their old data after a failure, with no copy taken
// beforehand.
TEST_F(DelegateTest, FailedLookupsLeaveTheCallersDataAlone)
{
    // A made-up pointer that is only compared, never followed. If the failing call tried to
    // release or read the old entries, it would touch this address.
    ICamera* const staleCamera = reinterpret_cast<ICamera*>(0x1);
    std::vector<ICamera*> cameras{staleCamera};
    EXPECT_FALSE(m_groups.GetCameraList(cameras, kNoSuchID));
    EXPECT_EQ(cameras, std::vector<ICamera*>{staleCamera});

    std::vector<CameraStruct> cameraInfos(2);
    cameraInfos[0].cameraName = "kept";
    EXPECT_FALSE(m_groups.GetCameraInfoList(cameraInfos, kNoSuchID));
    ASSERT_EQ(cameraInfos.size(), 2u);
    EXPECT_EQ(cameraInfos[0].cameraName, "kept");

    // Here the number of entries is the mark: two go in, and two must remain. A call that cleared
    // the vector before looking up the group would leave zero.
    std::vector<IAlarmInput*> inputs{nullptr, nullptr};
    EXPECT_FALSE(m_groups.GetAlarmInputList(inputs, kNoSuchID));
    EXPECT_EQ(inputs.size(), 2u);
    std::vector<AlarmInputStruct> inputInfos(1);
    EXPECT_FALSE(m_groups.GetAlarmInputInfoList(inputInfos, kNoSuchID));
    EXPECT_EQ(inputInfos.size(), 1u);
    std::vector<IDecodeOutput*> outputs{nullptr};
    EXPECT_FALSE(m_groups.GetDecodeOutputList(outputs, kNoSuchID));
    EXPECT_EQ(outputs.size(), 1u);
    std::vector<DecodeOutputStruct> outputInfos(3);
    EXPECT_FALSE(m_groups.GetDecodeOutputInfoList(outputInfos, kNoSuchID));
    EXPECT_EQ(outputInfos.size(), 3u);

    // The single-item calls follow the same rule as the lists: the struct is written only once the
    // entity has been found.
    CameraStruct camera;
    camera.cameraName = "kept";
    EXPECT_FALSE(m_groups.GetCameraInfo(camera, kNoSuchID));
    EXPECT_EQ(camera.cameraName, "kept");
    GroupIdName group(7, "kept");
    EXPECT_FALSE(m_groups.GetGroupInfo(group, kNoSuchID));
    EXPECT_EQ(group.groupName, "kept");
    // Lookups that return a delegate report a missing entity with null.
    EXPECT_EQ(m_groups.GetCamera(kNoSuchID), nullptr);
    EXPECT_EQ(m_groups.GetAlarmInput(kNoSuchID), nullptr);
    EXPECT_EQ(m_groups.GetDecodeOutput(kNoSuchID), nullptr);
    EXPECT_EQ(m_groups.GetGroup(kNoSuchID), nullptr);
    // Releasing null counts as success, so a caller can pass on the result of a failed lookup
    // without testing it first.
    EXPECT_TRUE(m_groups.ReleaseCamera(nullptr));
    EXPECT_TRUE(m_groups.ReleaseGroup(nullptr));

    StreamMediaServerStruct sms;
    sms.name = "kept";
    EXPECT_FALSE(CSMSManagerDeletage().GetServerInfo(sms, kNoSuchID));
    EXPECT_EQ(sms.name, "kept");
    AbstractDeviceStruct server;
    server.deviceName = "kept";
    EXPECT_FALSE(CStorageServerManagerDeletage().GetServerInfo(server, kNoSuchID));
    EXPECT_EQ(server.deviceName, "kept");
    EXPECT_EQ(CViewManagerDelegate().GetView(kNoSuchID), nullptr);

    // A successful list replaces the old entries.
    std::vector<CameraStruct> replaced(5);
    // Five old entries go in and nine cameras come out. Had the call appended to the vector, there
    // would be 14.
    ASSERT_TRUE(m_groups.GetCameraInfoList(replaced, Recorder()->GetID()));
    EXPECT_EQ(replaced.size(), 9u);
}

// Walks through the remaining delegates one by one: stream media servers, storage servers, views,
// system settings, local data and the alarm centre. Servers and custom views are created for the
// check and deleted again.
TEST_F(DelegateTest, ServerViewAndSystemDelegatesForward)
{
    CSMSManagerDeletage smsManager;
    CSMSManager::ServerRef sms = GetSMSManager()->AddStreamMediaServer("SMS-1", "127.0.0.51", 554);
    ASSERT_TRUE(sms);
    IStreamMediaServer* smsDelegate = smsManager.GetServer(sms->GetID());
    ASSERT_NE(smsDelegate, nullptr);
    EXPECT_EQ(smsDelegate->GetName(), "SMS-1");
    EXPECT_EQ(smsDelegate->GetAddress(), "127.0.0.51");
    EXPECT_EQ(smsDelegate->GetPort(), 554);
    EXPECT_EQ(smsDelegate->GetProtocol(), sms->GetProtocol());
    EXPECT_TRUE(smsManager.ReleaseServer(smsDelegate));
    std::vector<StreamMediaServerStruct> smsInfos;
    ASSERT_TRUE(smsManager.GetServerInfoList(smsInfos));
    // Exactly one entry is expected, so no other test may leave a stream media server behind. The
    // deletion two lines further on keeps that true for the tests that follow.
    ASSERT_EQ(smsInfos.size(), 1u);
    EXPECT_EQ(smsInfos[0].ID, sms->GetID());
    EXPECT_TRUE(GetSMSManager()->DeleteStreamMediaServer(sms->GetID()));

    CStorageServerManagerDeletage storageManager;
    DeviceLoginInfo login;
    login.address = "127.0.0.31";
    login.port = 8000;
    login.userName = "admin";
    login.password = "Demo.Store";
    CStorageServerManager::ServerRef store = GetStorageServerManager()->AddStorageServer("Store-1", login);
    ASSERT_TRUE(store);
    IStorageServer* storeDelegate = storageManager.GetServer(store->GetID());
    ASSERT_NE(storeDelegate, nullptr);
    EXPECT_EQ(storeDelegate->GetPID(), "");
    EXPECT_EQ(storeDelegate->GetDeviceType(), 2);
    EXPECT_EQ(storeDelegate->GetName(), "Store-1");
    EXPECT_EQ(storeDelegate->GetLoginInfo().address, "127.0.0.31");
    EXPECT_FALSE(storeDelegate->GetDeviceFlag());
    EXPECT_FALSE(storeDelegate->IsSubsystemDevice());
    // The call is given no buffer size, so the array must be large enough for the flags it fills
    // in. Event type 19 lies just below the range a storage server knows and is refused; 20 is the
    // first one accepted.
    unsigned char flags[12] = {};
    EXPECT_FALSE(storeDelegate->GetRecordParam(flags, 19));
    EXPECT_TRUE(storeDelegate->GetRecordParam(flags, 20));
    EXPECT_TRUE(storageManager.ReleaseServer(storeDelegate));
    EXPECT_TRUE(GetStorageServerManager()->DeleteStorageServer(store->GetID()));

    CViewManagerDelegate viewManager;
    std::vector<ViewInfoRecord> views;
    // The view is taken from the default list rather than by a fixed ID, and the list must not be
    // empty before its first entry is used.
    ASSERT_TRUE(viewManager.GetDefaultViewInfoList(views));
    ASSERT_FALSE(views.empty());
    IView* view = viewManager.GetView(views[0].ID);
    ASSERT_NE(view, nullptr);
    CViewManager::ViewRef entity = GetViewManager()->GetView(views[0].ID);
    EXPECT_EQ(view->GetName(), entity->GetName());
    EXPECT_TRUE(view->IsDefaultView());
    EXPECT_EQ(view->GetSplitType(), entity->GetSplitType());
    EXPECT_TRUE(viewManager.ReleaseView(view));
    EXPECT_EQ(viewManager.AddView("Custom", 1, {1, 2, 3}), -1); // four windows, three cameras
    // An empty camera list is accepted where three cameras for four windows were not: the count
    // has to match the split only when cameras are given.
    const int custom = viewManager.AddView("Custom", 1, {});
    ASSERT_NE(custom, -1);
    EXPECT_TRUE(viewManager.DeleteView(custom));

    CSystemManagerDelegate system;
    // These delegates must hand out the very object the manager holds. Both sides are compared
    // directly, without going through text.
    EXPECT_EQ(system.GetSystemConfig(), GetConfigManager()->GetSystemConfig());
    EXPECT_EQ(system.GetUserConfig(), GetConfigManager()->GetUserConfig());
    EXPECT_EQ(system.GetKeyboardConfig(), GetConfigManager()->GetKeyboardConfig());
    CLocalDataManagerDelegate local;
    EXPECT_EQ(local.GetLocalLog(), GetLocalDataHolder()->GetLocalLog());
    EXPECT_EQ(local.GetLocalFile(), GetLocalDataHolder()->GetLocalFile());
    CAlarmCenterDelegate alarmCenter;
    // A null listener is turned down both when adding and when removing, unlike the release calls,
    // which accept null.
    EXPECT_FALSE(alarmCenter.AddAlarmListener(nullptr));
    EXPECT_FALSE(alarmCenter.RemoveAlarmListener(nullptr));
}

// Elements of a matrix sub-system get the sub-system delegates; ordinary
// ones do not.
TEST_F(DelegateTest, SubsystemElementsGetSubsystemDelegates)
{
    // The fakes copy nothing out of the test's hands: channel and output stay owned by the
    // pointers below, and the manager receives plain addresses. They must therefore outlive the
    // camera and output built on them.
    entitytest::FakeDeviceData matrix;
    matrix.pid = "MatrixPID";
    matrix.deviceName = "Matrix";
    auto channel = std::make_unique<entitytest::FakeSubsystemChannel>(matrix, 700, 1);
    auto output = std::make_unique<entitytest::FakeSubsystemDecodeOutput>(matrix, 800, 2);
    CGroupManager::GroupRef group = GetGroupManager()->AddGroup("Matrix", -1);
    ASSERT_TRUE(group);
    CGroup::SubsystemCameraRef camera = GetGroupManager()->AddSubsystemCamera(channel.get(), group->GetID(), -1);
    CGroup::SubsystemDecodeOutputRef decode =
        GetGroupManager()->AddSubsystemDecodeOutput(output.get(), group->GetID(), -1);
    ASSERT_TRUE(camera);
    ASSERT_TRUE(decode);

    ICamera* cameraDelegate = m_groups.GetCamera(camera->GetID());
    ASSERT_NE(cameraDelegate, nullptr);
    EXPECT_TRUE(cameraDelegate->IsSubsystemElement());
    // The caller only gets the general interface. The cast is how it learns that the object behind
    // it is a sub-system delegate, so the result type of the lookup matters here and not just the
    // flag.
    auto* subsystemCamera = dynamic_cast<ISubsystemCamera*>(cameraDelegate);
    ASSERT_NE(subsystemCamera, nullptr);
    // The getters count locations from one and the array counts from zero. The expected values
    // follow the position: the third location is 3, and array entry 4, the fifth, is 5.
    EXPECT_EQ(subsystemCamera->GetLocation3(), 3);
    EXPECT_TRUE(subsystemCamera->GetSubsystemCameraInfo().isSubsystem);
    EXPECT_EQ(subsystemCamera->GetSubsystemCameraInfo().location.value[4], 5);
    EXPECT_EQ(cameraDelegate->GetChannelState(), camera->GetChannelState());
    EXPECT_EQ(cameraDelegate->GetDeviceName(), "Matrix");

    IDecodeOutput* outputDelegate = m_groups.GetDecodeOutput(decode->GetID());
    ASSERT_NE(outputDelegate, nullptr);
    auto* subsystemOutput = dynamic_cast<ISubsystemDecodeOutput*>(outputDelegate);
    ASSERT_NE(subsystemOutput, nullptr);
    EXPECT_TRUE(outputDelegate->IsSubsystemElement());
    EXPECT_EQ(subsystemOutput->GetLocation1(), 1);
    EXPECT_EQ(outputDelegate->GetDecodeOutputNo(), decode->GetDecodeOutputNo());
    EXPECT_EQ(outputDelegate->GetDecodeOutputType(), decode->GetDecodeOutputType());
    EXPECT_EQ(outputDelegate->GetDecodeChannelNo(), decode->GetDecodeChannelNo());
    EXPECT_EQ(outputDelegate->IsSubsystem(), decode->IsSubsystem());
    EXPECT_EQ(subsystemOutput->GetSubsystemDecodeOutputInfo().location.value[1], 2);
    std::vector<IDecodeOutput*> outputs;
    // A list must choose the sub-system delegate just as the single lookup does. It hands out a
    // delegate of its own for the same output, which is released separately at the end.
    ASSERT_TRUE(m_groups.GetDecodeOutputList(outputs, group->GetID()));
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_NE(dynamic_cast<ISubsystemDecodeOutput*>(outputs[0]), nullptr);

    // The counter-check: a recorder's camera must fail the same cast, otherwise a lookup that gave
    // every camera a sub-system delegate would pass.
    std::vector<CGroup::CameraRef> ordinary;
    ASSERT_TRUE(Recorder()->GetCameraList(ordinary));
    ICamera* plain = m_groups.GetCamera(ordinary.front()->GetID());
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->IsSubsystemElement());
    EXPECT_EQ(dynamic_cast<ISubsystemCamera*>(plain), nullptr);

    for (ICamera* c : {cameraDelegate, plain})
        EXPECT_TRUE(m_groups.ReleaseCamera(c));
    for (IDecodeOutput* d : {outputDelegate, outputs[0]})
        EXPECT_TRUE(m_groups.ReleaseDecodeOutput(d));
    // The teardown order matters. The test's own references go first, so that they cannot keep the
    // camera and output alive past the group. The group reference is still needed for its ID and
    // is dropped after the deletion.
    camera = nullptr;
    decode = nullptr;
    EXPECT_TRUE(GetGroupManager()->DeleteGroup(group->GetID()));
    group = nullptr;
    // Notices already queued must be worked off before the observers are counted.
    EXPECT_TRUE(Base::CSingleton<Base::CMessageLoopForNotify>::Instance().WaitForIdle(TestSupport::ScaledMs(5000)));
    // Zero on both fakes shows that the deleted camera and output have signed off from their
    // devices. An entry left behind would point to an object that no longer exists.
    EXPECT_EQ(channel->ObserverCount(), 0);
    EXPECT_EQ(output->ObserverCount(), 0);
}

// Keeps the kind of each camera state notice in order of arrival. The lock lets notices arrive on
// one thread while the test reads on another.
class CCameraStates : public ICameraObserver
{
public:
    void UpdateCameraState(const Param& param) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_kinds.push_back(param.kind);
    }
    // Returns a copy, made while the lock is held, so the caller can compare it while further
    // notices come in.
    std::vector<int> Kinds()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_kinds;
    }

private:
    std::mutex m_mutex;
    std::vector<int> m_kinds;
};

// A custom view changes through its delegate; a default view refuses every
// change, and a camera list must fill exactly the windows of the split.
TEST_F(DelegateTest, ViewDelegateChangesCustomViewsOnly)
{
    // One custom view and one default view take the same changes side by side, which shows that a
    // refusal comes from the kind of view and not from the values passed.
    CViewManagerDelegate manager;
    std::vector<ViewInfoRecord> defaults;
    ASSERT_TRUE(manager.GetDefaultViewInfoList(defaults));
    ASSERT_FALSE(defaults.empty());
    const int customID = manager.AddView("Mine", 1, {});
    ASSERT_NE(customID, -1);
    IView* custom = manager.GetView(customID);
    IView* fixed = manager.GetView(defaults[0].ID);
    ASSERT_NE(custom, nullptr);
    ASSERT_NE(fixed, nullptr);
    // The name is noted before the changes, to be compared after the attempt to rename the default
    // view.
    const std::string fixedName = fixed->GetName();

    // One change to try on both views. The flag is the answer expected from the custom view; the
    // default view must refuse in every case, so it needs no flag.
    struct Case
    {
        const char* what;
        std::function<WriteAnswer(IView*)> change;
        bool onCustom;
    };
    // The order counts. Split type 1 gives four windows, which the later rows build on: a list of
    // four fits, lists of two and five do not. A -1 stands for a window without a camera and still
    // counts as an entry.
    const std::vector<Case> cases = {
        {"rename", [](IView* v) { return v->SetName("Renamed"); }, true},
        {"four windows", [](IView* v) { return v->SetSplitType(1); }, true},
        {"one camera per window",
         [](IView* v) {
             return v->SetCameraList({1, -1, 2, -1});
         },
         true},
        {"too few cameras",
         [](IView* v) {
             return v->SetCameraList({1, 2});
         },
         false},
        {"too many cameras",
         [](IView* v) {
             return v->SetCameraList({1, 2, 3, 4, 5});
         },
         false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<bool>(c.change(custom)), c.onCustom) << c.what;
        EXPECT_FALSE(c.change(fixed)) << c.what << " on a default view";
    }

    EXPECT_EQ(custom->GetViewInfo().Name, "Renamed");
    EXPECT_EQ(fixed->GetName(), fixedName);
    std::vector<int> cameras;
    ASSERT_TRUE(custom->GetCameraList(cameras));
    // The refused lists of two and five came after the good one, so finding the four entries
    // intact shows that a refusal changes nothing.
    EXPECT_EQ(cameras, (std::vector<int>{1, -1, 2, -1}));
    EXPECT_TRUE(custom->HasCamera(2));
    // Takes camera 2 out of the views that show it. The checks below make sure that camera 1, in
    // the same view, stays.
    EXPECT_TRUE(manager.RemoveCameraFromViews(2));
    EXPECT_FALSE(custom->HasCamera(2));
    EXPECT_TRUE(custom->HasCamera(1));

    // A change the store refuses reaches the caller with its cause; the view stays as stored.
    for (const char* change : {"UPDATE", "INSERT"})
        ASSERT_TRUE(GetEntityDBConn()->Execute(std::string("CREATE TEMP TRIGGER Refuse") + change + " BEFORE " +
                                               change + " ON ViewInfo BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // All three writes run while the triggers abort every update and insert on the view table, and
    // their answers are kept for later. Only the writes stand between creating and dropping the
    // triggers, so no failed check can leave them in place for the rest of the suite.
    const WriteAnswer renamed = custom->SetName("Refused");
    const WriteAnswer removed = manager.RemoveCameraFromViews(1);
    WriteAnswer added;
    // AddView returns an ID and has no room for a cause, so it reports -1 and passes the full
    // answer through its last parameter.
    EXPECT_EQ(manager.AddView("Refused", 1, {}, &added), -1);
    ASSERT_TRUE(GetEntityDBConn()->Execute("DROP TRIGGER RefuseUPDATE"));
    ASSERT_TRUE(GetEntityDBConn()->Execute("DROP TRIGGER RefuseINSERT"));
    const WriteAnswer* const answers[] = {&renamed, &removed, &added};
    for (const WriteAnswer* answer : answers) {
        EXPECT_FALSE(*answer);
        // The text raised by the trigger must come through in the message, which proves that the
        // database's own reason is kept and not replaced by a general failure.
        EXPECT_NE(answer->Stored().Failure().message.find("refused"), std::string::npos)
            << answer->Stored().Failure().message;
    }
    // Neither the new name nor the removal of camera 1 may show in the view after the store has
    // refused them.
    EXPECT_EQ(custom->GetName(), "Renamed");
    EXPECT_TRUE(custom->HasCamera(1));

    std::vector<ViewInfoRecord> customs;
    ASSERT_TRUE(manager.GetCustomViewInfoList(customs));
    ASSERT_EQ(customs.size(), 1u);
    EXPECT_EQ(customs[0].ID, customID);
    std::vector<IView*> all;
    ASSERT_TRUE(manager.GetViewList(all));
    // The full list is the default views plus the one custom view made here; a custom view left by
    // an earlier test would raise the count.
    EXPECT_EQ(all.size(), defaults.size() + 1);
    for (IView* v : all)
        EXPECT_TRUE(manager.ReleaseView(v));

    EXPECT_EQ(manager.GetView(kNoSuchID), nullptr);
    EXPECT_FALSE(manager.DeleteView(kNoSuchID));
    EXPECT_TRUE(manager.ReleaseView(custom));
    EXPECT_TRUE(manager.ReleaseView(fixed));
    EXPECT_TRUE(manager.DeleteView(customID));
    // Puts a second old entry into the vector. With the last custom view deleted, the next call
    // succeeds with nothing to report and must empty the vector, whereas a failed call would have
    // kept both entries.
    customs.push_back(customs[0]);
    ASSERT_TRUE(manager.GetCustomViewInfoList(customs));
    EXPECT_TRUE(customs.empty());
}

// A storage server's event settings go in and come out through the delegate,
// for its ten event types only; the guard switch follows.
TEST_F(DelegateTest, StorageServerDelegateKeepsEventSettingsAndGuard)
{
    CStorageServerManagerDeletage manager;
    DeviceLoginInfo login;
    login.address = "127.0.0.32";
    login.port = 8000;
    login.userName = "admin";
    login.password = "Demo.Store";
    CStorageServerManager::ServerRef store = GetStorageServerManager()->AddStorageServer("Store-2", login);
    ASSERT_TRUE(store);
    IStorageServer* server = manager.GetServer(store->GetID());
    ASSERT_NE(server, nullptr);

    struct Case
    {
        int eventType;
        bool known;
    };
    // Types 20 to 29 are the ten known ones. Both ends, one in the middle and the neighbours 19
    // and 30 are tried, so a limit that is off by one is caught.
    for (const Case& c : {Case{19, false}, Case{20, true}, Case{24, true}, Case{29, true}, Case{30, false}}) {
        // Even types switch sound on and e-mail off, odd ones the reverse. Type 29, for instance,
        // goes in with sound off, e-mail on, the other three flags on and number 7, and must come
        // back with only e-mail on and number -1.
        const bool sound = c.eventType % 2 == 0;
        const CameraConfigFlags in(sound, !sound, true, true, true, 7);
        EXPECT_EQ(static_cast<bool>(server->SetRecordParam(c.eventType, &in)), c.known) << c.eventType;
        // Starts with values that differ from the expected result: the last three flags are on and
        // the number is 9. If the read left them alone, the comparison would fail.
        CameraConfigFlags out(true, true, true, true, true, 9);
        EXPECT_EQ(server->GetRecordParam(&out, c.eventType), c.known) << c.eventType;
        if (c.known) {
            // A server's event keeps its sound and e-mail only.
            const CameraConfigFlags kept(sound, !sound, false, false, false, -1);
            EXPECT_EQ(std::memcmp(&kept, &out, sizeof out), 0) << c.eventType;
        }
    }

    // A new server starts with the guard off. Switching it on and off again shows that both
    // directions are stored.
    EXPECT_FALSE(server->IsAutoGuard());
    EXPECT_TRUE(server->SetAutoGuard(true));
    EXPECT_TRUE(server->IsAutoGuard());
    EXPECT_TRUE(server->SetAutoGuard(false));
    EXPECT_FALSE(server->IsAutoGuard());

    AbstractDeviceStruct info;
    // The marker survives the failed lookup, and the successful one then replaces it with the
    // server's real ID.
    info.deviceID = kNoSuchID;
    EXPECT_FALSE(manager.GetServerInfo(info, kNoSuchID));
    EXPECT_EQ(info.deviceID, kNoSuchID);
    ASSERT_TRUE(manager.GetServerInfo(info, store->GetID()));
    EXPECT_EQ(info.deviceID, store->GetID());
    EXPECT_EQ(manager.GetServer(kNoSuchID), nullptr);

    EXPECT_TRUE(manager.ReleaseServer(server));
    EXPECT_TRUE(GetStorageServerManager()->DeleteStorageServer(store->GetID()));
}

// What one manager's observer, registered through its delegate, heard.
struct CHeard
{
    // Stores a notice as a pair of kind and ID. In the checks below, kind 0 is an addition and
    // kind 1 a deletion.
    void Add(int kind, int id)
    {
        std::lock_guard<std::mutex> lock(mutex);
        changes.emplace_back(kind, id);
    }
    // Hands out a copy taken under the lock, because notices can still arrive while the test polls
    // the list.
    std::vector<std::pair<int, int>> Changes()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return changes;
    }
    std::mutex mutex;
    std::vector<std::pair<int, int>> changes;
};
// This and the two types below differ only in the interface they implement and the ID field they
// read. Their common base lets one table drive all three managers.
struct CSMSHeard : ISMSManagerObserver, CHeard
{
    void OnSMSManagerChanged(const Param& p) override { Add(p.kind, p.serverID); }
};
struct CStoreHeard : IStorageServerManagerObserver, CHeard
{
    void OnStorageServerManagerChanged(const Param& p) override { Add(p.kind, p.serverID); }
};
struct CViewHeard : IViewManagerObserver, CHeard
{
    void OnViewManagerChanged(const Param& p) override { Add(p.kind, p.viewID); }
};

// Observers added through the manager delegates hear each addition and
// deletion once; removed, they hear nothing more.
TEST_F(DelegateTest, ManagerObserversPassThroughTheDelegates)
{
    // Notices of earlier tests' servers (whose IDs come again) go first.
    ASSERT_TRUE(Base::CSingleton<Base::CMessageLoopForNotify>::Instance().WaitForIdle(TestSupport::ScaledMs(5000)));
    CSMSManagerDeletage smsManager;
    CStorageServerManagerDeletage storeManager;
    CViewManagerDelegate viewManager;
    CSMSHeard sms;
    CStoreHeard stores;
    CViewHeard views;
    // Notices of earlier tests still queued on a loaded machine would be heard here.
    ASSERT_TRUE(Base::CSingleton<Base::CMessageLoopForNotify>::Instance().WaitForIdle(TestSupport::ScaledMs(5000)));
    // Registered only after the queue has run empty, so that each recorder starts with the changes
    // made in this test.
    ASSERT_TRUE(smsManager.AddObserver(&sms));
    ASSERT_TRUE(storeManager.AddObserver(&stores));
    ASSERT_TRUE(viewManager.AddObserver(&views));

    DeviceLoginInfo login;
    login.address = "127.0.0.33";
    login.port = 8000;
    login.userName = "admin";
    login.password = "Demo.Store";
    // One manager's recorder with the calls that add and delete an entry there. The recorder is
    // held by reference, since the notices go to the original object. The add call returns the new
    // ID, or -1 when it fails.
    struct Case
    {
        const char* what;
        CHeard& heard;
        std::function<int()> add;
        std::function<bool(int)> remove;
    };
    const std::vector<Case> cases = {
        {"stream media server", sms,
         [] {
             auto s = GetSMSManager()->AddStreamMediaServer("SMS-9", "127.0.0.59", 554);
             return s ? s->GetID() : -1;
         },
         [](int id) { return static_cast<bool>(GetSMSManager()->DeleteStreamMediaServer(id)); }},
        {"storage server", stores,
         [&login] {
             auto s = GetStorageServerManager()->AddStorageServer("Store-9", login);
             return s ? s->GetID() : -1;
         },
         [](int id) { return static_cast<bool>(GetStorageServerManager()->DeleteStorageServer(id)); }},
        {"view", views, [&viewManager] { return viewManager.AddView("Heard", 1, {}); },
         [&viewManager](int id) { return static_cast<bool>(viewManager.DeleteView(id)); }},
    };
    // Adds and deletes at once, then waits until two notices have come in. For an entry with ID 5
    // the recorder must hold (0, 5) and (1, 5), in that order; a notice heard twice would break
    // the comparison.
    for (const Case& c : cases) {
        const int id = c.add();
        ASSERT_NE(id, -1) << c.what;
        ASSERT_TRUE(c.remove(id)) << c.what;
        const std::vector<std::pair<int, int>> expected = {{0, id}, {1, id}};
        EXPECT_TRUE(assembly::WaitFor([&] { return c.heard.Changes().size() >= 2; })) << c.what;
        EXPECT_EQ(c.heard.Changes(), expected) << c.what;
    }

    // The recorders are local objects, so they must be signed off before the test ends. Both the
    // waiting and the plain form of removal are used here.
    EXPECT_TRUE(smsManager.RemoveObserverAndWait(&sms));
    EXPECT_TRUE(storeManager.RemoveObserver(&stores));
    EXPECT_TRUE(viewManager.RemoveObserverAndWait(&views));
    EXPECT_FALSE(smsManager.RemoveObserverAndWait(nullptr));
    EXPECT_FALSE(storeManager.RemoveObserverAndWait(nullptr));
    EXPECT_FALSE(viewManager.RemoveObserverAndWait(nullptr));
    // The same changes once more, now with nobody listening. Each still has to succeed, or the
    // silence checked below would prove nothing.
    for (const Case& c : cases) {
        const int id = c.add();
        ASSERT_NE(id, -1) << c.what;
        ASSERT_TRUE(c.remove(id)) << c.what;
    }
    // The queue must be empty before silence can be judged: a late notice would otherwise arrive
    // after the count was taken. Each recorder has to stay at the two entries of the first round.
    ASSERT_TRUE(Base::CSingleton<Base::CMessageLoopForNotify>::Instance().WaitForIdle(TestSupport::ScaledMs(5000)));
    for (const Case& c : cases)
        EXPECT_EQ(c.heard.Changes().size(), 2u) << c.what;
}

// A device the plug-in logs out reports its channels offline; the camera's
// observer, registered through the delegate, hears of it.
TEST_F(DelegateTest, ObserversPassThroughAndDevicesReportOffline)
{
    CGroupManager::GroupRef group = Recorder();
    std::vector<ICamera*> cameras;
    ASSERT_TRUE(m_groups.GetCameraList(cameras, group->GetID()));
    ASSERT_FALSE(cameras.empty());
    ICamera* camera = cameras[0];
    CCameraStates states;
    // The observer is a local object, so it has to be removed again before the test returns, which
    // the waiting removal below does.
    ASSERT_TRUE(camera->AddObserver(&states));
    ASSERT_TRUE(camera->IsChannelOnline());

    EXPECT_TRUE(
        GetDeviceManagerPluginRegistry()->LogoutDevice(camera->GetDeviceID(), Device::EncodeDevice, camera->GetPID()));
    // Checked straight after the logout without any waiting, so the notice has to reach the
    // observer before LogoutDevice returns. Exactly one notice of kind 3 is expected.
    EXPECT_EQ(states.Kinds(), std::vector<int>{3});
    EXPECT_FALSE(camera->IsChannelOnline());
    // The login ID comes from the live channel, so it falls back to -1 together with the online
    // state.
    EXPECT_EQ(camera->GetLoginID(), -1);
    EXPECT_TRUE(camera->RemoveObserverAndWait(&states));

    for (ICamera* c : cameras)
        EXPECT_TRUE(m_groups.ReleaseCamera(c));
    // Back online for whatever runs next.
    s_init->UnloadPlugins();
    // The camera test requires a login ID other than -1, which the logout above has taken away;
    // without the reload it would fail if it ran after this test.
    s_init->LoadPlugins();
}

} // namespace
