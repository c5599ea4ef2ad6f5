/*
 * Runs a module of six event pages on three tabs: four camera event types share the first tab
 * through a type choice and a stacked widget, and alarm inputs and devices have a tab each. The
 * pages are kept by key, and m_nCurrentPageKey names the one whose edits are at stake. A change of
 * tab or camera event type first puts the old view back, asks that page whether it may be left,
 * and moves the key only when it agrees. Changes of user rights or of supported device types are
 * passed on to the pages, which are built on the shared form and so need it set up first.
 */
#include "ui/EventManagement/EventManagement.h"

#include <algorithm>
#include <vector>

#include <QIcon>
#include <QPixmap>
#include <QSplitter>
#include <QStackedWidget>

#include "OrkaGUIToolkit/Core/Singleton.h"
#include "OrkaGUIToolkit/Models/FilterModels.h"
#include "UiDataController/Models/GroupMgrModels.h"
#include "UiDataController/PublicClientController.h"
#include "UiDataController/Widgets/ExpandTreeView.h"
#include "pictures/ControlPanel.h"
#include "pictures/EventManagement.h"
#include "pictures/Icon.h"
#include "pictures/Menu.h"
#include "pictures/Navigate.h"
#include "pictures/Tab.h"
#include "pictures/Tree.h"
#include "ui/MainWindow/ClientRestoreMgr.h"
#include "ui/MainWindow/Common/GroupTree/TreeViewWidget.h"
#include "ui/EventManagement/AlarmInEventConfig.h"
#include "ui/EventManagement/BaseEventConfig.h"
#include "ui/EventManagement/CameraEventConfig.h"
#include "ui/EventManagement/CheckTableWidget.h"
#include "ui/EventManagement/DeviceEventConfig.h"
#include "ui/EventManagement/MotionEventConfig.h"
#include "ui/EventManagement/PirAlarmEventConfig.h"
#include "ui/EventManagement/TamperEventConfig.h"
#include "ui/EventManagement/VILostEventConfig.h"
#include "ui_EventManagement.h"

namespace Orka6300 {

namespace {

const int kTreeFilterRole = 495;
// Compared with the category list from the controller; either of these two values turns the
// monitor linkage on.
const int kDecodingDevice = 1;
const int kCascadingServer = 4;
const char* const kIcons = ":/Orka6300/EventManagement/Images/EventManagement/";

// Callers test the result for null before they use it.
CPublicClientController* Controller() { return OrkaGUIToolkit::CObjectSingleton<CPublicClientController>::Instance(); }

QIcon Icon(const char* name) { return QIcon(QLatin1String(kIcons) + QLatin1String(name)); }

// The sheets of the module, for its tab widget (the form's m_pTabWidget).
const char* const kTabStyle =
    "QTabWidget#m_pTabWidget::pane{top:-1px;}"
    "QTabWidget#m_pTabWidget > OrkaGUIToolkit--CTabBar::tab{"
    "border-image:url(:/Orka6300/Tab/Images/Public/Control/Tab/Tab.png) 4 4 1 4;"
    "border-width:4px 4px 1px 4px;min-width:100px;height:25px;color:black;}"
    "QTabWidget#m_pTabWidget > OrkaGUIToolkit--CTabBar::tab:selected{"
    "border-image:url(:/Orka6300/Tab/Images/Public/Control/Tab/TabSel.png) 4 4 1 4;color:rgb(192,64,64);}";
// Qt style sheets write the :: of a namespaced class as --. Zero height hides the tabs while the
// pages behind them stay reachable through SetCurrentTab.
const char* const kHiddenTabStyle = "QTabWidget#m_pTabWidget > OrkaGUIToolkit--CTabBar::tab{ height:0px; border:0px; }";

} // namespace

CEventManagement::CEventManagement(QWidget* parent) : CLookFrame(&Look, parent), m_ui(new Ui::CEventManagement)
{
    setObjectName(QStringLiteral("CEventManagement"));
    // Styled before the form's widgets exist: a sheet set on the tab widget afterwards restyles every one of them.
    ShowTabBar();
    m_ui->setupUi(this);
    KeepSideColumn({m_ui->m_pSplitterCamera, m_ui->m_pSplitterAlarmIn, m_ui->m_pSplitterDevice}, GetID());
    // After setupUi, because the pages and the action rows use the form's widgets, and before the
    // connections below, whose slots walk the page map.
    CreatePages();
    if (CPublicClientController* controller = Controller()) {
        connect(controller, &CPublicClientController::SignalSupportDeviceTypeUpdated, this,
                &CEventManagement::OnSupportDeviceTypeUpdated);
        // The lambda reads the map when the signal comes, so a page put in later by ReplacePage is
        // reached too.
        connect(controller, &CPublicClientController::SignalUserRightsChanged, this, [this] {
            for (CBaseEventConfig* page : m_mapPages)
                page->FollowRight();
        });
    }

    m_pCameraModel = CameraGroupModelOf(this);
    m_pCameraProxy = new OrkaGUIToolkit::CSortFilterModel(this);
    m_pCameraProxy->setFilterRole(kTreeFilterRole);
    m_pCameraProxy->setDynamicSortFilter(true);
    // The anchors make this an exact match: 0 and 1 pass, while 10 or an empty value does not.
    m_pCameraProxy->setFilterRegularExpression(QStringLiteral("^(0|1)$"));
    // Groups carry no channel type: they stay while one of their cameras does.
    m_pCameraProxy->setRecursiveFilteringEnabled(true);
    m_pCameraProxy->setSourceModel(m_pCameraModel);
    m_ui->m_pCameraTreeViewWidget->SetModel(m_pCameraProxy);
    m_ui->m_pCameraTreeViewWidget->SetLabelText(tr("Camera Group"));

    m_ui->m_pTabWidget->setTabText(0, tr("Camera Event"));
    m_ui->m_pTabWidget->setTabText(1, tr("Alarm Input Event"));
    m_ui->m_pTabWidget->setTabText(2, tr("Device Event"));
    SetTabIcons(0);
    connect(m_ui->m_pTabWidget, &QTabWidget::currentChanged, this, &CEventManagement::OnCurrentTabChanged);

    // The order has to match the pages of the stacked widget, since OnCameraEventTypeChanged uses
    // the stacked page's index as the index in this choice.
    const struct
    {
        const char* text;
        int key;
    } types[] = {{QT_TR_NOOP("Motion Detection"), MotionPageKey},
                 {QT_TR_NOOP("Tampering Alarm"), TamperPageKey},
                 {QT_TR_NOOP("Pir Alarm"), PirPageKey},
                 {QT_TR_NOOP("Video Loss"), VideoLossPageKey}};
    for (const auto& type : types)
        m_ui->m_pComboBoxCameraEventType->addItem(tr(type.text), type.key);
    // Connected once the items are in: the first item added to an empty combo box becomes current,
    // and that would run the slot during construction.
    connect(m_ui->m_pComboBoxCameraEventType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CEventManagement::OnCameraEventTypeChanged);
}

CEventManagement::~CEventManagement()
{
    // The pages were built with the form's pointer, so they are deleted before the form is.
    for (CBaseEventConfig* page : m_mapPages)
        delete page;
    m_mapPages.clear();
    delete m_ui;
}

QString CEventManagement::GetID() { return QStringLiteral("EventManagement"); }

Orka6300::ViewElement CEventManagement::Look()
{
    return PageLook(tr("Event Management"),
                    tr("Configure of alarm, abnormal parameters and linkage actions of the servers."),
                    QStringLiteral("EventManagement"), QStringLiteral("EventManagement"));
}

void CEventManagement::CreatePages()
{
    m_mapPages.insert(TamperPageKey, new CTamperEventConfig(m_ui, this));
    m_mapPages.insert(MotionPageKey, new CMotionEventConfig(m_ui, this));
    m_mapPages.insert(PirPageKey, new CPirAlarmEventConfig(m_ui, this));
    m_mapPages.insert(VideoLossPageKey, new CVILostEventConfig(m_ui, this));
    m_mapPages.insert(AlarmInPageKey, new CAlarmInEventConfig(m_ui, this));
    m_mapPages.insert(DevicePageKey, new CDeviceEventConfig(m_ui, this));

    // Each of the five tables gets these four rows. UpdateMonitorLinkage recognises a table
    // without the monitor row by its count of four, so an action added here has to change that
    // number as well.
    const char* const actions[] = {QT_TR_NOOP("Audio Warning"), QT_TR_NOOP("Email Linkage"), QT_TR_NOOP("EMap Alarm"),
                                   QT_TR_NOOP("Alarm AutoPreview")};
    CCheckTableWidget* const tables[] = {m_ui->m_pTableWidget_AlarmIn_Other, m_ui->m_pTableWidget_Motion_Other,
                                         m_ui->m_pTableWidget_Pir_Other, m_ui->m_pTableWidget_Cover_Other,
                                         m_ui->m_pTableWidget_VILost_Other};
    for (const char* action : actions) {
        for (CCheckTableWidget* table : tables) {
            const int row = table->AddBottomLevelItem();
            table->SetText(row, 0, tr(action));
            table->SetCheckState(row, 0, false);
        }
    }
    // Has to follow the loop above, because the monitor row is added to a table only once its four
    // rows are there.
    UpdateMonitorLinkage();
}

// Takes ownership of the new page, which the destructor later deletes. The old page is deleted
// first, so the one passed in must be a different object; a key with no page yet is fine, as
// deleting null does nothing.
void CEventManagement::ReplacePage(int key, CBaseEventConfig* page)
{
    delete m_mapPages.value(key);
    m_mapPages.insert(key, page);
}

// Without a controller the list stays empty, which switches the monitor linkage off.
void CEventManagement::UpdateMonitorLinkage()
{
    std::vector<int> categories;
    if (CPublicClientController* controller = Controller())
        controller->GetSupportDeviceTypeList(categories);
    UpdateMonitorLinkage(categories);
}

// The flag follows the latest list, but the rows only ever grow. A list holding 1 sets the flag
// and gives each table a fifth row; a second such list finds five rows and skips them; an empty
// list then clears the flag and leaves the fifth row in place.
void CEventManagement::UpdateMonitorLinkage(const std::vector<int>& categories)
{
    m_bMonitorLinkage = std::find(categories.begin(), categories.end(), kDecodingDevice) != categories.end() ||
                        std::find(categories.begin(), categories.end(), kCascadingServer) != categories.end();
    if (!m_bMonitorLinkage)
        return;
    // Added once; never taken away again.
    for (CCheckTableWidget* table :
         {m_ui->m_pTableWidget_AlarmIn_Other, m_ui->m_pTableWidget_Motion_Other, m_ui->m_pTableWidget_Pir_Other,
          m_ui->m_pTableWidget_Cover_Other, m_ui->m_pTableWidget_VILost_Other}) {
        if (table->TopLevelItemCount() != 4)
            continue;
        const int row = table->AddBottomLevelItem();
        table->SetText(row, 0, tr("Warning on Monitor"));
        table->SetCheckState(row, 0, false);
    }
}

// The highlighted icon goes to the tab with the given index, which the callers here use for the
// current tab rather than for the mouse. An index outside 0 to 2 leaves the three icons plain.
void CEventManagement::SetTabIcons(int hovered)
{
    m_ui->m_pTabWidget->setTabIcon(0, Icon(hovered == 0 ? "CameraHover.png" : "Camera.png"));
    m_ui->m_pTabWidget->setTabIcon(1, Icon(hovered == 1 ? "AlarmInputHover.png" : "AlarmImport.png"));
    m_ui->m_pTabWidget->setTabIcon(2, Icon(hovered == 2 ? "DeviceHover.png" : "Device.png"));
}

// True means the change may go ahead, which is also the answer when the current key has no page.
bool CEventManagement::LeavePage(QWidget* parent)
{
    CBaseEventConfig* page = m_mapPages.value(m_nCurrentPageKey);
    return page == nullptr || page->AskToLeave(parent);
}

// The way back from a page key to its tab; the camera event keys share tab 0.
int CEventManagement::TabOfKey(int key) { return key == AlarmInPageKey ? 1 : (key == DevicePageKey ? 2 : 0); }

// Runs after the tab widget has already switched. Going from tab 0 to tab 2, it sets tab 0 again,
// asks, and then either returns to 2 and stores the device key or stays on 0 with the key
// unchanged. When the key does not change, nothing is asked and just the icons are set.
void CEventManagement::OnCurrentTabChanged(int index)
{
    int key = m_nCurrentPageKey;
    switch (index) {
    case 0: {
        // The camera event page the type choice shows, not always the motion page.
        const QVariant shown = m_ui->m_pComboBoxCameraEventType->currentData();
        key = shown.isValid() ? shown.toInt() : MotionPageKey;
        break;
    }
    case 1:
        key = AlarmInPageKey;
        break;
    case 2:
        key = DevicePageKey;
        break;
    default:
        break;
    }
    if (key != m_nCurrentPageKey) {
        // The question is about the edits on screen: their tab stays until the
        // operator lets them go, and for good when he keeps them.
        QTabWidget* tabs = m_ui->m_pTabWidget;
        // Without the blocker, each setCurrentIndex below would enter this slot again and repeat
        // the question.
        const QSignalBlocker block(tabs);
        tabs->setCurrentIndex(TabOfKey(m_nCurrentPageKey));
        if (!LeavePage(this))
            index = tabs->currentIndex();
        else
            m_nCurrentPageKey = key;
        tabs->setCurrentIndex(index);
    }
    // By now the index is the tab really shown, so the icons are right after a refused change too.
    SetTabIcons(index);
}

void CEventManagement::OnCameraEventTypeChanged(int index)
{
    {
        // As a tab change: the event type on screen (a choice's index is its
        // stacked page's) stays while asked about, and when its edits are kept.
        QComboBox* types = m_ui->m_pComboBoxCameraEventType;
        // Lives only in this inner block, so the choice sends its signals again once its index is
        // settled.
        const QSignalBlocker block(types);
        types->setCurrentIndex(m_ui->m_pStackedWidgetCameraEvent->currentIndex());
        if (!LeavePage(this))
            return;
        types->setCurrentIndex(index);
    }
    // Changed only after LeavePage has agreed, because LeavePage uses this key to find the page
    // being left.
    m_nCurrentPageKey = static_cast<int>(m_ui->m_pComboBoxCameraEventType->itemData(index).toUInt());
    // Keys 0 and 1 are swapped: key 0 shows stacked page 1 and key 1 shows page 0, while 2 and 3
    // keep their number. The range test below guards the array index.
    const int stacked[] = {1, 0, 2, 3}; // by key
    if (m_nCurrentPageKey < 0 || m_nCurrentPageKey > VideoLossPageKey)
        return;
    m_ui->m_pStackedWidgetCameraEvent->setCurrentIndex(stacked[m_nCurrentPageKey]);
    CBaseEventConfig* page = m_mapPages.value(m_nCurrentPageKey);
    const QModelIndex current = m_ui->m_pCameraTreeViewWidget->GetView()->currentIndex();
    // The tree's selection has not moved, so the newly shown page is handed the current camera
    // here. The slot is looked up by name at run time: renaming it in a page still compiles, but
    // the call then fails with just a warning.
    QMetaObject::invokeMethod(page, "OnTreeIndexChanged", Q_ARG(QModelIndex, current));
}

bool CEventManagement::AskLeave() { return LeavePage(parentWidget()); }

// Starts the area preview of the two pages that OnTabRemoved stops; a page added to one list
// belongs in the other.
void CEventManagement::OnTabShown()
{
    for (int key : {MotionPageKey, TamperPageKey})
        m_mapPages.value(key)->StartAreaPreview();
}

void CEventManagement::OnTabRemoved()
{
    for (int key : {MotionPageKey, TamperPageKey})
        m_mapPages.value(key)->StopAreaPreview();
}

void CEventManagement::OnUserLogin()
{
    for (CBaseEventConfig* page : m_mapPages)
        page->UpdateOperRight();
}

// The linkage flag and rows are brought up to date first, so the pages refresh their rights with
// those in place.
void CEventManagement::OnSupportDeviceTypeUpdated()
{
    UpdateMonitorLinkage();
    OnUserLogin();
}

// Replaces the whole sheet of this widget, as ShowTabBar does, so the two undo each other and a
// rule set elsewhere on the widget is lost.
void CEventManagement::HideTabBar() { setStyleSheet(QLatin1String(kHiddenTabStyle)); }

void CEventManagement::ShowTabBar() { setStyleSheet(QLatin1String(kTabStyle)); }

int CEventManagement::GetCurrentTabIndex() const { return m_ui->m_pTabWidget->currentIndex(); }

// Setting the index the widget already has sends no signal, so the slot is called directly to
// cover that case. After a real change it runs a second time, finds the key already stored and
// just sets the icons again.
void CEventManagement::SetCurrentTab(int index)
{
    m_ui->m_pTabWidget->setCurrentIndex(index);
    // Unless the edits of the page left kept the tab where it was.
    if (m_ui->m_pTabWidget->currentIndex() == index)
        OnCurrentTabChanged(index);
}

} // namespace Orka6300
