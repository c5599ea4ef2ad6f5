/*
 * Turns playback menu actions into controller calls, and runs the dialogs for tags, printing and
 * mail. An action arrives as a signal from the menu manager, and one switch either calls the
 * controller directly or goes to a helper here. Menu and controller may be set in either order,
 * because each setter passes the menu on to a controller that is present. The helpers look the
 * controller up again through its QPointer, since it can be replaced or destroyed between actions.
 */
#include "OrkaPlayWindow/Playback/BasePlaybackDisplayWnd.h"

#include <QAction>
#include <QDateTime>
#include <QFileInfo>

#include <limits>

#include "Base/TimeUtil.h"
#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "OrkaGUIToolkit/PrintCaptureDialog.h"
#include "OrkaGUIToolkit/TagEditDialog.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "OrkaPlayWindow/Playback/DigitalZoomDelegate.h"
#include "OrkaPlayWindow/Playback/PlaybackEditTag.h"
#include "OrkaPlayWindow/State/PlayWindowRules.h"
#include "OrkaPlayWindow/State/PlaybackRules.h"
#include "OrkaPlayWindow/controller/Playback/InstantPlaybackController.h"
#include "OrkaPlayWindow/controller/Search/SearchFileController.h"
#include "UiDataController/PublicClientController.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "UiDataController/Widgets/SendEmailDlg.h"
#include "logical/Config/Permission.h"
#include "logical/Delegate/GroupInterfaces.h"

namespace OrkaPlayWindow {

namespace {

// The printed time is written with this pattern and a custom tag's time is parsed with it, so tag
// text in another form is rejected.
const char kTimeFormat[] = "yyyy-MM-dd hh:mm:ss";

CPublicClientController* ClientController() { return CPublicClientController::Instance(); }

// Null passes through: a null controller, or one without search, gives null, so callers need to
// test only the result.
CSearchPlaybackLabelFileController* LabelSearchOf(QObject* controller)
{
    auto* withSearch = qobject_cast<CBaseCameraWithSearchController*>(controller);
    return withSearch == nullptr ? nullptr : withSearch->GetLabelSearchController();
}

} // namespace

CBasePlaybackDisplayWnd::CBasePlaybackDisplayWnd(QWidget* parent) : CBasePlayDisplayWnd(parent)
{
    // The delegate is a child of this window and is freed with it. As it fills the slot at
    // construction, a delegate set later is ignored.
    SetDigitalZoomDelegate(new CDigitalZoomDelegate(this));
}

CBasePlaybackDisplayWnd::CBasePlaybackDisplayWnd(CPlaybackMenuManager* menu, QWidget* parent)
    : CBasePlayDisplayWnd(parent)
{
    // No controller is set yet, so this only stores and connects the menu. Being called from a
    // constructor, it runs this class's version even when a subclass overrides it.
    SetPlaybackMenu(menu);
    SetDigitalZoomDelegate(new CDigitalZoomDelegate(this));
}

CBasePlaybackDisplayWnd::~CBasePlaybackDisplayWnd() = default;

// The cast runs on every call, so a controller that is gone or of another type gives null; callers
// test for that instead of keeping their own pointer.
CBaseCameraPlaybackController* CBasePlaybackDisplayWnd::CameraController() const
{
    return qobject_cast<CBaseCameraPlaybackController*>(m_pController);
}

void CBasePlaybackDisplayWnd::SetPlaybackMenu(QObject* object)
{
    auto* menu = qobject_cast<CPlaybackMenuManager*>(object);
    if (menu == nullptr)
        return;
    // The old menu must stop steering this window. This also covers the same menu being set again,
    // which would otherwise be connected twice and run each action twice.
    if (!m_pPlaybackMenu.isNull())
        disconnect(m_pPlaybackMenu, &CPlaybackMenuManager::SignalPlaybackMenuTriggered, this,
                   &CBasePlaybackDisplayWnd::OnBasePlaybackDisplayMenu);
    SetMenu(menu);
    m_pPlaybackMenu = menu;
    connect(menu, &CPlaybackMenuManager::SignalPlaybackMenuTriggered, this,
            &CBasePlaybackDisplayWnd::OnBasePlaybackDisplayMenu);
    if (CBaseCameraPlaybackController* controller = CameraController())
        controller->SetPlaybackMenu(menu);
}

void CBasePlaybackDisplayWnd::SetController(QObject* object)
{
    // The base stores the pointer first, because CameraController reads it from there.
    CBasePlayDisplayWnd::SetController(object);
    CBaseCameraPlaybackController* controller = CameraController();
    if (controller == nullptr)
        return;
    controller->SetDisplayWnd(this);
    controller->SetPlaybackMenu(m_pPlaybackMenu);
    // A file switch clears only the region and leaves zoom on, while the end of playback closes
    // both zoom and the smart area.
    connect(controller, &CBaseCameraPlaybackController::SignalSwitchFile, this,
            &CBasePlaybackDisplayWnd::OnResetDigitalZoomState);
    connect(controller, &CBaseCameraPlaybackController::SignalPlaybackStopped, this,
            &CBasePlaybackDisplayWnd::OnCloseDigitalZoom);
    connect(controller, &CBaseCameraPlaybackController::SignalPlaybackStopped, this,
            &CBasePlaybackDisplayWnd::OnCloseSmart);
}

void CBasePlaybackDisplayWnd::OnBasePlaybackDisplayMenu(const PlaybackMenuParam& param)
{
    CBaseCameraPlaybackController* controller = CameraController();
    if (controller == nullptr)
        return;
    switch (param.enumMenuType) {
    case PLAYBACK_MENU_REVERSE_PLAY:
        // The order of the tests decides the action. Forward play turns round at the time on
        // screen, a pause is lifted, and reverse play already running goes to Normal. With none of
        // these there is no position to carry over, so the start is the largest 64-bit time, where
        // the forward case below starts from 0.
        if (controller->IsSequencePlayback())
            controller->StartReversePlayback(controller->GetOSDTime());
        else if (controller->IsPause())
            controller->Pause(false);
        else if (controller->IsReversePlayback())
            controller->Normal();
        else
            controller->StartReversePlayback(std::numeric_limits<std::int64_t>::max());
        break;
    case PLAYBACK_MENU_SEQUENCE_PLAY:
        if (controller->IsReversePlayback())
            controller->StartSequencePlayback(controller->GetOSDTime());
        else if (controller->IsPause())
            controller->Pause(false);
        else if (controller->IsSequencePlayback())
            controller->Normal();
        else
            controller->StartSequencePlayback(0);
        break;
    case PLAYBACK_MENU_PAUSE:
        controller->Pause(!controller->IsPause());
        break;
    case PLAYBACK_MENU_STOP:
        controller->StopPlayback();
        break;
    case PLAYBACK_MENU_FAST:
        controller->Fast();
        break;
    case PLAYBACK_MENU_SLOW:
        controller->Slow();
        break;
    case PLAYBACK_MENU_SINGLE_FRAME:
        controller->Frame();
        break;
    case PLAYBACK_MENU_DIGITAL_ZOOM:
        // The toggle asks the delegate, not the menu. The menu's own state is updated afterwards
        // through SignalDigitalZoomChanged.
        if (IsDigitalZoomEnabled())
            CloseDigitalZoom();
        else
            OpenDigitalZoom();
        break;
    case PLAYBACK_MENU_QUICK_ADD_TAG:
        if (CSearchPlaybackLabelFileController* labels = LabelSearchOf(controller))
            labels->InsertLabelFile(controller->GetOSDTime(), controller->GetStreamHandle(), std::string());
        break;
    case PLAYBACK_MENU_CUSTOM_ADD_TAG:
        AddCustomTag();
        break;
    case PLAYBACK_MENU_EDIT_TAG:
        EditTag();
        break;
    case PLAYBACK_MENU_DRAW_AREA:
        SmartDrawArea();
        break;
    case PLAYBACK_MENU_ALL_AREA:
        SmartAllArea();
        break;
    case PLAYBACK_MENU_DELETE_AREA:
        SmartDeleteArea();
        break;
    case PLAYBACK_MENU_PRECISE_POSITION:
        // The controller takes whole seconds since the epoch, so any milliseconds in the chosen
        // time are dropped.
        controller->SetPlaybackTime(param.dtPrecisePosition.toSecsSinceEpoch());
        break;
    case PLAYBACK_MENU_SNAPSHOT:
        // The path is read only after a successful snapshot; after a failure it would not belong
        // to this request.
        if (controller->Snapshot())
            UiDataController::CInformationMgr::Instance()->ShowSnapshotAtScreenRightBottom(
                OrkaGUIToolkit::ConvertToUnicode(controller->GetLastSnapshotPath().c_str()), this);
        break;
    case PLAYBACK_MENU_PRINT_SNAPSHOT:
        PrintSnapshot();
        break;
    case PLAYBACK_MENU_EMAIL_SNAPSHOT:
        EmailSnapshot();
        break;
    case PLAYBACK_MENU_RECORD:
        if (controller->IsClips())
            controller->StopClips();
        else
            controller->StartClips();
        break;
    case PLAYBACK_MENU_SOUND:
        if (controller->IsOpenSound())
            controller->CloseSound();
        else
            controller->OpenSound();
        break;
    default:
        // Tag control, smart search and its sensitivities, events, download,
        // channel switch, fish-eye and preview belong to the host.
        break;
    }
}

void CBasePlaybackDisplayWnd::AddCustomTag()
{
    CBaseCameraPlaybackController* controller = CameraController();
    if (controller == nullptr || !controller->IsPlaying())
        return;
    // The earlier pause state is put back at the end, so a recording that was already paused stays
    // paused after the dialog. Pausing first keeps the time offered in the dialog equal to the
    // picture on screen.
    const bool paused = controller->IsPause();
    controller->Pause(true);
    {
        OrkaGUIToolkit::CTagEditDialog dialog(this);
        dialog.SetTitle(tr("Add Custom Tag"));
        dialog.SetTagTime(TagTimeText(controller->GetOSDTime()));
        connect(&dialog, &OrkaGUIToolkit::CTagEditDialog::SignalSaveInput, this,
                &CBasePlaybackDisplayWnd::OnAddCustomTag);
        // exec runs its own event loop: OnAddCustomTag is called from inside it, and the
        // controller may change meanwhile. That is why the pointer is fetched again before the
        // pause state is restored.
        dialog.exec();
    }
    // The dialog may outlive the controller's playback, never the window.
    if ((controller = CameraController()) != nullptr)
        controller->Pause(paused);
}

void CBasePlaybackDisplayWnd::OnAddCustomTag(const QString& time, const QString& name)
{
    CBaseCameraPlaybackController* controller = CameraController();
    CSearchPlaybackLabelFileController* labels = LabelSearchOf(controller);
    // This test covers the controller as well, since a null controller yields null labels; it can
    // be used below without a test of its own.
    if (labels == nullptr)
        return;
    // The time comes back from the dialog as text and may have been changed there. For example,
    // "2024-02-30 10:00:00" is no real date, gives an invalid QDateTime, and no tag is inserted.
    const QDateTime moment = QDateTime::fromString(time, QString::fromLatin1(kTimeFormat));
    if (!moment.isValid())
        return;
    labels->InsertLabelFile(moment.toSecsSinceEpoch(), controller->GetStreamHandle(),
                            OrkaGUIToolkit::ConvertFromUnicode(name).toStdString());
}

void CBasePlaybackDisplayWnd::EditTag()
{
    // The editor is built on first use and then only hidden and shown, so its connections are made
    // once. It keeps the label search controller it was given at that time.
    if (m_pEditTag.isNull()) {
        auto* controller = qobject_cast<CBaseCameraWithSearchController*>(m_pController);
        if (controller == nullptr)
            return;
        m_pEditTag = new CPlaybackEditTag(controller->GetLabelSearchController(), this);
        connect(m_pEditTag, &CPlaybackEditTag::SignalSetPlaybackTime, this,
                &CBasePlaybackDisplayWnd::OnSetPlaybackTime);
        // The editor goes when its action is disabled (the playback ended).
        QAction* action = qobject_cast<QAction*>(sender());
        // When called from the menu slot, the sender is the menu manager and not an action, so the
        // cast gives null and the action is looked up by its type.
        if (action == nullptr && !m_pPlaybackMenu.isNull())
            action = m_pPlaybackMenu->GetAction(PLAYBACK_MENU_EDIT_TAG);
        if (action != nullptr)
            connect(action, &QAction::changed, this, &CBasePlaybackDisplayWnd::OnEditTagActionChanged);
        // Its edits act on the playing record: it goes when the playback ends.
        connect(controller, &CBaseCameraPlaybackController::SignalPlaybackStopped, m_pEditTag.data(), &QWidget::hide);
    }
    m_pEditTag->show();
}

void CBasePlaybackDisplayWnd::OnSetPlaybackTime(time_t time)
{
    if (auto* controller = qobject_cast<CBaseCameraWithSearchController*>(m_pController))
        controller->SetPlaybackTime(time);
}

void CBasePlaybackDisplayWnd::OnEditTagActionChanged()
{
    auto* action = qobject_cast<QAction*>(sender());
    // QAction emits changed for its text, icon and other properties too, so the enabled state has
    // to be checked before hiding.
    if (action != nullptr && !action->isEnabled() && !m_pEditTag.isNull())
        m_pEditTag->hide();
}

void CBasePlaybackDisplayWnd::PrintSnapshot()
{
    CBaseCameraPlaybackController* controller = CameraController();
    if (controller == nullptr || !controller->Snapshot())
        return;
    OrkaGUIToolkit::CPrintCaptureDialog dialog(this);
    dialog.SetName(OrkaGUIToolkit::ConvertToUnicode(controller->GetCameraInfo().cameraName.c_str()));
    // This is the clock time of the printout, not the recording time shown in the picture.
    dialog.SetTime(QDateTime::fromSecsSinceEpoch(Base::TimeUtil::Now()).toString(QString::fromLatin1(kTimeFormat)));
    dialog.SetPixmapPath(OrkaGUIToolkit::ConvertToUnicode(controller->GetLastSnapshotPath().c_str()));
    dialog.LoadPrint();
    dialog.exec();
}

void CBasePlaybackDisplayWnd::EmailSnapshot()
{
    CBaseCameraPlaybackController* controller = CameraController();
    if (controller == nullptr || !controller->IsPlaying() || controller->GetCamera() == nullptr)
        return;
    // The permission is asked first and the test stops there if it is denied, so no picture is
    // taken for a user who may not send it.
    if (!ClientController()->CheckOtherOperRight(orka6300::Permission::SendEmail, this,
                                                 UiDataController::NoPrivilegeShowMessage) ||
        !controller->Snapshot())
        return;
    orka6300::PictureFileStruct picture;
    const bool indexed = ClientController()->FindPictureFileByPath(picture, controller->GetLastSnapshotPath());
    const QString path = OrkaGUIToolkit::ConvertToUnicode(controller->GetLastSnapshotPath().c_str());
    // The size is known only once the file is written, so the check follows the snapshot. A
    // picture that is too large stays on disk; only the mail is dropped.
    if (!IsMailAttachmentAllowed(QFileInfo(path).size())) {
        UiDataController::CInformationMgr::Instance()->ShowInformationAtScreenRightBottom(
            tr("The size of file(s) should be less than 5M."), this, false);
        return;
    }
    if (ClientController()->CheckEmailConfigEmpty()) {
        // Any answer other than 1 gives up the mail. After 1 the configuration window is shown and
        // the method goes on to the mail dialog.
        if (OrkaGUIToolkit::CWarningDlg::CheckMessageInfo(tr("Information"), tr("Do you want to configure email?"),
                                                          this) != 1)
            return;
        ClientController()->ShowEMailConfigWindow();
    }
    // A picture the index does not know yet was taken just now.
    const std::int64_t taken = indexed && picture.OccurTime >= 0 ? picture.OccurTime : Base::TimeUtil::Now();
    const QString body = tr("Camera Name:") + QLatin1Char(' ') +
                         OrkaGUIToolkit::ConvertToUnicode(controller->GetCamera()->GetName().c_str()) +
                         QLatin1Char('\n') + tr("Create Time:") + QLatin1Char(' ') + TagTimeText(taken);
    UiDataController::CSendEmailDlg dialog(this, {path}, tr("Email Snapshot"), body);
    dialog.exec();
}

} // namespace OrkaPlayWindow
