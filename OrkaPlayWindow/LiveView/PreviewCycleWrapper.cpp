/*
 * Steps a preview cycle through its cameras on a clock of its own and passes queue edits and
 * queries straight to m_cycle. StartCycle fixes the period and the first due time. OnTimer then
 * compares the steady clock with m_dueMs at each tick and steps the engine once that time has
 * come. Manual steps and resuming set the due time anew through RestartPeriod, while StopCycle
 * zeroes the period so that nothing can start the timer again.
 */
#include "OrkaPlayWindow/LiveView/PreviewCycleWrapper.h"

#include "Base/TimeUtil.h"

namespace OrkaPlayWindow {

namespace {
// How often the clock is looked at: a step comes at most this late.
constexpr int kTickMs = 100;
} // namespace

CPreviewCycleWrapper::CPreviewCycleWrapper() : m_pTimer(new QTimer(this))
{
    // The timer must repeat by itself, because OnTimer never starts it again.
    m_pTimer->setSingleShot(false);
    m_pTimer->setInterval(kTickMs);
    connect(m_pTimer, &QTimer::timeout, this, &CPreviewCycleWrapper::OnTimer);
}

CPreviewCycleWrapper::~CPreviewCycleWrapper() = default;

bool CPreviewCycleWrapper::SetParams(const std::vector<PreviewLogical::WindowHandle>& windows,
                                     const std::vector<PreviewLogical::StreamType>& types,
                                     const std::vector<PreviewLogical::CPreviewICamera*>& previews,
                                     const std::vector<orka6300::ICamera*>& cameras, unsigned int cycleSeconds)
{
    return m_cycle.SetParams(windows, types, previews, cameras, cycleSeconds);
}

void CPreviewCycleWrapper::Clear() { m_cycle.Clear(); }

bool CPreviewCycleWrapper::SetStreamTypes(const std::vector<PreviewLogical::StreamType>& types)
{
    return m_cycle.SetStreamTypes(types);
}

void CPreviewCycleWrapper::SetCycleTime(unsigned int seconds) { m_cycle.SetCycleTime(seconds); }

unsigned int CPreviewCycleWrapper::GetCycleTime() const { return m_cycle.GetCycleTime(); }

bool CPreviewCycleWrapper::GetCameraQueue(std::vector<orka6300::ICamera*>& cameras) const
{
    return m_cycle.GetICameraQue(cameras);
}

bool CPreviewCycleWrapper::IsInCameraQueue(orka6300::ICamera* camera) const { return m_cycle.IsInICameraQue(camera); }

bool CPreviewCycleWrapper::InsertCamera(orka6300::ICamera* camera, unsigned int index)
{
    return m_cycle.InsertCamera(camera, index);
}

bool CPreviewCycleWrapper::RemoveCamera(orka6300::ICamera* camera) { return m_cycle.RemoveCamera(camera); }

bool CPreviewCycleWrapper::TemporaryPreview(orka6300::ICamera* camera, PreviewLogical::WindowHandle window,
                                            PreviewLogical::StreamType type)
{
    return m_cycle.TemporaryPreview(camera, window, type);
}

bool CPreviewCycleWrapper::IsCycle() const { return m_cycle.IsCycle(); }

bool CPreviewCycleWrapper::StartCycle()
{
    // A refused start returns before the period, pause flag and timer are touched.
    if (!m_cycle.StartCycle())
        return false;
    // The cast comes before the multiplication so that a large count of seconds cannot wrap in 32
    // bits; 5 s becomes 5000 ms.
    m_periodMs = static_cast<std::int64_t>(m_cycle.GetCycleTime()) * 1000;
    m_bPaused = false;
    // Set before the first switch, so the time that switch takes counts towards the period.
    RestartPeriod();
    m_cycle.NextCycle();
    return true;
}

void CPreviewCycleWrapper::StopCycle()
{
    m_cycle.StopCycle();
    m_pTimer->stop();
    // With a zero period, a manual step after the stop passes through RestartPeriod without
    // starting the timer.
    m_periodMs = 0;
}

bool CPreviewCycleWrapper::SetPaused(bool paused)
{
    if (!m_cycle.IsCycle())
        return false;
    if (paused == m_bPaused)
        return true;
    m_bPaused = paused;
    if (paused)
        m_pTimer->stop();
    else
        RestartPeriod();
    return true;
}

bool CPreviewCycleWrapper::PrevCycle() { return Step(&PreviewLogical::CPreviewStreamCycle::PrevCycle); }

bool CPreviewCycleWrapper::NextCycle() { return Step(&PreviewLogical::CPreviewStreamCycle::NextCycle); }

bool CPreviewCycleWrapper::Step(bool (PreviewLogical::CPreviewStreamCycle::*step)())
{
    // A step the engine refuses leaves the running period as it was.
    if (!(m_cycle.*step)())
        return false;
    // Paused, a manual step does not bring the steps back.
    if (!m_bPaused)
        RestartPeriod();
    return true;
}

void CPreviewCycleWrapper::RestartPeriod()
{
    m_dueMs = Base::TimeUtil::SteadyMs() + m_periodMs;
    if (m_periodMs > 0)
        m_pTimer->start();
}

void CPreviewCycleWrapper::OnTimer()
{
    const std::int64_t now = Base::TimeUtil::SteadyMs();
    if (now < m_dueMs)
        return;
    // A clock that jumped ahead does not replay the steps it skipped.
    m_dueMs += m_periodMs;
    // Due 15000 and period 5000: a tick at 15060 gives 20000, so lateness does not add up. A tick
    // at 31000 gives 36000 and a single step.
    if (m_dueMs <= now)
        m_dueMs = now + m_periodMs;
    m_cycle.NextCycle();
}

} // namespace OrkaPlayWindow
