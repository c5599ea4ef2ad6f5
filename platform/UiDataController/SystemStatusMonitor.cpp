/*
 * Measures the free disk space, memory, processor and network load of a Linux host through
 * QStorageInfo, /proc and /sys. After BeginWatch a timer runs Check, which signals each shortage
 * anew on every tick for as long as it lasts, since no earlier result is kept. The usage getters
 * work apart from the timer, when a caller asks. Those for processor and network subtract the
 * counters saved by the previous sample, so they change members without a lock. A figure that
 * cannot be read counts as enough in the checks.
 */
#include "SystemStatusMonitor.h"

#include "Base/TimeUtil.h"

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
    // The direct Check spares the first warning a whole interval's wait; it emits before
    // BeginWatch returns, so receivers have to be connected beforehand.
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
    // With only /data present, /data/rec/today is cut to /data/rec and then to /data. The root
    // test and the comparison with the parent end the loop where there is nothing further up.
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
        // The value is in kB: "MemAvailable:   2048000 kB" splits into three parts once the runs
        // of spaces are folded, and gives 2048000 * 1024 = 2097152000 bytes.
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
    return free < 0 || free >= m_minFreeDiskBytes.load(); // unknown is not reported as short
}

bool CSystemStatusMonitor::IsMemoryEnough() const
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return true;
    const std::int64_t available = AvailableMemoryBytes(meminfo.readAll());
    return available < 0 || available >= kMinFreeMemoryBytes;
}

namespace {

const std::int64_t kSamplePeriodMs = 500;

} // namespace

int CSystemStatusMonitor::GetCpuUsage()
{
    const std::int64_t now = Base::TimeUtil::SteadyMs();
    if (m_cpuAtMs >= 0 && now - m_cpuAtMs < kSamplePeriodMs)
        return m_cpuUsage;
    // The time is taken before the file is opened, so a failed read also holds off the next
    // attempt for a sample period.
    m_cpuAtMs = now;
    QFile stat(QStringLiteral("/proc/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = stat.readLine().simplified().split(' ');
    if (fields.size() < 5 || fields.at(0) != "cpu")
        return 0;
    // The counters grow from boot, and the saved ones start at 0, so the first call gives the
    // average since boot and later ones the share since the last sample. If total grew by 200 and
    // idle with iowait by 150, busy grew by 50 and the result is 25.
    std::int64_t total = 0;
    for (int i = 1; i < fields.size(); ++i)
        total += fields.at(i).toLongLong();
    // idle and iowait
    const std::int64_t idle = fields.at(4).toLongLong() + (fields.size() > 5 ? fields.at(5).toLongLong() : 0);
    const std::int64_t busy = total - idle;
    const std::int64_t dTotal = total - m_cpuTotal;
    const std::int64_t dBusy = busy - m_cpuBusy;
    m_cpuTotal = total;
    m_cpuBusy = busy;
    // Two reads within one tick can leave dTotal at 0, and iowait may go backwards, hence the
    // guard and the bounds.
    m_cpuUsage = dTotal > 0 ? int(qBound<std::int64_t>(0, dBusy * 100 / dTotal, 100)) : 0;
    return m_cpuUsage;
}

int CSystemStatusMonitor::GetMemUsage() const
{
    QFile file(QStringLiteral("/proc/meminfo"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray meminfo = file.readAll();
    std::int64_t totalKb = -1;
    for (const QByteArray& line : meminfo.split('\n')) {
        if (line.startsWith("MemTotal:")) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            totalKb = parts.size() >= 2 ? parts[1].toLongLong() : -1;
        }
    }
    const std::int64_t available = AvailableMemoryBytes(meminfo);
    if (totalKb <= 0 || available < 0)
        return 0;
    // Bytes go back to kB before the division: 2000000 kB available of 8000000 kB is 25, so 75
    // percent is in use.
    return int(qBound<std::int64_t>(0, 100 - available / 1024 * 100 / totalKb, 100));
}

int CSystemStatusMonitor::GetNetUsage()
{
    if (m_netAtMs >= 0 && Base::TimeUtil::SteadyMs() - m_netAtMs < kSamplePeriodMs)
        return m_netUsage;
    QFile dev(QStringLiteral("/proc/net/dev"));
    if (!dev.open(QIODevice::ReadOnly))
        return 0;
    std::int64_t bytes = 0;
    std::int64_t capacityBitsPerSecond = 0;
    for (const QByteArray& raw : dev.readAll().split('\n')) {
        // The two heading lines have no colon and drop out here.
        const int colon = raw.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray name = raw.left(colon).trimmed();
        if (name == "lo")
            continue;
        const QList<QByteArray> fields = raw.mid(colon + 1).simplified().split(' ');
        if (fields.size() < 9)
            continue;
        // Fields 0 and 8 after the colon are the bytes received and sent, so both directions count
        // together.
        bytes += fields.at(0).toLongLong() + fields.at(8).toLongLong();
        QFile speed(QStringLiteral("/sys/class/net/%1/speed").arg(QString::fromLatin1(name)));
        if (speed.open(QIODevice::ReadOnly)) {
            const std::int64_t mbit = speed.readAll().trimmed().toLongLong();
            // A link that is down may report -1 or refuse the read, and must not lower the sum.
            if (mbit > 0)
                capacityBitsPerSecond += mbit * 1000000;
        }
    }
    const std::int64_t dBytes = m_netBytes < 0 ? 0 : bytes - m_netBytes;
    const std::int64_t now = Base::TimeUtil::SteadyMs();
    const std::int64_t dMs = m_netAtMs < 0 ? 0 : now - m_netAtMs;
    m_netAtMs = now;
    m_netBytes = bytes;
    // The first call only saves a baseline and gives 0, as do counters that fell back. Otherwise
    // 12500000 bytes in 1000 ms are 100 Mbit/s, which is 10 percent of a 1000 Mbit/s link.
    if (capacityBitsPerSecond <= 0 || dMs <= 0 || dBytes <= 0)
        m_netUsage = 0;
    else
        m_netUsage = int(qBound<std::int64_t>(0, dBytes * 8 * 1000 / dMs * 100 / capacityBitsPerSecond, 100));
    return m_netUsage;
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
