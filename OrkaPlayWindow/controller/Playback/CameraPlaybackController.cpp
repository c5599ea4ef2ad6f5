/*
 * Plays one camera's recorded files in a display window and keeps the playback menu, notices, logs
 * and file index in step with the engine. Requests check rights, disk space or playing state where
 * needed, then go to m_pPlayback; a true result mostly means the request was taken. What came of
 * it returns as a notice: Update turns it into a signal, and OnPlaybackEvent picks the menu state,
 * signals and log. The display window must be set before SetParams, and SetParams must bind a
 * camera before playback starts. The registry of reverse playbacks is shared by the controllers,
 * so one window's reverse play can refuse another's.
 */
#include "OrkaPlayWindow/controller/Playback/CameraPlaybackController.h"
#include "Base/QtMetaType.h"

#include <QDateTime>
#include <QTimer>
#include <QWidget>

#include "Base/TimeUtil.h"
#include "OrkaGUIToolkit/GuiUtil.h"
#include "OrkaPlayWindow/Playback/PlaybackAbilityManager.h"
#include "OrkaPlayWindow/State/PlaybackRules.h"
#include "OrkaPlayWindow/controller/PlaybackMessages.h"
#include "UiDataController/PublicClientController.h"
#include "UiDataController/SystemStatusMonitor.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "logical/Config/Permission.h"
#include "logical/Delegate/GroupInterfaces.h"

namespace OrkaPlayWindow {

namespace {

// At 300 ms the shown time is renewed about three times a second; the same tick is what notices a
// full disk during a clip.
constexpr int kOSDPeriodMs = 300;

UiDataController::CInformationMgr* Notices() { return UiDataController::CInformationMgr::Instance(); }

CPlaybackAbilityManager* ReverseRegistry() { return CPlaybackAbilityManager::Instance(); }

// Without a client controller the entry is dropped silently, so playback itself never depends on
// logging.
template <class Write>
void Log(Write write)
{
    if (CPublicClientController* controller = CPublicClientController::Instance())
        write(controller);
}

// A picture or clip written to the local files' index: false when the index
// refused it, which is then told in place of the file saved.
template <class Write>
bool Listed(Write write, const std::string& path, QWidget* parent)
{
    // No controller means no index to refuse the file, so it counts as listed and the caller goes
    // on to report it as saved.
    CPublicClientController* controller = CPublicClientController::Instance();
    if (controller == nullptr)
        return true;
    const orka6300::StoreResult listed = write(controller);
    if (listed)
        return true;
    // The path serves this text alone; what is written to the index is decided by the callable.
    Notices()->ShowInfoAtRightBottomANDAddEvent(CPublicClientController::FileIndexFailureText(path, listed.Failure()),
                                                parent);
    return false;
}

QString NoSpaceText() { return QObject::tr("The disk free space is not enough."); }

bool IsSnapshotSpaceEnough() { return UiDataController::CSystemStatusMonitor::Instance()->IsSnapshotSpaceEnough(); }

bool IsRecordSpaceEnough() { return UiDataController::CSystemStatusMonitor::Instance()->IsRecordSapceEnough(); }

} // namespace

CBaseCameraPlaybackController::CBaseCameraPlaybackController(QWidget* parent)
    : CBasePlaybackController(parent), m_pPlayback(new PlaybackLogical::CPlaybackCamera), m_pOSDTimer(new QTimer(this))
{
    // Notices may come from the engine's thread. AutoConnection then queues them to this object's
    // thread, and a queued argument must be of a registered meta type, or Qt drops the call with a
    // warning. Hence the registrations next to the connection.
    m_pPlayback->RegisterObserver(this);
    CPlaybackRemoteEvent::RegisterMetaType();
    Base::RegisterMetaType<std::string>("std::string");
    Base::RegisterMetaType<time_t>("time_t");
    connect(this, SIGNAL(SignalPlaybackEvent(const CPlaybackRemoteEvent&)), this,
            SLOT(OnPlaybackEvent(const CPlaybackRemoteEvent&)), Qt::AutoConnection);
    connect(m_pOSDTimer, SIGNAL(timeout()), this, SLOT(OnTimerout()));
}

// The order matters: playback is stopped while the engine still exists, then this observer is
// taken off, then the engine leaves the shared registry, and last it is deleted. Deleting it
// earlier would leave the registry with a dangling pointer.
CBaseCameraPlaybackController::~CBaseCameraPlaybackController()
{
    CBaseCameraPlaybackController::ResetPlayback();
    StopEngineNotices();
    if (m_pPlayback != nullptr) {
        ReverseRegistry()->RemoveReversePlayback(m_pPlayback);
        delete m_pPlayback;
        m_pPlayback = nullptr;
    }
}

void CBaseCameraPlaybackController::StopEngineNotices()
{
    if (m_pPlayback != nullptr)
        m_pPlayback->SyncUnregisterObserver(this);
}

// ---- fields and plain queries

void CBaseCameraPlaybackController::SetPlaybackMenu(CPlaybackMenuManager* menu)
{
    // The former menu is disconnected first, so it can't drive this controller any more, and
    // setting the same menu twice doesn't make the slot run twice per signal.
    if (!m_pPlaybackMenu.isNull())
        disconnect(m_pPlaybackMenu, &CPlaybackMenuManager::SignalPrecisePositionOpening, this,
                   &CBaseCameraPlaybackController::OnPrecisePositionOpening);
    m_pPlaybackMenu = menu;
    if (menu != nullptr)
        connect(menu, &CPlaybackMenuManager::SignalPrecisePositionOpening, this,
                &CBaseCameraPlaybackController::OnPrecisePositionOpening);
    // Brings the new menu to the initial state at once. With a null menu the action changes are
    // skipped, but the signals are still sent.
    InitPlayState();
}

// Fills the dialog with the time now on screen, in seconds since the epoch. A negative time means
// that none is known, and the menu's time is then left as it was.
void CBaseCameraPlaybackController::OnPrecisePositionOpening()
{
    const std::int64_t shown = GetOSDTime();
    if (shown >= 0 && !m_pPlaybackMenu.isNull())
        m_pPlaybackMenu->SetPrecisePositionTime(QDateTime::fromSecsSinceEpoch(shown));
}

void CBaseCameraPlaybackController::SetDisplayWnd(QWidget* widget) { m_pDisplayWnd = widget; }

QWidget* CBaseCameraPlaybackController::Window() { return OrkaGUIToolkit::GetParentWindow(this); }

// These queries read the engine at the moment of the call and keep no copy. A handler of a queued
// notice therefore sees the state of now, which may have moved on since the notice was sent; the
// state methods below check for that.
bool CBaseCameraPlaybackController::IsEnable() const { return m_pPlayback->IsEnable(); }
bool CBaseCameraPlaybackController::IsSequencePlayback() const { return m_pPlayback->IsSequencePlayback(); }
bool CBaseCameraPlaybackController::IsReversePlayback() const { return m_pPlayback->IsReversePlayback(); }
bool CBaseCameraPlaybackController::IsPause() const { return m_pPlayback->IsPause(); }
bool CBaseCameraPlaybackController::IsFrame() const { return m_pPlayback->IsFrame(); }
bool CBaseCameraPlaybackController::IsClips() const { return m_pPlayback->IsClips(); }
bool CBaseCameraPlaybackController::IsOpenSound() const { return m_pPlayback->IsOpenSound(); }
bool CBaseCameraPlaybackController::IsSynchronize() const { return m_pPlayback->IsSynchronize(); }
std::int64_t CBaseCameraPlaybackController::GetOSDTime() const { return m_pPlayback->GetOSDTime(); }
int CBaseCameraPlaybackController::GetPlaybackSpeed() const { return m_pPlayback->GetPlaybackSpeed(); }
unsigned short CBaseCameraPlaybackController::GetVolume() const { return m_pPlayback->GetVolume(); }
int CBaseCameraPlaybackController::GetStreamHandle() const { return m_pPlayback->GetStreamHandle(); }
std::string CBaseCameraPlaybackController::GetLastSnapshotPath() const { return m_pPlayback->GetLastSnapshotPath(); }
int CBaseCameraPlaybackController::GetPort() { return static_cast<int>(m_pPlayback->GetPort()); }

// The menu is the source here, so the answer is false without one. PlayingState enables the action
// in forward play and disables it in reverse.
bool CBaseCameraPlaybackController::IsSoundActionEnabled() const
{
    return !m_pPlaybackMenu.isNull() && m_pPlaybackMenu->IsActionEnabled(PLAYBACK_MENU_SOUND);
}

void CBaseCameraPlaybackController::RegisterDrawFun(PlaybackLogical::DrawFun fun, long user)
{
    m_pPlayback->RegisterDrawFun(fun, user);
}

// ---- guarded operations

bool CBaseCameraPlaybackController::MayPlay() { return CheckPlaybackRight(m_cameraInfo, Window(), true); }

// Tells the last error, so it belongs right after the refused engine call, before another call can
// replace that error.
void CBaseCameraPlaybackController::ShowFailure(const QString& operation)
{
    ShowLastError(CameraNameText(m_cameraInfo.cameraName), operation, this);
}

// Hands the engine's answer through and reports a refusal on the way. The engine call is the
// argument, so it has just run when the error is read.
bool CBaseCameraPlaybackController::Asked(bool done, const QString& operation)
{
    if (!done)
        ShowFailure(operation);
    return done;
}

// Binds a camera and its files to the display window. The menu goes to its initial state first, so
// a failure at any later step leaves no play action enabled from the camera before.
bool CBaseCameraPlaybackController::SetParams(orka6300::ICamera* camera,
                                              const std::vector<PlaybackLogical::CPlaybackFile*>& files)
{
    if (m_pDisplayWnd.isNull() || camera == nullptr)
        return false;
    InitPlayState();
    // Asking for winId makes Qt create the native window if the widget has none yet.
    const auto window = static_cast<PlaybackLogical::WindowHandle>(m_pDisplayWnd->winId());
    if (!m_pPlayback->SetParams(window, camera, files)) {
        // A refused camera must not stay half bound: rights, logs and names below all read
        // m_cameraInfo.
        m_cameraInfo = orka6300::CameraStruct();
        m_pCamera = nullptr;
        ShowLastError(QString(), QString(), this);
        return false;
    }
    Fill(camera, Window());
    m_pCamera = camera;
    m_cameraInfo = camera->GetCameraInfo();
    emit SignalPlayNameChanged(m_cameraInfo.cameraName);
    // A camera without files stays bound and its name is shown, but the result is false and the
    // play actions stay disabled, as InitPlayState left them.
    if (files.empty())
        return false;
    ReadyPlayState();
    return true;
}

// The busy cursor lasts from a taken start request until notice 1 or 2 (started) or 7, 8 or 9
// (stopped). Unsetting it gives the widget its parent's cursor back.
void CBaseCameraPlaybackController::SetWaiting(bool waiting)
{
    if (m_pDisplayWnd.isNull())
        return;
    if (waiting)
        m_pDisplayWnd->setCursor(Qt::BusyCursor);
    else
        m_pDisplayWnd->unsetCursor();
}

// The engine opens the file on its own thread: the window waits for the
// started notice (or the error and stopped ones).
bool CBaseCameraPlaybackController::StartSequencePlayback(std::int64_t time)
{
    // Forward play already running is refused without a notice. Running reverse play is not: the
    // request then goes on to the engine and changes the direction.
    if (!MayPlay() || IsSequencePlayback())
        return false;
    const bool started = Asked(m_pPlayback->StartSequencePlayback(time, false), tr("Playback failed!"));
    // A refused start also clears a busy cursor left from an earlier request.
    SetWaiting(started);
    return started;
}

bool CBaseCameraPlaybackController::StartReversePlayback(std::int64_t time)
{
    if (!MayPlay() || IsReversePlayback())
        return false;
    // The registry is asked before the engine, so a second reverse playback is turned away without
    // disturbing what this window plays now.
    if (ReverseRegistry()->HasReversePlayback()) {
        Notices()->ShowInformationAtScreenRightBottom(tr("No more reverse play allowed."), Window(), false);
        return false;
    }
    if (!m_pPlayback->StartReversePlayback(time)) {
        SetWaiting(false);
        ShowFailure(tr("Playback failed!"));
        return false;
    }
    SetWaiting(true);
    // Registered when the request is taken, not when notice 2 arrives; otherwise another window
    // could start its own reverse play in between. Notice 1, a stop notice with its flag set, or
    // the destructor takes the entry out again.
    ReverseRegistry()->AddReversePlayback(m_pPlayback);
    return true;
}

bool CBaseCameraPlaybackController::SetPlaybackTime(std::int64_t time)
{
    // Without the right the engine isn't asked, so no "Playback failed!" follows the refusal.
    return MayPlay() && Asked(m_pPlayback->SetPlaybackTime(time, false), tr("Playback failed!"));
}

bool CBaseCameraPlaybackController::SetPlaybackByFile(unsigned int fileID)
{
    return MayPlay() && Asked(m_pPlayback->SetPlaybackByFile(fileID, false), tr("Playback failed!"));
}

// Needs no right and reports no failure. The menu, the stop log and the stopped signal follow with
// the stop notice, so they may still be outstanding when this returns.
void CBaseCameraPlaybackController::StopPlayback() { m_pPlayback->StopPlayback(false); }

// The operations from here to Normal don't check the playback right again, as starting did. The
// menu follows on the notices: 10 for paused, 12 for resumed, 13 for a changed speed.
bool CBaseCameraPlaybackController::Pause(bool on) { return Asked(m_pPlayback->Pause(on), tr("Playback failed!")); }

bool CBaseCameraPlaybackController::Fast() { return Asked(m_pPlayback->Fast(), tr("Playback failed!")); }

bool CBaseCameraPlaybackController::Slow() { return Asked(m_pPlayback->Slow(), tr("Playback failed!")); }

bool CBaseCameraPlaybackController::Normal() { return Asked(m_pPlayback->Normal(), tr("Playback failed!")); }

bool CBaseCameraPlaybackController::Frame()
{
    // When nothing plays the result is false without a notice, since the engine wasn't asked and
    // has no error to tell. The sound, volume, picture size and region calls below do the same.
    return IsPlaying() && Asked(m_pPlayback->Frame(), tr("Playback failed!"));
}

// Returns the engine's number unchanged and shows no failure; judging it is left to the caller.
int CBaseCameraPlaybackController::SetSpeedTo(int speed) { return m_pPlayback->SetSpeedTo(speed); }

// Right and disk space are checked before the capture, so a refusal leaves no file behind.
bool CBaseCameraPlaybackController::Snapshot()
{
    if (!CheckCameraRight(orka6300::Permission::Snapshot, m_cameraInfo.cameraID, m_cameraInfo.cameraName, this))
        return false;
    if (!IsSnapshotSpaceEnough()) {
        Notices()->ShowInfoAtRightBottomANDAddEvent(NoSpaceText(), Window());
        return false;
    }
    if (!m_pPlayback->Snapshot()) {
        ShowFailure(tr("Snapshot failed!"));
        return false;
    }
    // Read at once, because the next snapshot replaces the last path.
    const std::string path = m_pPlayback->GetLastSnapshotPath();
    // When the index refuses the picture, Listed has told why and the result is false, although
    // the file itself was saved. The usual snapshot notice would then be misleading and is left
    // out.
    if (!Listed([&](CPublicClientController* c) { return c->WriteSnapshotLog(LogSnapshot, m_cameraInfo, path); }, path,
                Window()))
        return false;
    Notices()->ShowSnapshotAtScreenRightBottom(QString::fromLocal8Bit(path.c_str()), Window());
    return true;
}

bool CBaseCameraPlaybackController::StartClips()
{
    // Returns false silently when nothing plays or a clip is already being recorded, so a repeated
    // request can't disturb the running one.
    if (!IsPlaying() || IsClips())
        return false;
    if (!CheckCameraRight(orka6300::Permission::RemoteRecord, m_cameraInfo.cameraID, m_cameraInfo.cameraName, this))
        return false;
    if (!IsRecordSpaceEnough()) {
        Notices()->ShowInfoAtRightBottomANDAddEvent(NoSpaceText(), Window());
        return false;
    }
    // True means that the recording was asked for. The menu's record state and the start log come
    // with notice 18.
    if (m_pPlayback->StartClips())
        return true;
    ShowFailure(tr("start recording failed."));
    return false;
}

// The menu's record state changes with notice 19, and the finished clip is listed and announced
// with notice 20.
void CBaseCameraPlaybackController::StopClips() { m_pPlayback->StopClips(); }

bool CBaseCameraPlaybackController::OpenSound()
{
    return IsPlaying() && Asked(m_pPlayback->OpenSound(), tr("open sound failed."));
}

bool CBaseCameraPlaybackController::CloseSound() { return m_pPlayback->CloseSound(); }

bool CBaseCameraPlaybackController::SetVolume(unsigned short volume)
{
    return IsPlaying() && Asked(m_pPlayback->SetVolume(volume), tr("set volume failed."));
}

bool CBaseCameraPlaybackController::RefreshPlay() { return m_pPlayback->RefreshPlay(); }

bool CBaseCameraPlaybackController::GetPictureSize(unsigned int& width, unsigned int& height)
{
    // Width and height are left untouched when nothing plays. The empty text means that a failure
    // is told without naming an operation.
    return IsPlaying() && Asked(m_pPlayback->GetPictureSize(width, height), QString());
}

bool CBaseCameraPlaybackController::SetDisplayRegion(float x, float y, float w, float h)
{
    return IsPlaying() && Asked(m_pPlayback->SetDisplayRegion(x, y, w, h), QString());
}

bool CBaseCameraPlaybackController::DisplayOnAnotherWindow(QWidget* widget, bool flag)
{
    if (widget == nullptr || !IsPlaying())
        return false;
    if (m_pPlayback->DisplayOnAnotherWindow(static_cast<PlaybackLogical::WindowHandle>(widget->winId()), flag))
        return true;
    ShowFailure(QString());
    return false;
}

void CBaseCameraPlaybackController::ResetPlayback() { ResetCameraPlayback(); }

// Playback is stopped before the parameters are withdrawn, and the camera is cleared before
// InitPlayState, because that sends the camera's name to the views. A queued stop notice may
// arrive after this, which is why the stop log uses m_loggedCamera.
void CBaseCameraPlaybackController::ResetCameraPlayback()
{
    StopPlayback();
    m_pPlayback->DisableParams();
    m_pCamera = nullptr;
    m_cameraInfo = orka6300::CameraStruct();
    InitPlayState();
    Clear();
}

// ---- engine notices

void CBaseCameraPlaybackController::Update(const PlaybackLogical::PlaybackNotice& notice)
{
    // May run on the engine's thread, so it touches no widget, menu or field and leaves the work
    // to OnPlaybackEvent.
    emit SignalPlaybackEvent(CPlaybackRemoteEvent(notice));
}

void CBaseCameraPlaybackController::OnStopped(const CPlaybackRemoteEvent& event)
{
    SetWaiting(false);
    // A stop without the flag leaves the registry entry in place.
    if (event.GetFlag())
        ReverseRegistry()->RemoveReversePlayback(m_pPlayback);
    // Changes nothing if the engine is already playing again when this notice is handled.
    StoppedState();
    // Pairs each stop log with one start log. A playback that ends with notice 8 and then also
    // gets 7 writes a single stop entry, and one that never started writes none; the stopped
    // signal is sent each time.
    if (m_startLogged) {
        m_startLogged = false;
        Log([&](CPublicClientController* c) { c->WritePlaybackLog(LogPlaybackStopped, m_loggedCamera); });
    }
    emit SignalPlaybackStopped();
}

void CBaseCameraPlaybackController::OnPlaybackEvent(const CPlaybackRemoteEvent& event)
{
    const QString cameraName = CameraNameText(m_cameraInfo.cameraName);
    switch (event.GetType()) {
    case 1:
    case 2:
        SetWaiting(false);
        // Notice 1 is forward play and 2 is reverse. Turning from reverse to forward thus frees
        // the place in the registry for another window.
        if (event.GetType() == 1)
            ReverseRegistry()->RemoveReversePlayback(m_pPlayback);
        else
            ReverseRegistry()->AddReversePlayback(m_pPlayback);
        PlayingState();
        emit SignalPictureSizeChanged();
        emit SignalPlaybackStarted();
        // The notice names the camera the engine played, also when it comes
        // after a reset.
        m_startLogged = true;
        // Kept until the stop log, so that both entries name the same camera even if another is
        // bound by then. An id of -1 means the notice carries no camera, and the bound one is
        // used.
        m_loggedCamera = event.GetCameraStruct().cameraID != -1 ? event.GetCameraStruct() : m_cameraInfo;
        Log([&](CPublicClientController* c) { c->WritePlaybackLog(LogPlaybackStarted, m_loggedCamera); });
        break;
    // The next file may have another picture size, so that is announced again. No log is written:
    // a playback running through several files remains one playback.
    case 4:
        PlayingState();
        emit SignalPictureSizeChanged();
        emit SignalSwitchFile();
        break;
    case 5:
        InitPlayState();
        break;
    case 6:
        RefreshPlayState();
        break;
    case 7:
        OnStopped(event);
        break;
    // Notices 8 and 9 say why playback ended, then share the stop handling of 7.
    case 8:
        Notices()->ShowInfoAtRightBottomANDAddEvent(cameraName + QLatin1Char(' ') + tr("Playback complete."), Window());
        OnStopped(event);
        break;
    case 9:
        Notices()->ShowInfoAtRightBottomANDAddEvent(
            cameraName + QLatin1Char(' ') + tr("Network exception occurs during VOD, VOD is terminated."), Window());
        OnStopped(event);
        break;
    case 10:
        PausedState();
        break;
    case 11:
        SyncPausedState();
        // The signal is for synchronized playback; the state may have changed since the notice was
        // sent.
        if (IsSynchronize())
            emit SignalSyncPause();
        break;
    case 12:
        PlayingState();
        emit SignalCancelPause();
        break;
    case 13:
        emit SignalPlaySpeedChanged(GetPlaybackSpeed());
        UpdateSpeedActions();
        break;
    case 14:
        FrameState();
        break;
    case 15:
        PlayingState();
        break;
    // Notice 16 withdraws some play actions and 17 gives them back.
    case 16:
        RestrictPlayActions();
        break;
    case 17:
        RestorePlayActions();
        break;
    // Logged here and not in StartClips, so a recording that was asked for but never began leaves
    // no entry.
    case 18:
        if (!m_pPlaybackMenu.isNull())
            m_pPlaybackMenu->SetRecordState(true);
        emit SignalRecordChanged(true);
        Log([&](CPublicClientController* c) {
            c->WriteVideoStartLog(LogClipStarted, Base::TimeUtil::Now(), m_cameraInfo);
        });
        break;
    case 19:
        if (!m_pPlaybackMenu.isNull())
            m_pPlaybackMenu->SetRecordState(false);
        emit SignalRecordChanged(false);
        break;
    // The camera is taken from the notice, as another may be bound by the time a finished clip is
    // handled. The saved notice is shown once the clip is listed; otherwise Listed has already
    // told the refusal.
    case 20:
        if (Listed(
                [&](CPublicClientController* c) {
                    return c->WriteVideoLog(LogClipSaved, Base::TimeUtil::Now(), event.GetCameraStruct(),
                                            event.GetFileName(), event.GetText(), event.GetBeginTime(),
                                            event.GetEndTime());
                },
                event.GetFileName(), Window()))
            Notices()->ShowInformationAtScreenRightBottom(CameraNameText(event.GetFileName()), Window(), true);
        break;
    // This error comes with its own module and code, so the last error isn't consulted.
    case 21:
        Notices()->ShowLastErrorInfo(
            CPublicClientController::GetErrorInfoByCode(event.GetErrorModule(), event.GetErrorCode()),
            CameraNameText(event.GetCameraStruct().cameraName), QString(), Window());
        break;
    case 23:
    case 24:
        if (!m_pPlaybackMenu.isNull())
            m_pPlaybackMenu->SetSoundState(event.GetType() == 23);
        emit SignalSoundChanged(event.GetType() == 23);
        break;
    case 25:
        emit SignalSoundValueChanged(GetVolume());
        break;
    case 26:
        emit SignalPictureSizeChanged();
        break;
    // The result is ignored because Listed has already told a refusal; success shows no notice
    // here.
    case 27:
        Listed(
            [&](CPublicClientController* c) {
                return c->WriteSnapshotLog(LogSnapshot, m_cameraInfo, event.GetFileName());
            },
            event.GetFileName(), Window());
        break;
    default: // 3, 22 and unknown codes
        break;
    }
}

void CBaseCameraPlaybackController::OnTimerout()
{
    // Checked before the time, so a clip is stopped at the first tick that finds too little room.
    // That tick sends no time; the next one does.
    if (IsClips() && !IsRecordSpaceEnough()) {
        Notices()->ShowInfoAtRightBottomANDAddEvent(NoSpaceText(), Window());
        StopClips();
        return;
    }
    const std::int64_t time = GetOSDTime();
    // -1 means that no time is known, and the views keep the one they show.
    if (time != -1)
        emit SignalUpdateOSDTime(static_cast<time_t>(time));
}

// ---- menu states

void CBaseCameraPlaybackController::Visible(PlaybackMenuType type, bool visible)
{
    // Does nothing without a menu, so callers needn't check for one.
    if (!m_pPlaybackMenu.isNull())
        m_pPlaybackMenu->SetActionVisible(type, visible);
}

void CBaseCameraPlaybackController::Enabled(PlaybackMenuType type, bool enabled)
{
    if (!m_pPlaybackMenu.isNull())
        m_pPlaybackMenu->SetActionEnabled(type, enabled);
}

void CBaseCameraPlaybackController::InitPlayState()
{
    // Must come first: StoppedState enables the play actions when the engine has parameters, and
    // the lines below disable them again. The other way round, a camera without files would offer
    // playback.
    StoppedState();
    if (!m_pPlaybackMenu.isNull()) {
        const bool reverse = m_bReverseByTime && !IsSynchronize();
        Visible(PLAYBACK_MENU_REVERSE_PLAY, reverse);
        Enabled(PLAYBACK_MENU_REVERSE_PLAY, false);
        Visible(PLAYBACK_MENU_SEQUENCE_PLAY, true);
        Enabled(PLAYBACK_MENU_SEQUENCE_PLAY, false);
        Enabled(PLAYBACK_MENU_DOWNLOAD, false);
        Visible(PLAYBACK_MENU_TAG_CONTROL, true);
        Enabled(PLAYBACK_MENU_TAG_CONTROL, false);
        Visible(PLAYBACK_MENU_FISHEYE, m_bFishEye);
        Enabled(PLAYBACK_MENU_FISHEYE, false);
    }
    emit SignalInitPlayState();
    emit SignalPlayNameChanged(m_cameraInfo.cameraName);
}

// Entered once a camera has files. Both directions can be started, while smart search and fisheye
// may show but stay disabled until something plays.
void CBaseCameraPlaybackController::ReadyPlayState()
{
    if (!m_pPlaybackMenu.isNull()) {
        const bool reverse = m_bReverseByTime && !IsSynchronize();
        Visible(PLAYBACK_MENU_REVERSE_PLAY, reverse);
        Enabled(PLAYBACK_MENU_REVERSE_PLAY, true);
        Visible(PLAYBACK_MENU_SEQUENCE_PLAY, true);
        Enabled(PLAYBACK_MENU_SEQUENCE_PLAY, true);
        UpdateTagActions();
        Visible(PLAYBACK_MENU_SMART_SEARCH, m_bSmartSearch);
        Enabled(PLAYBACK_MENU_SMART_SEARCH, false);
        Visible(PLAYBACK_MENU_TAG_CONTROL, m_bLabel);
        Enabled(PLAYBACK_MENU_TAG_CONTROL, true);
        Visible(PLAYBACK_MENU_DOWNLOAD, true);
        Enabled(PLAYBACK_MENU_DOWNLOAD, true);
        Visible(PLAYBACK_MENU_FISHEYE, m_bFishEye);
        Enabled(PLAYBACK_MENU_FISHEYE, false);
    }
    emit SignalReadyPlayState();
}

void CBaseCameraPlaybackController::PlayingState()
{
    // A started notice handled after playback has ended must not start the timer or enable
    // actions.
    if (!IsPlaying())
        return;
    // The engine paints in the display window's own paint events here, so
    // its updates stay on while playing.
    m_pOSDTimer->start(kOSDPeriodMs);
    if (!m_pPlaybackMenu.isNull()) {
        // Offers the direction not in use: forward play shows the reverse action, where allowed,
        // and reverse play shows the forward one. Synchronized playback hides both.
        const bool sequence = IsSequencePlayback();
        if (IsSynchronize()) {
            Visible(PLAYBACK_MENU_REVERSE_PLAY, false);
            Visible(PLAYBACK_MENU_SEQUENCE_PLAY, false);
        } else {
            Visible(PLAYBACK_MENU_REVERSE_PLAY, sequence && m_bReverseByTime);
            Enabled(PLAYBACK_MENU_REVERSE_PLAY, sequence);
            Visible(PLAYBACK_MENU_SEQUENCE_PLAY, !sequence);
            Enabled(PLAYBACK_MENU_SEQUENCE_PLAY, !sequence);
        }
        Visible(PLAYBACK_MENU_PAUSE, !IsSynchronize());
        Enabled(PLAYBACK_MENU_PAUSE, true);
        Enabled(PLAYBACK_MENU_STOP, true);
        Enabled(PLAYBACK_MENU_SINGLE_FRAME, true);
        UpdateSpeedActions();
        Enabled(PLAYBACK_MENU_DIGITAL_ZOOM, true);
        Enabled(PLAYBACK_MENU_QUICK_ADD_TAG, true);
        Enabled(PLAYBACK_MENU_CUSTOM_ADD_TAG, true);
        // This and the next loop run over ranges of the menu enum, so its order matters: a type
        // inserted between the two ends is enabled here as well.
        for (int type = PLAYBACK_MENU_SMART_SEARCH; type <= PLAYBACK_MENU_SMART_FIND; ++type)
            Enabled(PlaybackMenuType(type), true);
        for (int type = PLAYBACK_MENU_PRECISE_POSITION; type <= PLAYBACK_MENU_RECORD; ++type)
            Enabled(PlaybackMenuType(type), true);
        Enabled(PLAYBACK_MENU_SOUND, !IsReversePlayback());
        QAction* switchChannel = m_pPlaybackMenu->GetAction(PLAYBACK_MENU_SWITCH_CHANNEL);
        // Stays disabled unless the action has a submenu with at least one entry to switch to.
        Enabled(PLAYBACK_MENU_SWITCH_CHANNEL, switchChannel != nullptr && switchChannel->menu() != nullptr &&
                                                  !switchChannel->menu()->actions().isEmpty());
        Visible(PLAYBACK_MENU_FISHEYE, m_bFishEye);
        Enabled(PLAYBACK_MENU_FISHEYE, m_bFishEye);
    }
    // Must follow the block above, which enables both add-tag actions: this call then disables
    // them where the current file takes no tags.
    UpdateTagActions();
    emit SignalPlaySpeedChanged(GetPlaybackSpeed());
}

void CBaseCameraPlaybackController::UpdateTagActions()
{
    if (m_pPlaybackMenu.isNull())
        return;
    Visible(PLAYBACK_MENU_TAG_CONTROL, m_bLabel);
    const bool playing = IsPlaying();
    const PlaybackLogical::CPlaybackFile* file = playing ? m_pPlayback->GetCurPlayFile() : nullptr;
    // While nothing plays no file is asked for, and kind 0 stands in. IsTagAddable decides from
    // the playing state, the file kind and whether the stream comes from NAS.
    const bool addable =
        IsTagAddable(playing, file == nullptr ? 0 : file->GetFileKind(), m_pPlayback->IsGetStreamFromNAS());
    Enabled(PLAYBACK_MENU_TAG_CONTROL, true);
    Enabled(PLAYBACK_MENU_EDIT_TAG, true);
    Enabled(PLAYBACK_MENU_QUICK_ADD_TAG, addable);
    Enabled(PLAYBACK_MENU_CUSTOM_ADD_TAG, addable);
}

void CBaseCameraPlaybackController::StoppedState()
{
    // A stop notice handled after a new start would otherwise disable the menu and stop the timer
    // of the running playback.
    if (IsPlaying())
        return;
    if (!m_pPlaybackMenu.isNull()) {
        const bool reverse = m_bReverseByTime && !IsSynchronize();
        // While the engine keeps its parameters, the same camera can be played again from the
        // stopped state.
        const bool enable = IsEnable();
        Visible(PLAYBACK_MENU_REVERSE_PLAY, reverse);
        Enabled(PLAYBACK_MENU_REVERSE_PLAY, enable);
        Visible(PLAYBACK_MENU_SEQUENCE_PLAY, true);
        Enabled(PLAYBACK_MENU_SEQUENCE_PLAY, enable);
        Visible(PLAYBACK_MENU_PAUSE, false);
        Enabled(PLAYBACK_MENU_PAUSE, false);
        Enabled(PLAYBACK_MENU_STOP, false);
        Enabled(PLAYBACK_MENU_SINGLE_FRAME, false);
        UpdateSpeedActions();
        Enabled(PLAYBACK_MENU_DIGITAL_ZOOM, false);
        Enabled(PLAYBACK_MENU_QUICK_ADD_TAG, false);
        Enabled(PLAYBACK_MENU_CUSTOM_ADD_TAG, false);
        Enabled(PLAYBACK_MENU_SMART_SEARCH, false);
        for (int type = PLAYBACK_MENU_PRECISE_POSITION; type <= PLAYBACK_MENU_RECORD; ++type)
            Enabled(PlaybackMenuType(type), false);
        Enabled(PLAYBACK_MENU_SOUND, false);
        Enabled(PLAYBACK_MENU_SWITCH_CHANNEL, false);
        Visible(PLAYBACK_MENU_FISHEYE, m_bFishEye);
        Enabled(PLAYBACK_MENU_FISHEYE, false);
        // Closes a menu the user may have open, since most of its actions no longer apply.
        m_pPlaybackMenu->hide();
    }
    m_pOSDTimer->stop();
}

void CBaseCameraPlaybackController::PausedState()
{
    if (IsPause())
        HeldState(false);
}

void CBaseCameraPlaybackController::FrameState()
{
    if (IsFrame())
        HeldState(true);
}

// Common to pause and single frame. Both directions are offered as ways out and the pause action
// is hidden. With stepping true the single-frame action stays enabled for the next step; after a
// plain pause it is disabled.
void CBaseCameraPlaybackController::HeldState(bool stepping)
{
    if (m_pPlaybackMenu.isNull())
        return;
    Visible(PLAYBACK_MENU_REVERSE_PLAY, m_bReverseByTime && !IsSynchronize());
    Enabled(PLAYBACK_MENU_REVERSE_PLAY, true);
    Visible(PLAYBACK_MENU_SEQUENCE_PLAY, true);
    Enabled(PLAYBACK_MENU_SEQUENCE_PLAY, true);
    Visible(PLAYBACK_MENU_PAUSE, false);
    Enabled(PLAYBACK_MENU_PAUSE, false);
    Enabled(PLAYBACK_MENU_STOP, true);
    Enabled(PLAYBACK_MENU_SINGLE_FRAME, stepping);
    UpdateSpeedActions();
    Enabled(PLAYBACK_MENU_DIGITAL_ZOOM, true);
    for (int type = PLAYBACK_MENU_PRECISE_POSITION; type <= PLAYBACK_MENU_RECORD; ++type)
        Enabled(PlaybackMenuType(type), true);
}

// In synchronized playback the single window offers no way to resume: both play actions and pause
// are hidden, and stop remains.
void CBaseCameraPlaybackController::SyncPausedState()
{
    if (!IsSynchronize() || m_pPlaybackMenu.isNull())
        return;
    Visible(PLAYBACK_MENU_REVERSE_PLAY, false);
    Visible(PLAYBACK_MENU_SEQUENCE_PLAY, false);
    Visible(PLAYBACK_MENU_PAUSE, false);
    Enabled(PLAYBACK_MENU_STOP, true);
}

void CBaseCameraPlaybackController::UpdateSpeedActions()
{
    if (m_pPlaybackMenu.isNull())
        return;
    // Without playback both actions are disabled, but their visibility is left as it was.
    if (!IsPlaying()) {
        Enabled(PLAYBACK_MENU_FAST, false);
        Enabled(PLAYBACK_MENU_SLOW, false);
        return;
    }
    Visible(PLAYBACK_MENU_FAST, !IsSynchronize());
    Visible(PLAYBACK_MENU_SLOW, !IsSynchronize());
    // Speed can't be changed while held on a frame or paused.
    if (IsFrame() || IsPause()) {
        Enabled(PLAYBACK_MENU_FAST, false);
        Enabled(PLAYBACK_MENU_SLOW, false);
        return;
    }
    // The speed runs from -3 to 3. At 3 the fast action is disabled and slow stays enabled, at -3
    // it is the reverse, and at 0 both are enabled.
    const int speed = GetPlaybackSpeed();
    Enabled(PLAYBACK_MENU_FAST, speed != 3);
    Enabled(PLAYBACK_MENU_SLOW, speed != -3);
}

void CBaseCameraPlaybackController::RestrictPlayActions()
{
    if (m_pPlaybackMenu.isNull())
        return;
    Visible(PLAYBACK_MENU_REVERSE_PLAY, false);
    // The play action stays visible when nothing plays, so playback can still be started under the
    // restriction.
    Visible(PLAYBACK_MENU_SEQUENCE_PLAY, !IsPlaying());
    Visible(PLAYBACK_MENU_PAUSE, false);
    Visible(PLAYBACK_MENU_SINGLE_FRAME, false);
    UpdateSpeedActions();
    Visible(PLAYBACK_MENU_FISHEYE, m_bFishEye);
    Enabled(PLAYBACK_MENU_FISHEYE, false);
}

void CBaseCameraPlaybackController::RestorePlayActions()
{
    // The refresh comes first, as it sets the actions for the present state; the lines below then
    // show what the restriction hid. The single-frame action needs this, because the state methods
    // enable or disable it but never show it.
    RefreshPlayState();
    if (m_pPlaybackMenu.isNull())
        return;
    Visible(PLAYBACK_MENU_REVERSE_PLAY, m_bReverseByTime);
    Visible(PLAYBACK_MENU_SINGLE_FRAME, true);
    UpdateSpeedActions();
    Visible(PLAYBACK_MENU_FISHEYE, m_bFishEye);
    Enabled(PLAYBACK_MENU_FISHEYE, m_bFishEye);
}

void CBaseCameraPlaybackController::RefreshPlayState()
{
    // From the most special state to the most general. A playback held on a frame or paused can
    // count as playing too, so testing IsPlaying first would give it the actions of running
    // playback.
    if (IsFrame())
        FrameState();
    else if (IsPause())
        PausedState();
    else if (IsPlaying())
        PlayingState();
    else if (IsEnable())
        ReadyPlayState();
    else
        InitPlayState();
}

} // namespace OrkaPlayWindow
