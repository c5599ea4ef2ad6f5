/*
 * Keeps the process-wide change counter and retires deleted entities: building the task marks the
 * entity invalid at once, while Run waits until the other holders have let go.
 */
#include "logical/Entity/Entity.h"

#include "Base/MessageLoop.h"
#include "Base/Singleton.h"

namespace orka6300 {

namespace {
std::atomic<std::uint64_t> g_revision{0};
}

std::uint64_t EntityRevision() { return g_revision.load(); }

void EntityChanged() { g_revision.fetch_add(1); }

CDestroyEntityTask::CDestroyEntityTask(const Base::CScopedRefptr<CEntity>& entity) : m_entity(entity)
{
    if (m_entity) {
        m_entity->m_valid.store(false, std::memory_order_release);
        EntityChanged();
    }
}

CDestroyEntityTask::~CDestroyEntityTask() = default;

void CDestroyEntityTask::Run()
{
    // Any count but 1 means someone else still holds the entity, so the delay flag stays
    // untouched.
    if (m_entity && m_entity->RefCount() != 1)
        return;
    SetStillDelay(false);
}

void CDestroyEntityTask::Post(const Base::CScopedRefptr<CEntity>& entity)
{
    Base::CSingleton<Base::CMessageLoopForNotify>::Instance().PostDelayTask(new CDestroyEntityTask(entity));
}

} // namespace orka6300
