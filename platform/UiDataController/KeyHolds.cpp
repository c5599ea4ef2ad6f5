#include "UiDataController/KeyHolds.h"

#include <algorithm>

#include <QKeyEvent>
#include <QTimer>

#include "Base/TimeUtil.h"

namespace UiDataController {

CKeyHolds::Held* CKeyHolds::Find(std::uint32_t key)
{
    for (Held& held : m_holds)
        if (held.key == key)
            return &held;
    return nullptr;
}

bool CKeyHolds::IsRepeat(std::uint32_t key, bool autoRepeat, std::uint64_t timestamp, std::vector<int>& ended)
{
    Held* held = Find(key);
    if (held == nullptr)
        return false;
    if (!held->releasing || autoRepeat || held->releaseStamp == timestamp) {
        held->releasing = false;
        return true;
    }
    // Released and pressed anew.
    ended.push_back(held->function);
    m_holds.erase(m_holds.begin() + (held - m_holds.data()));
    return false;
}

void CKeyHolds::Hold(std::uint32_t key, int function)
{
    if (Held* held = Find(key)) {
        *held = Held{key, function};
        return;
    }
    m_holds.push_back(Held{key, function});
}

CKeyHolds::Release CKeyHolds::OnRelease(std::uint32_t key, bool autoRepeat, std::uint64_t timestamp, std::int64_t nowMs)
{
    Held* held = Find(key);
    if (held == nullptr)
        return Release::NotHeld;
    if (autoRepeat)
        return Release::Repeat;
    held->releasing = true;
    held->releaseStamp = timestamp;
    held->releaseMs = nowMs;
    return Release::Waiting;
}

std::vector<int> CKeyHolds::Expire(std::int64_t nowMs)
{
    std::vector<int> ended;
    const auto over = [&](const Held& held) { return held.releasing && nowMs - held.releaseMs >= kReleaseWaitMs; };
    for (const Held& held : m_holds)
        if (over(held))
            ended.push_back(held.function);
    m_holds.erase(std::remove_if(m_holds.begin(), m_holds.end(), over), m_holds.end());
    return ended;
}

std::vector<int> CKeyHolds::EndAll()
{
    std::vector<int> ended;
    for (const Held& held : m_holds)
        ended.push_back(held.function);
    m_holds.clear();
    return ended;
}

std::int64_t CKeyHolds::MsUntilExpiry(std::int64_t nowMs) const
{
    std::int64_t next = -1;
    for (const Held& held : m_holds)
        if (held.releasing) {
            const std::int64_t left = std::max<std::int64_t>(0, held.releaseMs + kReleaseWaitMs - nowMs);
            next = next < 0 ? left : std::min(next, left);
        }
    return next;
}

namespace {

std::uint32_t PhysicalKey(const QKeyEvent& key)
{
    return key.nativeScanCode() != 0 ? key.nativeScanCode() : std::uint32_t(key.key());
}

} // namespace

CHeldKeys::CHeldKeys(QObject* parent) : QObject(parent), m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &CHeldKeys::Expire);
}

bool CHeldKeys::Press(const QKeyEvent& key)
{
    std::vector<int> ended;
    const bool repeat = m_holds.IsRepeat(PhysicalKey(key), key.isAutoRepeat(), key.timestamp(), ended);
    Ended(ended);
    return repeat;
}

void CHeldKeys::Hold(const QKeyEvent& key, int function) { m_holds.Hold(PhysicalKey(key), function); }

bool CHeldKeys::Release(const QKeyEvent& key)
{
    const CKeyHolds::Release release =
        m_holds.OnRelease(PhysicalKey(key), key.isAutoRepeat(), key.timestamp(), Base::TimeUtil::SteadyMs());
    if (release == CKeyHolds::Release::Waiting && !m_timer->isActive())
        m_timer->start(int(CKeyHolds::kReleaseWaitMs));
    return release != CKeyHolds::Release::NotHeld;
}

void CHeldKeys::EndAll() { Ended(m_holds.EndAll()); }

void CHeldKeys::Forget() { m_holds.EndAll(); }

void CHeldKeys::Ended(const std::vector<int>& functions)
{
    for (int function : functions)
        emit SignalEnded(function);
}

void CHeldKeys::Expire()
{
    const std::int64_t now = Base::TimeUtil::SteadyMs();
    Ended(m_holds.Expire(now));
    const std::int64_t next = m_holds.MsUntilExpiry(now);
    if (next >= 0)
        m_timer->start(int(std::max<std::int64_t>(next, 1)));
}

} // namespace UiDataController
