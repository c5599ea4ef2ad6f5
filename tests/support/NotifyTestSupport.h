#pragma once

// The set-up the entity, server and view tests share: a private program
// folder with the shipped Entity database and the notification loop running,
// observer recorders and row queries.

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Base/MessageLoop.h"
#include "DBTestSupport.h"
#include "logical/Common/BaseDBConn.h"

namespace notifytest {

inline Base::CMessageLoopForNotify& NotifyLoop() { return Base::CSingleton<Base::CMessageLoopForNotify>::Instance(); }

class NotifyLoopEnvironment : public dbtest::ProgramDirEnvironment
{
public:
    void SetUp() override
    {
        dbtest::ProgramDirEnvironment::SetUp();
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
    std::vector<int> Kinds() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<int> kinds;
        for (const Param& p : m_params)
            kinds.push_back(p.kind);
        return kinds;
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

inline orka6300::CBaseDBConn* EntityDB() { return orka6300::GetEntityDBConn(); }

inline int RowCount(const std::string& table, const std::string& where = std::string())
{
    return dbtest::ScalarInt(EntityDB(), "SELECT COUNT(*) FROM " + table + (where.empty() ? "" : " WHERE " + where));
}

inline int RowInt(const std::string& sql) { return dbtest::ScalarInt(EntityDB(), sql); }

} // namespace notifytest
