#pragma once

// Stands in for the log search page: takes every batch of a search thread
// on this (the GUI) thread, records what came, and wakes the thread again.
// Client records join a client log table model, as on the page.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include "ui/LocalLog/Search/ClientLogModel.h"
#include "ui/LocalLog/Search/LogSearchTypes.h"
#include "tests/support/Slowdown.h"

namespace logsearch_test {

struct Batch
{
    int size;
    int handed;
    int total;
    bool operator==(const Batch& o) const { return size == o.size && handed == o.handed && total == o.total; }
};

class CSearchReceiver : public QObject
{
public:
    using Row = std::unique_ptr<OrkaGUIToolkit::CTreeViewItem>;

    template <class Thread, class Rows, class ErrorSignal>
    CSearchReceiver(Thread& thread, void (Thread::*batchSignal)(Rows, int, int), ErrorSignal errorSignal)
    {
        wake = [&thread] { thread.WakeUp(); };
        connect(&thread, batchSignal, this, [this](Rows rows, int handed, int total) {
            TakeLogRows(rows);
            Take(rows, handed, total);
            events.push_back("batch");
            if (onBatch)
                onBatch();
            else
                wake();
        });
        connect(&thread, errorSignal, this, [this](ErrorMsg::Type type) {
            errors.push_back(type);
            events.push_back("error " + std::to_string(int(type)));
        });
        connect(&thread, &Thread::SignalOver, this, [this] {
            ++overs;
            events.push_back("over");
        });
    }

    // Records the seconds a device or matrix search names as possibly incomplete.
    template <class Thread>
    void RecordIncomplete(Thread& thread)
    {
        connect(&thread, &Thread::SignalIncompleteSeconds, this, [this](const QStringList& seconds) {
            incomplete = seconds;
            events.push_back("incomplete");
        });
    }

    // Records the text of these columns of every row (texts[i] for columns[i]).
    void Record(std::vector<int> which)
    {
        columns = std::move(which);
        texts.assign(columns.size(), {});
    }

    // Runs the event loop until SignalOver came, or the time is up.
    bool WaitOver(int ms = 120000)
    {
        return WaitFor([this] { return overs > 0; }, ms);
    }
    // Runs the event loop until `condition` holds, or the time is up.
    bool WaitFor(const std::function<bool()>& condition, int ms = 60000)
    {
        TestSupport::CDeadline deadline{std::chrono::milliseconds(ms)};
        while (!condition() && !deadline.Passed()) {
            QEventLoop loop;
            QTimer::singleShot(10, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return condition();
    }

    void Take(const QList<OrkaGUIToolkit::CTreeViewItem*>& rows, int handed, int total)
    {
        batches.push_back(Batch{rows.size(), handed, total});
        for (OrkaGUIToolkit::CTreeViewItem* row : rows) {
            for (std::size_t c = 0; c < columns.size(); ++c)
                texts[c].push_back(row->Text(columns[c]));
            if (keepRows)
                kept.emplace_back(row);
            else
                delete row;
        }
    }
    void Take(const ClientLogBatchPtr& rows, int handed, int total)
    {
        batches.push_back(Batch{rows != nullptr ? int(rows->order.size()) : 0, handed, total});
        const int first = model.rowCount();
        if (rows != nullptr)
            model.Append(std::move(*rows));
        for (int row = first; row < model.rowCount(); ++row)
            for (std::size_t c = 0; c < columns.size(); ++c)
                texts[c].push_back(model.index(row, columns[c]).data().toString());
    }

    std::function<void()> wake;
    // Called in place of the wake after a batch, when set.
    std::function<void()> onBatch;
    bool keepRows = false;

    std::vector<Batch> batches;
    std::vector<ErrorMsg::Type> errors;
    std::vector<std::string> events;
    int overs = 0;
    QStringList incomplete;
    std::vector<Row> kept;
    CClientLogModel model; // every client record handed over
    std::vector<int> columns;
    std::vector<std::vector<QString>> texts;
};

} // namespace logsearch_test
