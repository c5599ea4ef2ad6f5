#pragma once

// The backup writers: each writes the rows a log table shows into a log
// backup file, client logs or device logs. The GUI thread hands over the
// table's model and its row order; the writer reads the rows' texts (tens of
// thousands of rows: making them took the GUI thread half a second) while
// the page's modal wait dialog keeps the rows as they are. It reports once with
// SignalSendWriteOver with SaveLogBackup's result (1 written, 0 the file
// could not be opened, else a failure while writing, which keeps an earlier
// file at the path).

#include <vector>

#include <QThread>

#include "ui/LocalLog/State/LogBackupFormat.h"

class QAbstractItemModel;
class QSortFilterProxyModel;

// The rows of the view's source model it shows, in its order.
std::vector<int> ViewOrder(const QSortFilterProxyModel& view);
// The rows `order` names of `model`, as the backup file keeps them (client
// rows with their kind code and operation values).
LocalLogState::LogBackupRows CopyBackupRows(const QAbstractItemModel& model, const std::vector<int>& order,
                                            bool client);
// The rows a view shows, in its order.
LocalLogState::LogBackupRows CopyBackupRows(const QSortFilterProxyModel& view, bool client);

class CLogWriteThread : public QThread
{
    Q_OBJECT

public:
    explicit CLogWriteThread(QObject* parent = nullptr);
    // Waits for the run to end.
    ~CLogWriteThread() override;
    // Before the thread starts: the rows `order` names of `model`, which
    // must not change until the run ends.
    void SetWriteParam(const QString& path, const QAbstractItemModel* model, std::vector<int> order);
    // The run's result, once it has ended (wait()); 0 before.
    int Result() const { return m_result; }
    // The errno of a failed run (0: none), once it has ended.
    int Error() const { return m_error; }
    const QString& Path() const { return m_path; }

signals:
    void SignalSendWriteOver(int result);

protected:
    CLogWriteThread(LocalLogState::LogFileKind kind, QObject* parent);
    void run() override;

private:
    const LocalLogState::LogFileKind m_kind;
    QString m_path;
    const QAbstractItemModel* m_model = nullptr;
    std::vector<int> m_order;
    int m_result = 0;
    int m_error = 0;
};

class CRemoteLogWriteThread : public CLogWriteThread
{
    Q_OBJECT

public:
    explicit CRemoteLogWriteThread(QObject* parent = nullptr);
};
