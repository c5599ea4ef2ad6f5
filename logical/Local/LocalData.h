#pragma once

// The holder of the local log store and the file index, set up and torn
// down by the logic layer's start and stop.

#include "Base/MessageLoop.h"

namespace orka6300 {

class CLocalFile;
class CLocalLog;

class CLocalData : private Base::CNoncopyable
{
public:
    // Creates both objects, starts the local log thread and deletes the
    // expired logs (the configuration objects must be loaded before).
    void Init();
    // Writes every waiting log write, stops the local log thread and deletes both objects.
    void Uninit();

    CLocalFile* GetLocalFile() const { return m_localFile; }
    CLocalLog* GetLocalLog() const { return m_localLog; }

private:
    CLocalFile* m_localFile = nullptr;
    CLocalLog* m_localLog = nullptr;
};

// The local log thread: one worker with a task queue, created on first use.
class CLocalDBWorkThread : public Base::CMessageLoopWorkThread
{
};

CLocalData* GetLocalDataHolder();
CLocalDBWorkThread* GetLocalDBWorkThread();

} // namespace orka6300
