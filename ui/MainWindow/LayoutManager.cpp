/*
 * Arranges widgets made elsewhere into frames and title bars, and hands out the four interfaces
 * through which callers ask for this. Each getter decides for itself at every call between the
 * plug-in's object and a built-in default, so a plug-in may supply only some of them.
 * LoadLayoutPlugin therefore has to run before frames and titles are built, as those already
 * arranged are not redone.
 */
#include "ui/MainWindow/LayoutManager.h"

#include <QMenu>
#include <QVBoxLayout>

#include "OrkaGUIToolkit/Core/FileUtil.h"
#include "OrkaGUIToolkit/Widgets.h"
#include "UiDataController/ClientConfigManager.h"
#include "ui/MainWindow/ControlPanel.h"

namespace Orka6300 {

namespace {

void LayoutFrame(QWidget* frame, const QMap<int, QWidget*>& parts)
{
    if (frame == nullptr)
        return;
    // The layout installs itself on the frame, which must not have one yet; this is a one-time
    // step per frame. The margins leave one pixel free at the left, right and bottom but none
    // above the title.
    auto* layout = new QVBoxLayout(frame);
    layout->setSpacing(0);
    layout->setContentsMargins(1, 0, 1, 1);
    // This list sets the order from top to bottom. A part missing from the map is skipped without
    // a gap.
    for (int key : {FramePartTitle, FramePartTopFrame, FramePartPageStack}) {
        if (parts.contains(key))
            layout->addWidget(parts.value(key));
    }
}

OrkaGUIToolkit::CHBoxLayout* TitleLayout(QWidget* title)
{
    auto* layout = new OrkaGUIToolkit::CHBoxLayout(title);
    layout->SetLayoutContentsMargins(1, 0, 4, 0);
    layout->SetLayoutSpacing(0);
    return layout;
}

} // namespace

void CDefaultClientMainWindowAPI::LayoutMainFrame(QWidget* frame, QMap<int, QWidget*> parts)
{
    LayoutFrame(frame, parts);
}

void CDefaultClientMainWindowAPI::LayoutAuxiliaryFrame(QWidget* frame, QMap<int, QWidget*> parts)
{
    LayoutFrame(frame, parts);
}

CDefaultClientTitleAPI::CDefaultClientTitleAPI() : m_menuBar(new OrkaGUIToolkit::CMenuBar) {}

OrkaGUIToolkit::CMenuBar* CDefaultClientTitleAPI::MenuBar()
{
    // The pointer turns null when Qt deletes the bar along with its title. The replacement starts
    // empty, so SetMenus has to be called again for it.
    if (m_menuBar == nullptr)
        m_menuBar = new OrkaGUIToolkit::CMenuBar;
    return m_menuBar;
}

void CDefaultClientTitleAPI::SetMenus(QMap<int, QMenu*> menus)
{
    // Walks the keys from 1 to 5, which fixes the menu order. A menu under a key outside that
    // range is not added.
    for (int key = TitleMenuFile; key <= TitleMenuHelp; ++key) {
        if (menus.contains(key))
            MenuBar()->addMenu(menus.value(key));
    }
}

void CDefaultClientTitleAPI::LayoutMainTitle(QWidget* title, QMap<int, QWidget*> parts)
{
    if (title == nullptr)
        return;
    OrkaGUIToolkit::CHBoxLayout* layout = TitleLayout(title);
    layout->addWidget(MenuBar());
    if (parts.contains(TitlePartLabel))
        layout->AddItem(new OrkaGUIToolkit::CWidgetItem(parts.value(TitlePartLabel), Qt::AlignCenter), 1);
    if (parts.contains(TitlePartUserFrame)) {
        layout->addWidget(parts.value(TitlePartUserFrame));
        // The fixed gap of 5 pixels is added together with its part, so an absent part leaves no
        // space behind.
        layout->addSpacerItem(new QSpacerItem(5, 1, QSizePolicy::Fixed, QSizePolicy::Minimum));
    }
    if (parts.contains(TitlePartStatus)) {
        layout->addWidget(parts.value(TitlePartStatus));
        layout->addSpacerItem(new QSpacerItem(5, 1, QSizePolicy::Fixed, QSizePolicy::Minimum));
    }
    if (parts.contains(TitlePartClock))
        layout->addWidget(parts.value(TitlePartClock));
    if (parts.contains(TitlePartButtons))
        layout->addWidget(parts.value(TitlePartButtons));
}

void CDefaultClientTitleAPI::LayoutAuxiliaryTitle(QWidget* title, QMap<int, QWidget*> parts)
{
    if (title == nullptr)
        return;
    OrkaGUIToolkit::CHBoxLayout* layout = TitleLayout(title);
    if (parts.contains(TitlePartLabel))
        layout->AddItem(new OrkaGUIToolkit::CWidgetItem(parts.value(TitlePartLabel), Qt::AlignCenter), 1);
    if (parts.contains(TitlePartButtons)) {
        // The expanding spacer takes up free width and so keeps the buttons at the right end even
        // when no label is given.
        layout->addSpacerItem(new QSpacerItem(5, 1, QSizePolicy::Expanding, QSizePolicy::Minimum));
        layout->addWidget(parts.value(TitlePartButtons));
    }
}

CDefaultClientControlPanelAPI::CDefaultClientControlPanelAPI() : m_panel(new CPanelFrame) {}

QWidget* CDefaultClientControlPanelAPI::GetWidget() { return m_panel; }

void CDefaultClientControlPanelAPI::ReleaseWidget()
{
    // Deletes the panel immediately. From then on GetWidget returns null and
    // SetControlPanelManager does nothing, since no new panel is made here.
    delete m_panel;
    m_panel = nullptr;
}

void CDefaultClientControlPanelAPI::SetControlPanelManager(IControlPanelManager* manager)
{
    if (m_panel != nullptr)
        m_panel->SetControlPanelManager(manager);
}

CLayoutManager::CLayoutManager()
    : m_loaded(false), m_mainWindowAPI(nullptr), m_titleAPI(nullptr), m_tabSceneAPI(nullptr), m_controlPanelAPI(nullptr)
{}

CLayoutManager::~CLayoutManager() = default;

IClientMainWindowAPI* CLayoutManager::GetMainWindowAPI()
{
    if (m_mainWindowAPI != nullptr)
        return m_mainWindowAPI;
    static CDefaultClientMainWindowAPI fallback;
    return &fallback;
}

IClientTitleAPI* CLayoutManager::GetTitleAPI()
{
    if (m_titleAPI != nullptr)
        return m_titleAPI;
    // Created at the first call that needs it and kept until the program ends. Its constructor
    // makes a menu bar, so the QApplication must exist by then.
    static CDefaultClientTitleAPI fallback;
    return &fallback;
}

IClientTabSceneAPI* CLayoutManager::GetTabSceneAPI()
{
    if (m_tabSceneAPI != nullptr)
        return m_tabSceneAPI;
    static CDefaultClientTabSceneAPI fallback;
    return &fallback;
}

IClientControlPanelAPI* CLayoutManager::GetControlPanelAPI()
{
    if (m_controlPanelAPI != nullptr)
        return m_controlPanelAPI;
    // The first call also builds the panel widget, so it too must come after the QApplication.
    static CDefaultClientControlPanelAPI fallback;
    return &fallback;
}

void CLayoutManager::LoadLayoutPlugin()
{
    if (m_loaded)
        return;
    UiDataController::CClientConfigManager& config = UiDataController::CClientConfigManager::Instance();
    if (config.HasClientConfig(UiDataController::CClientConfigManager::LayoutPlugin)) {
        const QString name = config.GetClientConfig(UiDataController::CClientConfigManager::LayoutPlugin);
        const QString folder = OrkaGUIToolkit::GetTargetPath() + QStringLiteral("/plugins/layouts/");
        QObject* root = OrkaGUIToolkit::CPluginFactory::Load(name, folder);
        // The cast gives null both when nothing was loaded and when the root object is of another
        // kind; the four pointers then stay as they were. A null from a single plug-in getter
        // makes only that interface fall back to its default.
        if (ILayoutPlugin* plugin = qobject_cast<ILayoutPlugin*>(root)) {
            m_mainWindowAPI = plugin->GetMainWindowAPI();
            m_titleAPI = plugin->GetTitleAPI();
            m_tabSceneAPI = plugin->GetTabSceneAPI();
            m_controlPanelAPI = plugin->GetControlPanelAPI();
        }
    }
    // Set even when no plug-in was configured or found, so a failed attempt is not repeated at
    // each call.
    m_loaded = true;
}

// Clears only the flag, so the next LoadLayoutPlugin reads the configuration again; the interface
// pointers are left as they are.
void CLayoutManager::UnloadLayoutPlugin() { m_loaded = false; }

} // namespace Orka6300
