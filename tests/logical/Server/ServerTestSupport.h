#pragma once

// Fixture of the server tests: a private program folder with the shipped
// Entity database, the notification loop and the logic work loop running,
// the simulated device network started, and a result sink that carries task
// results to the test's main thread the way the network data hub does.

#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include <QtCore/QCoreApplication>
#include <gtest/gtest.h>

#include "Base/Error.h"
#include "Base/MessageLoop.h"
#include "tests/support/DBTestSupport.h"
#include "tests/support/FaultVfs.h"
#include "tests/support/NotifyTestSupport.h"
#include "tests/support/Slowdown.h"
#include "VexNetSDK/VexNetSDK.h"
#include "VexNetSDK/VexSim.h"
#include "logical/Server/LogicalWorkThread.h"
#include "logical/Server/StorageServer.h"
#include "logical/Server/StorageServerTasks.h"

namespace servertest {

using notifytest::EntityDB;
using notifytest::NotifyLoop;
using notifytest::Recorder;
using notifytest::RowCount;
using notifytest::RowInt;

inline int LastCode() { return Base::Error::GetLastError().code; }

inline std::string RowText(const std::string& sql) { return dbtest::Scalar(EntityDB(), sql); }

// The logic work loop runs while the notification loop does.
class ServerEnvironment : public notifytest::NotifyLoopEnvironment
{
public:
    void SetUp() override
    {
        // Before the stores open: a test may plan a volume that refuses.
        testsupport::InstallFaultVfs();
        notifytest::NotifyLoopEnvironment::SetUp();
        orka6300::GetLogicalWorkThread()->Start();
    }
    void TearDown() override
    {
        orka6300::GetLogicalWorkThread()->Stop();
        notifytest::NotifyLoopEnvironment::TearDown();
    }
};

// Hands each result to the main thread's event loop, like the hub's queued signals.
class QueuedSink : public orka6300::IStorageServerResultSink
{
public:
    void DeliverStorageServerLogin(const Base::CScopedRefptr<orka6300::CStorageServer>& server,
                                   const StorageServerLoginData& result, bool forced) override
    {
        Post([server, result, forced] { orka6300::ApplyStorageServerLogin(server, result, forced); });
    }
    void DeliverStorageServerStateData(int serverID, const StorageServerStateData& result, bool forced) override
    {
        Post([serverID, result, forced] { orka6300::ApplyStorageServerStateData(serverID, result, forced); });
    }
    void DeliverStorageServerGuard(int serverID, const StorageServerGuard& result) override
    {
        Post([serverID, result] { orka6300::ApplyStorageServerGuard(serverID, result); });
    }

private:
    // Results reach the main thread through a lock the thread sanitizer sees;
    // the posted call itself carries nothing (Qt's hand-over is invisible to it).
    static std::mutex& Lock()
    {
        static std::mutex lock;
        return lock;
    }
    static std::vector<std::function<void()>>& Pending()
    {
        static std::vector<std::function<void()>> pending;
        return pending;
    }
    static void Post(std::function<void()> apply)
    {
        {
            std::lock_guard<std::mutex> lock(Lock());
            Pending().push_back(std::move(apply));
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { Drain(); }, Qt::QueuedConnection);
    }
    static void Drain()
    {
        std::vector<std::function<void()>> pending;
        {
            std::lock_guard<std::mutex> lock(Lock());
            pending.swap(Pending());
        }
        for (const auto& apply : pending)
            apply();
    }
};

// Runs every queued task and every result it hands back (which may queue more).
inline void Settle()
{
    for (int round = 0; round < 6; ++round) {
        ASSERT_TRUE(orka6300::GetLogicalWorkThread()->WaitForIdle(TestSupport::ScaledMs(10000)));
        QCoreApplication::processEvents();
    }
}

// Runs the tasks queued so far without handing their results to the main thread yet.
inline void RunTasksOnly() { ASSERT_TRUE(orka6300::GetLogicalWorkThread()->WaitForIdle(TestSupport::ScaledMs(10000))); }

inline bool DrainNotifications() { return NotifyLoop().WaitForIdle(TestSupport::ScaledMs(10000)); }

// Holds the logic work loop until Release, so tasks can be queued behind it.
class WorkLoopBlocker
{
public:
    WorkLoopBlocker()
    {
        struct Block : Base::CTask
        {
            explicit Block(std::shared_future<void> f) : future(f) {}
            void Run() override { future.wait(); }
            std::shared_future<void> future;
        };
        orka6300::GetLogicalWorkThread()->PostTask(new Block(m_promise.get_future().share()));
    }
    ~WorkLoopBlocker() { Release(); }
    void Release()
    {
        if (!m_released) {
            m_released = true;
            m_promise.set_value();
        }
    }

private:
    std::promise<void> m_promise;
    bool m_released = false;
};

} // namespace servertest
