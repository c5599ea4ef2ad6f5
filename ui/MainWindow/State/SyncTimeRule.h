#pragma once

// When the daily device time synchronisation is due, as a plain value.

#include <cstdint>

#include <QDate>
#include <QString>

namespace Orka6300 {

// Fed with the wall clock at each check: due once the configured time of
// day lies after the previous check and not after this one, so a slow pass
// cannot skip a day; at most once for each date. A clock set back is no
// reason to fire; a clock set forward over the time fires once.
class CSyncTimeRule
{
public:
    // syncTime: "hh:mm:ss" local time; any other text is never due.
    bool IsDue(std::int64_t now, const QString& syncTime);
    // The checks start again: a time that passed before is not caught up,
    // a date already served stays served.
    void Restart() { m_started = false; }

    QDate LastSyncDate() const { return m_lastDate; }

private:
    bool m_started = false;
    std::int64_t m_previous = 0;
    QDate m_lastDate;
};

} // namespace Orka6300
