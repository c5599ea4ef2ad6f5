/*
 * Builds the playback context menu from a list of types and keeps its actions in step with the
 * play state. BuildMenu takes the ordered entries from PlaybackMenuPlan, looks up each one's text
 * and icon in a fixed table and stores the type in the action's data. That number is the only link
 * afterwards: the setters and queries search the menu for it, and a triggered action is reported
 * by it. Hence the state calls have no effect until BuildMenu has run.
 */
#include "OrkaPlayWindow/Playback/PlaybackMenuManager.h"
#include "Base/QtMetaType.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QCursor>
#include <QIcon>

#include <map>

#include "OrkaGUIToolkit/CalendarTimeWidget.h"
#include "OrkaPlayWindow/Playback/PrecisePositionMenuWidget.h"
#include "OrkaPlayWindow/State/PlaybackRules.h"
#include "pictures/Toolbar.h"
#include "pictures/Volume.h"

namespace OrkaPlayWindow {

namespace {

// Must equal the context written in the QT_TRANSLATE_NOOP marks below, or the lookup finds no
// translation and the source text is shown. The marks repeat it as a literal because the tool that
// collects the texts reads the source and does not follow constants.
const char kContext[] = "OrkaPlayWindow::CPlaybackMenuManager";
const QString kToolbar = QStringLiteral(":/Orka6300/Toolbar/Images/Public/Control/Toolbar/");
const QString kVolume = QStringLiteral(":/Orka6300/Volume/Images/Public/Control/Volume/");

// How an action looks when it is built. Digital zoom, record and sound have neither text nor icon
// here, as both depend on a state; the sensitivities and the fisheye entry have a text but no
// icon.
struct ActionLook
{
    const char* text; // null: set by a state setter
    const char* icon; // file in the tool bar folder; null: none
};

// Keyed by PlaybackMenuType. BuildMenu reads it with at(), which throws for an unknown key, so a
// new type that the plan can return needs an entry here too.
const std::map<int, ActionLook>& Looks()
{
    // Made once, on the first call. The texts are only marked here and stay in the source
    // language, so the table does not depend on the translator installed at that time.
    static const std::map<int, ActionLook> kLooks = {
        {PLAYBACK_MENU_REVERSE_PLAY,
         {QT_TRANSLATE_NOOP("OrkaPlayWindow::CPlaybackMenuManager", "Reverse Play"), "ReversePlaySmall.png"}},
        {PLAYBACK_MENU_SEQUENCE_PLAY,
         {QT_TRANSLATE_NOOP("OrkaPlayWindow::CPlaybackMenuManager", "Sequence Play"), "PlaySmall.png"}},
        {PLAYBACK_MENU_PAUSE, {QT_TRANSLATE_NOOP("OrkaPlayWindow::CPlaybackMenuManager", "Pause"), "PauseSmall.png"}},
        {PLAYBACK_MENU_STOP, {QT_TRANSLATE_NOOP("OrkaPlayWindow::CPlaybackMenuManager", "Stop"), "StopSmall.png"}},
        {PLAYBACK_MENU_FAST, {QT_TRANSLATE_NOOP("OrkaPlayWindow::CPlaybackMenuManager", "Fast"), "PlayFast.png"}},
        {PLAYBACK_MENU_SLOW, {QT_TRANSLATE_NOOP("OrkaPlayWindow::CPlaybackMenuManager", "Slow"), "PlaySlow.png"}},
        {PLAYBACK_MENU_SINGLE_FRAME,
         {QT_TRANSLATE_NOOP("OrkaPlayWindow::CPlaybackMenuManager", "Play Single Frame"), "ForwardPlay.png"}},
        {PLAYBACK_MENU_DIGITAL_ZOOM, {nullptr, nullptr}},
        {PLAYBACK_MENU_TAG_CONTROL,
         {QT_TRANSLATE_NOOP("OrkaPlayWindow::CPlaybackMenuManager", "Tag Control"), "ShowTagToolBar.png"}},
        {PLAYBACK_MENU_QUICK_ADD_TAG,
         {QT_TRANSLATE_NOOP("OrkaPlayWindow::CPlaybackMenuManager", "Quick Add Tag"), "QuickAddTag.png"}},
        {PLAYBACK_MENU_CUSTOM_ADD_TAG,
         {QT_TRANSLATE_NOOP("OrkaPlayWindow::CPlaybackMenuManager", "Custom Add Tag"), "CustomAddTag.png"}},
        {PLAYBACK_MENU_EDIT_TAG, {QT_TRANSLATE_NOOP("OrkaPlayWindow::CPlaybackMenuManager", "Edit Tag"), "See.png"}},
        {PLAYBACK_MENU_SMART_SEARCH,
         {QT_TRANSLATE_NOOP("OrkaPlayWindow::CPlaybackMenuManager", "Smart Search"), "SwitchDynamicAnalysis.png"}},
        {PLAYBACK_MENU_DRAW_AREA,
         {QT_TRANSLATE_NOOP("OrkaPlayWindow::CPlaybackMenuManager", "Draw Area"), "DynamicPainter.png"}},
        {PLAYBACK_MENU_ALL_AREA,
         {QT_TRANSLATE_NOOP("OrkaPlayWindow::CPlaybackMenuManager", "All Area"), "DynamicFullScreen.png"}},
        {PLAYBACK_MENU_DELETE_AREA,
         {QT_TRANSLATE_NOOP("OrkaPlayWindow::CPlaybackMenuManager", "Delete Area"), "CloseDynamicAnalysis.png"}},
        {PLAYBACK_MENU_SENSITIVITY_1,
         {QT_TRANSLATE_NOOP("OrkaPlayWindow::CPlaybackMenuManager", "Sensitivity"), nullptr}},
        {PLAYBACK_MENU_SENSITIVITY_2,
         {QT_TRANSLATE_NOOP("OrkaPlayWindow::CPlaybackMenuManager", "Sensitivity"), nullptr}},
        {PLAYBACK_MENU_SENSITIVITY_3,
         {QT_TRANSLATE_NOOP("OrkaPlayWindow::CPlaybackMenuManager", "Sensitivity"), nullptr}},
        {PLAYBACK_MENU_SMART_FIND,
         {QT_TRANSLATE_NOOP("OrkaPlayWindow::CPlaybackMenuManager", "Search"), "DynamicAnalysis.png"}},
        {PLAYBACK_MENU_PREVIOUS_EVENT,
         {QT_TRANSLATE_NOOP("OrkaPlayWindow::CPlaybackMenuManager", "Previous Event"), "DynamicPre.png"}},
        {PLAYBACK_MENU_NEXT_EVENT,
         {QT_TRANSLATE_NOOP("OrkaPlayWindow::CPlaybackMenuManager", "Next Event"), "DynamicNext.png"}},
        {PLAYBACK_MENU_PRECISE_POSITION,
         {QT_TRANSLATE_NOOP("OrkaPlayWindow::CPlaybackMenuManager", "Precise Position"), "PrecisePosition.png"}},
        {PLAYBACK_MENU_SNAPSHOT,
         {QT_TRANSLATE_NOOP("OrkaPlayWindow::CPlaybackMenuManager", "Snapshot"), "SnapshotSmall.png"}},
        {PLAYBACK_MENU_PRINT_SNAPSHOT,
         {QT_TRANSLATE_NOOP("OrkaPlayWindow::CPlaybackMenuManager", "Print Snapshot"), "Print.png"}},
        {PLAYBACK_MENU_EMAIL_SNAPSHOT,
         {QT_TRANSLATE_NOOP("OrkaPlayWindow::CPlaybackMenuManager", "Email Snapshot"), "MailSend.png"}},
        {PLAYBACK_MENU_RECORD, {nullptr, nullptr}},
        {PLAYBACK_MENU_DOWNLOAD,
         {QT_TRANSLATE_NOOP("OrkaPlayWindow::CPlaybackMenuManager", "Download"), "DownLoad.png"}},
        {PLAYBACK_MENU_SOUND, {nullptr, nullptr}},
        {PLAYBACK_MENU_SWITCH_CHANNEL,
         {QT_TRANSLATE_NOOP("OrkaPlayWindow::CPlaybackMenuManager", "Switch Channel"), "SwitchChannel.png"}},
        {PLAYBACK_MENU_FISHEYE,
         {QT_TRANSLATE_NOOP("OrkaPlayWindow::CPlaybackMenuManager", "FishEye Expansion"), nullptr}},
        {PLAYBACK_MENU_PREVIEW, {QT_TRANSLATE_NOOP("OrkaPlayWindow::CPlaybackMenuManager", "Preview"), "Switch.png"}},
    };
    return kLooks;
}

// Translates at the moment of the call, so an action gets the language in force when the menu is
// built.
QString Text(const char* source) { return QCoreApplication::translate(kContext, source); }

} // namespace

CPlaybackMenuManager::CPlaybackMenuManager(QWidget* parent) : CBasePlayWndMenu(parent)
{
    // Registered by name so that the parameter of SignalPlaybackMenuTriggered can also travel
    // through queued connections.
    Base::RegisterMetaType<PlaybackMenuParam>("OrkaPlayWindow::PlaybackMenuParam");
    // QMenu also emits triggered on the parent menu for an action of its sub-menu, so this one
    // connection serves the tag and smart search entries as well.
    connect(this, &QMenu::triggered, this, &CPlaybackMenuManager::OnActionTriggered);
}

CPlaybackMenuManager::~CPlaybackMenuManager() = default;

void CPlaybackMenuManager::BuildMenu(QList<int> types)
{
    // Sub-menus by the type of the action that opens them. An entry is stored when that action is
    // built, so the plan must list it before its children.
    std::map<int, QMenu*> subMenus;
    QActionGroup* sensitivity = nullptr;
    for (const PlaybackMenuPlan::Entry& entry : PlaybackMenuPlan::Entries(types)) {
        // Types start at 1, which leaves 0 free to mean the menu itself.
        QMenu* target = entry.parent == 0 ? this : subMenus[entry.parent];
        // The plan places separators only where they belong.
        if (entry.type == PlaybackMenuPlan::kSeparator) {
            target->addSeparator();
            continue;
        }
        const ActionLook& look = Looks().at(entry.type);
        auto* action = new OrkaGUIToolkit::CAction(this);
        if (look.text != nullptr) {
            // For example PLAYBACK_MENU_SENSITIVITY_2 is 18, and 18 - 17 + 1 = 2 gives
            // "Sensitivity 2" in English. This relies on the three sensitivity values being
            // consecutive.
            QString text = Text(look.text);
            // Only the word is translated; the digit goes after it.
            if (entry.type >= PLAYBACK_MENU_SENSITIVITY_1 && entry.type <= PLAYBACK_MENU_SENSITIVITY_3)
                text += QLatin1Char(' ') + QString::number(entry.type - PLAYBACK_MENU_SENSITIVITY_1 + 1);
            action->setText(text);
            action->setToolTip(text);
        }
        if (look.icon != nullptr)
            action->setIcon(QIcon(kToolbar + QLatin1String(look.icon)));
        // Stored as unsigned int, the type in which FindAction and OnActionTriggered read it back.
        action->setData(QVariant(static_cast<unsigned int>(entry.type)));
        // This holds for the entries with a sub-menu too: until they are enabled, their children
        // cannot be reached through the menu.
        action->setEnabled(entry.type == PLAYBACK_MENU_PREVIEW);
        if (entry.type == PLAYBACK_MENU_PAUSE)
            action->setVisible(false);
        if (entry.type == PLAYBACK_MENU_TAG_CONTROL || entry.type == PLAYBACK_MENU_SMART_SEARCH) {
            auto* subMenu = new OrkaGUIToolkit::CMenu(this);
            action->setMenu(subMenu);
            subMenus[entry.type] = subMenu;
        } else if (entry.type == PLAYBACK_MENU_PRECISE_POSITION) {
            // The picker is itself a menu, so it can hang on the action like a sub-menu. A pick
            // arrives through OnPrecisePosition, since it has to carry a moment that a triggered
            // action could not.
            auto* picker = new CPrecisePositionMenuWidget(this);
            connect(picker, &CPrecisePositionMenuWidget::SignalDateChanged, this,
                    &CPlaybackMenuManager::OnPrecisePosition);
            // The picker connected its own Build to aboutToShow in its constructor, and slots run
            // in the order of connection, so the calendar exists by the time this signal goes out.
            connect(picker, &QMenu::aboutToShow, this, &CPlaybackMenuManager::SignalPrecisePositionOpening);
            action->setMenu(picker);
        } else if (entry.type >= PLAYBACK_MENU_SENSITIVITY_1 && entry.type <= PLAYBACK_MENU_SENSITIVITY_3) {
            // Made with the first sensitivity entry, so a menu without any has no group.
            if (sensitivity == nullptr) {
                sensitivity = new QActionGroup(this);
                // Checking one sensitivity unchecks the others, so GetSensitivity finds at most
                // one.
                sensitivity->setExclusive(true);
            }
            action->setCheckable(true);
            // The lowest one starts checked, which agrees with the value GetSensitivity falls back
            // to.
            action->setChecked(entry.type == PLAYBACK_MENU_SENSITIVITY_1);
            sensitivity->addAction(action);
        }
        // Must come before the state calls below: they find the action by searching the menu and
        // would do nothing for one not yet added.
        target->addAction(action);
        if (entry.type == PLAYBACK_MENU_DIGITAL_ZOOM) {
            SetDigitalZoomState(false);
            // SetDigitalZoomState passes no icon, so the one set here stays through all later
            // changes of state. Record and sound get theirs from their setters.
            action->setIcon(QIcon(kToolbar + QStringLiteral("EZoom.png")));
        } else if (entry.type == PLAYBACK_MENU_RECORD) {
            SetRecordState(false);
        } else if (entry.type == PLAYBACK_MENU_SOUND) {
            SetSoundState(false);
        }
    }
}

// Blocks until the menu closes; a chosen action has been reported by then through
// OnActionTriggered.
void CPlaybackMenuManager::ExecMenu(const QPoint& globalPos) { exec(globalPos); }

void CPlaybackMenuManager::OnPopupMenu() { exec(QCursor::pos()); }

QAction* CPlaybackMenuManager::GetAction(PlaybackMenuType type) { return FindAction(type, this); }

QAction* CPlaybackMenuManager::FindAction(PlaybackMenuType type, QMenu* menu)
{
    // Lets the recursion below pass action->menu() unchecked, which is null for an action without
    // a sub-menu.
    if (menu == nullptr)
        return nullptr;
    for (QAction* action : menu->actions()) {
        // Separators and other plain QActions are passed over together with their sub-menus, so a
        // number that a foreign action carries in its data is not taken for a type.
        if (qobject_cast<OrkaGUIToolkit::CAction*>(action) == nullptr)
            continue;
        if (action->data().toUInt() == static_cast<unsigned int>(type))
            return action;
        // The action itself was compared first, so an entry is found before its children.
        if (QAction* found = FindAction(type, action->menu()))
            return found;
    }
    return nullptr;
}

void CPlaybackMenuManager::SetActionEnabled(PlaybackMenuType type, bool enabled)
{
    // A type left out of the list given to BuildMenu is no error: the setters then do nothing and
    // the queries answer false.
    if (QAction* action = GetAction(type))
        action->setEnabled(enabled);
}

void CPlaybackMenuManager::SetActionVisible(PlaybackMenuType type, bool visible)
{
    if (QAction* action = GetAction(type))
        action->setVisible(visible);
}

bool CPlaybackMenuManager::IsActionEnabled(PlaybackMenuType type)
{
    QAction* action = GetAction(type);
    return action != nullptr && action->isEnabled();
}

bool CPlaybackMenuManager::IsActionVisible(PlaybackMenuType type)
{
    QAction* action = GetAction(type);
    return action != nullptr && action->isVisible();
}

void CPlaybackMenuManager::SetState(PlaybackMenuType type, const QString& text, const QString& icon)
{
    QAction* action = GetAction(type);
    if (action == nullptr)
        return;
    action->setText(text);
    action->setToolTip(text);
    // An empty name means "keep the present icon"; digital zoom relies on this.
    if (!icon.isEmpty())
        action->setIcon(QIcon(icon));
}

void CPlaybackMenuManager::SetDigitalZoomState(bool open)
{
    SetState(PLAYBACK_MENU_DIGITAL_ZOOM, open ? tr("Close Digital Zoom") : tr("Open Digital Zoom"), QString());
}

void CPlaybackMenuManager::SetRecordState(bool recording)
{
    SetState(PLAYBACK_MENU_RECORD, recording ? tr("Stop Recording") : tr("Start Recording"),
             kToolbar + (recording ? QStringLiteral("Recording.png") : QStringLiteral("Record.png")));
}

void CPlaybackMenuManager::SetSoundState(bool open)
{
    // The sound icons come from the volume folder, unlike the other icons of this menu.
    SetState(PLAYBACK_MENU_SOUND, open ? tr("Close Sound") : tr("Open Sound"),
             kVolume + (open ? QStringLiteral("OpenSound.png") : QStringLiteral("CloseSound.png")));
}

PlaybackMenuType CPlaybackMenuManager::GetSensitivity()
{
    for (PlaybackMenuType type :
         {PLAYBACK_MENU_SENSITIVITY_1, PLAYBACK_MENU_SENSITIVITY_2, PLAYBACK_MENU_SENSITIVITY_3}) {
        QAction* action = GetAction(type);
        if (action != nullptr && action->isChecked())
            return type;
    }
    // Reached when the menu has no sensitivity entries or none of them is checked.
    return PLAYBACK_MENU_SENSITIVITY_1;
}

void CPlaybackMenuManager::AddSeparatorIfNeeded(QMenu* menu)
{
    const QList<QAction*> actions = menu->actions();
    // Avoids a separator at the top of an empty menu and two in a row.
    if (!actions.isEmpty() && !actions.last()->isSeparator())
        menu->addSeparator();
}

void CPlaybackMenuManager::SetRelayAction(QAction* action)
{
    // Removed before the separator check, so the old separator is last again and gets reused:
    // separator, old becomes separator, then separator, new. removeAction only takes the action
    // out of the menu and does not delete it.
    if (m_pRelayAction != nullptr)
        removeAction(m_pRelayAction);
    m_pRelayAction = action;
    if (action == nullptr)
        return;
    AddSeparatorIfNeeded(this);
    addAction(action);
}

void CPlaybackMenuManager::OnActionTriggered(QAction* pAct)
{
    // A relay action that is a plain QAction also fires triggered on this menu; it is dropped here
    // and left to its owner.
    if (qobject_cast<OrkaGUIToolkit::CAction*>(pAct) == nullptr)
        return;
    // Data that is missing or not a number clears ok. Without the test such an action would be
    // reported as type 0.
    bool ok = false;
    const unsigned int type = pAct->data().toUInt(&ok);
    if (!ok)
        return;
    PlaybackMenuParam param;
    param.enumMenuType = type;
    emit SignalPlaybackMenuTriggered(param);
}

void CPlaybackMenuManager::SetPrecisePositionTime(const QDateTime& time)
{
    QAction* precise = GetAction(PLAYBACK_MENU_PRECISE_POSITION);
    // Without the entry, or with another kind of menu on it, nothing happens.
    // GetCalendarTimeWidget builds the calendar on demand, so the time can be set before the
    // picker was ever opened.
    if (auto* picker = precise != nullptr ? qobject_cast<CPrecisePositionMenuWidget*>(precise->menu()) : nullptr)
        picker->GetCalendarTimeWidget()->SetDateTime(time);
}

void CPlaybackMenuManager::OnPrecisePosition(const QDateTime& dtPrecisePosition)
{
    PlaybackMenuParam param;
    param.enumMenuType = PLAYBACK_MENU_PRECISE_POSITION;
    param.dtPrecisePosition = dtPrecisePosition;
    // Sent through the same signal as the other entries, so a listener tells a pick by its type
    // and then reads the moment.
    emit SignalPlaybackMenuTriggered(param);
}

} // namespace OrkaPlayWindow
