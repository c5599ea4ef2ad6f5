#pragma once

// The logic layer's work loop: storage server login, logout and guard tasks
// run on it one at a time. Started by the logic layer's start, stopped by its
// stop; posts are refused (and the task deleted) while it does not run.

#include "Base/MessageLoop.h"
#include "Base/Noncopyable.h"

namespace orka6300 {

class CLogicalWorkThread : public Base::CMessageLoopWorkThread, private Base::CNoncopyable
{};

// The one logic work loop, created on first use; never null.
CLogicalWorkThread* GetLogicalWorkThread();

} // namespace orka6300
