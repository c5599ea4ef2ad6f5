#pragma once

// The keys of the PC keyboard map held down, each with the function its press
// started, and their auto-repeat told from new presses: for a hook or a widget
// whose held keys start functions that their release stops. The X server
// repeats a held key as pairs of a release and a press with one time stamp,
// and Qt flags only some of them as repeats; so a release ends a hold only
// once no press of that key with the release's time stamp has followed within
// kReleaseWaitMs (on Base::TimeUtil's steady clock), by SignalEnded. The
// physical key is the event's scan code where the platform gives one (the key
// code of a key released after Shift, or without Control, may differ from its
// press's).

#include <cstdint>
#include <vector>

#include <QObject>

class QKeyEvent;
class QTimer;

namespace UiDataController {

class CKeyHolds : public QObject
{
    Q_OBJECT
public:
    static constexpr std::int64_t kReleaseWaitMs = 50;

    explicit CKeyHolds(QObject* parent = nullptr);

    // A press: true when it only repeats a held key, which then stays held. A
    // waiting release that it does not repeat (another time stamp) ends that
    // hold first, by SignalEnded.
    bool Press(const QKeyEvent& key);
    bool Press(std::uint32_t key, bool autoRepeat, std::uint64_t timestamp);
    // The press of the key started the function.
    void Hold(const QKeyEvent& key, int function);
    void Hold(std::uint32_t key, int function);
    // A release: false when the key was not held. Its hold ends by
    // SignalEnded once no repeat of it follows.
    bool Release(const QKeyEvent& key);
    bool Release(std::uint32_t key, bool autoRepeat, std::uint64_t timestamp);
    // The holds whose release has waited kReleaseWaitMs by now end (the
    // release wait's timer calls it).
    void Expire();
    // Every hold ends by SignalEnded (the modifier released, the focus gone).
    void EndAll();
    // Every hold is forgotten without a signal.
    void Forget();
    bool Empty() const { return m_holds.empty(); }

signals:
    void SignalEnded(int function);

private:
    struct Held
    {
        std::uint32_t key = 0;
        int function = 0;
        bool releasing = false;
        std::uint64_t releaseStamp = 0;
        std::int64_t releaseMs = 0;
    };
    Held* Find(std::uint32_t key);
    void Ended(const std::vector<int>& functions);

    std::vector<Held> m_holds;
    QTimer* m_timer = nullptr;
};

} // namespace UiDataController
