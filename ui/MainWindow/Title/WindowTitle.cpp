/*
 * Builds the title bars of the main window and of an auxiliary window, and handles their lock,
 * minimise, size and close buttons. The base constructor creates the logo, buttons and shared
 * actions but places none of them. A derived constructor then gathers them into a map of parts,
 * with the buttons boxed by MakeButtonBox, and hands the map to the layout manager's title API for
 * arranging. The main title also builds the menus, which reuse the exit and lock actions, so a
 * menu entry and its button run the same slot.
 */
#include "ui/MainWindow/Title/WindowTitle.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMap>
#include <QStyle>
#include <QToolButton>

#include "OrkaGUIToolkit/Core/TemporaryData.h"
#include "OrkaGUIToolkit/GuiUtil.h"
#include "UiDataController/ClientConfigManager.h"
#include "UiDataController/PublicClientController.h"
#include "ui/MainWindow/LayoutManager.h"
#include "ui/MainWindow/LockDlg.h"
#include "ui/MainWindow/StatusBar.h"
#include "ui/MainWindow/Title/DisplayWnd/BasePlayWnd.h"
#include "ui/MainWindow/Title/ResolutionMenu.h"
#include "ui/MainWindow/Title/ToolMenu/TitleMenus.h"
#include "pictures/Menu.h"
#include "pictures/Title.h"

namespace Orka6300 {

namespace {

const int kLockLog = 2;

} // namespace

CWindowTitle::CWindowTitle(QWidget* parent)
    : OrkaGUIToolkit::CFancyTitle(parent), m_pResolutionMenu(new CResolutionMenu(this)), m_pLogoLabel(new QLabel(this)),
      m_pExitAction(
          new QAction(QIcon(QStringLiteral(":/Orka6300/Menu/Images/System/Menu/Exit.png")), tr("Exit"), this)),
      m_pLockAction(
          new QAction(QIcon(QStringLiteral(":/Orka6300/Menu/Images/System/Menu/LockUser.png")), tr("Lock"), this)),
      m_pLockBtn(nullptr), m_pMinimizeBtn(nullptr), m_pCloseBtn(nullptr), m_pSizeBtn(nullptr)
{
    SetOpenDoubleClickEnable(true);
    setFixedHeight(28);
    const QPixmap logo(QStringLiteral(":/Orka6300/Title/Images/System/Title/Eye.png"));
    // A null pixmap means the image could not be loaded; the product name then stands in for the
    // logo.
    if (logo.isNull())
        m_pLogoLabel->setText(tr("Orka-6300"));
    else
        m_pLogoLabel->setPixmap(logo);
    m_pLogoLabel->setObjectName(QStringLiteral("m_pLogoLabel"));

    m_pLockBtn = new QToolButton(this);
    m_pLockBtn->setObjectName(QStringLiteral("m_pLockBtn"));
    m_pLockBtn->setDefaultAction(m_pLockAction);
    m_pMinimizeBtn = new QToolButton(this);
    m_pMinimizeBtn->setObjectName(QStringLiteral("m_pMinimizeBtn"));
    m_pMinimizeBtn->setFocusPolicy(Qt::ClickFocus);
    m_pCloseBtn = new QToolButton(this);
    m_pCloseBtn->setObjectName(QStringLiteral("m_pCloseBtn"));
    m_pCloseBtn->setDefaultAction(m_pExitAction);
    m_pCloseBtn->setFocusPolicy(Qt::ClickFocus);
    // No object name is set here, because this button's name depends on the window state and comes
    // from OnUpdateResolutionBtn.
    m_pSizeBtn = new QToolButton(this);
    m_pSizeBtn->setFocusPolicy(Qt::ClickFocus);

    connect(m_pExitAction, &QAction::triggered, this, &CWindowTitle::OnCloseWindow);
    connect(m_pLockAction, &QAction::triggered, this, &CWindowTitle::OnLockUser);
    connect(m_pMinimizeBtn, &QToolButton::clicked, this, &CWindowTitle::OnShowSmall);
    OnUpdateResolutionBtn();
    connect(this, &CWindowTitle::SignalShowSize, m_pResolutionMenu, &CResolutionMenu::OnShowResolution);
    // Queued, so both slots run from the event loop after the code that emitted the signal has
    // finished, not in the middle of it.
    connect(this, &CFancyTitle::SignalUpdateStyle, this, &CWindowTitle::OnUpdateResolutionBtn, Qt::QueuedConnection);
    connect(this, &CFancyTitle::SignalUpdateStyle, m_pResolutionMenu, &CResolutionMenu::OnUpdateResolution,
            Qt::QueuedConnection);
}

// Adding the buttons to the row reparents them to the box. Call it once per title: a second call
// would pull the same buttons out of the first box.
QWidget* CWindowTitle::MakeButtonBox()
{
    // A child of the title until the layout takes it, so a layout that leaves it out loses nothing.
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_pLockBtn);
    row->addWidget(m_pMinimizeBtn);
    row->addWidget(m_pSizeBtn);
    row->addWidget(m_pCloseBtn);
    return box;
}

void CWindowTitle::OnUpdateResolutionBtn()
{
    QWidget* window = OrkaGUIToolkit::GetIndependentWindow(this, "QMenu");
    if (window == nullptr)
        return;
    // The object name is what style sheet selectors match, so it picks the button's look: a
    // full-screen window gives m_pNormalSizeBtn, any other state m_pFullSizeBtn.
    m_pSizeBtn->setObjectName(OrkaGUIToolkit::CWidgetSizeFactory::IsFullScreen(window)
                                  ? QStringLiteral("m_pNormalSizeBtn")
                                  : QStringLiteral("m_pFullSizeBtn"));
    // Qt does not re-evaluate style rules when an object name changes; without this unpolish and
    // polish the button would keep its former look.
    style()->unpolish(m_pSizeBtn);
    style()->polish(m_pSizeBtn);
    m_pSizeBtn->update();
}

void CWindowTitle::OnShowSmall()
{
    if (QWidget* window = OrkaGUIToolkit::GetIndependentWindow(this))
        window->showMinimized();
}

void CWindowTitle::OnCloseWindow()
{
    QWidget* window = OrkaGUIToolkit::GetIndependentWindow(this);
    if (window == nullptr)
        return;
    window->close();
    emit SignalCloseApp();
}

// The log entry is written and the session values are dropped before the dialog opens, since exec
// blocks here until the dialog ends. Without a controller the log entry is skipped and the lock
// still goes ahead.
void CWindowTitle::OnLockUser()
{
    if (CPublicClientController* controller = OrkaGUIToolkit::CObjectSingleton<CPublicClientController>::Instance())
        controller->WriteSystemLog(kLockLog);
    // Nothing the user left remembered waits behind the lock.
    OrkaGUIToolkit::CTemporaryDataManager::Instance()->ForgetSessionValues();
    CLockDlg dialog(OrkaGUIToolkit::GetParentWindow(this));
    // Puts the dialog at the title's right end, in screen coordinates. With a title 1200 wide and
    // a dialog 300 wide, x is 899 and y is 1, which leaves one pixel free at the right and the
    // top.
    dialog.move(mapToGlobal(QPoint(width() - dialog.width() - 1, 1)));
    dialog.exec();
}

void CWindowTitle::OnOpenPlayer() { CBasePlayWnd::ShowProgramPlayer(OrkaGUIToolkit::GetIndependentWindow(this)); }

CMainWindowTitle::CMainWindowTitle(QWidget* parent)
    : CWindowTitle(parent), m_pFileMenu(nullptr), m_pSystemMenu(nullptr), m_pViewMenu(nullptr), m_pToolMenu(nullptr)
{
    m_pFileMenu = new CFileMenu(this);
    m_pFileMenu->addSeparator();
    m_pFileMenu->addAction(m_pExitAction);
    m_pSystemMenu = new CSystemMenu(m_pLockAction, this);
    m_pViewMenu = new CViewMenu(m_pResolutionMenu, this);
    m_pToolMenu = new CToolMenu(this);
    // Relays the signal sent by OnCloseWindow, so a listener on the tool menu also hears of a
    // close made through the title.
    connect(this, &CWindowTitle::SignalCloseApp, m_pToolMenu, &CToolMenu::SignalCloseApp);
    auto* help = new CHelpMenu(this);

    IClientTitleAPI* api = CLayoutManager::Instance()->GetTitleAPI();
    // QMap orders its entries by key, so the order of the inserts has no effect on what the title
    // API receives.
    QMap<int, QMenu*> menus;
    menus.insert(TitleMenuFile, m_pFileMenu);
    menus.insert(TitleMenuSystem, m_pSystemMenu);
    menus.insert(TitleMenuView, m_pViewMenu);
    menus.insert(TitleMenuTools, m_pToolMenu);
    menus.insert(TitleMenuHelp, help);
    api->SetMenus(menus);

    auto* user = new CTimeFrame(this);
    user->SetMode(CTimeFrame::UserMode);
    // The comparison is exact and case-sensitive: "True", "1" or an empty value all turn the
    // pictures off.
    const bool pictures = UiDataController::CClientConfigManager::Instance().GetClientConfig(
                              UiDataController::CClientConfigManager::StatusBarPicture) == QLatin1String("true");
    auto* status = new CSystemStatusWidget(this, pictures);
    auto* clock = new CTimeFrame(this);
    clock->SetMode(CTimeFrame::ClockMode);
    QMap<int, QWidget*> parts;
    parts.insert(TitlePartLabel, m_pLogoLabel);
    parts.insert(TitlePartUserFrame, user);
    parts.insert(TitlePartStatus, status);
    parts.insert(TitlePartClock, clock);
    parts.insert(TitlePartButtons, MakeButtonBox());
    api->LayoutMainTitle(this, parts);
    connect(m_pSizeBtn, &QToolButton::clicked, this, &CFancyTitle::OnImitateDoubleClick);
}

CAuxiliaryWindowTitle::CAuxiliaryWindowTitle(QWidget* parent) : CWindowTitle(parent)
{
    m_pSizeBtn->setMenu(m_pResolutionMenu);
    // With InstantPopup a press opens the resolution menu at once, so this title needs no click
    // handler for the size button, unlike the main title.
    m_pSizeBtn->setPopupMode(QToolButton::InstantPopup);
    // An explicit hide survives the move into the button box, and the row keeps no space for a
    // hidden button.
    m_pMinimizeBtn->hide();
    QMap<int, QWidget*> parts;
    parts.insert(TitlePartLabel, m_pLogoLabel);
    parts.insert(TitlePartButtons, MakeButtonBox());
    CLayoutManager::Instance()->GetTitleAPI()->LayoutAuxiliaryTitle(this, parts);
}

} // namespace Orka6300
