/*
 * Plays a local mp4 clip in a dialog with its own controls, snapshot, zoom and two window sizes. A
 * path comes from a caller, the file dialog or a drop, and OnStartPlay hands it to m_player. The
 * playback buttons ask the player to act; its state notices come back through NotifyPlayState to
 * OnStateChanged, which turns them into a PlayerLook that ApplyLook shows and keeps in m_look. A
 * one-second timer moves the slider and the time text. m_nSizeMode and m_ptNormalPos hold the size
 * and place to return to after full screen.
 */
#include "ui/MainWindow/Title/DisplayWnd/BasePlayWnd.h"
#include "Base/QtMetaType.h"

#include "ui_BasePlayWnd.h"

#include "Base/Log.h"
#include "Base/TimeUtil.h"
#include "OrkaGUIToolkit/BasicWidgets.h"
#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "OrkaGUIToolkit/GuiUtil.h"
#include "UiDataController/PublicClientController.h"
#include "UiDataController/SystemStatusMonitor.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/SystemConfig.h"
#include "logical/Delegate/GroupInterfaces.h"
#include "pictures/Dialog.h"
#include "pictures/Player.h"
#include "ui/MainWindow/MainWindow.h"
#include "ui/MainWindow/MainWindowManager.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QLayout>
#include <QMimeData>
#include <QMoveEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QUrl>

using namespace LocalPlayer;

namespace {

const char kPlayerPictures[] = ":/Orka6300/Player/Images/Public/Component/Player/";
const char kDialogPictures[] = ":/Orka6300/Dialog/Images/Public/Control/Dialog/";

// Builds the style sheet from picture names: "Stop" gives Stop.png, with StopHover.png under the
// pointer, when on, and StopDis.png alone when off. A button needs all three pictures in the
// player folder.
QString ButtonSheet(const char* name, bool on)
{
    const QString folder = QString::fromLatin1(kPlayerPictures);
    if (!on)
        return QStringLiteral("QToolButton{border-image: url(%1%2Dis.png);}").arg(folder, name);
    return QStringLiteral("QToolButton{border-image: url(%1%2.png);}\t\t\t"
                          "QToolButton:hover{border-image: url(%1%2Hover.png);}")
        .arg(folder, name);
}

} // namespace

bool IsMp4FileDrop(const QMimeData* data) { return LocalPlayer::IsMp4FileDrop(data); }

CBasePlayWnd::CBasePlayWnd(QWidget* parent, bool allowOpenFile)
    : OrkaGUIToolkit::CBaseDialog(parent, false, false, false, false, true),
      m_ui(std::make_unique<Ui::CBasePlayerClass>())
{
    m_ui->setupUi(GetSetUpUiWidget());
    SetTitle(tr("Video Player"));
    GetCloseBtn()->setVisible(true);
    setAcceptDrops(true);
    if (layout())
        layout()->setContentsMargins(1, 0, 1, 1);
    SetTitleDoubleClickEnable(true);

    // The first place to return to is the centre of the free screen area less half the dialog.
    // With the fallback of 1280 x 1024 the centre is (639, 511), so a 400 x 300 dialog gets (439,
    // 361).
    const QRect available = screen() ? screen()->availableGeometry() : QRect(0, 0, 1280, 1024);
    m_ptNormalPos = available.center() - QPoint(width() / 2, height() / 2);

    auto makeTitleButton = [this](const char* name) {
        auto* button = new OrkaGUIToolkit::CToolButton(this);
        button->setObjectName(QString::fromLatin1(name));
        AddTitleWidget(button);
        return button;
    };
    m_pBtnCIF = makeTitleButton("m_pBtnCIF");
    m_pBtn4CIF = makeTitleButton("m_pBtn4CIF");
    m_pMaxBtn = makeTitleButton("m_pMaxBtn");
    m_pNormalBtn = makeTitleButton("m_pNormalBtn");
    for (auto* button : {m_pBtnCIF, m_pBtn4CIF})
        button->setFixedSize(32, 20);
    for (auto* button : {m_pMaxBtn, m_pNormalBtn}) {
        button->setFixedSize(24, 23);
        button->setIconSize(QSize(24, 23));
        button->setFocusPolicy(Qt::ClickFocus);
    }
    m_pMaxBtn->setIcon(QIcon(QString::fromLatin1(kDialogPictures) + QStringLiteral("FullScreen.png")));
    m_pNormalBtn->setIcon(QIcon(QString::fromLatin1(kDialogPictures) + QStringLiteral("Normal.png")));
    connect(m_pBtnCIF, &QToolButton::clicked, this, &CBasePlayWnd::OnCifBtnClicked);
    connect(m_pBtn4CIF, &QToolButton::clicked, this, &CBasePlayWnd::On4CifBtnClicked);
    connect(m_pMaxBtn, &QToolButton::clicked, this, &CBasePlayWnd::OnShowMax);
    connect(m_pNormalBtn, &QToolButton::clicked, this, &CBasePlayWnd::OnShowNormal);

    OnCifBtnClicked();
    // That size's move is no opener's placing: the first show places the dialog.
    setAttribute(Qt::WA_Moved, false);

    // Created before the first ApplyLook below, because ApplyLook starts and stops it.
    m_pTimer = new QTimer(this);
    connect(m_pTimer, &QTimer::timeout, this, &CBasePlayWnd::OnTimer);

    connect(m_ui->m_pBtnPlay, &QToolButton::clicked, this, &CBasePlayWnd::OnStartPlay);
    connect(m_ui->m_pBtnStop, &QToolButton::clicked, this, &CBasePlayWnd::OnStopPlay);
    connect(m_ui->m_pBtnFrame, &QToolButton::clicked, this, &CBasePlayWnd::OnFrame);
    connect(m_ui->m_pBtnNormal, &QToolButton::clicked, this, &CBasePlayWnd::OnNormal);
    connect(m_ui->m_pBtnPause, &QToolButton::clicked, this, &CBasePlayWnd::OnPause);
    connect(m_ui->m_pBtnSnapshot, &QToolButton::clicked, this, &CBasePlayWnd::OnSnapshot);
    connect(m_ui->m_pBtnZoom, &QToolButton::clicked, this, &CBasePlayWnd::OnEnableZoom);
    connect(m_ui->m_pBtnSpeed, &CPlayButton::SignalSlow, this, &CBasePlayWnd::OnSpeedSlow);
    connect(m_ui->m_pBtnSpeed, &CPlayButton::SignalFast, this, &CBasePlayWnd::OnSpeedFast);
    connect(m_ui->m_pBtnVolumnCtrl, &OrkaGUIToolkit::CVolumeButton::SignalVolumeValueChanged, this,
            &CBasePlayWnd::OnVolumeChanged);
    connect(m_ui->m_pBtnVolumnCtrl, &OrkaGUIToolkit::CVolumeButton::SignalSoundOpened, this,
            &CBasePlayWnd::OnOpenVolumeStateChanged);
    connect(m_ui->m_pSlider, &OrkaGUIToolkit::CSlider::SignalValueChangedReleased, this, &CBasePlayWnd::SliderChanged);
    connect(this, &CBasePlayWnd::SignalStateStopPlay, this, &CBasePlayWnd::OnStateStopPlayEvent);
    connect(this, &CBasePlayWnd::SignalFilePlayEnd, this, &CBasePlayWnd::OnStopPlay);
    m_ui->m_pBtnSpeed->ResetSpeed();
    m_ui->m_pBtnVolumnCtrl->CloseSound();

    m_ui->m_pBtnPlay->setToolTip(tr("Play"));
    m_ui->m_pBtnStop->setToolTip(tr("Stop"));
    m_ui->m_pBtnSpeed->setToolTip(tr("Speed"));
    m_ui->m_pBtnFrame->setToolTip(tr("Frame"));
    m_ui->m_pBtnNormal->setToolTip(tr("Play"));
    m_ui->m_pBtnPause->setToolTip(tr("Pause"));
    m_ui->m_pBtnSnapshot->setToolTip(tr("Snapshot"));
    m_ui->m_pBtnPath->setToolTip(tr("Open file"));
    m_ui->m_pBtnVolumnCtrl->setToolTip(tr("Open Sound"));
    m_ui->m_pBtnZoom->setToolTip(tr("Digital Zoom"));

    m_ui->m_pBtnVolumnCtrl->show();
    m_ui->m_pBtnToCloseSound->hide();
    ApplyLook(IdleLook());
    m_ui->m_pBtnVolumnCtrl->SetVolumeValue(m_player.GetVolume());

    m_ui->m_pFramePlayWnd->installEventFilter(this);
    installEventFilter(this);

    // Without leave to open files the button is hidden and unconnected; dropping a clip on the
    // dialog works either way.
    if (allowOpenFile)
        connect(m_ui->m_pBtnPath, &QToolButton::clicked, this, &CBasePlayWnd::OpenFile);
    else
        m_ui->m_pBtnPath->hide();

    // The speed text floats over the video's top-right corner.
    m_ui->gridLayout_2->removeWidget(m_ui->m_pLabelSpeed);
    m_ui->m_pLabelSpeed->setParent(m_ui->m_pFramePlayWnd->parentWidget());
    m_ui->m_pLabelSpeed->raise();
    m_ui->m_pLabelSpeed->hide();

    m_ui->m_pLabelState->setText(IdleTimeText());

    m_player.RegisterObserver(this);
    // Registered by name so that a notice emitted from another thread than the dialog's can be
    // queued to OnStateChanged, which touches widgets and must run in the dialog's thread.
    Base::RegisterMetaType<StateType>("StateType");
    connect(this, &CBasePlayWnd::SignalStateChanged, this, &CBasePlayWnd::OnStateChanged);
    connect(m_ui->m_pFramePlayWnd, &CPlayWndFrame::SignalEZoomCtrl, this, &CBasePlayWnd::OnEZoom);

    m_pMaxBtn->setStyleSheet(QStringLiteral("QToolButton{border:none;background:transparent;}"));
    m_pNormalBtn->setStyleSheet(QStringLiteral("QToolButton{border:none;background:transparent;}"));
}

CBasePlayWnd::~CBasePlayWnd() { m_player.AsyncUnregisterObserver(this); }

// A refused path also empties the stored one, so the previous clip is not played in its place.
// m_pathRefused lets OnStartPlay tell this case from no path at all, and the log gets just the
// length.
void CBasePlayWnd::AssignBoundedPath(const std::string& path)
{
    m_pathRefused = !IsBoundedPath(path);
    if (m_pathRefused) {
        ORKA_LOG_WARN("LocalPlayer", "A clip path of %zu bytes was refused.", path.size());
        m_strFilePath.clear();
        return;
    }
    m_strFilePath = path;
}

// Reuses a player that is a direct child of the window, so a second clip does not open a second
// dialog; with a null window each call makes a new one. The camera is set before playback starts,
// since the log entry written on a state notice looks it up by m_nCameraID.
CBasePlayWnd* CBasePlayWnd::PlayLogClip(QWidget* window, int cameraId, const std::string& filePath)
{
    CBasePlayWnd* player = window ? window->findChild<CBasePlayWnd*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!player)
        player = new CBasePlayWnd(window, true);
    player->SetCameraID(static_cast<std::uint32_t>(cameraId));
    player->AssignBoundedPath(filePath);
    player->OnStartPlay();
    OrkaGUIToolkit::ShowActivated(player);
    player->On4CifBtnClicked();
    return player;
}

CBasePlayWnd* CBasePlayWnd::ShowProgramPlayer(QWidget* window)
{
    // Kept when closed and shown again; guarded, because it goes with the
    // window it was made under.
    static QPointer<CBasePlayWnd> player;
    if (player.isNull())
        player = new CBasePlayWnd(window, true);
    OrkaGUIToolkit::ShowActivated(player);
    return player;
}

void CBasePlayWnd::SetFilePath(const QString& path)
{
    AssignBoundedPath(OrkaGUIToolkit::ConvertFromUnicode(path).toStdString());
}

void CBasePlayWnd::NotifyPlayState(MultimediaComm::StateType state) { emit SignalStateChanged(state); }

// Returns -1 when there is no path and 0 otherwise, even when the player refuses to start; that
// failure reaches the operator as a notice. The buttons are not changed here: they follow the
// player's state notices.
int CBasePlayWnd::OnStartPlay()
{
    if (m_strFilePath.empty()) {
        // A caller handed a refused path: say so rather than stay silent.
        if (m_pathRefused)
            UiDataController::CInformationMgr::Instance()->ShowInformationAtScreenRightBottom(
                tr("Start playback failed!"), this, false);
        return -1;
    }
    int performance = 1;
    if (auto* config = GetConfigManager()->GetSystemConfig())
        performance = config->GetPlayPerformance();
    const unsigned skips = BFrameSkipCount(performance);
    if (m_player.StartPlay(m_strFilePath, m_ui->m_pFramePlayWnd->winId())) {
        m_player.ThrowBFrame(skips);
        m_player.RegisterDrawFun(&CBasePlayWnd::DrawCallback, reinterpret_cast<long>(this));
    } else {
        UiDataController::CInformationMgr::Instance()->ShowInformationAtScreenRightBottom(tr("Start playback failed!"),
                                                                                          this, false);
    }
    return 0;
}

void CBasePlayWnd::OpenFile()
{
    QString start;
    if (m_strFilePath.empty()) {
        if (auto* config = GetConfigManager()->GetSystemConfig())
            start = OrkaGUIToolkit::ConvertToUnicode(QByteArray::fromStdString(config->GetVideoSavedPath()));
    } else {
        start = OrkaGUIToolkit::ConvertToUnicode(QByteArray::fromStdString(m_strFilePath));
    }
    const QString file = OrkaGUIToolkit::GetOpenFileName(this, tr("Select Video File"), start,
                                                         tr("Video Files") + QStringLiteral(" (*.mp4)"));
    if (file.isEmpty())
        return;
    m_strFilePath = OrkaGUIToolkit::ConvertFromUnicode(file).toStdString();
    m_pathRefused = false;
    OnStartPlay();
}

// Shows a whole look at once and remembers it in m_look, from which EffectOfNotice works out the
// next one. A running timer is not started again, because a restart would put off its tick: a look
// applied 0.9 s into a period would delay that tick to 1.9 s.
void CBasePlayWnd::ApplyLook(const PlayerLook& look)
{
    m_look = look;
    m_ui->m_pBtnPlay->setVisible(look.playShown);
    m_ui->m_pBtnNormal->setVisible(look.normalShown);
    m_ui->m_pBtnPause->setVisible(look.pauseShown);
    EnableStopButton(look.stopEnabled);
    EnableSpeedButton(look.speedEnabled);
    EnableFrameButton(look.frameEnabled);
    EnableSnapshotButton(look.snapshotEnabled);
    EnableVolumeButton(look.volumeEnabled);
    EnableZoomButton(look.zoomEnabled);
    m_ui->m_pSlider->setEnabled(look.sliderEnabled);
    m_ui->m_pLabelSpeed->setVisible(look.speedLabelShown);
    if (look.timerRunning && !m_pTimer->isActive())
        m_pTimer->start(1000);
    else if (!look.timerRunning)
        m_pTimer->stop();
}

void CBasePlayWnd::EnableStopButton(bool on)
{
    m_ui->m_pBtnStop->setEnabled(on);
    m_ui->m_pBtnStop->setStyleSheet(ButtonSheet("Stop", on));
}

void CBasePlayWnd::EnableSpeedButton(bool on)
{
    m_ui->m_pBtnSpeed->setEnabled(on);
    m_ui->m_pBtnSpeed->setStyleSheet(ButtonSheet("PlaySpeed", on));
}

void CBasePlayWnd::EnableFrameButton(bool on)
{
    m_ui->m_pBtnFrame->setEnabled(on);
    m_ui->m_pBtnFrame->setStyleSheet(ButtonSheet("Frame", on));
}

void CBasePlayWnd::EnableSnapshotButton(bool on)
{
    m_ui->m_pBtnSnapshot->setEnabled(on);
    m_ui->m_pBtnSnapshot->setStyleSheet(ButtonSheet("Snapshot", on));
}

void CBasePlayWnd::EnableVolumeButton(bool on) { m_ui->m_pBtnVolumnCtrl->setEnabled(on); }

// While zoom is on, enabling leaves the style sheet alone, so the lit picture set by OnEnableZoom
// is not replaced by the plain one.
void CBasePlayWnd::EnableZoomButton(bool on)
{
    m_ui->m_pBtnZoom->setEnabled(on);
    if (!on)
        m_ui->m_pBtnZoom->setStyleSheet(ButtonSheet("Zoom", false));
    else if (!m_bZoom)
        m_ui->m_pBtnZoom->setStyleSheet(ButtonSheet("Zoom", true));
}

// Writes nothing without a camera ID, a controller or a camera still known by that ID. A clip
// opened with no camera set is therefore played without an entry.
void CBasePlayWnd::WritePlaybackLog(int logType)
{
    if (m_nCameraID == kNoCamera)
        return;
    auto* controller = CPublicClientController::Instance();
    if (!controller)
        return;
    if (orka6300::ICamera* camera = controller->GetICameraByID(static_cast<int>(m_nCameraID)))
        controller->WritePlaybackLog(logType, camera->GetCameraInfo());
}

// The effects are worked out from the look before it changes, then applied in a fixed order. Where
// two touch the same control the later one wins: the player's position over slider zero, and the
// player's speed over the normal one.
void CBasePlayWnd::OnStateChanged(StateType state)
{
    const NoticeEffect e = EffectOfNotice(m_look, state);
    if (e.changed)
        ApplyLook(e.look);
    if (e.refreshVolume)
        m_ui->m_pBtnVolumnCtrl->SetVolumeValue(m_player.GetVolume());
    if (e.sliderToZero)
        m_ui->m_pSlider->setValue(0);
    if (e.sliderToPlayerPos)
        m_ui->m_pSlider->setValue(m_player.GetPlayPos());
    if (e.resetSpeedButton)
        m_ui->m_pBtnSpeed->ResetSpeed();
    if (e.speedNormal)
        m_ui->m_pLabelSpeed->setText(SpeedText(0));
    if (e.speedFromPlayer)
        m_ui->m_pLabelSpeed->setText(SpeedText(m_player.GetPlaySpeed()));
    // The total length is read once and kept, because OnTimer and SliderChanged put it into the
    // time text.
    if (e.startTimes) {
        m_timeTotal = TimeFromSeconds(m_player.GetRecordTime());
        m_ui->m_pLabelState->setText(TimeText(0, m_timeTotal));
    }
    if (e.emitStop) {
        m_ui->m_pLabelState->setText(IdleTimeText());
        // OnStateStopPlayEvent runs inside this emit, so the idle look is in place before the log
        // entry is written.
        emit SignalStateStopPlay();
    }
    if (e.playbackLog)
        WritePlaybackLog(e.playbackLog);
    // Comes last because it leads to OnStopPlay, and stopping the player may bring further
    // notices; this one is finished by then.
    if (e.emitEnd)
        emit SignalFilePlayEnd();
}

// Puts the controls back to idle without touching playback or the zoom; OnStopPlay deals with
// those. The sound button is closed too, so the next clip begins with it off.
void CBasePlayWnd::OnStateStopPlayEvent()
{
    m_ui->m_pBtnSpeed->HideSpeedFrame();
    m_ui->m_pBtnSpeed->ResetSpeed();
    ApplyLook(IdleLook());
    m_ui->m_pBtnVolumnCtrl->SetVolumeValue(m_player.GetVolume());
    m_ui->m_pBtnVolumnCtrl->CloseSound();
    m_ui->m_pBtnVolumnCtrl->setToolTip(tr("Open Sound"));
    m_ui->m_pSlider->setValue(0);
}

// The speed button reports a number of steps and the player takes them one at a time: 3 means
// three calls of OnSlow, 0 means none.
void CBasePlayWnd::OnSpeedSlow(int steps)
{
    for (int i = 0; i < steps; ++i)
        OnSlow();
}

void CBasePlayWnd::OnSpeedFast(int steps)
{
    for (int i = 0; i < steps; ++i)
        OnFast();
}

// The buttons are left alone, as the player's stop notice resets them. OnEnableZoom is a toggle,
// so the test is needed: without it, stopping with zoom off would switch zoom on.
int CBasePlayWnd::OnStopPlay()
{
    m_player.StopPlay();
    if (m_bZoom)
        OnEnableZoom();
    return 0;
}

int CBasePlayWnd::OnFast()
{
    m_player.Fast();
    return 0;
}

int CBasePlayWnd::OnSlow()
{
    m_player.Slow();
    return 0;
}

int CBasePlayWnd::OnFrame()
{
    m_player.Frame();
    return 0;
}

int CBasePlayWnd::OnNormal()
{
    if (m_player.IsPause())
        m_player.Pause(false);
    else
        m_player.Normal();
    return 0;
}

int CBasePlayWnd::OnPause()
{
    m_player.Pause(true);
    return 0;
}

// The result is no proof of a picture: 0 also comes back when nothing is playing, when the player
// fails to take it and when there is no main window. -1 stands for too little space, no path, a
// camera that cannot be found or a refused listing; in the last two cases the picture has already
// been taken.
int CBasePlayWnd::OnSnapshot()
{
    if (!m_player.IsPlay())
        return 0;
    auto* monitor = UiDataController::CSystemStatusMonitor::Instance();
    if (monitor && !monitor->IsSnapshotSpaceEnough()) {
        UiDataController::CInformationMgr::Instance()->ShowInformationAtScreenRightBottom(tr("Space is not enough."),
                                                                                          this, true);
        return -1;
    }
    if (m_strFilePath.empty())
        return -1;
    const std::int64_t counter = NextSnapshotCounter(Base::TimeUtil::SteadyMs(), m_lastSnapshotCounter);
    const std::string name = SnapshotName(m_strFilePath, m_player.GetOSDTime(), counter);
    if (!m_player.Snapshot(name)) {
        const QString error =
            CPublicClientController::Instance() ? CPublicClientController::Instance()->GetErrorInfo() : QString();
        UiDataController::CInformationMgr::Instance()->ShowLastErrorInfo(error, QString(), tr("Snapshot failed!"),
                                                                         this);
        return 0;
    }
    auto* mainWindow = qobject_cast<Orka6300::CMainWindow*>(Orka6300::CMainWindowManager::Instance()->GetMainWindow());
    if (!mainWindow)
        return 0;
    // The player is asked where the picture went, because the notice and the log need the stored
    // path and not the name that was requested.
    const std::string stored = m_player.GetLastSnapshotPath();
    auto showSaved = [&] {
        UiDataController::CInformationMgr::Instance()->ShowSnapshotAtScreenRightBottom(
            OrkaGUIToolkit::ConvertToUnicode(QByteArray::fromStdString(stored)), this);
    };
    if (m_nCameraID == kNoCamera) {
        showSaved();
        return 0;
    }
    auto* controller = CPublicClientController::Instance();
    orka6300::ICamera* camera = controller ? controller->GetICameraByID(static_cast<int>(m_nCameraID)) : nullptr;
    if (!camera) {
        showSaved();
        return -1;
    }
    // Told as saved only once it is listed in the local files.
    const orka6300::StoreResult listed = controller->WriteSnapshotLog(806, camera->GetCameraInfo(), stored);
    if (!listed) {
        UiDataController::CInformationMgr::Instance()->ShowInformationAtScreenRightBottom(
            CPublicClientController::FileIndexFailureText(stored, listed.Failure()), this, true);
        return -1;
    }
    showSaved();
    return 0;
}

// Switches zoom on or off. While it is on, both states of the button use the hover picture, so it
// looks lit without the pointer. Switching off also resets the player's region, or the clip would
// go on showing the chosen part.
int CBasePlayWnd::OnEnableZoom()
{
    const QString folder = QString::fromLatin1(kPlayerPictures);
    if (m_bZoom) {
        m_ui->m_pBtnZoom->setStyleSheet(QStringLiteral("QToolButton{border-image: url(%1Zoom.png);}"
                                                       "QToolButton:hover{border-image: url(%1ZoomHover.png);}")
                                            .arg(folder));
        m_bZoom = false;
        m_player.SetDisplayRegion(0, 0, 0, 0);
        m_ui->m_pFramePlayWnd->SetZoomMode(false);
    } else {
        m_ui->m_pBtnZoom->setStyleSheet(QStringLiteral("QToolButton{border-image: url(%1ZoomHover.png);}"
                                                       "QToolButton:hover{border-image: url(%1ZoomHover.png);}")
                                            .arg(folder));
        m_ui->m_pFramePlayWnd->SetZoomMode(true);
        m_bZoom = true;
    }
    return 0;
}

void CBasePlayWnd::OnEZoom(float left, float top, float right, float bottom)
{
    if (m_bZoom)
        m_player.SetDisplayRegion(left, top, right, bottom);
}

void CBasePlayWnd::DrawCallback(long, QPainter* painter, long user)
{
    auto* self = reinterpret_cast<CBasePlayWnd*>(user);
    if (self && self->m_bZoom)
        self->m_ui->m_pFramePlayWnd->DrawSelection(painter);
}

// While the slider is held nothing is updated, or each tick would pull it out of the operator's
// hand. In pause and frame mode the slider stays put, but the time text is still refreshed as long
// as the player counts as playing.
int CBasePlayWnd::OnTimer()
{
    if (m_ui->m_pSlider->isSliderDown())
        return -1;
    if (!m_player.IsPause() && !m_player.IsFrame())
        m_ui->m_pSlider->setValue(m_player.GetPlayPos());
    if (!m_player.IsPlay())
        return 0;
    m_ui->m_pLabelState->setText(TimeText(m_player.GetPlayedTime(), m_timeTotal));
    return 0;
}

int CBasePlayWnd::OnMousePressSlider(int) { return 0; }

// The text is set at once and not left to the next tick, up to a second away. When the player
// refuses the position, the text stays as it was.
int CBasePlayWnd::SliderChanged(int pos)
{
    if (m_player.IsPlay() && m_player.SetPlayPos(pos))
        m_ui->m_pLabelState->setText(TimeText(m_player.GetPlayedTime(), m_timeTotal));
    return 0;
}

void CBasePlayWnd::OnVolumeChanged(int value)
{
    m_player.SetVolume(static_cast<unsigned short>(value));
    m_ui->m_pBtnVolumnCtrl->SetVolumeValue(value);
}

void CBasePlayWnd::OnOpenVolumeStateChanged(bool open)
{
    if (!open) {
        m_player.CloseSound();
        m_ui->m_pBtnVolumnCtrl->setToolTip(tr("Open Sound"));
        m_ui->m_pBtnVolumnCtrl->CloseSound();
        return;
    }
    if (m_player.OpenSound()) {
        m_ui->m_pBtnVolumnCtrl->setToolTip(tr("Close Sound"));
        m_ui->m_pBtnVolumnCtrl->OpenSound();
    } else {
        UiDataController::CInformationMgr::Instance()->ShowInformationAtScreenRightBottom(
            tr("The video file does not support voice."), this, false);
    }
}

// In a Qt style sheet the :: of a class name is written as --, so this selector means
// OrkaGUIToolkit::CToolButton.
void CBasePlayWnd::SetSizeButtonPicture(OrkaGUIToolkit::CToolButton* button, const QString& picture)
{
    button->setStyleSheet(QStringLiteral("OrkaGUIToolkit--CToolButton{border: none;margin:0px;border-image:url(%1%2);}")
                              .arg(QString::fromLatin1(kDialogPictures), picture));
}

// The enabled flags are optional: an unset one leaves its button as it is, while pictures and
// visibility are written on each call. resizeEvent comes here on every size change, so this must
// not resize the dialog itself.
void CBasePlayWnd::UpdateTitleButtons(bool maximised)
{
    const TitleLook look = TitleLookOf(maximised, m_nSizeMode);
    m_pMaxBtn->setVisible(look.maxShown);
    m_pNormalBtn->setVisible(look.normalShown);
    if (look.cifEnabled)
        m_pBtnCIF->setEnabled(*look.cifEnabled);
    if (look.cif4Enabled)
        m_pBtn4CIF->setEnabled(*look.cif4Enabled);
    SetSizeButtonPicture(m_pBtnCIF, look.cifPicture);
    SetSizeButtonPicture(m_pBtn4CIF, look.cif4Picture);
}

void CBasePlayWnd::SetSizeMode(int mode)
{
    // Only a shown dialog is shown again at the size: a hidden one (being
    // built, or just hidden or closed) only takes the size, else it could
    // never be closed.
    if (const auto size = WindowSizeOfMode(mode)) {
        if (isVisible()) {
            // The toolkit centres the window it sizes: the place to return
            // to stays the one the dialog had.
            const QPoint place = m_ptNormalPos;
            ShowNormal(this, *size);
            m_ptNormalPos = place;
        } else {
            resize(*size);
        }
    }
    m_nSizeMode = mode;
}

void CBasePlayWnd::OnCifBtnClicked()
{
    m_pBtnCIF->setEnabled(false);
    SetSizeButtonPicture(m_pBtnCIF, QStringLiteral("CifHover.png"));
    m_pBtn4CIF->setEnabled(true);
    SetSizeButtonPicture(m_pBtn4CIF, QStringLiteral("4Cif.png"));
    // The mode must be set before OnShowNormal, which applies m_nSizeMode again; the other way
    // round it would bring back the old size.
    SetSizeMode(0);
    m_ui->m_pFramePlayWnd->SetRegionSize(VideoSizeOfMode(0));
    OnShowNormal();
}

void CBasePlayWnd::On4CifBtnClicked()
{
    m_pBtnCIF->setEnabled(true);
    SetSizeButtonPicture(m_pBtnCIF, QStringLiteral("Cif.png"));
    m_pBtn4CIF->setEnabled(false);
    SetSizeButtonPicture(m_pBtn4CIF, QStringLiteral("4CifHover.png"));
    SetSizeMode(1);
    m_ui->m_pFramePlayWnd->SetRegionSize(VideoSizeOfMode(1));
    OnShowNormal();
}

void CBasePlayWnd::OnShowMax()
{
    UpdateTitleButtons(true);
    ShowFullScreen(this);
}

void CBasePlayWnd::OnShowNormal()
{
    UpdateTitleButtons(false);
    SetSizeMode(m_nSizeMode);
    // The place kept is the smaller size's: the larger one is moved back into
    // the screen, title bar and controls seen; the place stays for the return.
    const QPoint place = m_ptNormalPos;
    // The move triggers moveEvent, which records the new place; hence the restore below. On a 1280
    // x 1024 screen an 800 x 600 dialog kept at (900, 600) has to go to about (480, 424), yet
    // (900, 600) remains the place for the smaller size.
    move(OrkaGUIToolkit::GetAvailableGeometry(QRect(place, size()), this).topLeft());
    m_ptNormalPos = place;
}

bool CBasePlayWnd::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ui->m_pFramePlayWnd && event->type() == QEvent::Resize) {
        const QSize size = static_cast<QResizeEvent*>(event)->size();
        // Right-aligned: a frame 704 wide and a label 60 wide give x = 644. The label is outside
        // the layout, so nothing else would move it.
        m_ui->m_pLabelSpeed->move(size.width() - m_ui->m_pLabelSpeed->width(), 0);
        // A zoom region chosen at the old frame size is dropped; zoom mode itself stays on.
        m_player.SetDisplayRegion(0, 0, 0, 0);
        m_ui->m_pFramePlayWnd->SetRegionSize(size);
    } else if (watched == this) {
        switch (event->type()) {
        case QEvent::Enter:
            if (m_player.IsPlay())
                m_ui->m_pLabelSpeed->show();
            break;
        case QEvent::Leave:
            m_ui->m_pLabelSpeed->hide();
            break;
        case QEvent::Show:
            // Opened centred on its window as the dialogs are, unless its opener placed it.
            OrkaGUIToolkit::PlaceOnShow(this, event);
            // Recorded after the placing and before OnShowNormal, which moves the dialog to this
            // point; without it the dialog would jump to the place computed in the constructor or
            // left from last time.
            m_ptNormalPos = mapToGlobal(QPoint(0, 0));
            OnShowNormal();
            break;
        case QEvent::Hide:
            // A hidden dialog is put back to its normal size, so one closed in full screen does
            // not reappear with the full-screen buttons. SetSizeMode just resizes here, as the
            // dialog is no longer visible.
            m_ptNormalPos = mapToGlobal(QPoint(0, 0));
            OnShowNormal();
            // Shown again, it is placed again.
            setAttribute(Qt::WA_Moved, false);
            break;
        case QEvent::DragEnter: {
            auto* e = static_cast<QDragEnterEvent*>(event);
            // Qt delivers a drop only after the drag was accepted, so this test decides whether
            // the Drop case below is reached.
            if (LocalPlayer::IsMp4FileDrop(e->mimeData()))
                e->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(event);
            const QList<QUrl> urls = e->mimeData() ? e->mimeData()->urls() : QList<QUrl>();
            // Exactly one file is played; the running clip is stopped first, which also leaves
            // zoom. A drop of several is taken without effect.
            if (urls.size() == 1) {
                OnStopPlay();
                m_strFilePath = OrkaGUIToolkit::ConvertFromUnicode(urls.front().toLocalFile()).toStdString();
                m_pathRefused = false;
                OnStartPlay();
            }
            e->acceptProposedAction();
            return true;
        }
        default:
            break;
        }
    }
    return CBaseDialog::eventFilter(watched, event);
}

void CBasePlayWnd::paintEvent(QPaintEvent* event)
{
    m_player.RefreshPlay();
    CBaseDialog::paintEvent(event);
}

void CBasePlayWnd::moveEvent(QMoveEvent* event)
{
    QDialog::moveEvent(event);
    // (0, 0) is not recorded: a full-screen dialog sits there on a screen that starts at the
    // origin, and recording it would lose the place to return to.
    if (event->pos() != QPoint(0, 0))
        m_ptNormalPos = event->pos();
}

void CBasePlayWnd::resizeEvent(QResizeEvent* event)
{
    // Full screen on a screen of 1024 x 768 or less is no maximised size,
    // yet needs the restore button.
    UpdateTitleButtons(IsMaximizedSize(event->size()) || isFullScreen());
    CBaseDialog::resizeEvent(event);
}

void CBasePlayWnd::closeEvent(QCloseEvent* event)
{
    // A shown dialog is rejected on the way (below); a hidden one forgets here.
    if (!isVisible())
        ForgetOnClose();
    // For a shown dialog QDialog::closeEvent calls reject(), for a hidden one it does not, so the
    // test above makes ForgetOnClose run once in either case.
    QDialog::closeEvent(event);
}

void CBasePlayWnd::reject()
{
    // Closing, the title's close button and Escape all end here; only
    // closing brings a close event.
    ForgetOnClose();
    CBaseDialog::reject();
}

// Leaves the dialog ready for another clip at the smaller size. The path is cleared together with
// its refused flag, so a start without a new path returns -1 and shows no notice. The camera ID is
// kept.
void CBasePlayWnd::ForgetOnClose()
{
    OnStopPlay();
    m_strFilePath.clear();
    m_pathRefused = false;
    OnCifBtnClicked();
}
