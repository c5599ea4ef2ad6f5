/*
 * Keeps an element's link to its owning group: a plain, unowned pointer that getters read and
 * moves or detaches change under one mutex.
 */
#include "logical/Entity/GroupElement.h"

#include "logical/Entity/Group.h"

namespace orka6300 {

CGroupElement::CGroupElement(CGroup* group) : m_group(group) {}

int CGroupElement::GetGroupID() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_group ? m_group->GetID() : -1;
}

std::string CGroupElement::GetGroupName() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_group ? m_group->GetName() : std::string();
}

GroupIdName CGroupElement::GetGroupIdName() const
{
    // One lock for both parts, so a concurrent SetGroup cannot pair one group's ID with another's
    // name.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_group ? GroupIdName(m_group->GetID(), m_group->GetName()) : GroupIdName();
}

void CGroupElement::ClearGroup()
{
    // Waits out a getter still using the group; later ones answer -1 or an empty name.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_group = nullptr;
}

void CGroupElement::SetGroup(CGroup* group)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_group = group;
}

} // namespace orka6300
