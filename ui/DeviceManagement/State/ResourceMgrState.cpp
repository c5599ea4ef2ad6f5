/*
 * Turns plug-in kinds, enabled device types and row selections into what the page shows, and keeps
 * count of a group import. The free functions hold no state: each works on its arguments and
 * returns a fresh value, so a tree from BuildDeviceTypeTree or SetAddDeviceTypeVisible is passed
 * back in as the next call's current one. GroupImportRun is the stateful part. Start sets the
 * devices, MarkAsked notes those really asked, OnSucceeded and OnFailed record the results, and
 * AllAnswered compares the two sets.
 */
#include "ui/DeviceManagement/State/ResourceMgrState.h"

#include <algorithm>

namespace DeviceManagement {

namespace {

// The device managers' kinds as the plug-ins report them.
enum
{
    // Kind 2 has no entry: a manager reporting it, or -1, ends as Other.
    kEncodeManager = 0,
    kDecodeManager = 1,
    kCascadingManager = 3,
};

bool Has(const QVector<ManagerPluginKind>& plugins, ManagerPluginKind kind)
{
    return std::find(plugins.begin(), plugins.end(), kind) != plugins.end();
}

// Adding is repeatable: a code already present keeps its place, so rebuilding a tree neither
// doubles nor reorders its rows.
void AddBlock(DeviceTypeTree& tree, int code)
{
    if (!tree.blocks.contains(code))
        tree.blocks.append(code);
}

} // namespace

ManagerPluginKind ClassifyManagerPlugin(const std::string& pluginID, int managerKind)
{
    // A known ID wins over the manager's kind: "DecodeDevicePlugin" is Decode even with
    // managerKind 0.
    if (pluginID == "EncodeDevicePlugin")
        return ManagerPluginKind::Encode;
    if (pluginID == "DecodeDevicePlugin")
        return ManagerPluginKind::Decode;
    if (pluginID == "CascadingServerPlugin")
        return ManagerPluginKind::Cascading;
    switch (managerKind) {
    case kEncodeManager:
        return ManagerPluginKind::Encode;
    case kDecodeManager:
        return ManagerPluginKind::Decode;
    case kCascadingManager:
        return ManagerPluginKind::Cascading;
    default:
        return ManagerPluginKind::Other;
    }
}

// These numbers are not the tree codes, nor the categories of CategoriesToEnable: cascading is 5
// here, 4 there and 2 as CascadingServerType.
int ImportCategoryOf(ManagerPluginKind kind)
{
    switch (kind) {
    case ManagerPluginKind::Encode:
        return 0;
    case ManagerPluginKind::Decode:
        return 1;
    case ManagerPluginKind::Cascading:
        return 5;
    default:
        return -1;
    }
}

bool CanEnableDeviceType(const QVector<ManagerPluginKind>& plugins, const DeviceTypeSupport& support)
{
    // Decoding and cascading count as still off only when their plug-in is loaded, while storage
    // and stream media need no plug-in. With both servers on and no decode or cascading plug-in,
    // the result is false whatever support.decode says.
    return (Has(plugins, ManagerPluginKind::Decode) && !support.decode) ||
           (Has(plugins, ManagerPluginKind::Cascading) && !support.cascade) || !support.storage || !support.streamMedia;
}

DeviceTypeTree BuildDeviceTypeTree(const DeviceTypeTree& current, const QVector<ManagerPluginKind>& plugins,
                                   const DeviceTypeSupport& support)
{
    // Starting from a copy means blocks are only ever added: a type missing from support keeps a
    // block it already has. Blocks {0, 6} with decoding newly enabled become {0, 6, 1}, not a
    // sorted list.
    DeviceTypeTree tree = current;
    for (ManagerPluginKind kind : plugins) {
        if (kind == ManagerPluginKind::Encode)
            AddBlock(tree, EncodeDeviceType);
        else if (kind == ManagerPluginKind::Decode && support.decode)
            AddBlock(tree, DecodeDeviceType);
        else if (kind == ManagerPluginKind::Cascading && support.cascade)
            AddBlock(tree, CascadingServerType);
    }
    if (support.storage)
        AddBlock(tree, NvrServerType);
    if (support.streamMedia)
        AddBlock(tree, StreamMediaServerType);
    // showAddRow is the lasting wish and addRow the result, so a hidden row stays hidden through
    // later builds.
    tree.addRow = tree.showAddRow && CanEnableDeviceType(plugins, support);
    return tree;
}

DeviceTypeTree SetAddDeviceTypeVisible(const DeviceTypeTree& current, bool show,
                                       const QVector<ManagerPluginKind>& plugins, const DeviceTypeSupport& support)
{
    DeviceTypeTree tree = current;
    tree.showAddRow = show;
    tree.addRow = show && CanEnableDeviceType(plugins, support);
    return tree;
}

// The add row (8) and NoDeviceType (-1) have no page and give None, like an unknown code.
ServerPage PageOfDeviceType(int code)
{
    switch (code) {
    case EncodeDeviceType:
        return ServerPage::EncodeDevices;
    case DecodeDeviceType:
        return ServerPage::DecodeDevices;
    case CascadingServerType:
        return ServerPage::CascadingServers;
    case NvrServerType:
        return ServerPage::NvrServers;
    case StreamMediaServerType:
        return ServerPage::StreamMediaServers;
    default:
        return ServerPage::None;
    }
}

AddDeviceTypeBoxes InitialAddDeviceTypeBoxes(const QVector<ManagerPluginKind>& plugins,
                                             const DeviceTypeSupport& support)
{
    // checked and enabled are opposites here. That is how CategoriesToEnable later tells a type
    // already on (ticked, not free) from one the operator ticked.
    auto box = [](bool visible, bool enabled) {
        DeviceTypeBox b;
        b.visible = visible;
        b.checked = enabled;
        b.enabled = !enabled;
        return b;
    };
    AddDeviceTypeBoxes boxes;
    boxes.decoder = box(Has(plugins, ManagerPluginKind::Decode), support.decode);
    boxes.cascading = box(Has(plugins, ManagerPluginKind::Cascading), support.cascade);
    boxes.storage = box(true, support.storage);
    boxes.streamMedia = box(true, support.streamMedia);
    return boxes;
}

QVector<int> CategoriesToEnable(const AddDeviceTypeBoxes& boxes)
{
    // The table fixes the output order. With decoding already on, and storage and stream media
    // ticked by the operator, the result is {2, 3}.
    const struct
    {
        const DeviceTypeBox& box;
        int category;
    } order[] = {{boxes.decoder, 1}, {boxes.cascading, 4}, {boxes.storage, 2}, {boxes.streamMedia, 3}};
    QVector<int> categories;
    for (const auto& entry : order) {
        if (entry.box.visible && entry.box.enabled && entry.box.checked)
            categories.append(entry.category);
    }
    return categories;
}

ResourceButtons ComputeResourceButtons(int selected, int currentKind, bool groupRight)
{
    ResourceButtons buttons;
    // Changing needs exactly one row, removing at least one. Three rows with the right give
    // remove, import and group editing, but neither modify nor config.
    buttons.modify = selected == 1;
    buttons.config = selected == 1;
    // A camera's dialog also sets its connection; only renames need the right.
    if (selected == 1 && currentKind == AlarmInputResource)
        buttons.modify = groupRight;
    buttons.remove = selected > 0 && groupRight;
    buttons.import = groupRight;
    buttons.groupEditing = groupRight;
    return buttons;
}

int RowAfterDelete(int firstRow)
{
    // First row 5 gives 4 and row 1 gives 0; row 0 has none above it and gives 1.
    const int next = firstRow - 1;
    return next < 0 ? 1 : next;
}

int InitialResourceTab(int encodeDevices, int cascadeDevices, int decodeDevices)
{
    return encodeDevices + cascadeDevices + decodeDevices == 0 ? 0 : 1;
}

// The 0 and 1 returned are list kinds of their own, not ResourceKind codes, which run from 4 to 6.
int ResourceKindOfChild(int child, int previousKind)
{
    if (child == -1 || child == 0)
        return 0;
    if (child == 1)
        return 1;
    return previousKind;
}

void GroupImportRun::Start(const std::vector<Device>& pending)
{
    *this = GroupImportRun();
    m_pending = pending;
}

// Both result methods and MarkAsked check this first, so an answer for a device outside the
// started list changes nothing.
bool GroupImportRun::Concerns(const std::string& pluginID, unsigned int deviceID) const
{
    return std::find(m_pending.begin(), m_pending.end(), Device(pluginID, deviceID)) != m_pending.end();
}

void GroupImportRun::MarkAsked(const std::string& pluginID, unsigned int deviceID)
{
    if (Concerns(pluginID, deviceID))
        m_asked.insert(Device(pluginID, deviceID));
}

void GroupImportRun::OnSucceeded(const std::string& pluginID, unsigned int deviceID, int imported)
{
    if (!Concerns(pluginID, deviceID))
        return;
    m_answered.insert(Device(pluginID, deviceID));
    // Once true this stays true: a later device that imported nothing does not reset it.
    m_imported = m_imported || imported > 0;
}

void GroupImportRun::OnFailed(const std::string& pluginID, unsigned int deviceID, const QString& error,
                              const QStringList& failedNames, int imported)
{
    if (!Concerns(pluginID, deviceID))
        return;
    m_answered.insert(Device(pluginID, deviceID));
    // A failed device may still have brought in part of its elements, and that counts as imported.
    m_imported = m_imported || imported > 0;
    // A record without an error of its own leaves the one the import's answer told.
    if (!error.isEmpty())
        m_error = error;
    m_failedNames << failedNames;
}

bool GroupImportRun::AllAnswered() const
{
    // std::includes needs both ranges sorted, which std::set guarantees. Devices that were never
    // asked do not hold the run up, and with nothing marked the result is true at once, so mark
    // the devices before relying on it.
    return std::includes(m_answered.begin(), m_answered.end(), m_asked.begin(), m_asked.end());
}

} // namespace DeviceManagement
