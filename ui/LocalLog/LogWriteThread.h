#pragma once

// The backup writers: each writes a copy of the rows a log table shows
// (taken on the GUI thread before the writer starts) into a log backup
// file, client logs or device logs, and reports once with
// SignalSendWriteOver with SaveLogBackup's result (1 written, 0 the file
// could not be opened, else a failure while writing, which keeps an earlier
// file at the path).

#include <QThread>

#include "ui/LocalLog/State/LogBackupFormat.h"

class QSortFilterProxyModel;

// The rows a table's model shows, in its row order, as the backup file
// keeps them (client rows with their kind code and operation values).
LocalLogState::LogBackupRows CopyBackupRows(const QSortFilterProxyModel& model, bool client);

class CLogWriteThread : public QThread
{
    Q_OBJECT

public:
    explicit CLogWriteThread(QObject* parent = nullptr);
    // Waits for the run to end.
    ~CLogWriteThread() override;
    // Before the thread starts.
    void SetWriteParam(const QString& path, const LocalLogState::LogBackupRows& rows);
    // The run's result, once it has ended (wait()); 0 before.
    int Result() const { return m_result; }

signals:
    void SignalSendWriteOver(int result);

protected:
    CLogWriteThread(LocalLogState::LogFileKind kind, QObject* parent);
    void run() override;

private:
    const LocalLogState::LogFileKind m_kind;
    QString m_path;
    LocalLogState::LogBackupRows m_rows;
    int m_result = 0;
};

class CRemoteLogWriteThread : public CLogWriteThread
{
    Q_OBJECT

public:
    explicit CRemoteLogWriteThread(QObject* parent = nullptr);
};
