/*
 * Carries batches of result rows in events and takes them out again by event class. The lists hold
 * bare pointers that the events do not free, so the receiver must pass the rows on or delete them.
 */
#include "ui/LocalLog/LogEvents.h"

LocalLogEvent::LocalLogEvent(const QList<OrkaGUIToolkit::CTreeViewItem*>& rows) : QEvent(QEvent::User), m_rows(rows) {}

LocalLogEvent::~LocalLogEvent() = default;

RemoteLogEvent::RemoteLogEvent(const QList<OrkaGUIToolkit::CTreeViewItem*>& rows)
    : QEvent(static_cast<QEvent::Type>(QEvent::User + 1)), m_rows(rows)
{}

RemoteLogEvent::~RemoteLogEvent() = default;

bool LogEventRows(QEvent* event, QList<OrkaGUIToolkit::CTreeViewItem*>& rows, bool& clientRows)
{
    if (auto* local = dynamic_cast<LocalLogEvent*>(event)) {
        rows = local->GetLogList();
        clientRows = true;
        return true;
    }
    if (auto* remote = dynamic_cast<RemoteLogEvent*>(event)) {
        rows = remote->GetLogList();
        clientRows = false;
        return true;
    }
    // The caller's rows and clientRows stay untouched here.
    return false;
}
