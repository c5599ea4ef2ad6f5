#pragma once

// A private program folder with fresh copies of the shipped databases and a
// running notification loop, shared by every test of the program.

#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Base/MessageLoop.h"
#include "Base/Singleton.h"
#include "logical/Common/BaseDBConn.h"
#include "tests/support/DBTestSupport.h"
#include "tests/support/Slowdown.h"

namespace configtest {

class NotifyLoopEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { ASSERT_TRUE(Base::CSingleton<Base::CMessageLoopForNotify>::Instance().Start()); }
    void TearDown() override { Base::CSingleton<Base::CMessageLoopForNotify>::Instance().Stop(); }
};

// Lets every posted notice run.
inline void DrainNotices()
{
    ASSERT_TRUE(Base::CSingleton<Base::CMessageLoopForNotify>::Instance().WaitForIdle(TestSupport::ScaledMs(5000)));
}

inline orka6300::CBaseDBConn* Db() { return orka6300::GetSystemDBConn(); }

inline int Count(const std::string& table) { return dbtest::ScalarInt(Db(), "SELECT COUNT(*) FROM " + table); }

// Records the kinds (and IDs) of the notices it receives.
template <class Observer, class Param>
class CRecorder : public Observer
{
public:
    std::vector<Param> Received() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }

protected:
    void Record(const Param& param)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_received.push_back(param);
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Param> m_received;
};

} // namespace configtest
