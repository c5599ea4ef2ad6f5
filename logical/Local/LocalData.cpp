/*
 * Starts and stops the local log store together with the file index, and creates two process-wide
 * objects on first use. Init must run before the getters of CLocalData give anything but null, and
 * Uninit sets them back to null.
 */
#include "logical/Local/LocalData.h"

#include <memory>
#include <mutex>

#include "logical/Config/ConfigManager.h"
#include "logical/Local/LocalFile.h"
#include "logical/Local/LocalLog.h"

namespace orka6300 {

// Defined here, where CLocalLog is a complete type, as the unique_ptr member needs that to delete
// it.
CLocalData::CLocalData() = default;

CLocalData::~CLocalData() = default;

void CLocalData::Init()
{
    m_localFile = new CLocalFile;
    // Uninit keeps the store, so a later Init starts the same object again.
    if (!m_logStore)
        m_logStore.reset(new CLocalLog);
    m_logStore->Start(GetConfigManager()->GetSystemConfig()->GetLogRetentionTime());
    m_localLog = m_logStore.get();
    m_localLog->CleanExpiredLogs();
}

void CLocalData::Uninit()
{
    // The loop deletes waiting tasks unrun when it stops: write them first.
    if (m_logStore)
        m_logStore->FlushAndStop();
    delete m_localFile;
    m_localFile = nullptr;
    m_localLog = nullptr;
}

CLocalData* GetLocalDataHolder()
{
    static std::unique_ptr<CLocalData> holder;
    static std::mutex mutex;
    static std::atomic<CLocalData*> instance{nullptr};
    // The acquire pairs with the release store below, so a thread that sees the pointer also sees
    // the finished object.
    CLocalData* p = instance.load(std::memory_order_acquire);
    if (!p) {
        std::lock_guard<std::mutex> lock(mutex);
        // Checked again, as another thread may have created it before this one got the lock; the
        // mutex already gives the ordering.
        p = instance.load(std::memory_order_relaxed);
        if (!p) {
            holder.reset(new CLocalData);
            p = holder.get();
            instance.store(p, std::memory_order_release);
        }
    }
    return p;
}

CLocalDBWorkThread* GetLocalDBWorkThread()
{
    static std::unique_ptr<CLocalDBWorkThread> thread;
    static std::mutex mutex;
    static std::atomic<CLocalDBWorkThread*> instance{nullptr};
    CLocalDBWorkThread* p = instance.load(std::memory_order_acquire);
    if (!p) {
        std::lock_guard<std::mutex> lock(mutex);
        p = instance.load(std::memory_order_relaxed);
        if (!p) {
            thread.reset(new CLocalDBWorkThread);
            p = thread.get();
            instance.store(p, std::memory_order_release);
        }
    }
    return p;
}

} // namespace orka6300
