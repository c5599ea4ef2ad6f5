#include "ui/MainWindow/Common/SyncTimeMgr.h"

#include <QCoreApplication>
#include <QMutexLocker>

#include "Base/TimeUtil.h"
#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/SystemConfig.h"
#include "UiDataController/Models/DeviceManager.h"

namespace {

orka6300::ISystemConfig* SystemConfig()
{
    CConfigManager* config = GetConfigManager();
    return config != nullptr ? config->GetSystemConfig() : nullptr;
}

} // namespace

CSyncTimeMgr::CSyncTimeMgr(QObject* parent) : QThread(parent), m_run(false), m_intervalMs(1000)
{
    connect(this, &CSyncTimeMgr::SignalCheckTimeOver, this, &CSyncTimeMgr::OnCheckResult);
}

CSyncTimeMgr::~CSyncTimeMgr() { StopSync(); }

bool CSyncTimeMgr::StartSync()
{
    if (isRunning())
        return false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The device manager's models live on the GUI thread: made there, never by the pass.
        if (!m_pass)
            CDeviceManager::Instance();
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_run = true;
    }
    m_rule.Restart(); // the thread is not running: nobody else touches the rule
    start(InheritPriority);
    return !isFinished();
}

void CSyncTimeMgr::StopSync()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_run = false;
    }
    {
        QMutexLocker lock(&m_sleepMutex);
        m_wake.wakeAll();
    }
    // A pass under way may wait for the device list the GUI thread hands
    // over: keep delivering those calls while waiting on the GUI thread.
    const bool ownThread = QThread::currentThread() == thread();
    while (!wait(ownThread ? 10 : ULONG_MAX)) {
        if (ownThread)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }
    // The thread ended with this lock taken (run's last step): its accesses
    // happen before the caller goes on, in a way the thread sanitizer sees
    // (Qt's own join is hidden from it).
    std::lock_guard<std::mutex> lock(m_mutex);
}

void CSyncTimeMgr::GetSucceededDevices(std::vector<std::string>& devices)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    devices = m_succeeded;
}

void CSyncTimeMgr::GetFailedDevices(std::vector<std::string>& devices)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    devices = m_failed;
}

void CSyncTimeMgr::SetSyncPass(SyncPass pass)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pass = std::move(pass);
}

void CSyncTimeMgr::SetSyncTimeSource(std::function<QString()> source)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_syncTime = std::move(source);
}

QString CSyncTimeMgr::ReadSyncTime()
{
    std::function<QString()> source;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        source = m_syncTime;
    }
    if (source)
        return source();
    orka6300::ISystemConfig* system = SystemConfig();
    return system != nullptr ? QString::fromStdString(system->GetSyncTime()) : QString();
}

void CSyncTimeMgr::run()
{
    while (m_run) {
        // Read at every check: a changed setting applies at once.
        if (m_rule.IsDue(Base::TimeUtil::Now(), ReadSyncTime())) {
            SyncPass pass;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                pass = m_pass;
            }
            // Outside the lock: the device manager may wait for the GUI
            // thread, which reads the lists under it.
            std::vector<std::string> succeeded;
            std::vector<std::string> failed;
            if (pass)
                pass(succeeded, failed);
            else
                CDeviceManager::Instance()->SyncAllDeviceTime(succeeded, failed);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_succeeded.swap(succeeded);
                m_failed.swap(failed);
            }
            emit SignalCheckTimeOver();
        }
        QMutexLocker lock(&m_sleepMutex);
        if (m_run)
            m_wake.wait(&m_sleepMutex, static_cast<unsigned long>(m_intervalMs.load()));
    }
    std::lock_guard<std::mutex> ended(m_mutex);
}

void CSyncTimeMgr::OnCheckResult()
{
    std::vector<std::string> failed;
    GetFailedDevices(failed);
    // The devices that succeeded each had their notice from the device manager.
    QString text;
    for (const std::string& name : failed)
        text += OrkaGUIToolkit::ConvertToUnicode(name.c_str()) + QLatin1Char(' ');
    if (text.isEmpty())
        return;
    text += QLatin1Char(' ') + tr("device synchronization failed.");
    UiDataController::CInformationMgr::Instance()->ShowEventInformation(text);
}
