/*
 * Puts an instant playback controller behind a small window interface. The constructor makes the
 * controller, hands it to the base class and relays its signals as the window's own. After that
 * each call takes m_pController, casts it to the class that has the wanted method and passes the
 * call on, so no playback state is kept here. Starting, stopping, seeking and the sequence
 * question go through the instant controller class, the rest through the camera playback class.
 */
#include "OrkaPlayWindow/Playback/InstantPlaybackDisplayWnd.h"

#include "OrkaPlayWindow/controller/Playback/InstantPlaybackController.h"
#include "OrkaPlayWindow/controller/Search/SearchFileController.h"

namespace OrkaPlayWindow {

namespace {

// qobject_cast gives null both for a null pointer and for an object of another class, so the
// callers below need only one null check.
CInstantPlaybackController* Instant(QObject* controller)
{
    return qobject_cast<CInstantPlaybackController*>(controller);
}

CBaseCameraPlaybackController* Camera(QObject* controller)
{
    return qobject_cast<CBaseCameraPlaybackController*>(controller);
}

} // namespace

CInstantPlaybackDisplayWnd::CInstantPlaybackDisplayWnd(CPlaybackMenuManager* menu, QWidget* parent)
    : CBasePlaybackDisplayWnd(menu, parent)
{
    // The window is the controller's Qt parent, so the controller is deleted with it. The local
    // pointer keeps the exact type, which lets the compiler check the signals connected below.
    auto* controller = new CInstantPlaybackController(menu, this);
    SetController(controller);
    connect(controller, &CInstantPlaybackController::SignalPlaySpeedChanged, this,
            &CInstantPlaybackDisplayWnd::SignalPlaySpeedChanged);
    // This failure and the failed file search below end in the same signal, so a listener learns
    // that something failed but not which of the two it was.
    connect(controller, &CInstantPlaybackController::SignalSignalStartPlaybackFailed, this,
            &CInstantPlaybackDisplayWnd::SignalStartPlaybackFailed);
    connect(controller, &CInstantPlaybackController::SignalSearchCameraFileFailed, this,
            &CInstantPlaybackDisplayWnd::SignalStartPlaybackFailed);
    connect(controller, &CInstantPlaybackController::SignalPlaybackStopped, this,
            &CInstantPlaybackDisplayWnd::SignalPlaybackStopped);
    connect(controller, &CInstantPlaybackController::SignalSoundChanged, this,
            &CInstantPlaybackDisplayWnd::SignalSoundChanged);
    connect(controller, &CInstantPlaybackController::SignalSoundValueChanged, this,
            &CInstantPlaybackDisplayWnd::SignalSoundValueChanged);
    connect(controller, &CInstantPlaybackController::SignalRecordChanged, this,
            &CInstantPlaybackDisplayWnd::SignalRecordChanged);
    // The relayed signal carries no size; a listener that needs the numbers can call
    // GetPictureSize.
    connect(controller, &CInstantPlaybackController::SignalPictureSizeChanged, this,
            &CInstantPlaybackDisplayWnd::SignalScaleTypeChanged);
}

CInstantPlaybackDisplayWnd::~CInstantPlaybackDisplayWnd() = default;

bool CInstantPlaybackDisplayWnd::StartPlayback(orka6300::ICamera* camera, std::int64_t begin, std::int64_t end)
{
    CInstantPlaybackController* controller = Instant(m_pController);
    // Treats a missing controller and a refusal alike. The signal goes out before the return, so a
    // directly connected slot runs before the caller sees false.
    if (controller == nullptr || !controller->StartInstantPlayback(this, camera, begin, end)) {
        emit SignalStartPlaybackFailed();
        return false;
    }
    return true;
}

void CInstantPlaybackDisplayWnd::StopPlayback()
{
    if (CInstantPlaybackController* controller = Instant(m_pController))
        controller->StopAndReset();
}

bool CInstantPlaybackDisplayWnd::SetPlaybackTime(std::int64_t time)
{
    CInstantPlaybackController* controller = Instant(m_pController);
    return controller != nullptr && controller->SetPlaybackTime(time);
}

bool CInstantPlaybackDisplayWnd::IsSequencePlayback() const
{
    CInstantPlaybackController* controller = Instant(m_pController);
    return controller != nullptr && controller->IsSequencePlayback();
}

bool CInstantPlaybackDisplayWnd::IsClips() const
{
    CBaseCameraPlaybackController* controller = Camera(m_pController);
    return controller != nullptr && controller->IsClips();
}

bool CInstantPlaybackDisplayWnd::IsOpenSound() const
{
    CBaseCameraPlaybackController* controller = Camera(m_pController);
    return controller != nullptr && controller->IsOpenSound();
}

bool CInstantPlaybackDisplayWnd::Snapshot()
{
    CBaseCameraPlaybackController* controller = Camera(m_pController);
    return controller != nullptr && controller->Snapshot();
}

bool CInstantPlaybackDisplayWnd::OpenSound()
{
    CBaseCameraPlaybackController* controller = Camera(m_pController);
    return controller != nullptr && controller->OpenSound();
}

void CInstantPlaybackDisplayWnd::CloseSound()
{
    if (CBaseCameraPlaybackController* controller = Camera(m_pController))
        controller->CloseSound();
}

bool CInstantPlaybackDisplayWnd::GetPictureSize(unsigned int& width, unsigned int& height)
{
    CBaseCameraPlaybackController* controller = Camera(m_pController);
    // Without a controller width and height stay as the caller left them, so read them only after
    // a true result.
    return controller != nullptr && controller->GetPictureSize(width, height);
}

int CInstantPlaybackDisplayWnd::GetPlaybackSpeed() const
{
    CBaseCameraPlaybackController* controller = Camera(m_pController);
    // 0 also stands for a missing controller, so it does not prove that a speed was reported.
    return controller == nullptr ? 0 : controller->GetPlaybackSpeed();
}

bool CInstantPlaybackDisplayWnd::SetVolume(unsigned short volume)
{
    CBaseCameraPlaybackController* controller = Camera(m_pController);
    return controller != nullptr && controller->SetVolume(volume);
}

unsigned short CInstantPlaybackDisplayWnd::GetVolume() const
{
    CBaseCameraPlaybackController* controller = Camera(m_pController);
    // As with the speed, 0 can mean volume 0 or no controller.
    return controller == nullptr ? 0 : controller->GetVolume();
}

} // namespace OrkaPlayWindow
