#pragma once

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QVariant>

#include "OrkaGUIToolkit/Core/Singleton.h"

namespace OrkaGUIToolkit {

// Values kept for the run only (never written to disk), by text key. A
// session value belongs to the user logged in now: the user switch, the
// logout and the screen lock forget it.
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
        m_sessionKeys.remove(key);
    }

    void SetSessionValue(const QString& key, const QVariant& value)
    {
        QMutexLocker lock(&m_mutex);
        m_values.insert(key, value);
        m_sessionKeys.insert(key);
    }

    void RemoveValue(const QString& key)
    {
        QMutexLocker lock(&m_mutex);
        m_values.remove(key);
        m_sessionKeys.remove(key);
    }

    void ForgetSessionValues()
    {
        QMutexLocker lock(&m_mutex);
        for (const QString& key : qAsConst(m_sessionKeys))
            m_values.remove(key);
        m_sessionKeys.clear();
    }

private:
    mutable QMutex m_mutex;
    QHash<QString, QVariant> m_values;
    QSet<QString> m_sessionKeys;
};

} // namespace OrkaGUIToolkit
