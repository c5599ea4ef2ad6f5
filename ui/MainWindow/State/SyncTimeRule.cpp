#include "ui/MainWindow/State/SyncTimeRule.h"

#include <QDateTime>
#include <QTime>

namespace Orka6300 {

bool CSyncTimeRule::IsDue(std::int64_t now, const QString& syncTime)
{
    // The first check covers its own second only, as the exact match did.
    const std::int64_t previous = m_started ? m_previous : now - 1;
    m_started = true;
    m_previous = now;
    const QTime time = QTime::fromString(syncTime, QStringLiteral("hh:mm:ss"));
    if (!time.isValid() || now <= previous)
        return false;
    // The configured moment on the dates of both checks (a pass over midnight).
    const QDate last = QDateTime::fromSecsSinceEpoch(now).date();
    const QDate first = QDateTime::fromSecsSinceEpoch(previous).date();
    for (QDate date = last; date >= first && date.isValid(); date = date.addDays(-1)) {
        const std::int64_t moment = QDateTime(date, time).toSecsSinceEpoch();
        if (moment > previous && moment <= now) {
            if (date == m_lastDate)
                return false;
            m_lastDate = date;
            return true;
        }
    }
    return false;
}

} // namespace Orka6300
