#pragma once

#include <QHash>
#include <QVariant>

namespace OrkaGUIToolkit {

// Values by int role, carried by events, labels and items. A role never set
// reads as an invalid QVariant.
class CUserDataInterface
{
public:
    virtual ~CUserDataInterface() = default;

    void SetData(const QVariant& value, int role) { m_data.insert(role, value); }
    QVariant GetData(int role) const { return m_data.value(role); }

private:
    QHash<int, QVariant> m_data;
};

} // namespace OrkaGUIToolkit
