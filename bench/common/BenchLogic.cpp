/*
 * Brings a logic layer up over a generated copy of the program folder and takes it down in reverse
 * order. The constructor gives up at the first step that fails. m_folder, m_loops and m_started
 * record how far it got, and the destructor undoes just those parts.
 */
#include "bench/common/BenchLogic.h"

#include <cstdio>
#include <system_error>

#include "Base/FileUtil.h"
#include "Base/Log.h"
#include "Base/MessageLoop.h"
#include "Base/Singleton.h"

namespace orka6300 {
namespace Installation {

namespace {

template <class Loop>
Loop& LoopOf()
{
    return Base::CSingleton<Loop>::Instance();
}

} // namespace

CBenchLogic::CBenchLogic(const std::string& name, const Shape& shape)
{
    m_folder = CopyProgramFolder(ORKA_PROGRAM_DIR, name);
    if (m_folder.empty())
        return;
    std::string error;
    if (!Generate(m_folder.string(), shape, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return;
    }
    Base::FileUtil::InitCurExeDirUtf8(m_folder.string() + "/");
    Base::details::CLog::InitLog();
    LoopOf<Base::CMessageLoopForNetSDK>().Start();
    LoopOf<Base::CMessageLoopForCleanup>().Start();
    LoopOf<Base::CMessageLoopForNotify>().Start();
    m_loops = true;
    // On failure m_started stays false, but m_loops is already set, so the destructor still stops
    // the loops.
    if (!m_logic.InitLogical(&m_hub)) {
        std::fprintf(stderr, "the logic layer did not start\n");
        return;
    }
    m_logic.LoadPlugins();
    m_started = true;
}

void CBenchLogic::StopLogic()
{
    if (!m_started)
        return;
    // Cleared first, so that the destructor's call after an early StopLogic does nothing.
    m_started = false;
    m_logic.UnloadPlugins();
    m_logic.UninitLogical();
}

CBenchLogic::~CBenchLogic()
{
    StopLogic();
    if (m_loops) {
        LoopOf<Base::CMessageLoopForNotify>().Stop();
        LoopOf<Base::CMessageLoopForCleanup>().Stop();
        LoopOf<Base::CMessageLoopForNetSDK>().Stop();
        Base::details::CLog::UninitLog();
    }
    std::error_code ec;
    if (!m_folder.empty())
        std::filesystem::remove_all(m_folder, ec);
}

} // namespace Installation
} // namespace orka6300
