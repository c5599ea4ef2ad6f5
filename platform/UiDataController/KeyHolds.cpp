/*
 * Keeps one Held per key that is down and turns its release into a delayed SignalEnded. A caller
 * asks Press first; when that returns false, it starts the function and records it with Hold,
 * since Press adds no hold itself. Release marks and stamps the hold; then either a Press that
 * repeats the key unmarks it, or the one shared timer runs Expire, which ends it.
 */
#include "UiDataController/KeyHolds.h"

#include <algorithm>

#include <QKeyEvent>
#include <QTimer>

#include "Base/TimeUtil.h"

namespace UiDataController {

namespace {

std::uint32_t PhysicalKey(const QKeyEvent& key)
{
    return key.nativeScanCode() != 0 ? key.nativeScanCode() : std::uint32_t(key.key());
}

} // namespace

CKeyHolds::CKeyHolds(QObject* parent) : QObject(parent), m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &CKeyHolds::Expire);
}

CKeyHolds::Held* CKeyHolds::Find(std::uint32_t key)
{
    for (Held& held : m_holds)
        if (held.key == key)
            return &held;
    return nullptr;
}

bool CKeyHolds::Press(const QKeyEvent& key) { return Press(PhysicalKey(key), key.isAutoRepeat(), key.timestamp()); }

bool CKeyHolds::Press(std::uint32_t key, bool autoRepeat, std::uint64_t timestamp)
{
    Held* held = Find(key);
    if (held == nullptr)
        return false;
    if (!held->releasing || autoRepeat || held->releaseStamp == timestamp) {
        held->releasing = false;
        return true;
    }
    // Released and pressed anew.
    const int function = held->function;
    // The function is copied and the hold erased before the signal: erasing makes `held` dangle,
    // and a slot may call back into this object.
    m_holds.erase(m_holds.begin() + (held - m_holds.data()));
    Ended({function});
    return false;
}

void CKeyHolds::Hold(const QKeyEvent& key, int function) { Hold(PhysicalKey(key), function); }

void CKeyHolds::Hold(std::uint32_t key, int function)
{
    // A key already held takes the new function without a signal for the old one, and a release
    // that was waiting is dropped.
    if (Held* held = Find(key)) {
        *held = Held{key, function};
        return;
    }
    m_holds.push_back(Held{key, function});
}

bool CKeyHolds::Release(const QKeyEvent& key) { return Release(PhysicalKey(key), key.isAutoRepeat(), key.timestamp()); }

bool CKeyHolds::Release(std::uint32_t key, bool autoRepeat, std::uint64_t timestamp)
{
    Held* held = Find(key);
    if (held == nullptr)
        return false;
    if (autoRepeat)
        return true;
    held->releasing = true;
    held->releaseStamp = timestamp;
    held->releaseMs = Base::TimeUtil::SteadyMs();
    // A running timer was started for an earlier release and so fires before this one is due;
    // Expire then sets it anew. With releases at 0 and 30 ms it fires at 50, ends the first and
    // waits 30 + 50 - 50 = 30 ms more for the second.
    if (!m_timer->isActive())
        m_timer->start(int(kReleaseWaitMs));
    return true;
}

void CKeyHolds::Expire()
{
    const std::int64_t now = Base::TimeUtil::SteadyMs();
    std::vector<int> ended;
    const auto over = [&](const Held& held) { return held.releasing && now - held.releaseMs >= kReleaseWaitMs; };
    for (const Held& held : m_holds)
        if (over(held))
            ended.push_back(held.function);
    m_holds.erase(std::remove_if(m_holds.begin(), m_holds.end(), over), m_holds.end());
    // The next waiting release, if any.
    std::int64_t next = -1;
    for (const Held& held : m_holds)
        if (held.releasing) {
            const std::int64_t left = std::max<std::int64_t>(1, held.releaseMs + kReleaseWaitMs - now);
            next = next < 0 ? left : std::min(next, left);
        }
    if (next >= 0)
        m_timer->start(int(next));
    // Signalled last and from a local list, as a slot may change m_holds.
    Ended(ended);
}

void CKeyHolds::EndAll()
{
    std::vector<int> ended;
    for (const Held& held : m_holds)
        ended.push_back(held.function);
    // The timer may still run; Expire then finds none of these holds.
    m_holds.clear();
    Ended(ended);
}

void CKeyHolds::Forget() { m_holds.clear(); }

void CKeyHolds::Ended(const std::vector<int>& functions)
{
    for (int function : functions)
        emit SignalEnded(function);
}

} // namespace UiDataController
