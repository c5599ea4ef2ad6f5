#pragma once

// What an alarm's client linkage asks for once its row is in the alarm list:
// the alarm sound (start and stop), and for a start the automatic preview of
// a previewable alarm and the alarm e-mail. The two switches start off and
// are the panel's buttons; the panel opens the preview and sends the mail.

#include <functional>

#include <QObject>
#include <QString>

#include "UiDataController/ClientAlarmEvent.h"
#include "ui/MainWindow/Title/AlarmEvent/Model/AlarmModel.h"

class CAlarmReactor : public QObject
{
    Q_OBJECT

public:
    // Plays a sound file; the program's is QSound::play, tests record.
    using SoundPlayer = std::function<void(const QString& path)>;

    // Reacts to each alarm the model adds; a child of `parent`.
    CAlarmReactor(CAlarmModel* model, QObject* parent);

    void SetSoundEnabled(bool on) { m_soundEnabled = on; }
    bool IsSoundEnabled() const { return m_soundEnabled; }
    void SetAutoPreviewEnabled(bool on) { m_autoPreviewEnabled = on; }
    bool IsAutoPreviewEnabled() const { return m_autoPreviewEnabled; }

    // The sound file set for the type's group, when the sound is on.
    void PlayAlarmSound(int alarmType);
    static void SetSoundPlayer(SoundPlayer player);

signals:
    void SignalAutoPreview();
    void SignalAutoEmail(const QString& subject, const QString& body);

private slots:
    void OnAlarmAdded(const UiDataController::ClientAlarmValues& alarm, const CAlarmModel::AddedRow& row);

private:
    bool m_soundEnabled = false;
    bool m_autoPreviewEnabled = false;
};
