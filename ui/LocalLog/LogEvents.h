#pragma once

// The events that carry one batch of result rows to the log search page or
// the saved-log viewer, posted to themselves so that rows are added from
// the event loop: client rows (LocalLogEvent) and device or matrix rows
// (RemoteLogEvent), and the client log search's records (ClientRecordsEvent).
// A receiver tells them apart by class, not by type number: other custom
// events use QEvent::User as well.

#include <QEvent>
#include <QList>

#include "ui/LocalLog/Search/LogSearchData.h"

namespace OrkaGUIToolkit {
class CTreeViewItem;
}

class LocalLogEvent : public QEvent
{
public:
    explicit LocalLogEvent(const QList<OrkaGUIToolkit::CTreeViewItem*>& rows);
    ~LocalLogEvent() override;
    QList<OrkaGUIToolkit::CTreeViewItem*> GetLogList() const { return m_rows; }

private:
    QList<OrkaGUIToolkit::CTreeViewItem*> m_rows;
};

class RemoteLogEvent : public QEvent
{
public:
    explicit RemoteLogEvent(const QList<OrkaGUIToolkit::CTreeViewItem*>& rows);
    ~RemoteLogEvent() override;
    QList<OrkaGUIToolkit::CTreeViewItem*> GetLogList() const { return m_rows; }

private:
    QList<OrkaGUIToolkit::CTreeViewItem*> m_rows;
};

class ClientRecordsEvent : public QEvent
{
public:
    explicit ClientRecordsEvent(ClientLogBatchPtr batch)
        : QEvent(static_cast<QEvent::Type>(QEvent::User + 2)), m_batch(std::move(batch))
    {}
    const ClientLogBatchPtr& Batch() const { return m_batch; }

private:
    ClientLogBatchPtr m_batch;
};

// The rows a LocalLogEvent (client rows) or RemoteLogEvent carries; false
// for any other event.
bool LogEventRows(QEvent* event, QList<OrkaGUIToolkit::CTreeViewItem*>& rows, bool& clientRows);
