#pragma once

// The device management module's page rules as plain values: which buttons a
// selection enables, which device-type rows the tree shows, which boxes the
// add-device-type dialog offers, and how a group import from devices counts
// its results.

#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>
#include <QVector>

namespace DeviceManagement {

// What a manager plug-in manages.
enum class ManagerPluginKind
{
    Encode,
    Decode,
    Cascading,
    Other,
};

// By the plug-in's ID string, else by the kind of its device manager
// (-1 when it has none): the demo plug-in names itself after its manager.
ManagerPluginKind ClassifyManagerPlugin(const std::string& pluginID, int managerKind);

// The device category a group import of a device of the plug-in passes
// (cascading servers import their encode sub-systems); -1: not imported.
int ImportCategoryOf(ManagerPluginKind kind);

// Codes of the device-type tree's rows.
enum DeviceTypeCode
{
    NoDeviceType = -1,
    EncodeDeviceType = 0,
    DecodeDeviceType = 1,
    CascadingServerType = 2,
    NvrServerType = 6,
    StreamMediaServerType = 7,
    AddDeviceTypeRow = 8,
};

// The device types the operator enabled (the encoding devices need none).
struct DeviceTypeSupport
{
    bool decode = false;
    bool cascade = false;
    bool storage = false;
    bool streamMedia = false;
};

// The tree's blocks in order; the "Add Device Type" row stands after them.
struct DeviceTypeTree
{
    QVector<int> blocks;
    bool addRow = false;
    bool showAddRow = true;
};

// Adds the blocks of newly enabled types after the present ones; the add
// row stays last while some type is still off (and the row is not hidden).
DeviceTypeTree BuildDeviceTypeTree(const DeviceTypeTree& current, const QVector<ManagerPluginKind>& plugins,
                                   const DeviceTypeSupport& support);
DeviceTypeTree SetAddDeviceTypeVisible(const DeviceTypeTree& current, bool show,
                                       const QVector<ManagerPluginKind>& plugins, const DeviceTypeSupport& support);
// Whether some device type of a loaded plug-in, or a server type, is still off.
bool CanEnableDeviceType(const QVector<ManagerPluginKind>& plugins, const DeviceTypeSupport& support);

// Which management page a device-type code shows.
enum class ServerPage
{
    None,
    EncodeDevices,
    DecodeDevices,
    CascadingServers,
    NvrServers,
    StreamMediaServers,
};
ServerPage PageOfDeviceType(int code);

struct DeviceTypeBox
{
    bool visible = true;
    bool checked = false;
    bool enabled = true;
};

// The add-device-type dialog's boxes: a type already enabled is ticked and
// fixed; decoder and cascading boxes only with their plug-in.
struct AddDeviceTypeBoxes
{
    DeviceTypeBox decoder;
    DeviceTypeBox cascading;
    DeviceTypeBox storage;
    DeviceTypeBox streamMedia;
};
AddDeviceTypeBoxes InitialAddDeviceTypeBoxes(const QVector<ManagerPluginKind>& plugins,
                                             const DeviceTypeSupport& support);
// The device categories to enable, in the order decoder, cascading, storage,
// stream media: each box that is shown, free and ticked.
QVector<int> CategoriesToEnable(const AddDeviceTypeBoxes& boxes);

// Item kinds of the resource table's rows.
enum ResourceKind
{
    CameraResource = 4,
    DecodeOutputResource = 5,
    AlarmInputResource = 6,
};

struct ResourceButtons
{
    bool import = false;
    bool modify = false;
    bool remove = false;
    bool config = false;
    // Adding, renaming, deleting and dragging groups in the group tree.
    bool groupEditing = false;
};

// The buttons for `selected` rows whose current row has the kind, with or
// without the group management right.
ResourceButtons ComputeResourceButtons(int selected, int currentKind, bool groupRight);

// The row that becomes current after deleting rows whose first was `firstRow`.
int RowAfterDelete(int firstRow);

// The tab the module opens on: the server tab while no device exists.
int InitialResourceTab(int encodeDevices, int cascadeDevices, int decodeDevices);

// The resource list a group tree click shows: the whole group (child -1) and
// its channel node (0) give channels, its alarm input node (1) alarm inputs;
// another row keeps the previous kind.
int ResourceKindOfChild(int child, int previousKind);

// A group import from devices: the devices asked, the results that came in.
class GroupImportRun
{
public:
    using Device = std::pair<std::string, unsigned int>; // plug-in ID, device ID

    void Start(const std::vector<Device>& pending);
    const std::vector<Device>& Pending() const { return m_pending; }
    bool Concerns(const std::string& pluginID, unsigned int deviceID) const;
    // One result per device; `imported` counts channels, alarm inputs and
    // decode outputs. An empty error keeps the one told before.
    void OnSucceeded(const std::string& pluginID, unsigned int deviceID, int imported);
    void OnFailed(const std::string& pluginID, unsigned int deviceID, const QString& error,
                  const QStringList& failedNames, int imported);
    // The import of the device was asked for (its plug-in is known).
    void MarkAsked(const std::string& pluginID, unsigned int deviceID);
    // Whether every device asked for has answered.
    bool AllAnswered() const;

    bool Imported() const { return m_imported; }
    const QStringList& FailedNames() const { return m_failedNames; }
    const QString& Error() const { return m_error; }

private:
    std::vector<Device> m_pending;
    std::set<Device> m_asked;
    std::set<Device> m_answered;
    bool m_imported = false;
    QStringList m_failedNames;
    QString m_error;
};

} // namespace DeviceManagement
