#pragma once

// The alarm list: one row per alarm start and per stop, newest first, at
// most 1000 rows. A stop row shares the number of its start row. Each row
// acts on its client linkage as it arrives: sound, the preview mark with an
// automatic preview request, the alarm e-mail.

#include <cstdint>
#include <functional>

#include <QModelIndexList>
#include <QStandardItemModel>

class CAlarmModel : public QStandardItemModel
{
    Q_OBJECT

public:
    enum Column
    {
        IdColumn = 0,
        TimeColumn = 1,
        SourceColumn = 2,
        DetailColumn = 3,
        ContentColumn = 4,
        PreviewColumn = 5,
        EmailColumn = 6,
        TvWallColumn = 7,
        NotationColumn = 8,
        ColumnCount = 9,
    };
    // The item roles the panel and the preview window read.
    enum Role
    {
        FlagRole = 33,
        ActionIconRole = 212,
        EditSettingRole = 153,
        SortRole = 172,
        NumberRole = 1032,
        AlarmTimeRole = 1033,
        SourceTextRole = 1034,
        DetailRole = 1035,
        TypeTextRole = 1036,
        StartRole = 1041,
        AlarmIDRole = 1132,
        AlarmTypeRole = 1133,
        DeviceIDRole = 1134,
        ObjectTypeRole = 1135,
        ObjectIDRole = 1136,
        DeviceCategoryRole = 1137,
        LinkCameraRole = 1138,
    };
    static constexpr int kMaxRows = 1000;

    // Plays a sound file; the program's is QSound::play, tests record.
    using SoundPlayer = std::function<void(const QString& path)>;

    explicit CAlarmModel(QObject* parent = nullptr);

    void SetSoundEnabled(bool on) { m_soundEnabled = on; }
    bool IsSoundEnabled() const { return m_soundEnabled; }
    void SetAutoPreviewEnabled(bool on) { m_autoPreviewEnabled = on; }
    bool IsAutoPreviewEnabled() const { return m_autoPreviewEnabled; }

    // Column 5 of the previewable rows, the oldest alarm first.
    QModelIndexList GetPreviewAlarms() const;
    void ClearAlarms();

    static QString GetAlarmTypeText(int alarmType);
    static QString GetDeviceTypeText(int category);
    void PlayAlarmSound(int alarmType);

    static void SetSoundPlayer(SoundPlayer player);

signals:
    void SignalUpdateAlarm();
    void SignalAutoPreview();
    void SignalAutoEmail(const QString& subject, const QString& body);

public slots:
    void OnAlarmInfoEvent(QObject* event);

private:
    bool m_soundEnabled = false;
    int m_counter = 0;
    bool m_autoPreviewEnabled = false;
};
