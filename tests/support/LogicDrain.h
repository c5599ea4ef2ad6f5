#pragma once

// Waiting on a running client's logic layer from the GUI thread.

#include <atomic>
#include <memory>

#include <QCoreApplication>
#include <gtest/gtest.h>

#include "Base/MessageLoop.h"
#include "Base/Singleton.h"
#include "logical/Server/LogicalWorkThread.h"
#include "tests/support/AssemblyEnvironment.h"

namespace assembly {

// Runs after every task posted to the loop so far (its delayed tasks aside).
inline bool PassLoop(Base::CMessageLoopWorkThread& loop)
{
    struct Marker : Base::CTask
    {
        explicit Marker(std::shared_ptr<std::atomic<bool>> ran) : ran(std::move(ran)) {}
        void Run() override { *ran = true; }
        std::shared_ptr<std::atomic<bool>> ran;
    };
    auto ran = std::make_shared<std::atomic<bool>>(false);
    loop.PostTask(new Marker(ran));
    return WaitFor([&] { return ran->load(); }, 20000);
}

// Every task posted so far to the logic layer's loops has run (twice over,
// for the tasks they post on) and their notices reached the GUI thread.
inline void DrainLogic()
{
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(PassLoop(*orka6300::GetLogicalWorkThread()));
        ASSERT_TRUE(PassLoop(Base::CSingleton<Base::CMessageLoopForNotify>::Instance()));
        QCoreApplication::processEvents();
    }
}

} // namespace assembly
