/*
 * Runs one window's live view on a single preview engine object, which shows either one camera or,
 * lent to the cycle wrapper, a queue of cameras in turn. Calls from the GUI check the user's
 * right, act on the engine and write the log. What the engine did comes back through Update,
 * crosses to the GUI as a signal and then drives the menu, the messages and the filing of finished
 * clips. Whether something previews or cycles is asked of the engine and the wrapper each time,
 * not remembered here. A camera is bound with SetParam before a preview and unbound after it.
 */
#include "OrkaPlayWindow/controller/LiveView/LiveViewController.h"
#include "Base/QtMetaType.h"

#include <QDateTime>
#include <QFileInfo>
#include <QWidget>

#include "Base/Error.h"
#include "Base/Log.h"
#include "Base/TimeUtil.h"
#include "MultimediaComm/PlayLocalFile.h"
#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "OrkaGUIToolkit/PrintCaptureDialog.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "OrkaPlayWindow/LiveView/LiveViewMenuMgr.h"
#include "OrkaPlayWindow/LiveViewPlugin.h"
#include "OrkaPlayWindow/LiveView/PreviewCycleWrapper.h"
#include "OrkaPlayWindow/State/PlayWindowRules.h"
#include "OrkaPlayWindow/LiveView/ZeroChannelZoom.h"
#include "UiDataController/PublicClientController.h"
#include "UiDataController/SystemStatusMonitor.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "UiDataController/Widgets/SendEmailDlg.h"
#include "logical/Config/Permission.h"
#include "logical/Delegate/GroupInterfaces.h"
#include "logical/Delegate/ServerInterfaces.h"
#include "zut/zut.h"

using orka6300::ICamera;
using UiDataController::CInformationMgr;
namespace Permission = orka6300::Permission;

namespace {

const char kLogger[] = "jw";
const char kTimeFormat[] = "yyyy-MM-dd hh:mm:ss";

CPublicClientController* Controller() { return CPublicClientController::Instance(); }

CInformationMgr* Notices() { return CInformationMgr::Instance(); }

// Gives an empty name for no camera, so a notice handler can take the name before it tests the
// camera.
QString NameOf(const ICamera* camera)
{
    return camera == nullptr ? QString() : OrkaGUIToolkit::ConvertToUnicode(camera->GetName().c_str());
}

// The camera must not be null, since its ID and name are read for the check. Without a controller
// the right counts as refused. `way` says whether the check tells a refusal itself or leaves that
// to the caller, as MayPreview wants.
bool HasCameraRight(int permission, const ICamera* camera, QWidget* parent, int way)
{
    CPublicClientController* controller = Controller();
    return controller != nullptr &&
           controller->CheckCameraOperRight(permission, camera->GetID(), camera->GetName(), parent, way);
}

bool FileExists(const std::string& path) { return QFileInfo::exists(QString::fromLocal8Bit(path.c_str())); }

} // namespace

// The parent also carries the messages and dialogs; m_pParentWidget is null when it is not a
// widget. The display widget's handle is not taken here but on first use, in DisplayHandle.
CLiveViewController::CLiveViewController(QObject* parent, QWidget* display, CLiveViewMenuMgr* menuMgr,
                                         CLiveViewControllerPlugin* cameraSource)
    : QObject(parent), m_pParentWidget(qobject_cast<QWidget*>(parent)), m_pDisplayWidget(display), m_pMenuMgr(menuMgr),
      m_pCameraSource(cameraSource), m_recordStartTime(Base::TimeUtil::Now())
{
    // Registered before the engine gets its observer, because a queued signal can only carry
    // argument types that Qt knows.
    OrkaPlayWindow::CLiveViewEvent::RegisterMetaType();
    Base::RegisterMetaType<CycleState>("CLiveViewController::CycleState");
    m_pPreview = new PreviewLogical::CPreviewICamera;
    m_pPreview->RegisterObserver(this);
    m_pCycle = new OrkaPlayWindow::CPreviewCycleWrapper;
    if (m_pMenuMgr != nullptr) {
        // These actions wait for a running preview: OnPreviewStarted enables them, and
        // OnPreviewStopped disables them again.
        for (auto type : {CLiveViewMenuMgr::LIVEVIEW_ACTION_SNAPSHOT, CLiveViewMenuMgr::LIVEVIEW_ACTION_PRINT_SNAPSHOT,
                          CLiveViewMenuMgr::LIVEVIEW_ACTION_EMAIL_SNAPSHOT, CLiveViewMenuMgr::LIVEVIEW_ACTION_RECORD,
                          CLiveViewMenuMgr::LIVEVIEW_ACTION_WINDOW_PTZ, CLiveViewMenuMgr::LIVEVIEW_ACTION_TALK,
                          CLiveViewMenuMgr::LIVEVIEW_ACTION_SOUND, CLiveViewMenuMgr::LIVEVIEW_ACTION_CAMERA_STATE,
                          CLiveViewMenuMgr::LIVEVIEW_ACTION_CAMERA_CONFIGURE,
                          CLiveViewMenuMgr::LIVEVIEW_ACTION_SYNC_TIME, CLiveViewMenuMgr::LIVEVIEW_ACTION_PLAYBACK})
            m_pMenuMgr->SetActionEnabled(type, false);
    }
    // With Qt's default connection type, an event emitted on another thread is queued to this
    // object's own thread, so the slot may touch the menu and the widgets.
    connect(this, &CLiveViewController::SignalUpdateLiveViewState, this, &CLiveViewController::OnUpdateLiveViewState);
    if (CPublicClientController* controller = Controller()) {
        connect(controller, &CPublicClientController::SignalCameraVoiceTalkStateChanged, this,
                &CLiveViewController::OnUpdateVoiceTalkState);
        // The session of the user who started it ended: nobody may watch any more.
        connect(controller, &CPublicClientController::SignalCurrentUserRemoved, this,
                &CLiveViewController::StopPreview);
    }
    connect(UiDataController::CSystemStatusMonitor::Instance(),
            &UiDataController::CSystemStatusMonitor::SignalRecordSpaceNotEnough, this,
            &CLiveViewController::OnRecordSpaceNotEnough);
}

// The cycle is stopped first because it works through m_pPreview. The observer is taken off before
// the engine is deleted, so no notice reaches an object that is going away, and the wrapper is
// deleted before the engine it was given.
CLiveViewController::~CLiveViewController()
{
    if (IsCycle())
        StopCycle();
    if (IsPreview()) {
        StopPreview();
        m_pPreview->SetParam(nullptr);
    }
    m_pPreview->SyncUnregisterObserver(this);
    delete m_pCycle;
    delete m_pPreview;
}

// Engine notices

void CLiveViewController::Update(const PreviewLogical::PreviewStateInfo& info)
{
    // Runs on the engine's thread, so it works on the atomic flag and a local event and leaves the
    // menu and the messages to the slot behind the signal.
    bool reconnected = false;
    if (!m_streamLost.OnEngineNotice(info.state, reconnected))
        return;
    OrkaPlayWindow::CLiveViewEvent event(info);
    event.SetReconnected(reconnected);
    emit SignalUpdateLiveViewState(event);
}

void CLiveViewController::OnUpdateLiveViewState(const OrkaPlayWindow::CLiveViewEvent& event)
{
    if (m_pCameraSource == nullptr)
        return;
    // The notice carries an ID, and the camera may be gone by the time the notice is handled.
    // OnPreviewStarted, OnPreviewStopped and SetRecordFinishFileState therefore all take a null
    // camera.
    ICamera* camera = m_pCameraSource->GetCamera(event.GetCameraID());
    const QString name = NameOf(camera);
    switch (event.GetType()) {
    case PreviewLogical::PreviewStarted:
        OnPreviewStarted(camera);
        break;
    case PreviewLogical::PreviewStopped:
        OnPreviewStopped(camera);
        break;
    case PreviewLogical::RecordStarted:
        // Kept for the start entry in the log, which SetRecordFinishFileState writes when the clip
        // is finished, not here.
        m_recordStartTime = Base::TimeUtil::Now();
        UpdateRecordAction();
        break;
    case PreviewLogical::RecordStopped:
        UpdateRecordAction();
        break;
    case PreviewLogical::RecordFileFinished:
        SetRecordFinishFileState(event, camera);
        break;
    case PreviewLogical::RecordRoomShort:
        // A clip kept is told once, by its own notice, with why it ends early.
        if (event.GetValue1() == 0)
            Notices()->ShowInformationAtScreenRightBottom(tr("The disk free space is not enough for recording."),
                                                          m_pParentWidget, true);
        break;
    case PreviewLogical::StreamBack:
        if (event.IsReconnected())
            Notices()->ShowInfoAtRightBottomANDAddEvent(name + tr("Reconnect successful."), m_pParentWidget);
        break;
    case PreviewLogical::StreamLost:
    case PreviewLogical::StreamStillLost:
        if (camera != nullptr)
            Notices()->ShowLastErrorInfo(
                CPublicClientController::GetErrorInfoByCode(event.GetValue1(), event.GetValue2()), name,
                tr("Get stream failed, begin reconnect."), m_pParentWidget);
        break;
    case PreviewLogical::SoundOpened:
    case PreviewLogical::SoundClosed:
        if (m_pMenuMgr != nullptr)
            m_pMenuMgr->SetSoundState(event.GetType() == PreviewLogical::SoundOpened);
        break;
    default:
        break;
    }
}

void CLiveViewController::OnPreviewStarted(ICamera* camera)
{
    if (m_pMenuMgr == nullptr)
        return;
    CPublicClientController* controller = Controller();
    if (camera != nullptr && controller != nullptr) {
        // Voice talk goes to devices that number their channels from 1 on.
        orka6300::IAbstractDevice* device =
            controller->GetIDeviceByID(camera->GetDeviceID(), camera->GetDeviceCategory());
        // A missing device becomes -1, so it hides the talk action just as a start channel of 0
        // does.
        const int startChannel = device != nullptr && device->GetID() != -1 ? device->GetStartChannel() : -1;
        if (startChannel > 0) {
            m_pMenuMgr->SetActionVisible(CLiveViewMenuMgr::LIVEVIEW_ACTION_TALK, true);
            m_pMenuMgr->SetActionEnabled(CLiveViewMenuMgr::LIVEVIEW_ACTION_TALK, true);
            m_pMenuMgr->SetTalkState(controller->IsCameraVoiceTalk(camera->GetID()));
        } else {
            m_pMenuMgr->SetActionVisible(CLiveViewMenuMgr::LIVEVIEW_ACTION_TALK, false);
        }
    }
    for (auto type :
         {CLiveViewMenuMgr::LIVEVIEW_ACTION_RECORD, CLiveViewMenuMgr::LIVEVIEW_ACTION_SNAPSHOT,
          CLiveViewMenuMgr::LIVEVIEW_ACTION_PRINT_SNAPSHOT, CLiveViewMenuMgr::LIVEVIEW_ACTION_EMAIL_SNAPSHOT,
          CLiveViewMenuMgr::LIVEVIEW_ACTION_WINDOW_PTZ, CLiveViewMenuMgr::LIVEVIEW_ACTION_ZOOM,
          CLiveViewMenuMgr::LIVEVIEW_ACTION_PLAYBACK, CLiveViewMenuMgr::LIVEVIEW_ACTION_CAMERA_STATE,
          CLiveViewMenuMgr::LIVEVIEW_ACTION_CAMERA_CONFIGURE, CLiveViewMenuMgr::LIVEVIEW_ACTION_SYNC_TIME,
          CLiveViewMenuMgr::LIVEVIEW_ACTION_SOUND, CLiveViewMenuMgr::LIVEVIEW_ACTION_PREVIEW})
        m_pMenuMgr->SetActionEnabled(type, true);
    // Only the on state is set here; the off state comes from OnPreviewStopped or a SoundClosed
    // notice.
    if (m_pPreview->IsOpenSound())
        m_pMenuMgr->SetSoundState(true);
    // Has to follow the loop above, which enables the actions for every camera: a zero channel
    // loses PTZ, playback, sound and camera state again here.
    UpdateZeroChannelActions(camera);
    UpdateRecordAction();
}

// Needs a menu and does not test for one; OnPreviewStarted has returned before this call when
// there is none.
void CLiveViewController::UpdateZeroChannelActions(ICamera* camera)
{
    CPublicClientController* controller = Controller();
    const bool ordinary = controller == nullptr || !controller->IsZeroChannel(camera);
    for (auto type : {CLiveViewMenuMgr::LIVEVIEW_ACTION_WINDOW_PTZ, CLiveViewMenuMgr::LIVEVIEW_ACTION_PLAYBACK,
                      CLiveViewMenuMgr::LIVEVIEW_ACTION_SOUND, CLiveViewMenuMgr::LIVEVIEW_ACTION_CAMERA_STATE})
        m_pMenuMgr->SetActionEnabled(type, ordinary);
}

// Without a running preview the record mark is left as it is; OnPreviewStopped is what clears it.
void CLiveViewController::UpdateRecordAction()
{
    if (m_pMenuMgr != nullptr && IsPreview())
        m_pMenuMgr->SetRecordState(m_pPreview->IsRecord());
}

void CLiveViewController::OnPreviewStopped(ICamera* camera)
{
    if (m_pMenuMgr != nullptr) {
        // Walks the enum by value, so an action is disabled here only if it lies between PREVIEW
        // and SYNC_TIME. A new action placed outside that range would stay enabled after a stop.
        for (int type = CLiveViewMenuMgr::LIVEVIEW_ACTION_PREVIEW; type <= CLiveViewMenuMgr::LIVEVIEW_ACTION_SYNC_TIME;
             ++type)
            m_pMenuMgr->SetActionEnabled(static_cast<CLiveViewMenuMgr::LiveViewActionType>(type), false);
        m_pMenuMgr->SetRecordState(false);
        m_pMenuMgr->SetTalkState(false);
        m_pMenuMgr->SetWindowPtzState(false);
        m_pMenuMgr->SetZoomState(false);
        m_pMenuMgr->SetSoundState(false);
    }
    // Voice talk belongs to the controller, not the engine, so a preview that ends without
    // StopPreview would leave it open. The check skips a talk that has already ended.
    CPublicClientController* controller = Controller();
    if (camera != nullptr && controller != nullptr && controller->IsCameraVoiceTalk(camera->GetID()))
        controller->StopVoiceTalk(camera);
}

void CLiveViewController::OnUpdateVoiceTalkState(int cameraID, bool on)
{
    // The controller reports the talk of any camera, so a notice about one that this window does
    // not show is dropped.
    ICamera* camera = GetPreviewCamera();
    if (cameraID == -1 || camera == nullptr || camera->GetID() != cameraID)
        return;
    if (m_pMenuMgr != nullptr)
        m_pMenuMgr->SetTalkState(on);
    emit SignalUpdateVoiceTalkState(on);
}

void CLiveViewController::OnRecordSpaceNotEnough() {}

// Preview

ICamera* CLiveViewController::ValidCamera(int cameraID) const
{
    // A camera with ID -1 counts as none, so callers need a single null test.
    ICamera* camera = m_pCameraSource == nullptr ? nullptr : m_pCameraSource->GetCamera(cameraID);
    return camera != nullptr && camera->GetID() != -1 ? camera : nullptr;
}

// Asks silently and tells the refusal itself, so StartCycle can run a whole list through it and
// each refused camera is named in the same way. The camera must not be null.
bool CLiveViewController::MayPreview(ICamera* camera)
{
    if (HasCameraRight(Permission::Preview, camera, m_pParentWidget, UiDataController::NoPrivilegeSilent))
        return true;
    Notices()->ShowInfoAtRightBottomANDAddEvent(NameOf(camera) + QLatin1Char(' ') + tr("No preview privilege."),
                                                m_pParentWidget);
    return false;
}

bool CLiveViewController::StartPreview(int cameraID, int streamType)
{
    ICamera* camera = m_pCameraSource == nullptr ? nullptr : m_pCameraSource->GetCamera(cameraID);
    if (camera == nullptr)
        return false;
    // A cycle between two of its steps previews nothing, but owns the window all the same.
    if (IsPreview() || IsCycle())
        StopPreview();
    // Asked after the old preview has been stopped: a refused camera leaves the window empty, not
    // showing the previous one.
    if (!MayPreview(camera))
        return false;
    m_pPreview->SetParam(camera);
    // Not null from here on, because MayPreview refuses when there is no controller.
    CPublicClientController* controller = Controller();
    const int type = controller->IsZeroChannel(camera) ? 0 : streamType;
    if (!m_pPreview->StartPreview(DisplayHandle(), type)) {
        Notices()->ShowLastErrorInfo(controller->GetErrorInfo(), NameOf(camera), tr("starts preview failed."),
                                     m_pParentWidget);
        // Unbound again after a failure, because RemovePreviewCamera asks the engine for its bound
        // camera without asking whether it runs.
        m_pPreview->SetParam(nullptr);
        return false;
    }
    controller->WriteLiveViewLog(LogPreviewStarted, camera->GetCameraInfo());
    return true;
}

void CLiveViewController::StopPreview()
{
    // Read once at the start, as it decides both which camera counts below and which way the stop
    // goes.
    const bool cycling = IsCycle();
    if (!IsPreview() && !cycling)
        return;
    // Null while cycling, so neither the talk stop nor the preview log below applies to a cycle;
    // StopCycle writes an entry of its own.
    ICamera* camera = cycling ? nullptr : m_pPreview->GetPreviewCamera();
    // Recording and sound are ended while the preview still runs, and for a cycle too, since the
    // cycle shows its cameras through this same engine object.
    if (m_pPreview->IsRecord())
        m_pPreview->StopRecord();
    if (m_pPreview->IsOpenSound())
        m_pPreview->CloseSound();
    CPublicClientController* controller = Controller();
    if (camera != nullptr && controller != nullptr && controller->IsCameraVoiceTalk(camera->GetID()))
        controller->StopVoiceTalk(camera);
    if (cycling) {
        StopCycle();
        return;
    }
    // The camera was read above because the engine is unbound here, and the log entry still needs
    // it.
    m_pPreview->StopPreview();
    m_pPreview->SetParam(nullptr);
    if (camera != nullptr && controller != nullptr)
        controller->WriteLiveViewLog(LogPreviewStopped, camera->GetCameraInfo());
}

bool CLiveViewController::IsPreview() const { return m_pPreview->IsPreview(); }

ICamera* CLiveViewController::GetPreviewCamera() const
{
    // A bound camera is not enough, the preview must run. During a cycle this is therefore the
    // camera now on show, and null between two steps.
    return IsPreview() ? m_pPreview->GetPreviewCamera() : nullptr;
}

void CLiveViewController::SetStreamType(int streamType)
{
    // The list has one entry to match the one window and one stream type that StartCycle passes.
    if (IsCycle())
        m_pCycle->SetStreamTypes({streamType});
    else
        m_pPreview->SetStreamType(streamType);
}

bool CLiveViewController::RegisterDrawFun(PreviewLogical::DrawFun fun, long user)
{
    // A drawing callback is taken only while a camera is shown, so callers register it after the
    // preview has started.
    if (GetPreviewCamera() == nullptr)
        return false;
    m_pPreview->RegisterDrawFun(fun, user);
    return true;
}

bool CLiveViewController::SetDisplayRegion(float left, float top, float right, float bottom)
{
    return m_pPreview->SetDisplayRegion(left, top, right, bottom);
}

bool CLiveViewController::RefreshPlay() { return m_pPreview->RefreshPlay(); }

bool CLiveViewController::Display(bool on)
{
    m_pPreview->Display(on);
    return true;
}

bool CLiveViewController::GetPictureSize(unsigned int& width, unsigned int& height)
{
    return m_pPreview->GetPictureSize(width, height);
}

// Builds a new list on each call. Test the entries before use: StartCycle keeps a place for a
// camera it could not find, so one may be null.
std::vector<ICamera*> CLiveViewController::GetCycleCameras() const
{
    std::vector<ICamera*> cameras;
    m_pCycle->GetCameraQueue(cameras);
    return cameras;
}

// Recording and sound

bool CLiveViewController::StartRecord()
{
    // The record action in the menu is not changed here; it follows the engine's RecordStarted
    // notice.
    ICamera* camera = GetPreviewCamera();
    if (camera == nullptr ||
        !HasCameraRight(Permission::Record, camera, m_pParentWidget, UiDataController::NoPrivilegeShowMessage))
        return false;
    // A recording already running counts as success and no second one is started, though the right
    // has been checked all the same.
    if (m_pPreview->IsRecord() || m_pPreview->StartRecord())
        return true;
    Notices()->ShowLastErrorInfo(Controller()->GetErrorInfo(), NameOf(camera), tr("start recording failed."),
                                 m_pParentWidget);
    return false;
}

bool CLiveViewController::StopRecord()
{
    if (!m_pPreview->IsRecord())
        return false;
    m_pPreview->StopRecord();
    return true;
}

bool CLiveViewController::IsRecord() const { return m_pPreview->IsRecord(); }

bool CLiveViewController::OpenSound()
{
    if (!IsPreview())
        return false;
    if (m_pPreview->IsOpenSound() || m_pPreview->OpenSound())
        return true;
    // The preview may have ended since the test above; then there is no camera to name and the
    // failure is returned without a message.
    if (ICamera* camera = GetPreviewCamera())
        Notices()->ShowLastErrorInfo(Controller()->GetErrorInfo(), NameOf(camera), tr("Open sound failed."),
                                     m_pParentWidget);
    return false;
}

void CLiveViewController::CloseSound()
{
    if (m_pPreview->IsOpenSound())
        m_pPreview->CloseSound();
}

bool CLiveViewController::IsOpenSound() const { return m_pPreview->IsOpenSound(); }

// Record files

QString CLiveViewController::RecordCutShortText(const std::string& clip)
{
    // Read while the message is built, so the number is the free space at that moment, not when
    // the recording was cut short.
    unsigned long long free = 0;
    ZUT_GetFreeBytes(clip.c_str(), &free);
    return tr("The disk free space is not enough for recording.") + QLatin1Char(' ') +
           tr("The recording %1 ends early: its volume has %2 bytes free. Free space on it, then record again.")
               .arg(OrkaGUIToolkit::ConvertToUnicode(clip.c_str()))
               .arg(free);
}

// Files a finished clip: its times are read from the file itself, both new names are made from
// them, a picture is taken, and then the clip is renamed and listed. Each early return leaves the
// clip under the engine's name and unlisted, and is told to the user only when the clip was cut
// short.
void CLiveViewController::SetRecordFinishFileState(const OrkaPlayWindow::CLiveViewEvent& event, ICamera* camera)
{
    const std::string path = event.GetText();
    // The room ran out: told once, naming the clip wherever it is kept.
    const bool cutShort = event.GetValue1() != 0;
    const auto tellCutShort = [&](const std::string& clip) {
        if (cutShort)
            Notices()->ShowInformationAtScreenRightBottom(RecordCutShortText(clip), m_pParentWidget, true);
    };
    // Without its camera the clip has no camera details for the log, so it is left as the engine
    // wrote it.
    if (camera == nullptr) {
        tellCutShort(path);
        return;
    }
    MultimediaComm::CPlayLocalFile player;
    if (!player.StartPlay(path, 0)) {
        // Kept under its name: a file this player cannot read may still be
        // worth something to the operator.
        ORKA_LOG_ERROR(kLogger, "打开下载的文件失败：%s", path.c_str());
        player.StopPlay();
        tellCutShort(path);
        return;
    }
    const std::int64_t begin = player.GetBegTime();
    const std::int64_t end = player.GetEndTime();
    // FileExists goes along as a callback, so the names can be checked against files already there
    // before the picture is written.
    const OrkaPlayWindow::FinishedRecordNames names = OrkaPlayWindow::FinishedRecordNamesFor(
        path, Base::TimeUtil::TimeT2StrShortDatetime(begin), Base::TimeUtil::TimeT2StrShortDatetime(end), &FileExists);
    // Written whole or not at all: a volume too full for it leaves none.
    const bool pictureTaken = player.SnapshotByCBFunc(names.picture);
    // A failed picture does not stop the filing: it is logged, and the clip is still renamed and
    // listed.
    if (!pictureTaken) {
        const Base::Error::ErrorCode error = Base::Error::GetLastError();
        ORKA_LOG_ERROR(kLogger, "Failed to SnapshotByCBFunc, module: %d, code: %d, path: %s", error.kind, error.code,
                       names.picture.c_str());
    }
    // Closed before the rename, because not every platform lets an open file be renamed; the times
    // and the picture had to be taken before this.
    player.StopPlay();
    // Never over another file: a name taken meanwhile keeps the old one.
    if (ZUT_RenameFileNoReplace(path.c_str(), names.video.c_str()) == -1) {
        ORKA_LOG_ERROR(kLogger, "Failed to rename the record file %s to %s, error %d", path.c_str(),
                       names.video.c_str(), ZUT_GetLastError());
        // The picture was named to go with the clip's new name, so it would be left without a clip
        // once the rename has failed.
        if (pictureTaken)
            ZUT_DeleteFile(names.picture.c_str());
        tellCutShort(path);
        return;
    }
    CPublicClientController* controller = Controller();
    orka6300::StoreResult listed;
    if (controller != nullptr) {
        const orka6300::CameraStruct info = camera->GetCameraInfo();
        // The start entry is written only now, just before the stop entry, so a clip that could
        // not be filed leaves neither.
        controller->WriteVideoStartLog(LogRecordStarted, m_recordStartTime, info);
        listed = controller->WriteVideoLog(LogRecordStopped, Base::TimeUtil::Now(), info, names.video, names.picture,
                                           begin, end);
    }
    // If another file finishes without a RecordStarted in between, its start entry carries this
    // time.
    m_recordStartTime = Base::TimeUtil::Now();
    // Told as saved only once it is listed in the local files.
    QString text = listed ? OrkaGUIToolkit::ConvertToUnicode(names.video.c_str())
                          : CPublicClientController::FileIndexFailureText(names.video, listed.Failure());
    // The text for a clip cut short comes first and already names the file. When listed it stands
    // alone; when not listed, the index failure follows after a space.
    if (cutShort)
        text = RecordCutShortText(names.video) + (listed ? QString() : QLatin1Char(' ') + text);
    Notices()->ShowInformationAtScreenRightBottom(text, m_pParentWidget, true);
}

// Pictures

bool CLiveViewController::SnapshotCamera(ICamera* camera, bool* saved)
{
    // Works in the order right, disk space, picture, index, and each failure is told here, so
    // callers only pass the result on. The camera must not be null.
    if (!HasCameraRight(Permission::Snapshot, camera, m_pParentWidget, UiDataController::NoPrivilegeShowMessage))
        return false;
    if (!UiDataController::CSystemStatusMonitor::Instance()->IsSnapshotSpaceEnough()) {
        Notices()->ShowInfoAtRightBottomANDAddEvent(tr("The disk free space is not enough."), m_pParentWidget);
        return false;
    }
    if (!m_pPreview->Snapshot()) {
        Notices()->ShowLastErrorInfo(Controller()->GetErrorInfo(), NameOf(camera), tr("Snapshot failed."),
                                     m_pParentWidget);
        return false;
    }
    const std::string path = m_pPreview->GetLastSnapshotPath();
    // Set once the picture is on the disk and before it is listed, so a false result with `saved`
    // true means written but not listed. It is never set to false here; the caller has to start it
    // that way.
    if (saved != nullptr)
        *saved = true;
    // Told as saved only once it is listed in the local files.
    const orka6300::StoreResult listed = Controller()->WriteSnapshotLog(LogSnapshot, camera->GetCameraInfo(), path);
    if (!listed) {
        Notices()->ShowInfoAtRightBottomANDAddEvent(
            CPublicClientController::FileIndexFailureText(path, listed.Failure()), m_pParentWidget);
        return false;
    }
    Notices()->ShowSnapshotAtScreenRightBottom(OrkaGUIToolkit::ConvertToUnicode(path.c_str()), m_pParentWidget);
    return true;
}

bool CLiveViewController::Snapshot()
{
    ICamera* camera = GetPreviewCamera();
    return camera != nullptr && SnapshotCamera(camera);
}

QString CLiveViewController::LastSnapshotTime() const
{
    orka6300::PictureFileStruct picture;
    // The index's time is preferred, so the printout or mail agrees with the local files. A
    // picture that is not listed, or has a negative time, gets the present time instead.
    const bool indexed = Controller()->FindPictureFileByPath(picture, m_pPreview->GetLastSnapshotPath());
    const std::int64_t time = indexed && picture.OccurTime >= 0 ? picture.OccurTime : Base::TimeUtil::Now();
    return QDateTime::fromSecsSinceEpoch(time).toString(QString::fromLatin1(kTimeFormat));
}

bool CLiveViewController::PrintSnapshot()
{
    ICamera* camera = GetPreviewCamera();
    // A picture that was saved but not listed ends here, unlike in EmailSnapshot, which asks for
    // `saved` as well.
    if (camera == nullptr || !SnapshotCamera(camera))
        return false;
    OrkaGUIToolkit::CPrintCaptureDialog dialog(m_pParentWidget);
    dialog.SetName(NameOf(camera));
    dialog.SetPixmapPath(OrkaGUIToolkit::ConvertToUnicode(m_pPreview->GetLastSnapshotPath().c_str()));
    dialog.SetTime(LastSnapshotTime());
    dialog.LoadPrint();
    dialog.exec();
    return true;
}

bool CLiveViewController::EmailSnapshot()
{
    ICamera* camera = GetPreviewCamera();
    // A picture saved but not listed (the index refused it, told) still goes
    // with the mail: another try would only leave one more unlisted picture.
    bool saved = false;
    // The mail right is asked last, so a user who is refused it has still taken and kept the
    // picture.
    if (camera == nullptr || (!SnapshotCamera(camera, &saved) && !saved) ||
        !Controller()->CheckOtherOperRight(Permission::SendEmail, m_pParentWidget,
                                           UiDataController::NoPrivilegeShowMessage))
        return false;
    const QString path = OrkaGUIToolkit::ConvertToUnicode(m_pPreview->GetLastSnapshotPath().c_str());
    const QString time = LastSnapshotTime();
    // Checked before the question about configuring email, so nobody fills that in for a picture
    // that cannot be sent.
    if (!OrkaPlayWindow::IsMailAttachmentAllowed(QFileInfo(path).size())) {
        Notices()->ShowInformationAtScreenRightBottom(tr("The size of file(s) should be less than 5M."),
                                                      m_pParentWidget, false);
        return false;
    }
    if (Controller()->CheckEmailConfigEmpty()) {
        if (OrkaGUIToolkit::CWarningDlg::CheckMessageInfo(tr("Information"), tr("Do you want to configure email?"),
                                                          m_pParentWidget) != 1)
            return false;
        Controller()->ShowEMailConfigWindow();
    }
    UiDataController::CSendEmailDlg dialog(m_pParentWidget, {path}, tr("Email Snapshot"),
                                           tr("Camera Name:") + QLatin1Char(' ') + NameOf(camera) + QLatin1Char('\n') +
                                               tr("Create Time:") + QLatin1Char(' ') + time);
    dialog.exec();
    return true;
}

// Voice talk

bool CLiveViewController::ToggleVoiceTalk()
{
    ICamera* camera = GetPreviewCamera();
    CPublicClientController* controller = Controller();
    if (camera == nullptr || controller == nullptr)
        return false;
    // Ending a talk asks for no right, so a running one can be closed even after the right was
    // withdrawn. The menu follows the controller's signal through OnUpdateVoiceTalkState.
    if (controller->IsCameraVoiceTalk(camera->GetID())) {
        controller->StopVoiceTalk(camera);
        return true;
    }
    if (!HasCameraRight(Permission::VoiceTalk, camera, m_pParentWidget, UiDataController::NoPrivilegeShowMessage))
        return false;
    return controller->StartVoiceTalk(camera, m_pParentWidget);
}

// Cycle preview

bool CLiveViewController::StartCycle(const std::vector<int>& cameraIDs, int streamType, unsigned int seconds)
{
    if (m_pCameraSource == nullptr)
        return false;
    // Whatever ran before ends first, even if no camera of the new list turns out usable and the
    // start then fails.
    if (IsPreview() || IsCycle())
        StopPreview();
    std::vector<ICamera*> cameras;
    bool any = false;
    // A refused camera is left out, while an unknown one keeps its place as null. With 5 unknown,
    // 6 refused and 7 allowed the queue is {null, 7}; with only 5 and 6 it is {null}, `any` stays
    // false and nothing starts.
    for (int id : cameraIDs) {
        ICamera* camera = m_pCameraSource->GetCamera(id);
        // The cycle shows each camera as a preview would: with the right only.
        if (camera != nullptr && !MayPreview(camera))
            continue;
        any = any || camera != nullptr;
        cameras.push_back(camera);
    }
    if (!any)
        return false;
    // The cycle is lent this window's own engine, so recording, sound and the notices through
    // Update work in a cycle as in a plain preview.
    if (!m_pCycle->SetParams({DisplayHandle()}, {streamType}, {m_pPreview}, cameras, seconds) ||
        !m_pCycle->StartCycle())
        return false;
    emit SignalUpdateCycleState(CycleRunning);
    WriteCycleLog(LogCycleStarted, GetCycleGroupCamera());
    return true;
}

// A cycle is logged under one group, that of the first queued camera that has one. Without such a
// camera this is null, and WriteCycleLog writes nothing.
ICamera* CLiveViewController::GetCycleGroupCamera() const
{
    for (ICamera* camera : GetCycleCameras())
        if (camera != nullptr && camera->GetGroupID() != -1)
            return camera;
    return nullptr;
}

void CLiveViewController::WriteCycleLog(int logType, ICamera* groupCamera)
{
    if (groupCamera != nullptr && Controller() != nullptr)
        Controller()->WriteGroupCycleLog(logType, groupCamera->GetGroupName(), groupCamera->GetGroupID());
}

void CLiveViewController::StopCycle()
{
    if (!IsCycle())
        return;
    // Taken before the queue is cleared, because the log entry at the end needs a camera from it.
    ICamera* groupCamera = GetCycleGroupCamera();
    m_pCycle->StopCycle();
    m_pCycle->Clear();
    emit SignalUpdateCycleState(CycleStopped);
    WriteCycleLog(LogCycleStopped, groupCamera);
}

bool CLiveViewController::ToggleCyclePause()
{
    if (!IsCycle())
        return false;
    // Read before SetPaused changes it; the signal and the log entry below both depend on the
    // state before the toggle.
    const bool resume = m_pCycle->IsPaused();
    const bool done = m_pCycle->SetPaused(!resume);
    emit SignalUpdateCycleState(resume ? CycleRunning : CyclePaused);
    WriteCycleLog(resume ? LogCycleResumed : LogCyclePaused, GetCycleGroupCamera());
    return done;
}

bool CLiveViewController::IsCycle() const { return m_pCycle->IsCycle(); }

bool CLiveViewController::IsCyclePaused() const { return IsCycle() && m_pCycle->IsPaused(); }

bool CLiveViewController::InsertCycleCamera(int cameraID, unsigned int index)
{
    // No running cycle, an unknown camera and an ID of -1 all end as null, so the one test below
    // covers them before MayPreview reads the camera.
    ICamera* camera = IsCycle() ? ValidCamera(cameraID) : nullptr;
    return camera != nullptr && MayPreview(camera) && m_pCycle->InsertCamera(camera, index);
}

bool CLiveViewController::TemporaryPreview(int cameraID, int streamType)
{
    ICamera* camera = IsCycle() ? ValidCamera(cameraID) : nullptr;
    return camera != nullptr && MayPreview(camera) && m_pCycle->TemporaryPreview(camera, DisplayHandle(), streamType);
}

bool CLiveViewController::IsCameraInCycle(int cameraID) const
{
    if (!IsCycle() || m_pCameraSource == nullptr)
        return false;
    ICamera* camera = m_pCameraSource->GetCamera(cameraID);
    return camera != nullptr && m_pCycle->IsInCameraQueue(camera);
}

void CLiveViewController::RemovePreviewCamera(int cameraID)
{
    ICamera* camera = ValidCamera(cameraID);
    if (camera == nullptr)
        return;
    // Asks the engine directly and not GetPreviewCamera, so that a camera that is bound but not
    // running is released too.
    ICamera* bound = m_pPreview->GetPreviewCamera();
    if (bound != nullptr && bound->GetID() == cameraID) {
        // The engine alone is stopped. This class's StopPreview would end the whole cycle, which
        // should go on with its other cameras.
        m_pPreview->StopPreview();
        m_pPreview->SetParam(nullptr);
    }
    if (IsCycle()) {
        m_pCycle->RemoveCamera(camera);
        // Taking out the last camera ends the cycle. The queue is empty by then, so StopCycle
        // finds no group and writes no log entry, but the stopped signal still goes out.
        if (GetCycleCameras().empty())
            StopCycle();
    }
}

// Zero channels

ICamera* CLiveViewController::GetPreviewZeroChannel() const
{
    // The gate for all the zoom methods below: null unless a running preview shows a zero channel.
    ICamera* camera = GetPreviewCamera();
    CPublicClientController* controller = Controller();
    return camera != nullptr && camera->GetID() != -1 && controller != nullptr && controller->IsZeroChannel(camera)
               ? camera
               : nullptr;
}

PreviewLogical::WindowHandle CLiveViewController::DisplayHandle()
{
    // Asking for winId makes Qt create a native window, so it is left until a preview needs the
    // handle and is then kept. The result is 0 if the widget was gone before the first use.
    if (m_hWnd == 0 && !m_pDisplayWidget.isNull())
        m_hWnd = static_cast<PreviewLogical::WindowHandle>(m_pDisplayWidget->winId());
    return m_hWnd;
}

bool CLiveViewController::ReadZeroChannelZoom(bool& zoomed, bool& modeZero) const
{
    ICamera* camera = GetPreviewZeroChannel();
    // GetZoom hands out the position as well; it is not needed here and is dropped.
    float x = 0;
    float y = 0;
    return camera != nullptr && CZeroChannelZoom(*camera).GetZoom(x, y, zoomed, modeZero);
}

bool CLiveViewController::IsZeroChannelZoomed()
{
    bool zoomed = false;
    bool modeZero = false;
    // A state that could not be read also gives false, so false does not prove that the picture is
    // unzoomed.
    return ReadZeroChannelZoom(zoomed, modeZero) && zoomed;
}

bool CLiveViewController::IsZeroChannelModeZero()
{
    bool zoomed = false;
    bool modeZero = false;
    return ReadZeroChannelZoom(zoomed, modeZero) && modeZero;
}

bool CLiveViewController::SetZeroChannelZoom(float x, float y, bool zoomIn)
{
    // For an ordinary camera this is null, and the call returns false without sending a zoom.
    ICamera* camera = GetPreviewZeroChannel();
    return camera != nullptr && CZeroChannelZoom(*camera).SetZoom(x, y, zoomIn);
}
