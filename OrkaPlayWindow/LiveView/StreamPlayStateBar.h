#pragma once

// The row of 16-pixel state icons in the top right corner of a stream play
// window: alarm (the active alarms' names as tool tip), record (by kind),
// talk, sound, instant playback and the playback speed text. The bar hides
// itself while no icon shows and places itself on its host.

#include <QFrame>

#include <array>

class QHBoxLayout;
class QLabel;

class CStreamPlayStateBar : public QFrame
{
    Q_OBJECT

public:
    // The items of ShowItem and HideItem.
    enum Item
    {
        ITEM_MOTION_ALARM = 0,
        ITEM_PIR_ALARM = 1,
        ITEM_SIGNAL_LOSS_ALARM = 2,
        ITEM_MASK_ALARM = 3,
        ITEM_SEMAPHORE_ALARM = 4,
        ITEM_WIRELESS_ALARM = 5,
        ITEM_HELP_ALARM = 6,
        ITEM_PLAYBACK = 7,
        ITEM_SOUND = 8,
        ITEM_TALK = 9,
        ITEM_SCHEDULE_RECORD = 10,
        ITEM_MOTION_RECORD = 11,
        ITEM_ALARM_RECORD = 12,
        ITEM_MANUAL_RECORD = 13,
        ITEM_ALARM_OR_MOTION_RECORD = 14,
    };

    // host: the play window, also the Qt parent.
    CStreamPlayStateBar(int margin, QWidget* host, int topOffset);
    ~CStreamPlayStateBar() override;

    // Returns whether the bar was empty before.
    bool ShowItem(int item);
    void HideItem(int item);
    void SetPlaybackSpeed(int speed);
    void SetRightOffset(int offset);
    // Every icon hidden, alarms cleared, the bar hidden.
    void Reset();
    void UpdateGeometry();

private:
    void SetAlarm(int index, bool on);
    bool IsEmpty() const;
    QLabel* NewLabel(const char* name, int width);

    QWidget* m_pHost = nullptr;
    int m_iMargin = 0;
    int m_iTopOffset = 0;
    QHBoxLayout* m_pLayout = nullptr;
    QLabel* m_pLabAlarmState = nullptr;
    QLabel* m_pLabPlaybackState = nullptr;
    QLabel* m_pLabTalkState = nullptr;
    QLabel* m_pLabVoiceState = nullptr;
    QLabel* m_pLabRecordState = nullptr;
    QLabel* m_pLabPlaybackSpeed = nullptr;
    int m_iRightOffset = 0;
    std::array<bool, 7> m_abAlarm{};
};
