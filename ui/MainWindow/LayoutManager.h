#pragma once

// Where the parts of the frames and title bars go, the tab bar's style and
// place, and the control panel widget: a layout plug-in's objects where the
// client configuration names one, the built-in defaults otherwise.

#include <QMap>
#include <QPointer>
#include <QtPlugin>

#include "OrkaGUIToolkit/Core/Singleton.h"

class QMenu;
class QWidget;

namespace OrkaGUIToolkit {
class CMenuBar;
}

namespace Orka6300 {

class IControlPanelManager;
class CPanelFrame;

// Keys of the frame parts, title menus and title parts.
enum MainFramePartKey
{
    FramePartTitle = 1,
    FramePartTopFrame = 2,
    FramePartPageStack = 3
};
enum TitleMenuKey
{
    TitleMenuFile = 1,
    TitleMenuSystem = 2,
    TitleMenuView = 3,
    TitleMenuTools = 4,
    TitleMenuHelp = 5
};
enum TitlePartKey
{
    TitlePartLabel = 2,
    TitlePartUserFrame = 3,
    TitlePartStatus = 4,
    TitlePartClock = 5,
    TitlePartButtons = 6
};

class IClientMainWindowAPI
{
public:
    virtual ~IClientMainWindowAPI() = default;
    virtual void LayoutMainFrame(QWidget* frame, QMap<int, QWidget*> parts) = 0;
    virtual void LayoutAuxiliaryFrame(QWidget* frame, QMap<int, QWidget*> parts) = 0;
};

class IClientTitleAPI
{
public:
    virtual ~IClientTitleAPI() = default;
    virtual void SetMenus(QMap<int, QMenu*> menus) = 0;
    virtual void LayoutMainTitle(QWidget* title, QMap<int, QWidget*> parts) = 0;
    virtual void LayoutAuxiliaryTitle(QWidget* title, QMap<int, QWidget*> parts) = 0;
};

class IClientTabSceneAPI
{
public:
    virtual ~IClientTabSceneAPI() = default;
    virtual int GetTabStyle() = 0;
    virtual int GetTabBarPosition() = 0;
};

class IClientControlPanelAPI
{
public:
    virtual ~IClientControlPanelAPI() = default;
    virtual QWidget* GetWidget() = 0;
    virtual void OnCreated() = 0;
    virtual void ReleaseWidget() = 0;
    virtual void SetControlPanelManager(IControlPanelManager* manager) = 0;
};

// The root object of a layout plug-in.
class ILayoutPlugin
{
public:
    virtual ~ILayoutPlugin() = default;
    virtual QString GetName() = 0;
    virtual IClientMainWindowAPI* GetMainWindowAPI() = 0;
    virtual IClientTitleAPI* GetTitleAPI() = 0;
    virtual IClientTabSceneAPI* GetTabSceneAPI() = 0;
    virtual IClientControlPanelAPI* GetControlPanelAPI() = 0;
};

class CDefaultClientMainWindowAPI : public IClientMainWindowAPI
{
public:
    void LayoutMainFrame(QWidget* frame, QMap<int, QWidget*> parts) override;
    void LayoutAuxiliaryFrame(QWidget* frame, QMap<int, QWidget*> parts) override;
};

class CDefaultClientTitleAPI : public IClientTitleAPI
{
public:
    CDefaultClientTitleAPI();
    void SetMenus(QMap<int, QMenu*> menus) override;
    void LayoutMainTitle(QWidget* title, QMap<int, QWidget*> parts) override;
    void LayoutAuxiliaryTitle(QWidget* title, QMap<int, QWidget*> parts) override;

private:
    OrkaGUIToolkit::CMenuBar* MenuBar();

    // Goes with the title it was given to; a later title gets a new one.
    QPointer<OrkaGUIToolkit::CMenuBar> m_menuBar;
};

class CDefaultClientTabSceneAPI : public IClientTabSceneAPI
{
public:
    int GetTabStyle() override { return 2; }
    int GetTabBarPosition() override { return 0; }
};

class CDefaultClientControlPanelAPI : public IClientControlPanelAPI
{
public:
    CDefaultClientControlPanelAPI();
    QWidget* GetWidget() override;
    void OnCreated() override {}
    void ReleaseWidget() override;
    void SetControlPanelManager(IControlPanelManager* manager) override;

private:
    CPanelFrame* m_panel;
};

class CLayoutManager : public OrkaGUIToolkit::CUiSingleton<CLayoutManager>
{
public:
    CLayoutManager();
    ~CLayoutManager() override;

    virtual IClientMainWindowAPI* GetMainWindowAPI();
    virtual IClientTitleAPI* GetTitleAPI();
    virtual IClientTabSceneAPI* GetTabSceneAPI();
    virtual IClientControlPanelAPI* GetControlPanelAPI();

    // Loads the plug-in of client configuration item 7 from
    // "<program folder>/plugins/layouts/"; once until unloaded.
    void LoadLayoutPlugin();
    void UnloadLayoutPlugin();
    bool IsLoaded() const { return m_loaded; }

private:
    bool m_loaded;
    IClientMainWindowAPI* m_mainWindowAPI;
    IClientTitleAPI* m_titleAPI;
    IClientTabSceneAPI* m_tabSceneAPI;
    IClientControlPanelAPI* m_controlPanelAPI;
};

} // namespace Orka6300

#define ILayoutPlugin_iid "com.ILayoutPlugin/1.0"
Q_DECLARE_INTERFACE(Orka6300::ILayoutPlugin, ILayoutPlugin_iid)
