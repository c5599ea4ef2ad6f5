#pragma once

// Fake pages, a fake application plug-in and the services the frame asks.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <QDialog>
#include <gtest/gtest.h>

#include "controller/plugin/PluginAPI.h"
#include "logical/Config/UserConfig.h"
#include "logical/Delegate/GroupInterfaces.h"
#include "logical/Delegate/ServerInterfaces.h"
#include "logical/Local/LocalLogInterface.h"
#include "ui/MainWindow/AlarmPanel.h"
#include "ui/MainWindow/BaseFrame.h"
#include "ui/MainWindow/ClientWidgetFactory.h"
#include "ui/MainWindow/SystemOptionDialogMaker.h"
#include "ui/MainWindow/ViewStoregeManager.h"

namespace Orka6300 {
class CMainWindow;
}

namespace mainwintest {

// Every page's ID while it lives.
std::set<std::string>& LivePages();

class CFakePage : public Orka6300::CBaseFrame
{
public:
    explicit CFakePage(const QString& id, const QString& title = QString());
    ~CFakePage() override;

    QString GetID() override { return m_id; }
    QString GetTitle() override { return m_title; }
    QString GetDescription() override { return m_title + QStringLiteral(" page"); }
    QPixmap GetControlPanelIcon() override { return QPixmap(); }
    QString GetNavigateTitle() override { return m_title; }
    QPixmap GetNavigateIcon() override { return QPixmap(); }
    QString GetMenuTitle() override { return m_title; }
    QPixmap GetMenuIcon() override { return QPixmap(); }
    QWidget* GetWidget() override { return m_hasWidget ? this : nullptr; }
    void OnCreated() override { ++created; }
    void OnTabShown() override { ++shown; }
    void OnTabRemoved() override { ++removed; }
    void OnUserLogin() override { ++logins; }
    // Never busy for its unsaved changes: they are asked about in AskLeave.
    bool IsBusy() override
    {
        ++busyAsked;
        return busy;
    }
    void StopBusy() override { ++stopped; }
    QString GetBusyText() override { return QStringLiteral("Exporting. "); }
    void ReleaseWidget() override { ++released; }
    // A page with unsaved changes asks its save question here, as the record
    // schedule does; answered with Cancel when `keep` is set, which asks nothing.
    bool AskLeave() override;

    bool m_hasWidget = true;
    bool keep = false;
    bool busy = false;
    bool modified = false;
    int leaveAsked = 0;
    int busyAsked = 0;
    int created = 0;
    int logins = 0;
    int shown = 0;
    int removed = 0;
    int stopped = 0;
    int released = 0;

private:
    QString m_id;
    QString m_title;
};

// The docked alarm panel's place: the page "AlarmEvent" with the signals the
// main window connects.
class CFakeAlarmPanel : public CFakePage, public IAlarmPanel
{
    Q_OBJECT

public:
    CFakeAlarmPanel() : CFakePage(QStringLiteral("AlarmEvent"), QStringLiteral("Alarm Event")) {}
    bool IsExpanded() const override { return expanded; }
    bool expanded = false;

signals:
    void SignalRaise(bool raised);
    void SignalShowMaxSize();
    void SignalCloseAlarmFromTab();
};

// Registers the fake alarm panel as the store's own "AlarmEvent" module.
void RegisterFakeAlarmPanel(Orka6300::CViewStoregeManager* store);

// A page that is a dialog, built on demand and dropped by ReleaseWidget.
class CDialogPage : public orka6300::IAbstractWidget, public Orka6300::ISystemOptionDialogMaker
{
public:
    QString GetID() override { return QStringLiteral("SystemOption"); }
    QString GetTitle() override { return QStringLiteral("System Option"); }
    QString GetDescription() override { return QString(); }
    QPixmap GetControlPanelIcon() override { return QPixmap(); }
    QString GetNavigateTitle() override { return GetTitle(); }
    QPixmap GetNavigateIcon() override { return QPixmap(); }
    QString GetMenuTitle() override { return GetTitle(); }
    QPixmap GetMenuIcon() override { return QPixmap(); }
    QWidget* GetWidget() override;
    void OnCreated() override {}
    void OnTabShown() override {}
    void OnTabRemoved() override {}
    void OnUserLogin() override {}
    bool IsBusy() override { return false; }
    void StopBusy() override {}
    QString GetBusyText() override { return QString(); }
    void ReleaseWidget() override;
    // The frame's e-mail settings request: a dialog named after its page.
    QDialog* CreateSystemOptionDialog(QWidget* parent, int page) override;

    QDialog* dialog = nullptr;
    int built = 0;
    int madeForFrame = 0;
};

class CFakeFactory : public IClientWidgetFactory
{
public:
    orka6300::IAbstractWidget* GetDefaultWidget() override { return defaultPage; }
    orka6300::IAbstractWidget* CreateWidget(const std::string& frameId) override;
    QString GetAuxiliaryScreenText() override { return auxiliaryText; }
    QPixmap GetAuxiliaryScreenIcon() override { return QPixmap(); }
    void OnMainWindowCreated() override { ++windowCreated; }
    void OnMainWindowClosing() override;

    CFakePage* defaultPage = nullptr;
    std::vector<std::string> asked;
    std::vector<CFakePage*> made;
    QString auxiliaryText;
    int windowCreated = 0;
    int windowClosing = 0;
    // Whether the plug-in's pages had left every frame when it was told of the close.
    bool pagesDetachedAtClosing = false;
};

class CFakeAppPlugin : public IClientAppPluginAPI
{
public:
    explicit CFakeAppPlugin(const std::string& pid) : m_pid(pid) {}
    std::string GetPluginID() override { return m_pid; }
    void SetGroupManager(orka6300::IGroupManager*) override {}
    void SetAlarmCenter(orka6300::IAlarmCenter*) override {}
    void SetSystemManager(orka6300::ISystemManager*) override {}
    void SetLocalDataManager(orka6300::ILocalDataManager*) override {}
    void SetViewManager(orka6300::IViewManager*) override {}
    void SetStorageServerManager(orka6300::IStorageServerManager*) override {}
    void SetEncodeDeviceManager(orka6300::IAbstractEncodeDeviceManager*) override {}
    void SetDecodeDeviceManager(orka6300::IAbstractDecodeDeviceManager*) override {}
    void SetCascadingServerManager(orka6300::IAbstractCascadingServerManager*) override {}
    orka6300::IManagerPluginDatabase* GetFileProvider() override { return nullptr; }
    bool Prepare() override { return true; }
    void Release() override {}
    void Start() override {}
    void Stop() override {}
    IClientWidgetFactory* GetWidgetFactory() override { return factory; }

    CFakeFactory* factory = nullptr;

private:
    std::string m_pid;
};

// The current user's rights and the system log rows written.
class CFakeServices : public orka6300::ISystemManager,
                      public orka6300::ILocalDataManager,
                      public orka6300::IUserConfig,
                      public orka6300::ILogcalLog
{
public:
    orka6300::IUserConfig* GetUserConfig() override { return this; }
    orka6300::ISystemConfig* GetSystemConfig() override { return nullptr; }
    orka6300::IEmailConfig* GetEmailConfig() override { return nullptr; }
    orka6300::IJoystickConfig* GetJoystickConfig() override { return nullptr; }
    orka6300::IKeyboardConfig* GetKeyboardConfig() override { return nullptr; }
    orka6300::ILocalFile* GetLocalFile() override { return nullptr; }
    orka6300::ILogcalLog* GetLocalLog() override { return this; }
    bool HasPermission(int type, int, int, const std::string&) override { return rights.count(type) != 0; }
    bool GetCurrentUserInfo(int& id, std::string& name, int& role) override;
    bool AddObserver(orka6300::CUserConfigObserver*) override { return true; }
    bool RemoveObserver(orka6300::CUserConfigObserver*) override { return true; }
    bool RemoveObserverAndWait(orka6300::CUserConfigObserver*) override { return true; }
    bool InsertAlarmLog(const CAlarmLogRecord&) override { return true; }
    bool InsertOperationLog(const COperationLogRecord& log) override
    {
        operationLogs.push_back(log);
        return true;
    }
    bool InsertSystemLog(const CSystemLogRecord& log) override;

    std::set<int> rights;
    std::vector<int> systemLogs;
    std::vector<COperationLogRecord> operationLogs;
};

CFakeServices& Services();

// Groups with their element counts: cameras, alarm inputs, decode outputs;
// and cameras looked up by ID.
class CFakeGroups : public orka6300::IGroupManager
{
public:
    struct Counts
    {
        int cameras = 0;
        int alarmInputs = 0;
        int decodeOutputs = 0;
    };
    std::map<int, Counts> groups;
    std::map<int, orka6300::ICamera*> cameras;

    bool GetGroupInfoList(std::vector<GroupIdName>& list) override
    {
        list.clear();
        for (const auto& group : groups)
            list.emplace_back(group.first, "Group");
        return true;
    }
    bool GetGroupInfo(GroupIdName&, int) override { return false; }
    orka6300::IGroup* GetGroup(int) override { return nullptr; }
    bool GetGroupList(std::vector<orka6300::IGroup*>&) override { return false; }
    bool ReleaseGroup(orka6300::IGroup*) override { return false; }
    bool GetCameraInfoList(std::vector<orka6300::CameraStruct>& list, int groupID) override
    {
        list.assign(groups[groupID].cameras, orka6300::CameraStruct());
        return true;
    }
    bool GetCameraInfo(orka6300::CameraStruct& info, int id) override
    {
        auto it = cameras.find(id);
        if (it == cameras.end())
            return false;
        info = it->second->GetCameraInfo();
        return true;
    }
    orka6300::ICamera* GetCamera(int id) override
    {
        auto it = cameras.find(id);
        return it == cameras.end() ? nullptr : it->second;
    }
    bool GetCameraList(std::vector<orka6300::ICamera*>&, int) override { return false; }
    bool ReleaseCamera(orka6300::ICamera*) override { return false; }
    bool GetAlarmInputInfoList(std::vector<orka6300::AlarmInputStruct>& list, int groupID) override
    {
        list.assign(groups[groupID].alarmInputs, orka6300::AlarmInputStruct());
        return true;
    }
    bool GetAlarmInputInfo(orka6300::AlarmInputStruct&, int) override { return false; }
    orka6300::IAlarmInput* GetAlarmInput(int) override { return nullptr; }
    bool GetAlarmInputList(std::vector<orka6300::IAlarmInput*>&, int) override { return false; }
    bool ReleaseAlarmInput(orka6300::IAlarmInput*) override { return false; }
    bool GetDecodeOutputInfoList(std::vector<orka6300::DecodeOutputStruct>& list, int groupID) override
    {
        list.assign(groups[groupID].decodeOutputs, orka6300::DecodeOutputStruct());
        return true;
    }
    bool GetDecodeOutputInfo(orka6300::DecodeOutputStruct&, int) override { return false; }
    orka6300::IDecodeOutput* GetDecodeOutput(int) override { return nullptr; }
    bool GetDecodeOutputList(std::vector<orka6300::IDecodeOutput*>&, int) override { return false; }
    bool ReleaseDecodeOutput(orka6300::IDecodeOutput*) override { return false; }
    bool AddObserver(orka6300::IGroupManagerObserver*) override { return true; }
    bool RemoveObserver(orka6300::IGroupManagerObserver*) override { return true; }
    bool RemoveObserverAndWait(orka6300::IGroupManagerObserver*) override { return true; }
};

// The data controller over the fake services and `groups`, the module store
// with the plug-ins of `source` and the modules `addModules` adds, and the
// main window, shown past its start's first-use guide check. The docked
// alarm panel is the fake unless `alarmPanel` makes one.
Orka6300::CMainWindow* StartMainWindow(orka6300::IGroupManager* groups, Orka6300::AppPluginSource source,
                                       const std::function<void(Orka6300::CViewStoregeManager*)>& addModules = {},
                                       const Orka6300::ModuleMaker& alarmPanel = {});

// Ends main windows as the program's user interface does: the store's own
// pages released (shown or not), then the windows in the order given, and
// the manager left without a main window.
void EndMainWindows(const std::vector<Orka6300::CMainWindow**>& windows);

// The main window shell a test file shares: made at its first use, and its
// windows (`Shell::Windows()`, in the order they end) ended after the last
// test. Register it once with ::testing::AddGlobalTestEnvironment.
template <class Shell>
class CSharedShell : public ::testing::Environment
{
public:
    static Shell& Get()
    {
        if (s_shell == nullptr)
            s_shell = new Shell;
        return *s_shell;
    }
    void TearDown() override
    {
        if (s_shell != nullptr)
            EndMainWindows(s_shell->Windows());
    }

private:
    static inline Shell* s_shell = nullptr;
};

// Runs the action on the next modal dialog that opens (from a timer).
void OnNextModal(std::function<void(QDialog*)> action);

} // namespace mainwintest
