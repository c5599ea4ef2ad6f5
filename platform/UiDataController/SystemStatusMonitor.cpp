#include "SystemStatusMonitor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

namespace UiDataController {

CSystemStatusMonitor::CSystemStatusMonitor()
{
    connect(&m_timer, &QTimer::timeout, this, &CSystemStatusMonitor::Check);
}

void CSystemStatusMonitor::BeginWatch(int intervalMs)
{
    m_timer.start(intervalMs);
    Check();
}

void CSystemStatusMonitor::EndWatch() { m_timer.stop(); }

std::int64_t CSystemStatusMonitor::FreeDiskBytes(const QString& path)
{
    if (path.isEmpty())
        return -1;
    // A folder not made yet is judged by the disk it will be made on.
    QFileInfo info(path);
    while (!info.exists() && !info.isRoot() && info.absolutePath() != info.absoluteFilePath())
        info = QFileInfo(info.absolutePath());
    QStorageInfo storage(info.absoluteFilePath());
    return storage.isValid() ? storage.bytesAvailable() : -1;
}

std::int64_t CSystemStatusMonitor::AvailableMemoryBytes(const QByteArray& meminfo)
{
    for (const QByteArray& line : meminfo.split('\n')) {
        if (!line.startsWith("MemAvailable:"))
            continue;
        const QList<QByteArray> parts = line.simplified().split(' ');
        bool ok = false;
        const std::int64_t kb = parts.size() >= 2 ? parts[1].toLongLong(&ok) : 0;
        return ok ? kb * 1024 : -1;
    }
    return -1;
}

bool CSystemStatusMonitor::IsSpaceEnough(const QString& path) const
{
    const std::int64_t free = FreeDiskBytes(path);
    return free < 0 || free >= kMinFreeDiskBytes; // unknown is not reported as short
}

bool CSystemStatusMonitor::IsMemoryEnough() const
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return true;
    const std::int64_t available = AvailableMemoryBytes(meminfo.readAll());
    return available < 0 || available >= kMinFreeMemoryBytes;
}

void CSystemStatusMonitor::Check()
{
    if (!m_recordPath.isEmpty() && !IsRecordSapceEnough())
        emit SignalRecordSpaceNotEnough();
    if (!m_snapshotPath.isEmpty() && !IsSnapshotSpaceEnough())
        emit SignalSnapshotSpaceNotEnough();
    if (!IsMemoryEnough())
        emit SignalMemoryNotEnough();
}

} // namespace UiDataController
