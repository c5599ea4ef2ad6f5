#pragma once

// The servers of one kind by ID under an entity lock: the table both server
// managers keep, look up and change the same way.

#include <algorithm>
#include <map>
#include <vector>

#include "Base/RefCounted.h"
#include "logical/Common/SessionUtil.h"
#include "logical/Entity/Entity.h"

namespace orka6300 {

template <class Server>
class CServerTable
{
public:
    typedef Base::CScopedRefptr<Server> ServerRef;
    typedef std::map<int, ServerRef> Map;

    ServerRef Get(int serverID) const
    {
        CEntityReadGuard guard(m_lock);
        auto it = m_servers.find(serverID);
        return it == m_servers.end() ? nullptr : it->second;
    }

    bool GetList(std::vector<ServerRef>& servers) const
    {
        servers.clear();
        CEntityReadGuard guard(m_lock);
        for (const auto& entry : m_servers)
            servers.push_back(entry.second);
        return true;
    }

    unsigned GetCount() const
    {
        CEntityReadGuard guard(m_lock);
        return static_cast<unsigned>(m_servers.size());
    }

    // The first server, by ID, for which match(id, server) holds; null when none does.
    template <class Match>
    ServerRef Find(Match match) const
    {
        CEntityReadGuard guard(m_lock);
        for (const auto& entry : m_servers) {
            if (match(entry.first, entry.second))
                return entry.second;
        }
        return nullptr;
    }

    // Above both the stored highest ID and the table's: a failed query must
    // not hand out an ID that is taken. -1 when no ID is left.
    int NextID(int storedMaxID) const
    {
        int id = storedMaxID;
        {
            CEntityReadGuard guard(m_lock);
            if (!m_servers.empty())
                id = std::max(id, m_servers.rbegin()->first);
        }
        return SessionUtil::NextID(id, id) ? id : -1;
    }

    void Put(int serverID, const ServerRef& server)
    {
        CEntityWriteGuard guard(m_lock);
        m_servers[serverID] = server;
    }

    // Fills the table under the write lock.
    template <class Fill>
    void Load(Fill fill)
    {
        CEntityWriteGuard guard(m_lock);
        fill(m_servers);
    }

    // Takes the server out under the write lock: beforeDestroy sees it, then
    // its destruction is posted. False for an absent ID.
    template <class BeforeDestroy>
    bool Remove(int serverID, BeforeDestroy beforeDestroy)
    {
        CEntityWriteGuard guard(m_lock);
        auto it = m_servers.find(serverID);
        if (it == m_servers.end())
            return false;
        beforeDestroy(it->second);
        CDestroyEntityTask::Post(Base::CScopedRefptr<CEntity>(it->second.get()));
        m_servers.erase(it);
        return true;
    }

    // Empties the table; the servers are released after the lock.
    void Clear()
    {
        Map servers;
        {
            CEntityWriteGuard guard(m_lock);
            servers.swap(m_servers);
        }
        servers.clear();
    }

private:
    Map m_servers;
    CEntityLock m_lock;
};

} // namespace orka6300
