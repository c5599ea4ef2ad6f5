#pragma once

// The module store: the system's own pages, created at the user-interface
// start or, when registered with their look, when first asked for, and the
// pages of application plug-ins, found by (FrameID, PluginPID). The element
// manager describes every page for the control panel and the menus (a page not
// made yet by its look) and keeps the tab-order list and the auxiliary screens.

#include <functional>
#include <string>
#include <vector>

#include <QList>
#include <QPair>
#include <QPixmap>
#include <QString>

#include "OrkaGUIToolkit/Core/Singleton.h"
#include "ui/MainWindow/State/MainWindowState.h"

class IClientAppPluginAPI;
class IClientWidgetFactory;

namespace orka6300 {
class IAbstractWidget;
}

namespace Orka6300 {

struct ViewElement
{
    QString frameId;
    QString pluginPid;
    QString title;
    QString description;
    QPixmap controlPanelIcon;
    QString navigateTitle;
    QPixmap navigateIcon;
    QString menuTitle;
    QPixmap menuIcon;
};

struct ModuleEntry
{
    orka6300::IAbstractWidget* module = nullptr;
    QString pluginPid;
};

// Makes one of the own pages whose module lives above the main window.
typedef std::function<orka6300::IAbstractWidget*()> ModuleMaker;
// What the control panel, the menus and the tabs show of an own page, known
// without making it (the texts in the language of the moment).
typedef std::function<ViewElement()> ModuleLook;

// The loaded application plug-ins in load order, with their drag flags.
typedef std::function<void(std::vector<IClientAppPluginAPI*>&, std::vector<int>&)> AppPluginSource;

class CViewStoregeManager : public OrkaGUIToolkit::CUiSingleton<CViewStoregeManager>
{
public:
    CViewStoregeManager();
    ~CViewStoregeManager() override;

    // The own pages in their fixed order: each from its registered maker,
    // else the built-in page when there is one, but for those registered with
    // their look; then the plug-ins' default pages.
    void CreateModules();
    // The maker of the own page with that FrameID (replaces an earlier one).
    // With a look the page is made when first asked for (FindModule).
    void RegisterOwnModule(const QString& frameId, ModuleMaker maker, ModuleLook look = ModuleLook());
    void AddModule(orka6300::IAbstractWidget* module, const QString& pluginPid);
    bool HasModule(orka6300::IAbstractWidget* module, const QString& pluginPid) const;
    // The page, made on demand: an own page registered with its look (told
    // OnCreated, and OnUserLogin after a login), a plug-in's page.
    orka6300::IAbstractWidget* FindModule(const QString& frameId, const QString& pluginPid);
    // The looks of the own pages not made yet, in registration order.
    QList<ViewElement> GetUnmadeLooks() const;
    void GetModules(std::vector<orka6300::IAbstractWidget*>& modules) const;
    void GetModuleEntries(QList<ModuleEntry>& entries) const;
    void NotifyCreated();
    // Tells the pages made that a user logged in, and the pages made later when they are made.
    void NotifyUserLogin();
    void ReleaseWidgets();
    void NotifyPluginsMainWindowCreated();
    void NotifyPluginsClosing();
    // Deletes the own pages (empty PluginPID) and forgets the plug-ins' pages;
    // the pages not made yet are not made any more.
    void ReleaseOwnModules();

    // The plug-in manager's application plug-ins by default; tests set their own.
    void SetAppPluginSource(AppPluginSource source);
    void GetAppPlugins(std::vector<IClientAppPluginAPI*>& plugins, std::vector<int>& dragFlags) const;
    // The loaded application plug-in with that ID, or null.
    IClientAppPluginAPI* FindAppPlugin(const std::string& id) const;

    static QString PluginPid(IClientAppPluginAPI* plugin);

private:
    struct OwnModule
    {
        QString frameId;
        ModuleMaker make;
        ModuleLook look; // set: made when first asked for
    };
    const OwnModule* FindOwnModule(const QString& frameId) const;

    QList<ModuleEntry> m_entries;
    AppPluginSource m_pluginSource;
    QList<OwnModule> m_makers;
    bool m_loggedIn = false;
};

struct AuxiliaryScreenEntry
{
    QString pluginPid;
    QString text;
    QPixmap icon;
};

class CViewElementManager : public OrkaGUIToolkit::CUiSingleton<CViewElementManager>
{
public:
    CViewElementManager();
    ~CViewElementManager() override;

    void Init();
    void Uninit();
    void AddElement(orka6300::IAbstractWidget* module, const QString& pluginPid);
    const ViewElement* FindElement(const QString& frameId, const QString& pluginPid) const;
    // 0: the plug-ins' pages; 1: the own management pages. False for others.
    bool GetElementsByCategory(int category, QList<ViewElement>& elements) const;
    void GetTabOrder(QList<TabOrderEntry>& order) const;
    bool GetDragFlag(const QString& frameId, const QString& pluginPid) const;
    void GetAuxiliaryScreens(QList<AuxiliaryScreenEntry>& screens) const;

    void LoadElements();
    void LoadTabOrder();
    void LoadAuxiliaryScreens();

private:
    QList<ViewElement> m_elements;
    QList<TabOrderEntry> m_tabOrder;
    QList<AuxiliaryScreenEntry> m_auxiliaryScreens;
};

} // namespace Orka6300
