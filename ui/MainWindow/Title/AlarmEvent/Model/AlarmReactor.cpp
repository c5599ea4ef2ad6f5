/*
 * Carries out what an alarm's linkage asks for once its row is in the model. OnAlarmAdded requests
 * the automatic preview and the e-mail through signals, leaving the work to their receivers, and
 * plays the sound itself. The sound player is shared by all reactors, while the switches for
 * preview and sound belong to each one.
 */
#include "ui/MainWindow/Title/AlarmEvent/Model/AlarmReactor.h"

#include <QCoreApplication>
#include <QSound>

#include "OrkaGUIToolkit/Core/FileUtil.h"
#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "logical/Config/ConfigManager.h"
#include "ui/MainWindow/Title/AlarmEvent/Model/AlarmModel.h"
#include "ui/MainWindow/Title/AlarmEvent/State/AlarmPanelState.h"

namespace {

void PlayThroughQt(const QString& path) { QSound::play(path); }

CAlarmReactor::SoundPlayer& Player()
{
    static CAlarmReactor::SoundPlayer player = PlayThroughQt;
    return player;
}

// Uses the model's translation context, so the e-mail labels read like the column headers.
QString Tr(const char* text) { return QCoreApplication::translate("CAlarmModel", text); }

} // namespace

CAlarmReactor::CAlarmReactor(CAlarmModel* model, QObject* parent) : QObject(parent)
{
    connect(model, &CAlarmModel::SignalAlarmAdded, this, &CAlarmReactor::OnAlarmAdded);
}

// An empty player restores playback through Qt, so Player never holds an empty function to call.
void CAlarmReactor::SetSoundPlayer(SoundPlayer player) { Player() = player ? std::move(player) : PlayThroughQt; }

void CAlarmReactor::OnAlarmAdded(const UiDataController::ClientAlarmValues& alarm, const CAlarmModel::AddedRow& row)
{
    if (alarm.start) {
        if (m_autoPreviewEnabled && row.previewable)
            emit SignalAutoPreview();
        if (alarm.linkage.EmailLinkage) {
            emit SignalAutoEmail(row.content, Tr(QT_TRANSLATE_NOOP("CAlarmModel", "Alarm Time")) +
                                                  QStringLiteral(": ") + row.time + QLatin1Char('\n') +
                                                  Tr(QT_TRANSLATE_NOOP("CAlarmModel", "Alarm Source")) +
                                                  QStringLiteral(": ") + row.source + QLatin1Char('\n') +
                                                  Tr(QT_TRANSLATE_NOOP("CAlarmModel", "Alarm Detail")) +
                                                  QStringLiteral(": ") + row.detail);
        }
    }
    // Outside the start check, so a stop sounds as well, whereas the preview and the e-mail are
    // for starts alone.
    if (alarm.linkage.AudioWarning)
        PlayAlarmSound(alarm.alarmType);
}

void CAlarmReactor::PlayAlarmSound(int alarmType)
{
    if (!m_soundEnabled)
        return;
    CConfigManager* manager = GetConfigManager();
    orka6300::CSystemConfig* config = manager != nullptr ? manager->GetSystemConfig() : nullptr;
    // Without a system configuration there is no file to choose, and the alarm stays silent.
    if (config == nullptr)
        return;
    std::string file;
    // The alarm type table picks the kind of sound, and the configuration supplies the file for
    // that kind.
    switch (AlarmPanel::LookUpAlarmType(alarmType).sound) {
    case AlarmPanel::Sound::None:
        return;
    case AlarmPanel::Sound::Motion:
        file = config->GetMotionSoundFile();
        break;
    case AlarmPanel::Sound::VideoAbnormal:
        file = config->GetVideoAbnormalSoundFile();
        break;
    case AlarmPanel::Sound::AlarmInput:
        file = config->GetAlarmInputSoundFile();
        break;
    case AlarmPanel::Sound::DeviceAbnormal:
        file = config->GetDeviceAbnormalSoundFile();
        break;
    }
    const QString path =
        AlarmPanel::SoundFilePath(OrkaGUIToolkit::ConvertToUnicode(file.c_str()), OrkaGUIToolkit::GetTargetPath());
    // An empty path means there is nothing to play, so the player is not called.
    if (!path.isEmpty())
        Player()(path);
}
