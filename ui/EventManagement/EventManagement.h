#pragma once

// The "Event Management" module: one form with three tabs ("Camera Event"
// with its four event types, "Alarm Input Event", "Device Event") over six
// event pages that do the device work themselves. The module keeps the page
// the operator works on, asks about unsaved changes whenever the operator
// leaves a page, a tab or the module, offers "Warning on Monitor" when the
// installation has decoding devices or cascading servers, and passes logins
// and tab visibility on to the pages.

#include <vector>

#include <QMap>

#include "ui/MainWindow/BaseFrame.h"
#include "ui/MainWindow/ViewStoregeManager.h"

class CBaseEventConfig;
class CEncodeGroupMgrModel;
class QWidget;

namespace OrkaGUIToolkit {
class CSortFilterModel;
}
namespace Ui {
class CEventManagement;
}

namespace Orka6300 {

// Page keys, also the data of the event type choice.
enum EventPageKey
{
    TamperPageKey = 0,
    MotionPageKey = 1,
    PirPageKey = 2,
    VideoLossPageKey = 3,
    AlarmInPageKey = 4,
    DevicePageKey = 5
};

class CEventManagement : public CLookFrame
{
    Q_OBJECT

public:
    explicit CEventManagement(QWidget* parent = nullptr);
    ~CEventManagement() override;

    // What the control panel, the menus and the tab show of the page, also before it is made
    // (the store sets the FrameID).
    static Orka6300::ViewElement Look();

    QString GetID() override;
    void OnCreated() override {}
    void OnTabShown() override;
    void OnTabRemoved() override;
    void OnUserLogin() override;
    // Never busy: unsaved changes are asked about by AskLeave.
    bool IsBusy() override { return false; }
    void StopBusy() override {}
    QString GetBusyText() override { return QString(); }
    void ReleaseWidget() override {}
    // Leaving with the current page's unsaved changes: "Save", "Don't Save"
    // (restored) or "Cancel" (kept, and the module stays); a save that fails
    // keeps them too.
    bool AskLeave() override;

    // For a host that embeds the module.
    void HideTabBar();
    void ShowTabBar();
    int GetCurrentTabIndex() const;
    void SetCurrentTab(int index);

    int GetCurrentPageKey() const { return m_nCurrentPageKey; }
    CBaseEventConfig* GetPage(int key) const { return m_mapPages.value(key); }
    bool IsMonitorLinkage() const { return m_bMonitorLinkage; }
    Ui::CEventManagement* GetForm() const { return m_ui; }
    // "Warning on Monitor" offered when the supported device categories
    // hold decoding devices or cascading servers.
    void UpdateMonitorLinkage(const std::vector<int>& categories);
    // Puts a page in the key's place; the page it replaces is deleted. The
    // module owns the page from then on.
    void ReplacePage(int key, CBaseEventConfig* page);

public slots:
    void OnCurrentTabChanged(int index);
    void OnCameraEventTypeChanged(int index);
    void OnSupportDeviceTypeUpdated();

private:
    void CreatePages();
    void UpdateMonitorLinkage();
    // The current page's unsaved changes asked about (see CBaseEventConfig::AskToLeave);
    // false when they stay, and the operator with them.
    bool LeavePage(QWidget* parent);
    // The tab that shows a page key.
    static int TabOfKey(int key);
    void SetTabIcons(int hovered);

    Ui::CEventManagement* m_ui;
    int m_nCurrentPageKey = MotionPageKey;
    QMap<int, CBaseEventConfig*> m_mapPages;
    bool m_bMonitorLinkage = false;
    CEncodeGroupMgrModel* m_pCameraModel = nullptr;
    OrkaGUIToolkit::CSortFilterModel* m_pCameraProxy = nullptr;
};

} // namespace Orka6300
