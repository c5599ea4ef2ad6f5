#pragma once

// Copies the files of one "Save As" on a thread of its own and reports once,
// at the end, with the result and the sources not copied. A stop request is
// honoured between files.

#include <QStringList>
#include <QThread>

#include <atomic>
#include <functional>

class CCopyFileThread : public QThread
{
    Q_OBJECT

public:
    CCopyFileThread();
    // Waits until run has returned.
    ~CCopyFileThread() override;

    // Before start. Lists of unequal length copy nothing: run reports false
    // with every source.
    void SetCopyFiles(const QStringList& sources, const QStringList& destinations, bool overwrite);
    // The copy loop; false for lists of unequal length (failed untouched).
    bool CopyFiles(const QStringList& sources, const QStringList& destinations, QStringList& failed, bool overwrite);
    // Tests: called on the copy thread before each file is copied, so that a
    // test can hold a copy under way (empty: none). Set while no copy runs.
    static void SetBeforeEachFile(std::function<void(const QString& source)> hook);

signals:
    void SendSaveFinish(bool result, const QStringList& failed);

public slots:
    void OnStopCopyFileThread();

protected:
    void run() override;

private:
    QStringList m_listSrcFiles;
    QStringList m_listDstFiles;
    bool m_bOverwrite = false;
    bool m_bUnequal = false;
    // Set on the GUI thread while the worker reads it before each file.
    std::atomic<bool> m_bStop{false};
};
