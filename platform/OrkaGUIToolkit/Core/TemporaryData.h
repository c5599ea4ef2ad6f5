#pragma once

#include <QHash>
#include <QMutex>
#include <QVariant>

#include "OrkaGUIToolkit/Core/Singleton.h"

namespace OrkaGUIToolkit {

// Values kept for the run only (never written to disk), by text key.
class CTemporaryDataManager : public CUiSingleton<CTemporaryDataManager>
{
public:
    QVariant GetValue(const QString& key, const QVariant& defaultValue = QVariant()) const
    {
        QMutexLocker lock(&m_mutex);
        return m_values.value(key, defaultValue);
    }

    void SetValue(const QString& key, const QVariant& value)
    {
        QMutexLocker lock(&m_mutex);
        m_values.insert(key, value);
    }

private:
    mutable QMutex m_mutex;
    QHash<QString, QVariant> m_values;
};

} // namespace OrkaGUIToolkit
