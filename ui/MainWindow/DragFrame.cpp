/*
 * Keeps a tab bar and a page stack in step. A tab carries its page id as data; the slots read that
 * id, find the module through CViewStoregeManager and move the module's widget into or out of the
 * stack. Pages arrive through OpenPage or an event, while switching, closing and dragging come
 * back as signals of the tab scene. Tab changes are also reported to CClientRestoreMgr under
 * m_frameId, so both records must change together. The two derived frames decide when a tab may
 * close and whether its widget is detached at once.
 */
#include "ui/MainWindow/DragFrame.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMap>
#include <QPointer>
#include <QStackedWidget>
#include <QWindow>

#include "Base/Log.h"
#include "OrkaGUIToolkit/GuiUtil.h"
#include "OrkaGUIToolkit/TabScene.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "OrkaGUIToolkit/WindowShape.h"
#include "ui/MainWindow/AbstractWidget.h"
#include "ui/MainWindow/ClientRestoreMgr.h"
#include "ui/MainWindow/CustomEvent.h"
#include "ui/MainWindow/LayoutManager.h"
#include "ui/MainWindow/MainWindowManager.h"
#include "ui/MainWindow/Title/WindowTitle.h"
#include "ui/MainWindow/ViewStoregeManager.h"
#include "pictures/Tab.h"

namespace Orka6300 {

CBaseDragFrame::CBaseDragFrame(QObject* sizeReceiver, QWidget* parent, Qt::WindowFlags flags)
    : QFrame(parent, flags), m_frameId(-1), m_pTabScene(nullptr), m_pTopFrame(new QFrame(this)),
      m_pStackedWidget(nullptr), m_closeAfterDrag(false)
{
    setAcceptDrops(true);
    resize(1024, 768);
    // An accepted close also ends the object. Qt defers that deletion to the event loop, so a
    // method may call close() as its last step and still return normally.
    setAttribute(Qt::WA_DeleteOnClose);
    // Taken before the derived constructors run, since they register the frame with the restore
    // manager under this number.
    m_frameId = CMainWindowManager::Instance()->NextFrameId();
    // The receiver is known here only as a QObject, so the connection is made by signature at run
    // time; it links signal to signal and needs no slot.
    if (sizeReceiver != nullptr)
        connect(this, SIGNAL(SignalShowSize(int, int)), sizeReceiver, SIGNAL(SignalShowSize(int, int)));
    m_pStackedWidget = new QStackedWidget(this);
    m_pTopFrame->setObjectName(QStringLiteral("pTopFrame"));
    m_pTopFrame->setStyleSheet(
        QStringLiteral("QGraphicsView,QFrame{border-image:url(:/Orka6300/Tab/Images/Public/Control/Tab/TabBg.png);}"));
    m_pTabScene = new OrkaGUIToolkit::CTabScene(this);

    IClientTabSceneAPI* tabApi = CLayoutManager::Instance()->GetTabSceneAPI();
    // The layout interface and the tab scene number their styles differently: 0 becomes 1, 1
    // becomes 2 and 2 becomes 0. The built-in default answers 2 and so gets scene style 0; an
    // unknown number leaves the scene's own setting.
    switch (tabApi->GetTabStyle()) {
    case 0:
        m_pTabScene->SetTabStyle(1);
        break;
    case 1:
        m_pTabScene->SetTabStyle(2);
        break;
    case 2:
        m_pTabScene->SetTabStyle(0);
        break;
    default:
        break;
    }
    // Position 0 fixes the bar's height at 45 pixels and position 2 its width, each with the
    // matching direction. Any other value leaves size and direction untouched.
    switch (tabApi->GetTabBarPosition()) {
    case 0:
        m_pTabScene->SetLayoutDirect(0);
        m_pTopFrame->setFixedHeight(45);
        break;
    case 2:
        m_pTabScene->SetLayoutDirect(1);
        m_pTopFrame->setFixedWidth(45);
        break;
    default:
        break;
    }
    if (m_pTabScene->View() != nullptr) {
        auto* grid = new QGridLayout(m_pTopFrame);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->addWidget(m_pTabScene->View(), 0, 0, 1, 1);
    }

    // Connected while the bar is still empty. The slots reach pure virtual methods, so no tab may
    // be added before the derived constructor has taken over.
    connect(m_pTabScene, &OrkaGUIToolkit::CTabScene::SignalTabAboutToClose, this, &CBaseDragFrame::OnTabClosed);
    connect(m_pTabScene, &OrkaGUIToolkit::CTabScene::SignalCurrentChanged, this, &CBaseDragFrame::OnTabChanged);
    connect(m_pTabScene, &OrkaGUIToolkit::CTabScene::SignalTabMoved, this, &CBaseDragFrame::OnTabMoved);
    connect(m_pTabScene, &OrkaGUIToolkit::CTabScene::SignalTabDragAdded, this, &CBaseDragFrame::OnDragEnterTabBar);
    connect(m_pTabScene, &OrkaGUIToolkit::CTabScene::SignalDragLeaveTabBar, this, &CBaseDragFrame::OnDragLeaveTabBar);
    connect(m_pTabScene, &OrkaGUIToolkit::CTabScene::SignalDragOutTabBar, this, &CBaseDragFrame::OnDragOutTabBar);
    connect(m_pTabScene, &OrkaGUIToolkit::CTabScene::SignalDragFinished, this, &CBaseDragFrame::OnDragFinished);
}

CBaseDragFrame::~CBaseDragFrame()
{
    // Pages belong to their modules: none goes down with the frame.
    while (m_pStackedWidget->count() > 0) {
        QWidget* page = m_pStackedWidget->widget(0);
        // Removal leaves the page a child of the stack, so clearing the parent below is what
        // spares it when Qt deletes the children. Index 0 is right on each pass because the
        // remaining pages move down.
        m_pStackedWidget->removeWidget(page);
        page->hide();
        page->setParent(nullptr);
    }
    CClientRestoreMgr::Instance()->RemoveFrame(m_frameId);
}

// Called from the derived constructors, once title, bar and stack all exist. The keys tell the
// layout object which widget is which.
void CBaseDragFrame::LayoutParts(QWidget* title, bool mainFrame)
{
    QMap<int, QWidget*> parts;
    parts.insert(FramePartTitle, title);
    parts.insert(FramePartTopFrame, m_pTopFrame);
    parts.insert(FramePartPageStack, m_pStackedWidget);
    IClientMainWindowAPI* api = CLayoutManager::Instance()->GetMainWindowAPI();
    if (mainFrame)
        api->LayoutMainFrame(this, parts);
    else
        api->LayoutAuxiliaryFrame(this, parts);
}

bool CBaseDragFrame::event(QEvent* event)
{
    // The type number is the only proof that the cast is valid, so whoever sends 1102 must send a
    // CCustomEvent. Type 1103 falls through to QFrame::event, from where Qt passes user events to
    // customEvent.
    if (event->type() == static_cast<QEvent::Type>(OpenPageEvent)) {
        auto* custom = static_cast<CCustomEvent*>(event);
        OpenPage(custom->GetData(FrameIDRole).toString(), custom->GetData(PluginPIDRole).toString());
        return true;
    }
    return QFrame::event(event);
}

void CBaseDragFrame::customEvent(QEvent* event)
{
    if (event->type() == static_cast<QEvent::Type>(SelectTabEvent))
        m_pTabScene->SetCurrentIndex(static_cast<CCustomEvent*>(event)->GetData(TabIndexRole).toInt());
}

void CBaseDragFrame::closeEvent(QCloseEvent* event)
{
    // Tabs that agree are closed even if a later one refuses; one remaining tab is enough to keep
    // the frame open.
    CloseAllTabs();
    if (m_pTabScene->Count() > 0)
        event->ignore();
    else
        event->accept();
}

bool CBaseDragFrame::PageOfTab(int index, PageId& page) const
{
    // Validity is passed separately because an invalid variant converts to an empty list, just as
    // a stored empty list does.
    const QVariant data = m_pTabScene->TabData(index);
    return PageFromTabData(data.toStringList(), data.isValid(), page);
}

orka6300::IAbstractWidget* CBaseDragFrame::ModuleOfTab(int index, PageId* page) const
{
    PageId named;
    if (!PageOfTab(index, named))
        return nullptr;
    // Filled in as soon as the tab names a page, so the caller may get an id together with a null
    // module.
    if (page != nullptr)
        *page = named;
    return CViewStoregeManager::Instance()->FindModule(named.frameId, named.pluginPid);
}

void CBaseDragFrame::OpenPage(const QString& frameId, const QString& pluginPid)
{
    const PageId page{frameId, pluginPid};
    // A page already in this bar is selected instead of opened twice. The search is skipped when
    // both ids are empty, and it ends at the first tab without data.
    if (!frameId.isEmpty() || !pluginPid.isEmpty()) {
        for (int i = 0; i < m_pTabScene->Count(); ++i) {
            const QVariant data = m_pTabScene->TabData(i);
            if (!data.isValid())
                break;
            PageId shown;
            if (!PageFromTabData(data.toStringList(), true, shown))
                continue;
            if (shown == page) {
                m_pTabScene->SetCurrentIndex(i);
                return;
            }
        }
    }

    // Checked before anything is inserted, so a page without a module or widget leaves bar, stack
    // and restore record as they were.
    orka6300::IAbstractWidget* module = CViewStoregeManager::Instance()->FindModule(frameId, pluginPid);
    if (module == nullptr || module->GetWidget() == nullptr)
        return;

    QList<TabOrderEntry> order;
    CViewElementManager::Instance()->GetTabOrder(order);
    QVector<TabRank> tabs;
    // A rank is appended even for a tab whose page can't be read. The list must stay parallel to
    // the bar, or the computed insert position would be shifted.
    for (int i = 0; i < m_pTabScene->Count(); ++i) {
        PageId shown;
        PageOfTab(i, shown);
        tabs.append(GetTabRank(order, shown));
    }
    const TabRank rank = GetTabRank(order, page);
    const int index = GetTabInsertIndex(rank, tabs);
    const int inserted = m_pTabScene->InsertTab(index, QIcon(module->GetNavigateIcon()), module->GetNavigateTitle(),
                                                PageToTabData(page), rank.dragFlag);
    if (m_pTabScene->GetTabStyle() == 1)
        m_pTabScene->SetTabToolTip(inserted, module->GetNavigateTitle());
    module->OnTabShown();
    // Recorded before the tab is made current, because OnTabChanged then names this view as the
    // frame's current one.
    CClientRestoreMgr::Instance()->AddView(m_frameId, index, frameId, pluginPid);
    // If the insertion has already made this tab current, setting the index again can't be relied
    // on to signal a change, so the page is shown directly. Otherwise the signal leads to
    // OnTabChanged.
    if (m_pTabScene->CurrentIndex() == index)
        OnTabChanged(index);
    else
        m_pTabScene->SetCurrentIndex(index);
    UpdateDragEnable();
}

void CBaseDragFrame::OnTabClosed(int index)
{
    // The scene only announces the wish to close; the tab is still there and goes when CloseTab
    // removes it.
    if (CanCloseTab(index))
        CloseTab(index);
}

// Swaps the page in the stack for the one the tab names. Index -1 means no current tab; that case,
// like a missing module or widget, leaves the shown page in place.
void CBaseDragFrame::OnTabChanged(int index)
{
    if (index == -1)
        return;
    PageId page;
    orka6300::IAbstractWidget* module = ModuleOfTab(index, &page);
    QWidget* widget = module != nullptr ? module->GetWidget() : nullptr;
    if (widget == nullptr)
        return;
    CClientRestoreMgr::Instance()->SetCurrentView(m_frameId, page.frameId, page.pluginPid);
    // Normally the stack holds just the shown page, so index 0 is the one to replace. Removing it
    // first also works when the same page is shown again.
    if (QWidget* shown = m_pStackedWidget->widget(0)) {
        m_pStackedWidget->removeWidget(shown);
        shown->hide();
        // The picture that stood in for a borrowed page is not needed any more.
        if (shown->objectName() == QLatin1String("CapturePicture"))
            shown->deleteLater();
    }
    // Adding makes the widget a child of this stack, which takes it from another frame if it was
    // there.
    m_pStackedWidget->addWidget(widget);
    widget->show();
    m_pStackedWidget->update();
}

void CBaseDragFrame::OnTabMoved(int from, int to) { CClientRestoreMgr::Instance()->MoveView(m_frameId, from, to); }

void CBaseDragFrame::OnDragEnterTabBar(int index)
{
    PageId page;
    // Counterpart of OnDragLeaveTabBar, which removed the view from the frame the tab came from.
    if (PageOfTab(index, page))
        CClientRestoreMgr::Instance()->AddView(m_frameId, index, page.frameId, page.pluginPid);
    UpdateDragEnable();
}

void CBaseDragFrame::OnDragLeaveTabBar()
{
    PageId page;
    const QVariant data = m_pTabScene->GetDragOutData();
    if (!PageFromTabData(data.toStringList(), data.isValid(), page))
        return;
    orka6300::IAbstractWidget* module = CViewStoregeManager::Instance()->FindModule(page.frameId, page.pluginPid);
    QWidget* widget = module != nullptr ? module->GetWidget() : nullptr;
    if (widget == nullptr)
        return;
    // Grabbed while the page still has its size in the stack. The picture fits within 600 by 400
    // with its proportions kept: a page of 1200 by 600 gives 600 by 300.
    const QPixmap picture = widget->grab().scaled(600, 400, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_pTabScene->SetDragOutImage(picture);
    m_pStackedWidget->removeWidget(widget);
    widget->hide();
    // Without a parent the page outlives this frame and can be taken up by the one where the drag
    // ends.
    widget->setParent(nullptr);
    CClientRestoreMgr::Instance()->RemoveView(m_frameId, page.frameId, page.pluginPid);
    UpdateDragEnable();
    if (m_pTabScene->Count() == 0) {
        // The drag still runs from this bar: hide now, close when it ends.
        m_closeAfterDrag = true;
        hide();
    }
}

void CBaseDragFrame::OnDragOutTabBar()
{
    PageId page;
    const QVariant data = m_pTabScene->GetDragOutData();
    // The id comes from the drag's own data, and the new frame is asked for by id; the widget was
    // already let go in OnDragLeaveTabBar.
    if (PageFromTabData(data.toStringList(), data.isValid(), page))
        CMainWindowManager::Instance()->OpenInNewFrame(page.frameId, page.pluginPid, false);
}

void CBaseDragFrame::OnDragFinished()
{
    if (m_closeAfterDrag) {
        // Cleared first, so a further end-of-drag signal does not close the frame again.
        m_closeAfterDrag = false;
        close();
    }
}

// Settles whether a page may go: first its own leave question, then, if it is busy, whether to
// stop. True means go ahead, and by then the work has been stopped; an answer other than 1 keeps
// the page and its work.
bool CBaseDragFrame::AskBusy(orka6300::IAbstractWidget* module)
{
    if (!module->AskLeave())
        return false;
    if (!module->IsBusy())
        return true;
    const QString text = module->GetBusyText() + tr("Stop it now?");
    if (OrkaGUIToolkit::CWarningDlg::CheckMessageInfo(tr("Information"), text, this) != 1)
        return false;
    module->StopBusy();
    return true;
}

bool CBaseDragFrame::AskLeavePages()
{
    // A question's event loop may close this frame.
    const QPointer<CBaseDragFrame> self(this);
    // The pointer is tested before the tab scene is touched, and the count is read afresh each
    // pass because a question may change the tabs. Nothing is removed here, but a page stopped
    // earlier stays stopped if a later one refuses. Tabs without a module are passed over.
    for (int i = 0; !self.isNull() && i < m_pTabScene->Count(); ++i) {
        orka6300::IAbstractWidget* module = ModuleOfTab(i);
        if (module != nullptr && !AskBusy(module))
            return false;
    }
    return true;
}

void CBaseDragFrame::RemoveTab(int index, bool detachWidget)
{
    PageId page;
    // Module and page id are fetched first, since the tab's data is gone once the tab is removed.
    orka6300::IAbstractWidget* module = ModuleOfTab(index, &page);
    if (module == nullptr)
        return;
    // Auxiliary frames detach at once because losing the last tab ends the frame. The main frame
    // passes false; a page still shown there leaves the stack at the next OnTabChanged.
    if (detachWidget) {
        if (QWidget* widget = module->GetWidget()) {
            m_pStackedWidget->removeWidget(widget);
            widget->hide();
            widget->setParent(nullptr);
        }
    }
    CClientRestoreMgr::Instance()->RemoveView(m_frameId, page.frameId, page.pluginPid);
    m_pTabScene->RemoveTab(index);
    module->OnTabRemoved();
    UpdateDragEnable();
    // With no tab left closeEvent has nothing to ask and accepts, which also deletes the frame.
    // Keep this the last step.
    if (m_pTabScene->Count() == 0)
        close();
}

void CBaseDragFrame::CloseAllTabs()
{
    // The count is fixed beforehand and index 0 is closed each time, as the rest move down. With
    // three tabs in the main frame, two can go; the third pass finds a single tab, asks the window
    // to close and stops.
    const int count = m_pTabScene->Count();
    for (int i = 0; i < count; ++i) {
        if (!CanCloseTab(0))
            break;
        CloseTab(0);
    }
}

void CBaseDragFrame::CaptureFillPage(const QString& frameId, const QString& pluginPid)
{
    ORKA_LOG_INFO("[Guide]", "[Begin Capture.]");
    PageId page;
    // Only the current page is in the stack, so a request for another page needs no picture.
    if (PageOfTab(m_pTabScene->CurrentIndex(), page) && page == PageId{frameId, pluginPid}) {
        if (QWidget* widget = m_pStackedWidget->widget(0)) {
            auto* picture = new QLabel(this);
            // OnTabChanged recognises the picture by this name and deletes it; the two strings
            // must match.
            picture->setObjectName(QStringLiteral("CapturePicture"));
            picture->setPixmap(widget->grab());
            widget->hide();
            m_pStackedWidget->addWidget(picture);
            // Needed because adding to a stack that already has a current page does not switch to
            // the new one.
            m_pStackedWidget->setCurrentWidget(picture);
        }
    }
    ORKA_LOG_INFO("[Guide]", "[End Capture.]");
}

void CBaseDragFrame::RefreshCurrentTab() { OnTabChanged(m_pTabScene->CurrentIndex()); }

// The title must exist before the base constructor runs, which takes it as size receiver, so it is
// created here and handed to the private constructor.
CMainDragFrame::CMainDragFrame(QWidget* parent, Qt::WindowFlags flags)
    : CMainDragFrame(new CMainWindowTitle(parent), parent, flags)
{}

CMainDragFrame::CMainDragFrame(CMainWindowTitle* title, QWidget* parent, Qt::WindowFlags flags)
    : CBaseDragFrame(title, parent, flags), m_pTitle(title)
{
    // The main frame registers its parent as the window; an auxiliary frame is a window itself and
    // passes itself twice.
    CClientRestoreMgr::Instance()->AddFrame(m_frameId, this, parentWidget());
    LayoutParts(m_pTitle, true);
}

// More than a query: it may ask the operator, stop a busy page or close the window. With a single
// tab it never returns true, so no caller goes on to remove that tab.
bool CMainDragFrame::CanCloseTab(int index)
{
    orka6300::IAbstractWidget* module = ModuleOfTab(index);
    if (module == nullptr)
        return false;
    if (m_pTabScene->Count() == 1) {
        // The last tab stays: closing it asks to close the main window, whose
        // close asks the page's question.
        if (QWidget* window = OrkaGUIToolkit::GetIndependentWindow(this))
            window->close();
        return false;
    }
    return AskBusy(module);
}

void CMainDragFrame::CloseTab(int index) { RemoveTab(index, false); }

// Dragging is off at exactly one tab, so the main window can't lose its last page that way; a
// second tab turns it on again.
void CMainDragFrame::UpdateDragEnable() { m_pTabScene->SetDragEnable(m_pTabScene->Count() != 1); }

CAuxiliaryDragFrame::CAuxiliaryDragFrame(QWidget* parent, Qt::WindowFlags flags)
    : CAuxiliaryDragFrame(new CAuxiliaryWindowTitle(parent), parent, flags)
{}

CAuxiliaryDragFrame::CAuxiliaryDragFrame(CAuxiliaryWindowTitle* title, QWidget* parent, Qt::WindowFlags flags)
    : CBaseDragFrame(title, parent, flags), m_pTitle(title)
{
    CClientRestoreMgr::Instance()->AddFrame(m_frameId, this, this);
    LayoutParts(m_pTitle, false);
}

// Unlike the main frame, this one lets its last tab go, and RemoveTab then closes the frame.
bool CAuxiliaryDragFrame::CanCloseTab(int index)
{
    orka6300::IAbstractWidget* module = ModuleOfTab(index);
    return module != nullptr && AskBusy(module);
}

void CAuxiliaryDragFrame::CloseTab(int index) { RemoveTab(index, true); }

void CAuxiliaryDragFrame::resizeEvent(QResizeEvent* event)
{
    CBaseDragFrame::resizeEvent(event);
    // A mask keeps the size it was made with, so it is rebuilt at each resize; otherwise an
    // enlarged window would stay clipped to its old outline.
    setMask(OrkaGUIToolkit::RoundedTopRect(rect(), 2));
}

} // namespace Orka6300
