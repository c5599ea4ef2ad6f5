/*
 * Shows cameras in a split of play windows beside a group tree and a PTZ panel. m_state holds the
 * split, the selected window and what each window shows; user actions mostly change it first
 * through helpers that may refuse, and the widgets then follow. Position i means the same window
 * in m_windows, in m_state.windows and, while shown, in the cells of the split, and code that
 * moves one must move the others. Windows are made when a split first needs them and hidden when
 * it does not. Key functions act on the selected window, and a held motion is remembered by camera
 * ID until its stop.
 */
#include "MainViewPage.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

#include <utility>

#include "OrkaGUIToolkit/BasicWidgets.h"
#include "OrkaPlayWindow/State/PtzRules.h"
#include "OrkaPlayWindow/LiveView/StreamPlayWindow.h"
#include "OrkaPlayWindow/ptz/PTZCommandHelper.h"
#include "OrkaPlayWindow/ptz/PTZControlWnd.h"
#include "OrkaPlayWindow/ptz/PlayWindowsPtzMgr.h"
#include "UiDataController/ItemRoles.h"
#include "UiDataController/Models/GroupMgrModels.h"
#include "UiDataController/PublicClientController.h"
#include "logical/Delegate/GroupInterfaces.h"
#include "logical/Entity/GroupManager.h"
#include "logical/View/SplitWindowCount.h"
#include "ui/MainWindow/ClientRestoreMgr.h"
#include "ui/MainWindow/Common/GroupTree/GroupTreeView.h"

namespace MainView {

namespace {

// The live view menu and the playback menu the windows offer.
const QList<int> kLiveActions = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13};
const QList<int> kPlaybackMenus = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 23, 24, 25, 26, 27, 29, 32};
// Seconds each camera of a dropped group is shown.
const unsigned int kCycleSeconds = 10;
const char kIcon[] = ":/Orka6300/Menu/Images/System/Menu/Video.png";
// An unknown group or a camera list that cannot be had gives an empty vector.
std::vector<int> GroupCameras(int groupID)
{
    std::vector<int> ids;
    orka6300::CGroupManager::GroupRef group = orka6300::GetGroupManager()->GetGroup(groupID);
    std::vector<orka6300::CGroup::CameraRef> cameras;
    if (group && group->GetCameraList(cameras))
        for (const auto& camera : cameras)
            ids.push_back(camera->GetID());
    return ids;
}

QString SplitText(int splitType)
{
    const int count = orka6300::GetSplitWindowCount(splitType);
    if (count == 1)
        return CMainViewPage::tr("1 Window");
    // The number shown comes from GetSplitWindowCount and not from the type itself; types from 100
    // up are the ones labelled 16:9.
    return splitType >= 100 ? CMainViewPage::tr("%1 Windows (16:9)").arg(count)
                            : CMainViewPage::tr("%1 Windows").arg(count);
}

} // namespace

orka6300::ICamera* CCameraSource::GetCamera(int cameraID)
{
    // Asks the controller each time instead of keeping a camera, and answers null when there is no
    // controller.
    CPublicClientController* controller = CPublicClientController::Instance();
    return controller == nullptr ? nullptr : controller->GetICameraByID(cameraID);
}

CMainViewPage::CMainViewPage(QWidget* parent)
    : CBaseFrame(parent), m_pKeyMotionStopper(std::make_unique<CPTZCommandHelper>(this))
{
    setObjectName(QStringLiteral("MainViewPage"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    m_pSplitter = new QSplitter(Qt::Horizontal, this);
    m_pSplitter->setObjectName(QStringLiteral("m_pSideSplitter"));
    layout->addWidget(m_pSplitter);

    auto* side = new QWidget(m_pSplitter);
    side->setObjectName(QStringLiteral("m_pSideWidget"));
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    auto* treeTitle = new QLabel(tr("Group"), side);
    treeTitle->setObjectName(QStringLiteral("m_pGroupLabel"));
    sideLayout->addWidget(treeTitle);
    m_pModel = SharedCameraGroupModel(this);
    m_pTree = new CGroupTreeView(side);
    m_pTree->setObjectName(QStringLiteral("m_pGroupTreeView"));
    m_pTree->setModel(m_pModel);
    m_pTree->SetMimeFormat(QStringLiteral("application/x-qstandarditemmodeldatalist"));
    m_pTree->SetDragEnabled(true);
    m_pTree->SetGroupDragEnabled(true);
    // OnWindowDrop takes the tree's current row as the dragged one, which holds for one dragged
    // row at a time.
    m_pTree->SetMultiSelection(false);
    m_pTree->expandAll();
    sideLayout->addWidget(m_pTree, 1);
    m_pPtzPanel = new CPTZControlWnd(side);
    m_pPtzPanel->setObjectName(QStringLiteral("m_pPTZControlWnd"));
    sideLayout->addWidget(m_pPtzPanel);
    m_pSplitter->addWidget(side);

    auto* view = new QWidget(m_pSplitter);
    auto* viewLayout = new QVBoxLayout(view);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    viewLayout->setSpacing(2);
    m_pGrid = new QWidget(view);
    m_pGrid->setObjectName(QStringLiteral("m_pPlayWindowGrid"));
    m_pGridLayout = new QGridLayout(m_pGrid);
    m_pGridLayout->setContentsMargins(0, 0, 0, 0);
    m_pGridLayout->setSpacing(1);
    viewLayout->addWidget(m_pGrid, 1);
    auto* bar = new QHBoxLayout;
    bar->addStretch(1);
    auto* splitTitle = new QLabel(tr("Split"), view);
    splitTitle->setObjectName(QStringLiteral("m_pSplitLabel"));
    bar->addWidget(splitTitle);
    m_pSplitChooser = new QComboBox(view);
    m_pSplitChooser->setObjectName(QStringLiteral("m_pSplitComboBox"));
    // The type is stored as the item's data, because its position in the list says nothing about
    // it; findData and OnSplitChosen both rely on that.
    for (int type : ChooserSplitTypes())
        m_pSplitChooser->addItem(SplitText(type), type);
    bar->addWidget(m_pSplitChooser);
    viewLayout->addLayout(bar);
    m_pSplitter->addWidget(view);
    Orka6300::KeepSideColumn({m_pSplitter}, GetID());

    m_pPtzMgr = new CPlayWindowsPtzMgr(this);
    m_pPtzMgr->SetPTZControlWnd(m_pPtzPanel);

    // Set before the connect below, so showing the initial split does not run OnSplitChosen.
    m_pSplitChooser->setCurrentIndex(m_pSplitChooser->findData(m_state.splitType));
    connect(m_pSplitChooser, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CMainViewPage::OnSplitChosen);
    // Comes after the tree, the grid and the PTZ manager are made: MakeWindow uses the first two,
    // and LayOut hands its windows to the third.
    LayOut();
    if (CStreamPlayWindow* first = GetWindow(0))
        first->Select(true);
    if (CPublicClientController* controller = CPublicClientController::Instance()) {
        controller->SetKeyFunctionPerformer(this);
        // The session ended: the windows stop and forget what they showed.
        connect(controller, &CPublicClientController::SignalCurrentUserRemoved, this, &CMainViewPage::StopAll);
    }
}

CMainViewPage::~CMainViewPage()
{
    // Taken off first, so that the controller does not send keys to a page that is being torn
    // down.
    if (CPublicClientController* controller = CPublicClientController::Instance())
        controller->RemoveKeyFunctionPerformer(this);
    // StopKeyMotion erases the entry before anything else can return, so each round shortens the
    // map and the loop ends. The panel it may use is still alive here.
    while (!m_keyMotions.empty())
        StopKeyMotion(m_keyMotions.begin()->first);
    // The windows go while the camera source they ask is still here.
    m_pPtzMgr->ClearPlayWindows();
    // Left to Qt, these children would be deleted by the QWidget destructor, which runs after
    // m_cameras and the other members are gone.
    for (CStreamPlayWindow* window : m_windows)
        delete window;
    m_windows.clear();
}

QString CMainViewPage::GetID() { return QStringLiteral("MainView"); }
QString CMainViewPage::GetTitle() { return tr("Main View"); }
QString CMainViewPage::GetDescription()
{
    return tr("Live view and instant playback of cameras in a split of windows.");
}
QPixmap CMainViewPage::GetControlPanelIcon()
{
    return QPixmap(QStringLiteral(":/Orka6300/ControlPanel/Images/ControlPanel/MainView.png"));
}
QString CMainViewPage::GetNavigateTitle() { return tr("Main View"); }
QPixmap CMainViewPage::GetNavigateIcon() { return QPixmap(QString::fromLatin1(kIcon)); }
QString CMainViewPage::GetMenuTitle() { return tr("Main View"); }
QPixmap CMainViewPage::GetMenuIcon() { return QPixmap(QString::fromLatin1(kIcon)); }

CStreamPlayWindow* CMainViewPage::GetWindow(int index) const
{
    // Any index outside the made windows, including the -1 of IndexOf, gives null. A hidden window
    // still counts as made.
    return index >= 0 && index < static_cast<int>(m_windows.size()) ? m_windows[index] : nullptr;
}

CStreamPlayWindow* CMainViewPage::MakeWindow(int index)
{
    auto* window = new CStreamPlayWindow(kLiveActions, kPlaybackMenus, &m_cameras, nullptr, m_pGrid, 1);
    window->SetWindowIndex(index);
    window->SetDragSources({m_pTree});
    // Ignored makes the grid disregard the windows' own size hints, so the stretch factors set in
    // LayOut decide the cell sizes.
    window->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    connect(window, &CStreamPlayWindow::SignalPlayWindowSelected, this, &CMainViewPage::OnWindowSelected);
    connect(window, &CStreamPlayWindow::SignalDropEvent, this, &CMainViewPage::OnWindowDrop);
    connect(window, &CStreamPlayWindow::SignalExchangePlayWindow, this, &CMainViewPage::OnExchangePlayWindow);
    connect(window, &CStreamPlayWindow::SignalPreviewClosed, this, &CMainViewPage::OnPreviewClosed);
    return window;
}

// Finds a window by identity, which lets the slots turn sender() into a position that is right
// even after windows were exchanged. An unknown or null object gives -1.
int CMainViewPage::IndexOf(QObject* window) const
{
    for (std::size_t i = 0; i < m_windows.size(); ++i)
        if (m_windows[i] == window)
            return static_cast<int>(i);
    return -1;
}

void CMainViewPage::LayOut()
{
    const SplitLayout layout = LayoutOfSplit(m_state.splitType);
    const int count = static_cast<int>(layout.cells.size());
    // The list grows and does not shrink. Going from 16 windows to 4 keeps all 16 and hides 4 to
    // 15, and going back uses them again.
    while (static_cast<int>(m_windows.size()) < count)
        m_windows.push_back(MakeWindow(static_cast<int>(m_windows.size())));
    // Every window leaves the grid first, as its cell or span may differ in the new split or after
    // an exchange.
    for (CStreamPlayWindow* window : m_windows)
        m_pGridLayout->removeWidget(window);
    // QGridLayout does not drop rows or columns once it has them. After a change from 4x4 to 2x2
    // the rows 2 and 3 would keep their stretch of 1 and take half the height while empty.
    for (int i = 0; i < m_pGridLayout->rowCount(); ++i)
        m_pGridLayout->setRowStretch(i, 0);
    for (int i = 0; i < m_pGridLayout->columnCount(); ++i)
        m_pGridLayout->setColumnStretch(i, 0);
    for (int i = 0; i < layout.rows; ++i)
        m_pGridLayout->setRowStretch(i, 1);
    for (int i = 0; i < layout.columns; ++i)
        m_pGridLayout->setColumnStretch(i, 1);
    std::vector<CStreamPlayWindow*> shown;
    for (int i = 0; i < static_cast<int>(m_windows.size()); ++i) {
        CStreamPlayWindow* window = m_windows[i];
        if (i < count) {
            const Cell& cell = layout.cells[i];
            m_pGridLayout->addWidget(window, cell.row, cell.column, cell.rowSpan, cell.columnSpan);
            window->show();
            shown.push_back(window);
        } else {
            // A hidden window must not stay selected, and SetSplitType selects the one named in
            // m_state afterwards.
            window->Select(false);
            window->hide();
        }
    }
    // The PTZ manager gets the shown windows alone, in the order of their cells.
    m_pPtzMgr->SetPlayWindows(shown);
}

void CMainViewPage::SetSplitType(int splitType)
{
    const SplitChange change = ChangeSplit(m_state, splitType);
    // ChangeSplit leaves the state's split as it was when it does not take the type, and then
    // nothing on screen changes either.
    if (m_state.splitType != splitType)
        return;
    // Stops come before LayOut and restarts after it, because a window to be restarted may not
    // exist until LayOut has made it.
    for (int index : change.stop)
        m_windows[index]->StopPreview(false);
    LayOut();
    for (int index : change.restart)
        Show(index);
    const int at = m_pSplitChooser->findData(splitType);
    if (at != m_pSplitChooser->currentIndex()) {
        // When the change did not come from the chooser, moving it would signal OnSplitChosen and
        // enter this method a second time.
        const QSignalBlocker quiet(m_pSplitChooser);
        m_pSplitChooser->setCurrentIndex(at);
    }
    if (!GetWindow(m_state.selected)->IsSelected())
        GetWindow(m_state.selected)->Select(true);
}

void CMainViewPage::StopAll()
{
    // Covers the hidden windows too. The split and the windows themselves stay; just their
    // contents are forgotten.
    for (std::size_t i = 0; i < m_windows.size(); ++i) {
        m_windows[i]->StopPreview(false);
        ClearWindow(m_state, static_cast<int>(i));
    }
}

void CMainViewPage::Show(int index)
{
    // Taken as a copy, so the IDs used below stay the same if the state changes while the window
    // starts.
    const WindowContent content = m_state.windows[index];
    CStreamPlayWindow* window = m_windows[index];
    bool started = false;
    // A camera goes before a group, and a negative ID means there is none. A window with neither
    // counts as not started and is cleared.
    if (content.cameraID >= 0)
        started = window->StartPreview(content.cameraID, content.streamType);
    else if (content.groupID >= 0)
        started = window->StartCycle(GroupCameras(content.groupID), content.streamType, kCycleSeconds);
    // A failed start is forgotten, so a later split change does not try it again.
    if (!started)
        ClearWindow(m_state, index);
}

void CMainViewPage::OnSplitChosen(int index) { SetSplitType(m_pSplitChooser->itemData(index).toInt()); }

// True means the key was taken, even if it had no effect, such as a snapshot whose action is
// disabled. False leaves it to others.
bool CMainViewPage::PerformKeyFunction(int function, bool pressed)
{
    using OrkaPlayWindow::Ptz::KeyFunction;
    const KeyFunction action = OrkaPlayWindow::Ptz::KeyFunctionOf(function);
    if (action.kind == KeyFunction::None)
        return false;
    // A key that acts once acted on its press.
    if (!pressed) {
        // Handled before the tests on the selected window and the active one, so a camera in
        // motion is stopped even when the page was hidden or a dialog opened while the key was
        // down.
        StopKeyMotion(function);
        return true;
    }
    CStreamPlayWindow* window = GetWindow(m_state.selected);
    if (window == nullptr || !window->isVisible())
        return false;
    // Keys typed into another window (a dialog) are not the view's; a notice
    // that took the activation is no such window.
    const QWidget* active = QApplication::activeWindow();
    // Keys are taken when the page's own top-level window is active, or a tool window or tooltip
    // is. With no active window of this application they are refused.
    if (active == nullptr ||
        (active != window->window() && active->windowType() != Qt::Tool && active->windowType() != Qt::ToolTip))
        return false;
    switch (action.kind) {
    case KeyFunction::Snapshot:
        // Goes through the menu's action, so the key obeys the same enabled state as the menu.
        if (QAction* snapshot = window->GetLiveViewMenuMgr()->GetAction(CLiveViewMenuMgr::LIVEVIEW_ACTION_SNAPSHOT))
            if (snapshot->isEnabled())
                snapshot->trigger();
        break;
    case KeyFunction::Faster:
    case KeyFunction::Slower:
        m_pPtzPanel->StepSpeed(action.kind == KeyFunction::Faster);
        break;
    // For a held key the camera's ID is kept under the key function, and the release then stops
    // this camera whatever is selected by that time.
    default:
        // The panel controls the selected window's camera: that camera moves.
        if (window->SendPtzCommand(action.control, false, action.number, -1) && action.held &&
            m_pPtzPanel->GetCamera() != nullptr)
            m_keyMotions[function] = m_pPtzPanel->GetCamera()->GetID();
        break;
    }
    return true;
}

void CMainViewPage::StopKeyMotion(int function)
{
    // No entry means that the key acted once, or that its motion was stopped already.
    const auto motion = m_keyMotions.find(function);
    if (motion == m_keyMotions.end())
        return;
    const int cameraID = motion->second;
    m_keyMotions.erase(motion);
    const int control = OrkaPlayWindow::Ptz::KeyFunctionOf(function).control;
    // The panel's own stop also ends its memory of the started direction.
    orka6300::ICamera* bound = m_pPtzPanel->GetCamera();
    // Hold a direction on camera 7, select a window with camera 9 and release: the panel now has
    // 9, so this test fails and the stop goes to 7 through the separate helper below.
    if (bound != nullptr && bound->GetID() == cameraID) {
        m_pPtzPanel->ExecuteControl(static_cast<CPTZControlWnd::PtzControlType>(control), true, -1, -1);
        return;
    }
    CPublicClientController* controller = CPublicClientController::Instance();
    // Looked up again by ID because the camera may have been removed since the press; a kept
    // pointer could be dangling by now.
    orka6300::ICamera* camera = controller == nullptr ? nullptr : controller->GetICameraByID(cameraID);
    if (camera == nullptr)
        return;
    m_pKeyMotionStopper->SetCamera(camera);
    m_pKeyMotionStopper->Control(OrkaPlayWindow::Ptz::CommandCode(control), 1, -1);
    // The helper keeps no camera between two stops, so it cannot hold on to one that is removed
    // later.
    m_pKeyMotionStopper->SetCamera(nullptr);
}

void CMainViewPage::OnWindowSelected()
{
    const int index = IndexOf(sender());
    if (index < 0)
        return;
    m_state.selected = index;
    // Keeps the selection to one window: all others that are selected lose it.
    for (CStreamPlayWindow* window : m_windows)
        if (window != sender() && window->IsSelected())
            window->Select(false);
}

void CMainViewPage::OnWindowDrop(QDropEvent*)
{
    // The tree is the one outside source the windows take: what it drags is its current row.
    const int index = IndexOf(sender());
    const QModelIndex dragged = m_pTree->currentIndex();
    if (index < 0 || !dragged.isValid())
        return;
    // A camera row starts a preview and a top-level row starts a cycle. Any other row below a
    // group is ignored.
    const int kind = dragged.data(UiDataController::ItemKindRole).toInt();
    if (kind == UiDataController::CameraKind)
        PreviewCamera(index, dragged.data(UiDataController::CameraIDRole).toInt());
    else if (!dragged.parent().isValid()) // a group's row (its kind names the members it shows)
        CycleGroup(index, dragged.data(UiDataController::GroupIDRole).toInt());
}

void CMainViewPage::PreviewCamera(int window, int cameraID)
{
    // The state takes the camera first, because Show reads what to start from m_state. If
    // DropCamera refuses, the window goes on as it was.
    if (DropCamera(m_state, window, cameraID)) {
        m_windows[window]->Select(true);
        Show(window);
    }
}

// Just the group's ID is stored. Show asks for the cameras at each start, so a restart after a
// split change uses the members the group has then.
void CMainViewPage::CycleGroup(int window, int groupID)
{
    if (DropGroup(m_state, window, groupID)) {
        m_windows[window]->Select(true);
        Show(window);
    }
}

void CMainViewPage::OnExchangePlayWindow(int fromIndex, int toIndex)
{
    if (!ExchangeWindows(m_state, fromIndex, toIndex))
        return;
    // The widgets change places along with their contents in the state, so both streams go on
    // without a restart. After an exchange of 0 and 3, LayOut puts the former window 3 in cell 0.
    std::swap(m_windows[fromIndex], m_windows[toIndex]);
    m_windows[fromIndex]->SetWindowIndex(fromIndex);
    m_windows[toIndex]->SetWindowIndex(toIndex);
    LayOut();
}

void CMainViewPage::OnPreviewClosed()
{
    // Forgotten, so that no later split change starts it again.
    const int index = IndexOf(sender());
    // A signal from an object that is not in m_windows has the index -1 and changes nothing.
    if (index >= 0)
        ClearWindow(m_state, index);
}

} // namespace MainView
