#pragma once

// The holder of the local log store and the file index, set up and torn
// down by the logic layer's start and stop.

#include <memory>

#include "Base/MessageLoop.h"

namespace orka6300 {

class CLocalFile;
class CLocalLog;

class CLocalData : private Base::CNoncopyable
{
public:
    // Creates both objects, starts the log store with the configured
    // retention time and deletes the expired logs (the configuration objects
    // must be loaded before).
    void Init();
    // Writes every waiting log write, stops the log store and deletes the file
    // index. Both getters give null from here on; the store object itself
    // stays, refusing posts, for a caller that still holds it.
    void Uninit();

    CLocalFile* GetLocalFile() const { return m_localFile; }
    CLocalLog* GetLocalLog() const { return m_localLog; }

    CLocalData();
    ~CLocalData();

private:
    CLocalFile* m_localFile = nullptr;
    CLocalLog* m_localLog = nullptr;
    std::unique_ptr<CLocalLog> m_logStore;
};

// The local log thread: one worker with a task queue, created on first use.
class CLocalDBWorkThread : public Base::CMessageLoopWorkThread
{};

CLocalData* GetLocalDataHolder();
CLocalDBWorkThread* GetLocalDBWorkThread();

} // namespace orka6300
