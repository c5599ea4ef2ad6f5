#pragma once

// The daily device time synchronisation: a thread that checks the clock
// about once a second and, when the configured time of day has come, has the
// device manager set every device's clock; the devices that failed are
// reported on the GUI thread as one event notice.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include "OrkaGUIToolkit/Core/Singleton.h"
#include "ui/MainWindow/State/SyncTimeRule.h"

class CSyncTimeMgr : public QThread, public OrkaGUIToolkit::CUiSingleton<CSyncTimeMgr>
{
    Q_OBJECT

public:
    explicit CSyncTimeMgr(QObject* parent = nullptr);
    ~CSyncTimeMgr() override;

    // False, changing nothing, while the thread runs.
    bool StartSync();
    // Returns once the thread has ended (at once when it is not running).
    void StopSync();
    void GetSucceededDevices(std::vector<std::string>& devices);
    void GetFailedDevices(std::vector<std::string>& devices);

    // The pass that sets the clocks (succeeded, failed); the device manager's
    // by default.
    typedef std::function<void(std::vector<std::string>&, std::vector<std::string>&)> SyncPass;
    void SetSyncPass(SyncPass pass);
    // The configured time of day ("hh:mm:ss"); the system settings' by default.
    void SetSyncTimeSource(std::function<QString()> source);
    void SetCheckIntervalMs(int ms) { m_intervalMs = ms; }

signals:
    void SignalCheckTimeOver();

private slots:
    void OnCheckResult();

protected:
    void run() override;

private:
    QString ReadSyncTime();

    // A standard mutex: its hand-overs are visible to the thread sanitizer.
    std::mutex m_mutex;
    std::atomic<bool> m_run;
    std::vector<std::string> m_succeeded;
    std::vector<std::string> m_failed;

    QMutex m_sleepMutex;
    QWaitCondition m_wake;
    std::atomic<int> m_intervalMs;
    SyncPass m_pass;
    std::function<QString()> m_syncTime;
    Orka6300::CSyncTimeRule m_rule;
};
