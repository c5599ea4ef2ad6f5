/*
 * Builds one button for each menu action it is given and swaps between two sets of them. NewButton
 * leaves a member null when its action is missing, so the code that walks the buttons tests each
 * for null. SetPlaybackMode hides them all and hands the chosen set to the base class as a first
 * and a second group. Presses are seen through an event filter on the buttons, apart from the
 * linked actions.
 */
#include "OrkaPlayWindow/LiveView/StreamPlayToolBar.h"

#include <QEvent>
#include <QMenu>
#include <QToolButton>

#include "OrkaGUIToolkit/BasicWidgets.h"
#include "OrkaPlayWindow/LiveView/LiveViewMenuMgr.h"
#include "OrkaPlayWindow/Playback/PlaybackMenuManager.h"

using OrkaPlayWindow::CPlaybackMenuManager;

CStreamPlayToolBar::CStreamPlayToolBar(CLiveViewMenuMgr* liveViewMenu, CPlaybackMenuManager* playbackMenu,
                                       QWidget* parent)
    : OrkaGUIToolkit::CPlayWndToolBar(parent)
{
    if (liveViewMenu != nullptr) {
        m_pSnapshotBtn =
            NewButton(liveViewMenu->GetAction(CLiveViewMenuMgr::LIVEVIEW_ACTION_SNAPSHOT), "m_pSnapshotBtn");
        m_pRecordBtn = NewButton(liveViewMenu->GetAction(CLiveViewMenuMgr::LIVEVIEW_ACTION_RECORD), "m_pRecordBtn");
        m_pPlaybackBtn =
            NewButton(liveViewMenu->GetAction(CLiveViewMenuMgr::LIVEVIEW_ACTION_PLAYBACK), "m_pPlaybackBtn");
        // The relay menu is fetched only with its button, so m_pRelayMenu stays null without it.
        if (m_pPlaybackBtn != nullptr) {
            m_pRelayMenu = liveViewMenu->GetPlaybackRelayMenu();
            connect(m_pPlaybackBtn, &QToolButton::clicked, this, &CStreamPlayToolBar::OnShowPlaybackRelayMenu);
        }
    }
    if (playbackMenu != nullptr) {
        using namespace OrkaPlayWindow;
        m_pSequencePlayBtn = NewButton(playbackMenu->GetAction(PLAYBACK_MENU_SEQUENCE_PLAY), "m_pSequencePlayBtn");
        m_pPauseBtn = NewButton(playbackMenu->GetAction(PLAYBACK_MENU_PAUSE), "m_pPauseBtn");
        m_pStopBtn = NewButton(playbackMenu->GetAction(PLAYBACK_MENU_STOP), "m_pStopBtn");
        m_pSingleFrameBtn = NewButton(playbackMenu->GetAction(PLAYBACK_MENU_SINGLE_FRAME), "m_pSingleFrameBtn");
        m_pPlaybackSnapshotBtn = NewButton(playbackMenu->GetAction(PLAYBACK_MENU_SNAPSHOT), "m_pPlaybackSnapshotBtn");
        m_pPlaybackRecordBtn = NewButton(playbackMenu->GetAction(PLAYBACK_MENU_RECORD), "m_pPlaybackRecordBtn");
        m_pPreviewBtn = NewButton(playbackMenu->GetAction(PLAYBACK_MENU_PREVIEW), "m_pPreviewBtn");
    }
}

CStreamPlayToolBar::~CStreamPlayToolBar() = default;

QToolButton* CStreamPlayToolBar::NewButton(QAction* action, const char* name)
{
    // The cast gives null for a null action and for one that is not a CAction; either way no
    // button is made.
    auto* linked = qobject_cast<OrkaGUIToolkit::CAction*>(action);
    if (linked == nullptr)
        return nullptr;
    auto* button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumSize(25, 25);
    button->setMaximumSize(25, 25);
    button->setAutoRaise(true);
    // Stays hidden until SetPlaybackMode picks the set it belongs to.
    button->hide();
    linked->SetLinkButton(button);
    button->installEventFilter(this);
    return button;
}

void CStreamPlayToolBar::SetPlaybackMode(int mode)
{
    // m_iMode still holds the old mode here; it is updated at the end. Setting the same mode again
    // leaves the extension window alone.
    if (mode != m_iMode)
        HideExtendWnd();
    QToolButton* all[] = {m_pSnapshotBtn,       m_pRecordBtn, m_pPlaybackBtn,    m_pSequencePlayBtn,
                          m_pPauseBtn,          m_pStopBtn,   m_pSingleFrameBtn, m_pPlaybackSnapshotBtn,
                          m_pPlaybackRecordBtn, m_pPreviewBtn};
    // All are hidden first, so that no button of the other set stays on the bar.
    for (QToolButton* button : all)
        if (button != nullptr)
            button->hide();

    QList<QWidget*> first;
    QList<QWidget*> second;
    auto add = [](QList<QWidget*>& side, QToolButton* button) {
        if (button != nullptr)
            side << button;
    };
    // Any mode but 1 gives the live buttons, though m_iMode keeps the value passed in.
    if (mode == 1) {
        add(first, m_pSequencePlayBtn);
        add(first, m_pPauseBtn);
        add(first, m_pStopBtn);
        add(first, m_pSingleFrameBtn);
        add(second, m_pPlaybackSnapshotBtn);
        add(second, m_pPlaybackRecordBtn);
        add(second, m_pPreviewBtn);
    } else {
        add(second, m_pSnapshotBtn);
        add(second, m_pRecordBtn);
        add(second, m_pPlaybackBtn);
    }
    AddWidgets(first, 0);
    AddWidgets(second, 1);
    LayoutAll();
    m_iMode = mode;
}

void CStreamPlayToolBar::OnShowPlaybackRelayMenu()
{
    if (m_pPlaybackBtn == nullptr || m_pRelayMenu == nullptr)
        return;
    // exec runs its own event loop until the menu closes. The menu opens one pixel below the
    // button: at height 25, its top is at y = 26.
    m_pRelayMenu->exec(m_pPlaybackBtn->mapToGlobal(QPoint(0, m_pPlaybackBtn->height() + 1)));
}

bool CStreamPlayToolBar::eventFilter(QObject* watched, QEvent* event)
{
    // The press comes before the click, so the window has been told before the action runs. The
    // event is not consumed here; the base class decides the result.
    if (event->type() == QEvent::MouseButtonPress) {
        QObject* buttons[] = {m_pSnapshotBtn,       m_pRecordBtn, m_pPlaybackBtn,    m_pSequencePlayBtn,
                              m_pPauseBtn,          m_pStopBtn,   m_pSingleFrameBtn, m_pPlaybackSnapshotBtn,
                              m_pPlaybackRecordBtn, m_pPreviewBtn};
        for (QObject* button : buttons)
            if (button != nullptr && button == watched) {
                emit SignalToolButtonPressed();
                break;
            }
    }
    return OrkaGUIToolkit::CPlayWndToolBar::eventFilter(watched, event);
}
