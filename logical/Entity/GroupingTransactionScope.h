#pragma once

#include "Base/Log.h"
#include "logical/Entity/DatabaseSession/GroupingSession.h"

namespace orka6300 {

// One transaction on the Entity database, committed when the scope ends on
// every path (there is no rollback). For bulk work whose writes answer each
// on its own; a refused commit is logged.
class GroupingTransactionScope
{
public:
    explicit GroupingTransactionScope(bool active = true) : m_active(active)
    {
        if (m_active && !GroupingSession::BeginTransaction())
            ORKA_LOG_WARN("jw", "%s", "No transaction: the writes are stored one by one");
    }
    ~GroupingTransactionScope()
    {
        if (m_active && !GroupingSession::CommitTransaction())
            ORKA_LOG_ERROR("jw", "%s", "The Entity store refused a commit");
    }
    GroupingTransactionScope(const GroupingTransactionScope&) = delete;
    GroupingTransactionScope& operator=(const GroupingTransactionScope&) = delete;

private:
    const bool m_active;
};

} // namespace orka6300
