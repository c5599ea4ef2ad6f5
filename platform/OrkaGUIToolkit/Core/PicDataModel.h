#pragma once

// The data items of a thumbnail list's labels, by label id: each item holds
// the values its owner set by role (path, row ID, ...).

#include <QList>
#include <QMap>

#include "OrkaGUIToolkit/Core/UserDataInterface.h"

namespace OrkaGUIToolkit {

class CDataItem : public CUserDataInterface
{};

class CPicDataModel
{
public:
    // The item of that label; an empty one when there is none.
    CDataItem GetItem(unsigned id) const { return m_items.value(id); }
    bool HasItem(unsigned id) const { return m_items.contains(id); }
    // Sets (or replaces) the item of that label.
    void AddItem(unsigned id, const CDataItem& item) { m_items.insert(id, item); }
    void RemoveItem(unsigned id) { m_items.remove(id); }
    int GetItemNum() const { return m_items.size(); }
    QList<unsigned> GetIDs() const { return m_items.keys(); }
    void Clear() { m_items.clear(); }

private:
    QMap<unsigned, CDataItem> m_items;
};

} // namespace OrkaGUIToolkit
