#pragma once

// The keys of the PC keyboard map held down, each with the function its press
// started, and their auto-repeat told from new presses. The X server repeats
// a held key as pairs of a release and a press with one time stamp, and Qt
// flags only some of them as repeats; so a release ends a hold only once no
// press of that key with the release's time stamp has followed within
// kReleaseWaitMs (the owner calls Expire when that time is up).

#include <cstdint>
#include <vector>

#include <QObject>

class QKeyEvent;
class QTimer;

namespace UiDataController {

class CKeyHolds
{
public:
    static constexpr std::int64_t kReleaseWaitMs = 50;

    enum class Release
    {
        NotHeld, // no press of that key was taken
        Repeat,  // an auto-repeat: the key is still held
        Waiting, // ends the hold unless the key's repeat follows
    };

    // key: the physical key (its scan code where the platform gives one).
    // Before a press: true when it repeats a held key, which then stays held.
    // A waiting release that the press does not repeat (another time stamp)
    // ends that hold first: its function goes into `ended`.
    bool IsRepeat(std::uint32_t key, bool autoRepeat, std::uint64_t timestamp, std::vector<int>& ended);
    // The press of the key started the function.
    void Hold(std::uint32_t key, int function);
    Release OnRelease(std::uint32_t key, bool autoRepeat, std::uint64_t timestamp, std::int64_t nowMs);
    // The holds whose release waited kReleaseWaitMs by now end: their functions.
    std::vector<int> Expire(std::int64_t nowMs);
    // Every hold ends (the modifier released, the focus gone): their functions.
    std::vector<int> EndAll();
    // How long until the next waiting release ends its hold; -1 when none waits.
    std::int64_t MsUntilExpiry(std::int64_t nowMs) const;
    bool Empty() const { return m_holds.empty(); }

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

    std::vector<Held> m_holds;
};

// CKeyHolds over key events, with the release wait on a timer: for a hook or
// a widget whose held keys start functions that their release stops. The
// physical key is the event's scan code where the platform gives one (the key
// code of a key released after Shift, or without Control, may differ from its
// press's).
class CHeldKeys : public QObject
{
    Q_OBJECT
public:
    explicit CHeldKeys(QObject* parent = nullptr);

    // A press: true when it only repeats a held key. A hold it ends (the key
    // released and pressed anew) ends first, by SignalEnded.
    bool Press(const QKeyEvent& key);
    // The press of the key started the function.
    void Hold(const QKeyEvent& key, int function);
    // A release: false when the key was not held. Its hold ends by
    // SignalEnded once no repeat of it follows.
    bool Release(const QKeyEvent& key);
    // Every hold ends by SignalEnded (the modifier released, the focus gone).
    void EndAll();
    // Every hold is forgotten without a signal.
    void Forget();

signals:
    void SignalEnded(int function);

private:
    void Ended(const std::vector<int>& functions);
    void Expire();

    CKeyHolds m_holds;
    QTimer* m_timer = nullptr;
};

} // namespace UiDataController
