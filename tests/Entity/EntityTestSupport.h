/*
 * Gives the entity tests a database, a notification thread and fake devices that are in a known
 * state before each test. NotifyLoopEnvironment prepares the program folder and starts the loop,
 * and EntityTest then installs its fakes, empties the entity tables and loads the manager. The
 * recorders collect what observers receive, under a lock, so a test usually acts, calls Drain()
 * and then reads the copies. Tear-down order matters, because the loop and the global registry and
 * hub work with objects that belong to the fixture.
 */
#pragma once

// The fixture of the entity model tests: a private program folder with the
// shipped Entity database, the notification loop running, the fake device
// registry and network hub installed, and a freshly loaded group manager.

#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Base/Error.h"
#include "Base/MessageLoop.h"
#include "DBTestSupport.h"
#include "FakeDevices.h"
#include "logical/Common/BaseDBConn.h"
#include "logical/Entity/DatabaseSession/GroupingSession.h"
#include "logical/Entity/GroupManager.h"

namespace entitytest {

inline Base::CMessageLoopForNotify& NotifyLoop() { return Base::CSingleton<Base::CMessageLoopForNotify>::Instance(); }

// Waits until every posted notification has run and every deleted entity
// has been destroyed.
inline bool Drain() { return NotifyLoop().WaitForIdle(10000); }

inline int LastCode() { return Base::Error::GetLastError().code; }

class NotifyLoopEnvironment : public dbtest::ProgramDirEnvironment
{
public:
    void SetUp() override
    {
        dbtest::ProgramDirEnvironment::SetUp();
        // Set before Start, so the loop has this interval from the beginning.
        NotifyLoop().SetDelayInterval(1);
        NotifyLoop().Start();
    }
    void TearDown() override { NotifyLoop().Stop(); }
};

// Records what an observer receives, with the thread it ran on.
template <class Param>
class Recorder
{
public:
    // Both lists grow under one lock, so entry i of Params() and entry i of Threads() come from
    // the same call. The two getters lock separately, so drain the loop before comparing them.
    void Record(const Param& param)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_params.push_back(param);
        m_threads.push_back(std::this_thread::get_id());
    }
    std::vector<Param> Params() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_params;
    }
    std::vector<std::thread::id> Threads() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_threads;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_params.clear();
        m_threads.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Param> m_params;
    std::vector<std::thread::id> m_threads;
};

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

inline orka6300::CBaseDBConn* EntityDB() { return orka6300::GetEntityDBConn(); }

// Both arguments go into the SQL text unchanged. An empty condition counts the whole table:
// RowCount("Camera") runs "SELECT COUNT(*) FROM Camera".
inline int RowCount(const std::string& table, const std::string& where = std::string())
{
    return dbtest::ScalarInt(EntityDB(), "SELECT COUNT(*) FROM " + table + (where.empty() ? "" : " WHERE " + where));
}

inline int RowInt(const std::string& sql) { return dbtest::ScalarInt(EntityDB(), sql); }

class EntityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The globals now point at members of this fixture, which is why TearDown must set them
        // back to null before the fixture is destroyed.
        SetEntityDeviceRegistry(&registry);
        SetEntityNetworkHub(&hub);
        registry.encode = &encode;
        registry.decode = &decode;
        registry.cascading = &cascading;
        // Emptied before Load, so rows left by an earlier test are not loaded into this one.
        dbtest::ClearTables(EntityDB(), {"Grouping", "Camera", "AlarmInputNode", "DecodeOutputNode"});
        Manager()->Load();
        Manager()->AddObserver(&managerRecorder);
    }

    void TearDown() override
    {
        Manager()->RemoveObserverAndWait(&managerRecorder);
        Manager()->Unload();
        // Drained while the registry and hub are still installed, so work left on the loop can
        // still reach them. A timeout fails the test, but the clean-up below still runs.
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

    // Declared before the registry, which holds pointers to these three, so the registry is
    // destroyed first.
    FakeEncodeManager encode;
    FakeDecodeManager decode;
    FakeCascadingManager cascading;
    FakeRegistry registry;
    FakeHub hub;
    ManagerRecorder managerRecorder;
};

} // namespace entitytest
