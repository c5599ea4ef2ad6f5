#pragma once

// The storage servers' device work on the logic work loop, and the narrow
// sink through which the tasks hand their results to the GUI thread (the
// network data hub implements it; until one is set, a task undoes what it
// opened instead of handing it back).

#include "Base/RefCounted.h"
#include "Base/Task.h"
#include "logical/Server/StorageServerData.h"

namespace orka6300 {

class CStorageServer;

class IStorageServerResultSink
{
public:
    virtual ~IStorageServerResultSink() = default;
    // Each returns at once; the result is applied later on the GUI thread
    // (ApplyStorageServerLogin and the others below).
    virtual void DeliverStorageServerLogin(const Base::CScopedRefptr<CStorageServer>& server,
                                           const StorageServerLoginData& result, bool forced) = 0;
    virtual void DeliverStorageServerStateData(int serverID, const StorageServerStateData& result, bool forced) = 0;
    virtual void DeliverStorageServerGuard(int serverID, const StorageServerGuard& result) = 0;
};

// Installs the sink (null removes it; waits for a delivery in progress).
void SetStorageServerResultSink(IStorageServerResultSink* sink);

// The GUI-thread end of a delivery. A result nobody can take any more (the
// server was deleted, or it is logged in already) has its login or alarm
// channel closed, so nothing stays open on the device.
void ApplyStorageServerLogin(const Base::CScopedRefptr<CStorageServer>& server, const StorageServerLoginData& result,
                             bool forced);
void ApplyStorageServerStateData(int serverID, const StorageServerStateData& result, bool forced);
void ApplyStorageServerGuard(int serverID, const StorageServerGuard& result);

// Ends a login nobody keeps: posted to the work loop, or at once when it does not run.
void CloseSurplusLogin(int loginID);

namespace details {

class CLoginTask : public Base::CTask
{
public:
    CLoginTask(const Base::CScopedRefptr<CStorageServer>& server, bool forced);
    ~CLoginTask() override;
    void Run() override;

private:
    Base::CScopedRefptr<CStorageServer> m_server;
    bool m_forced;
};

class CLogoutTask : public Base::CTask
{
public:
    explicit CLogoutTask(int loginID) : m_loginID(loginID) {}
    void Run() override;

private:
    int m_loginID;
};

class CStorageServerGuardTask : public Base::CTask
{
public:
    CStorageServerGuardTask(int serverID, int loginID) : m_serverID(serverID), m_loginID(loginID) {}
    void Run() override;

private:
    int m_serverID;
    int m_loginID;
};

} // namespace details
} // namespace orka6300
