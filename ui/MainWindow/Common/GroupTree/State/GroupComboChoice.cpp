#include "ui/MainWindow/Common/GroupTree/State/GroupComboChoice.h"

#include <algorithm>

namespace GroupTree {

void GroupComboChoice::Clear()
{
    m_parentRow = -1;
    m_childRow = -1;
}

bool GroupComboChoice::Take(int parentRow, int childRow)
{
    if (parentRow == m_parentRow && childRow == m_childRow)
        return false;
    m_parentRow = parentRow;
    m_childRow = childRow;
    return true;
}

ComboFollow GroupComboChoice::RowsInserted(int parentRow, int first, int last)
{
    const int count = last - first + 1;
    if (parentRow == -1) {
        // A group before (or at) the chosen one pushes it down. With no group
        // yet, the first group inserted is the one whose first member gets chosen.
        if (m_parentRow == -1)
            m_parentRow = first;
        else if (first <= m_parentRow)
            m_parentRow += count;
        return {};
    }
    if (m_parentRow != -1 && m_parentRow != parentRow)
        return {};
    if (m_childRow == -1 || m_parentRow == -1) {
        m_parentRow = parentRow;
        m_childRow = first;
        return {ComboFollow::Choose, m_parentRow, m_childRow};
    }
    m_parentRow = parentRow;
    if (first <= m_childRow)
        m_childRow += count;
    return {};
}

ComboFollow GroupComboChoice::RowsRemoved(int parentRow, int first, int last, int remaining, bool firstGroupHasMembers)
{
    const int count = last - first + 1;
    if (parentRow != -1) {
        if (parentRow != m_parentRow || first > m_childRow)
            return {};
        if (last < m_childRow) {
            m_childRow -= count;
            return {};
        }
        // The chosen member went: take the one that moved into its row, or the last.
        Clear();
        const int next = std::min(remaining - 1, first);
        if (next == -1)
            return {ComboFollow::Cleared};
        Take(parentRow, next);
        return {ComboFollow::Choose, parentRow, next};
    }
    if (first > m_parentRow)
        return {};
    if (last < m_parentRow) {
        m_parentRow -= count;
        return {};
    }
    // The chosen member's group went.
    m_parentRow = std::min(remaining - 1, first);
    m_childRow = -1;
    if (firstGroupHasMembers) {
        Take(0, 0);
        return {ComboFollow::Choose, 0, 0};
    }
    return {ComboFollow::Cleared};
}

} // namespace GroupTree
