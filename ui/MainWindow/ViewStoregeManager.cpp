/*
 * Holds the client's pages and derives from them the descriptions, tab order and auxiliary screens
 * that the window shows. The store gathers pages from registered makers and plug-in factories and
 * keys them by FrameID and PluginPID, an empty PluginPID marking an own page. The element manager
 * copies what it needs into lists of its own during Init, so Init has to follow CreateModules to
 * see the pages made there. At shutdown NotifyPluginsClosing must come before ReleaseOwnModules,
 * which empties the list it walks.
 */
#include "ui/MainWindow/ViewStoregeManager.h"

#include <algorithm>

#include <QWidget>

#include "UiDataController/PublicClientController.h"
#include "controller/plugin/PluginAPI.h"
#include "controller/plugin/PluginManager.h"
#include "ui/MainWindow/AbstractWidget.h"
#include "ui/MainWindow/ClientWidgetFactory.h"
#include "ui/MainWindow/ControlPanel.h"

namespace Orka6300 {

namespace {

// Accepts a null plug-in, so a non-null factory also proves that the plug-in is not null; callers
// test the factory before PluginPid, which dereferences its argument.
IClientWidgetFactory* FactoryOf(IClientAppPluginAPI* plugin)
{
    return plugin != nullptr ? plugin->GetWidgetFactory() : nullptr;
}

} // namespace

CViewStoregeManager::CViewStoregeManager() = default;

CViewStoregeManager::~CViewStoregeManager() = default;

QString CViewStoregeManager::PluginPid(IClientAppPluginAPI* plugin)
{
    return QString::fromStdString(plugin->GetPluginID());
}

void CViewStoregeManager::SetAppPluginSource(AppPluginSource source) { m_pluginSource = std::move(source); }

void CViewStoregeManager::GetAppPlugins(std::vector<IClientAppPluginAPI*>& plugins, std::vector<int>& dragFlags) const
{
    plugins.clear();
    dragFlags.clear();
    if (m_pluginSource)
        m_pluginSource(plugins, dragFlags);
    else
        orka6300::CPluginManager::Instance().GetAppPlugins(plugins, dragFlags);
    // Makes both lists equally long whatever the source delivered, since LoadTabOrder indexes them
    // with one counter: three plug-ins with flags {1} get {1, 0, 0}, and surplus flags are cut
    // off.
    dragFlags.resize(plugins.size(), 0);
}

IClientAppPluginAPI* CViewStoregeManager::FindAppPlugin(const std::string& id) const
{
    std::vector<IClientAppPluginAPI*> plugins;
    std::vector<int> dragFlags;
    GetAppPlugins(plugins, dragFlags);
    for (IClientAppPluginAPI* plugin : plugins) {
        if (plugin != nullptr && plugin->GetPluginID() == id)
            return plugin;
    }
    return nullptr;
}

// Replacing an entry overwrites its look too, so registering again without one leaves the page to
// CreateModules instead of FindModule. A page already made is not touched.
void CViewStoregeManager::RegisterOwnModule(const QString& frameId, ModuleMaker maker, ModuleLook look)
{
    for (OwnModule& entry : m_makers) {
        if (entry.frameId == frameId) {
            entry.make = std::move(maker);
            entry.look = std::move(look);
            return;
        }
    }
    m_makers.append(OwnModule{frameId, std::move(maker), std::move(look)});
}

// An entry with an empty maker counts as not registered, so callers can invoke make untested. The
// pointer holds only until m_makers changes.
const CViewStoregeManager::OwnModule* CViewStoregeManager::FindOwnModule(const QString& frameId) const
{
    for (const OwnModule& entry : m_makers) {
        if (entry.frameId == frameId && entry.make)
            return &entry;
    }
    return nullptr;
}

void CViewStoregeManager::CreateModules()
{
    // The own pages in their fixed order; pages of modules still to come are
    // skipped, and so are those made when first opened.
    const char* const order[] = {kResourceManagementId, kAlarmEventId, kEventManagementId, kRecordScheduleId,
                                 kAccountManagementId,  kLocalLogId,   kControlPanelId,    kSystemOptionId};
    for (const char* id : order) {
        const QString frameId = QString::fromLatin1(id);
        const OwnModule* own = FindOwnModule(frameId);
        if (own != nullptr && own->look)
            continue;
        orka6300::IAbstractWidget* page = own != nullptr ? own->make() : nullptr;
        // The built-in control panel stands in when no maker is registered or the maker returned
        // null; for the other IDs either case leaves the page out.
        if (page == nullptr && frameId == QLatin1String(kControlPanelId))
            page = new CControlPanelFrame;
        if (page == nullptr)
            continue;
        AddModule(page, QString());
        // The alarm panel starts as the hidden bottom strip.
        if (frameId == QLatin1String(kAlarmEventId) && page->GetWidget() != nullptr)
            page->GetWidget()->hide();
    }

    std::vector<IClientAppPluginAPI*> plugins;
    std::vector<int> dragFlags;
    GetAppPlugins(plugins, dragFlags);
    for (IClientAppPluginAPI* plugin : plugins) {
        IClientWidgetFactory* factory = FactoryOf(plugin);
        if (factory == nullptr)
            continue;
        if (orka6300::IAbstractWidget* page = factory->GetDefaultWidget())
            AddModule(page, PluginPid(plugin));
    }
}

// Null is refused here, so the loops over m_entries use entry.module unchecked. The same pair is
// not entered twice, which would make ReleaseOwnModules delete an own page twice.
void CViewStoregeManager::AddModule(orka6300::IAbstractWidget* module, const QString& pluginPid)
{
    if (module == nullptr || HasModule(module, pluginPid))
        return;
    m_entries.append(ModuleEntry{module, pluginPid});
}

bool CViewStoregeManager::HasModule(orka6300::IAbstractWidget* module, const QString& pluginPid) const
{
    for (const ModuleEntry& entry : m_entries) {
        if (entry.module == module && entry.pluginPid == pluginPid)
            return true;
    }
    return false;
}

// Searches the made pages first and creates only on a miss. For an own page registered without a
// look a miss gives null although a maker exists, because only CreateModules calls that maker.
orka6300::IAbstractWidget* CViewStoregeManager::FindModule(const QString& frameId, const QString& pluginPid)
{
    for (const ModuleEntry& entry : m_entries) {
        if (entry.module != nullptr && entry.pluginPid == pluginPid && entry.module->GetID() == frameId)
            return entry.module;
    }
    if (pluginPid.isEmpty()) {
        const OwnModule* own = FindOwnModule(frameId);
        if (own == nullptr || !own->look)
            return nullptr;
        orka6300::IAbstractWidget* page = own->make();
        if (page == nullptr)
            return nullptr;
        // Entered before OnCreated runs, so that a lookup from inside that call finds this page,
        // provided its GetID returns frameId, instead of making a second one.
        AddModule(page, QString());
        page->OnCreated();
        // A page made after the login missed NotifyUserLogin and gets the call here.
        if (m_loggedIn)
            page->OnUserLogin();
        return page;
    }

    std::vector<IClientAppPluginAPI*> plugins;
    std::vector<int> dragFlags;
    GetAppPlugins(plugins, dragFlags);
    for (IClientAppPluginAPI* plugin : plugins) {
        IClientWidgetFactory* factory = FactoryOf(plugin);
        if (factory == nullptr || PluginPid(plugin) != pluginPid)
            continue;
        // The default page serves when its ID matches; for another FrameID the factory is asked to
        // create the page, and a null answer moves the search on.
        orka6300::IAbstractWidget* page = factory->GetDefaultWidget();
        if (page == nullptr || page->GetID() != frameId)
            page = factory->CreateWidget(frameId.toStdString());
        if (page == nullptr)
            continue;
        page->OnCreated();
        AddModule(page, pluginPid);
        return page;
    }
    return nullptr;
}

QList<ViewElement> CViewStoregeManager::GetUnmadeLooks() const
{
    QList<ViewElement> looks;
    for (const OwnModule& own : m_makers) {
        if (!own.make || !own.look)
            continue;
        bool made = false;
        // The PluginPID test keeps a plug-in page that shares the FrameID from hiding the own
        // page's look.
        for (const ModuleEntry& entry : m_entries)
            made = made || (entry.pluginPid.isEmpty() && entry.module->GetID() == own.frameId);
        if (!made) {
            looks.append(own.look());
            looks.back().frameId = own.frameId;
            looks.back().pluginPid.clear();
        }
    }
    return looks;
}

void CViewStoregeManager::GetModules(std::vector<orka6300::IAbstractWidget*>& modules) const
{
    modules.clear();
    for (const ModuleEntry& entry : m_entries)
        modules.push_back(entry.module);
}

void CViewStoregeManager::GetModuleEntries(QList<ModuleEntry>& entries) const { entries = m_entries; }

void CViewStoregeManager::NotifyCreated()
{
    // Loops over a copy: if OnCreated leads to FindModule, that appends to m_entries and could
    // invalidate the iterators. A page added that way was already told by FindModule and is not in
    // the copy.
    const QList<ModuleEntry> entries = m_entries;
    for (const ModuleEntry& entry : entries)
        entry.module->OnCreated();
}

void CViewStoregeManager::NotifyUserLogin()
{
    // Set before the loop: if an OnUserLogin handler opens an own page not made yet, FindModule
    // sees the flag and passes the login on, as the copied list does not hold that page.
    m_loggedIn = true;
    const QList<ModuleEntry> entries = m_entries;
    for (const ModuleEntry& entry : entries)
        entry.module->OnUserLogin();
}

void CViewStoregeManager::ReleaseWidgets()
{
    const QList<ModuleEntry> entries = m_entries;
    for (const ModuleEntry& entry : entries)
        entry.module->ReleaseWidget();
}

void CViewStoregeManager::NotifyPluginsMainWindowCreated()
{
    std::vector<IClientAppPluginAPI*> plugins;
    std::vector<int> dragFlags;
    GetAppPlugins(plugins, dragFlags);
    for (IClientAppPluginAPI* plugin : plugins) {
        if (IClientWidgetFactory* factory = FactoryOf(plugin))
            factory->OnMainWindowCreated();
    }
}

void CViewStoregeManager::NotifyPluginsClosing()
{
    // A plug-in's page left in a page stack would be destroyed with the frame
    // after its plug-in has gone: take the pages out of every frame first.
    for (const ModuleEntry& entry : m_entries) {
        if (entry.pluginPid.isEmpty())
            continue;
        QWidget* widget = entry.module->GetWidget();
        if (widget != nullptr && widget->parentWidget() != nullptr) {
            widget->hide();
            widget->setParent(nullptr);
        }
    }
    std::vector<IClientAppPluginAPI*> plugins;
    std::vector<int> dragFlags;
    GetAppPlugins(plugins, dragFlags);
    for (IClientAppPluginAPI* plugin : plugins) {
        if (IClientWidgetFactory* factory = FactoryOf(plugin))
            factory->OnMainWindowClosing();
    }
}

void CViewStoregeManager::ReleaseOwnModules()
{
    // The list is emptied before the first delete, so a lookup from a page's destructor cannot
    // return a page that is being destroyed or already gone.
    const QList<ModuleEntry> entries = m_entries;
    m_entries.clear();
    // Nothing makes a page after the shut-down; the next start registers them again.
    m_makers.erase(
        std::remove_if(m_makers.begin(), m_makers.end(), [](const OwnModule& own) { return bool(own.look); }),
        m_makers.end());
    // Otherwise own pages made on demand after a new start would get OnUserLogin before anyone has
    // logged in.
    m_loggedIn = false;
    for (const ModuleEntry& entry : entries) {
        if (entry.pluginPid.isEmpty())
            delete entry.module;
    }
}

CViewElementManager::CViewElementManager() = default;

CViewElementManager::~CViewElementManager() = default;

// LoadElements only adds, so the old descriptions are cleared here; the other two loaders clear
// their own lists.
void CViewElementManager::Init()
{
    m_elements.clear();
    LoadElements();
    LoadTabOrder();
    LoadAuxiliaryScreens();
}

void CViewElementManager::Uninit() {}

// Copies the texts and icons of this moment, and the first description of a FrameID and PluginPID
// wins; later changes in the page reach the element only through a new Init.
void CViewElementManager::AddElement(orka6300::IAbstractWidget* module, const QString& pluginPid)
{
    if (module == nullptr || FindElement(module->GetID(), pluginPid) != nullptr)
        return;
    ViewElement element;
    element.frameId = module->GetID();
    element.pluginPid = pluginPid;
    element.title = module->GetTitle();
    element.description = module->GetDescription();
    element.controlPanelIcon = module->GetControlPanelIcon();
    element.navigateTitle = module->GetNavigateTitle();
    element.navigateIcon = module->GetNavigateIcon();
    element.menuTitle = module->GetMenuTitle();
    element.menuIcon = module->GetMenuIcon();
    m_elements.append(element);
}

// The pointer leads into m_elements and is good only until AddElement or Init changes that list.
const ViewElement* CViewElementManager::FindElement(const QString& frameId, const QString& pluginPid) const
{
    for (const ViewElement& element : m_elements) {
        if (element.frameId == frameId && element.pluginPid == pluginPid)
            return &element;
    }
    return nullptr;
}

bool CViewElementManager::GetElementsByCategory(int category, QList<ViewElement>& elements) const
{
    // Runs parallel to m_elements, so the chosen positions index that list directly: {2, 0}
    // appends the third element, then the first. The caller's list is not cleared, and stays
    // untouched when the category is refused.
    PageList pages;
    for (const ViewElement& element : m_elements)
        pages.append(PageId{element.frameId, element.pluginPid});
    bool tvWall = false;
    if (category == 0) {
        if (CPublicClientController* controller = OrkaGUIToolkit::CObjectSingleton<CPublicClientController>::Instance())
            tvWall = controller->IsSupportDecodeDevice() || controller->IsSupportCascadeDevice();
    }
    QVector<int> positions;
    if (!SelectElementsByCategory(category, pages, tvWall, positions))
        return false;
    for (int at : positions)
        elements.append(m_elements.at(at));
    return true;
}

void CViewElementManager::GetTabOrder(QList<TabOrderEntry>& order) const { order = m_tabOrder; }

bool CViewElementManager::GetDragFlag(const QString& frameId, const QString& pluginPid) const
{
    return GetTabRank(m_tabOrder, PageId{frameId, pluginPid}).dragFlag;
}

void CViewElementManager::GetAuxiliaryScreens(QList<AuxiliaryScreenEntry>& screens) const
{
    screens = m_auxiliaryScreens;
}

void CViewElementManager::LoadElements()
{
    CViewStoregeManager* store = CViewStoregeManager::Instance();
    QList<ModuleEntry> entries;
    store->GetModuleEntries(entries);
    for (const ModuleEntry& entry : entries)
        AddElement(entry.module, entry.pluginPid);
    for (const ViewElement& look : store->GetUnmadeLooks()) {
        if (FindElement(look.frameId, look.pluginPid) == nullptr)
            m_elements.append(look);
    }

    // AddElement skips the default pages already taken from the store; this pass adds the others,
    // for instance when CreateModules has not run.
    std::vector<IClientAppPluginAPI*> plugins;
    std::vector<int> dragFlags;
    store->GetAppPlugins(plugins, dragFlags);
    for (IClientAppPluginAPI* plugin : plugins) {
        if (IClientWidgetFactory* factory = FactoryOf(plugin))
            AddElement(factory->GetDefaultWidget(), CViewStoregeManager::PluginPid(plugin));
    }
}

void CViewElementManager::LoadTabOrder()
{
    m_tabOrder.clear();
    m_tabOrder.append(TabOrderEntry{QString::fromLatin1(kControlPanelId), QString(), true});
    std::vector<IClientAppPluginAPI*> plugins;
    std::vector<int> dragFlags;
    CViewStoregeManager::Instance()->GetAppPlugins(plugins, dragFlags);
    // The counter follows the plug-ins, not the entries: with flags {1, 0, 1} and no page from the
    // second plug-in, the third still reads its own 1.
    for (size_t i = 0; i < plugins.size(); ++i) {
        IClientWidgetFactory* factory = FactoryOf(plugins[i]);
        orka6300::IAbstractWidget* page = factory != nullptr ? factory->GetDefaultWidget() : nullptr;
        if (page != nullptr)
            m_tabOrder.append(
                TabOrderEntry{page->GetID(), CViewStoregeManager::PluginPid(plugins[i]), dragFlags[i] != 0});
    }
}

void CViewElementManager::LoadAuxiliaryScreens()
{
    m_auxiliaryScreens.clear();
    std::vector<IClientAppPluginAPI*> plugins;
    std::vector<int> dragFlags;
    CViewStoregeManager::Instance()->GetAppPlugins(plugins, dragFlags);
    for (IClientAppPluginAPI* plugin : plugins) {
        IClientWidgetFactory* factory = FactoryOf(plugin);
        if (factory == nullptr)
            continue;
        // The text decides: a plug-in that gives none gets no entry, and its icon is not asked
        // for.
        const QString text = factory->GetAuxiliaryScreenText();
        if (!text.isEmpty())
            m_auxiliaryScreens.append(
                AuxiliaryScreenEntry{CViewStoregeManager::PluginPid(plugin), text, factory->GetAuxiliaryScreenIcon()});
    }
}

} // namespace Orka6300
