#pragma once

#include "logical/Entity/DatabaseSession/GroupingSession.h"

namespace orka6300 {

// One transaction on the Entity database, committed when the scope ends on
// every path (there is no rollback).
class GroupingTransactionScope
{
public:
    explicit GroupingTransactionScope(bool active = true) : m_active(active)
    {
        if (m_active)
            GroupingSession::BeginTransaction();
    }
    ~GroupingTransactionScope()
    {
        if (m_active)
            GroupingSession::CommitTransaction();
    }
    GroupingTransactionScope(const GroupingTransactionScope&) = delete;
    GroupingTransactionScope& operator=(const GroupingTransactionScope&) = delete;

private:
    const bool m_active;
};

} // namespace orka6300
