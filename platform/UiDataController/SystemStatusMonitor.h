#pragma once

// Watches the free space of the snapshot and record folders and the free
// memory (read from /proc/meminfo), and says so when they run short.

#include <atomic>
#include <cstdint>

#include <QObject>
#include <QString>
#include <QTimer>

#include "OrkaGUIToolkit/Core/Singleton.h"

namespace UiDataController {

class CSystemStatusMonitor : public QObject, public OrkaGUIToolkit::CUiSingleton<CSystemStatusMonitor>
{
    Q_OBJECT

public:
    // Below these a folder's disk or the memory counts as short.
    static constexpr std::int64_t kMinFreeDiskBytes = 500LL * 1024 * 1024;
    static constexpr std::int64_t kMinFreeMemoryBytes = 100LL * 1024 * 1024;

    CSystemStatusMonitor();

    // The free space below which a folder counts as short (kMinFreeDiskBytes by default).
    void SetMinFreeDiskBytes(std::int64_t bytes) { m_minFreeDiskBytes = bytes; }
    std::int64_t GetMinFreeDiskBytes() const { return m_minFreeDiskBytes; }

    void SetSnapshotPath(const QString& path) { m_snapshotPath = path; }
    void SetRecordPath(const QString& path) { m_recordPath = path; }
    QString GetSnapshotPath() const { return m_snapshotPath; }
    QString GetRecordPath() const { return m_recordPath; }
    // Checks now and then every interval.
    void BeginWatch(int intervalMs = 30000);
    void EndWatch();

    bool IsSnapshotSpaceEnough() const { return IsSpaceEnough(m_snapshotPath); }
    bool IsRecordSapceEnough() const { return IsSpaceEnough(m_recordPath); }
    bool IsRecordSpaceEnoughForPath(const QString& path) const { return IsSpaceEnough(path); }
    bool IsSnapshotSpaceEnoughForPath(const QString& path) const { return IsSpaceEnough(path); }
    bool IsMemoryEnough() const;

    // Usage in percent over the last sample period (at least half a second, so
    // callers polling together read the same figure; the first call measures
    // from start-up): network traffic against the links' speed, processor
    // time, memory in use.
    int GetNetUsage();
    int GetCpuUsage();
    int GetMemUsage() const;

    // Free bytes of the disk holding the path (or its nearest existing
    // folder); -1 when unknown.
    static std::int64_t FreeDiskBytes(const QString& path);
    // MemAvailable of a meminfo text in bytes; -1 when it has none.
    static std::int64_t AvailableMemoryBytes(const QByteArray& meminfo);

signals:
    void SignalRecordSpaceNotEnough();
    void SignalSnapshotSpaceNotEnough();
    void SignalMemoryNotEnough();

private:
    bool IsSpaceEnough(const QString& path) const;
    void Check();

    std::atomic<std::int64_t> m_minFreeDiskBytes{kMinFreeDiskBytes};
    QString m_snapshotPath;
    QString m_recordPath;
    QTimer m_timer;
    std::int64_t m_cpuBusy = 0;
    std::int64_t m_cpuTotal = 0;
    std::int64_t m_cpuAtMs = -1;
    int m_cpuUsage = 0;
    int m_netUsage = 0;
    std::int64_t m_netBytes = -1;
    std::int64_t m_netAtMs = -1;
};

} // namespace UiDataController
