#pragma once

// The fixture of the entity model tests: a private program folder with the
// shipped Entity database, the notification loop running, the fake device
// registry and network hub installed, and a freshly loaded group manager.

#include <gtest/gtest.h>

#include "Base/Error.h"
#include "tests/support/FakeDevices.h"
#include "tests/support/NotifyTestSupport.h"
#include "tests/support/Slowdown.h"
#include "logical/Entity/DatabaseSession/GroupingSession.h"
#include "logical/Entity/GroupManager.h"

namespace entitytest {

using notifytest::EntityDB;
using notifytest::NotifyLoop;
using notifytest::NotifyLoopEnvironment;
using notifytest::Recorder;
using notifytest::RowCount;
using notifytest::RowInt;

// Waits until every posted notification has run and every deleted entity
// has been destroyed.
inline bool Drain() { return NotifyLoop().WaitForIdle(TestSupport::ScaledMs(10000)); }

inline int LastCode() { return Base::Error::GetLastError().code; }

class GroupRecorder : public IGroupObserver, public Recorder<IGroupObserver::Param>
{
public:
    void UpdateGroupState(const Param& param) override { Record(param); }
};

class ManagerRecorder : public IGroupManagerObserver, public Recorder<IGroupManagerObserver::Param>
{
public:
    void GroupManagerStateChanged(const Param& param) override { Record(param); }
};

class CameraRecorder : public ICameraObserver, public Recorder<ICameraObserver::Param>
{
public:
    void UpdateCameraState(const Param& param) override { Record(param); }
};

class AlarmInputRecorder : public IAlarmInputObserver, public Recorder<IAlarmInputObserver::Param>
{
public:
    void UpdateAlarmInputState(const Param& param) override { Record(param); }
};

class EntityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetEntityDeviceRegistry(&registry);
        SetEntityNetworkHub(&hub);
        registry.encode = &encode;
        registry.decode = &decode;
        registry.cascading = &cascading;
        dbtest::ClearTables(EntityDB(), {"Grouping", "Camera", "AlarmInputNode", "DecodeOutputNode"});
        Manager()->Load();
        Manager()->AddObserver(&managerRecorder);
    }

    void TearDown() override
    {
        Manager()->RemoveObserverAndWait(&managerRecorder);
        Manager()->Unload();
        EXPECT_TRUE(Drain());
        SetEntityDeviceRegistry(nullptr);
        SetEntityNetworkHub(nullptr);
    }

    static orka6300::CGroupManager* Manager() { return orka6300::GetGroupManager(); }

    // Unloads and loads the manager again from the database.
    void Reload()
    {
        Manager()->Unload();
        Manager()->Load();
    }

    FakeEncodeManager encode;
    FakeDecodeManager decode;
    FakeCascadingManager cascading;
    FakeRegistry registry;
    FakeHub hub;
    ManagerRecorder managerRecorder;
};

} // namespace entitytest
