#pragma once

// The device and server models: one top-level row per device (item kind
// role 433, ID role), optionally with the device's channels and alarm inputs
// as child rows. They follow the managers' change notices on the GUI thread:
// devices coming and going, logging in and out, reporting their channels
// again. Device objects stay owned by the model while their row exists.

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <QAbstractItemModel>
#include <QStandardItemModel>

#include "logical/Plugin/AbstractDeviceManager.h"
#include "logical/Server/SMSManager.h"
#include "logical/Server/StorageServer.h"
#include "logical/Server/StorageServerManager.h"

namespace orka6300 {
class IAbstractDevice;
class IStorageServer;
class IStorageServerManager;
class IStreamMediaServer;
class ISMSManager;
} // namespace orka6300

namespace UiDataController {

// Which levels the device tree shows.
struct EncodeDeviceParam
{
    bool showDevice = false;
    bool showChannel = false;
    bool showAlarmInput = false;
};

struct DecodeDeviceParam
{
    bool showDevice = false;
    bool showDecodeOutput = false;
    bool showAlarmInput = false;
};

// In the order the tree nests them: servers, encoding sub-systems with their
// channels, decoding sub-systems with their outputs.
struct CascadeServerParam
{
    bool showServer = false;
    bool showEncodeSubsystem = false;
    bool showChannel = false;
    bool showDecodeSubsystem = false;
    bool showDecodeOutput = false;
    // Each server's sub-system boards as its child rows (kinds 10 and 11, the board ID in DeviceIDRole),
    // of the kinds the two sub-system flags name. Without server rows but with a sub-system flag,
    // the boards are the model's rows.
    bool boardRows = false;
};

struct StorageServerParam
{
    bool showServer = false;
};

// One device of a device model, owned by it. A plain value: a model of
// thousands of devices makes one each at its start.
class CDeviceModel
{
public:
    CDeviceModel(orka6300::IAbstractDevice* device, int deviceID) : m_device(device), m_deviceID(deviceID) {}
    orka6300::IAbstractDevice* GetDevice() const { return m_device; }
    int GetDeviceID() const { return m_deviceID; }

private:
    orka6300::IAbstractDevice* const m_device;
    const int m_deviceID;
};

// One row of a device list model: its values by role, as a standard item
// keeps them (the display text under Qt::DisplayRole, which Qt::EditRole
// names too). Pages write their own roles into the rows (check states,
// buttons), so any role is kept.
class CDeviceListRow
{
public:
    CDeviceListRow() = default;
    CDeviceListRow(const QString& text, int kind);
    QVariant Data(int role) const;
    // An invalid value takes the role out; false when nothing changed.
    bool SetData(int role, const QVariant& value);
    QMap<int, QVariant> ItemData() const;

private:
    std::vector<std::pair<int, QVariant>> m_values;
};

// The device rows over a manager's device list: a row per device in ID
// order, its child rows (channels, alarm inputs, outputs, boards) made when
// a view first asks for them, so that a start with thousands of devices makes
// no row objects nobody reads.
class CIDeviceListModel : public QAbstractItemModel, private orka6300::IDeviceListObserver
{
    Q_OBJECT

public:
    ~CIDeviceListModel() override;

    orka6300::IAbstractDevice* GetDevice(int deviceID) const;
    // The row of the device, or an invalid index.
    QModelIndex GetDeviceIndex(int deviceID) const;
    QList<CDeviceModel*> GetAllDeviceModels() const;
    CDeviceModel* GetDeviceModel(const QModelIndex& index) const;
    // Asks the device to report its channels again; false when it cannot.
    bool RefreshDevice(int deviceID);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QMap<int, QVariant> itemData(const QModelIndex& index) const override;
    // The roles merged into the row's, in one change.
    bool setItemData(const QModelIndex& index, const QMap<int, QVariant>& roles) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    void SignalDeviceStateChanged(int deviceID);

protected:
    CIDeviceListModel(orka6300::IAbstractDeviceList* list, int itemKind, int idRole, QObject* parent);
    // Fills the rows, all in one insertion; called once by the derived constructor.
    void Load();
    // The child rows of a device (channels, alarm inputs, outputs), which
    // take the device row's login ID.
    virtual void FillChildren(std::vector<CDeviceListRow>& rows, int deviceID, int loginID) {}
    // The device took pictures of its channels: the child row's picture; true when it changed.
    virtual bool UpdatePicture(CDeviceListRow& row) { return false; }

    int LoginIDOf(int deviceID) const;
    // Before Load: a device gets no row of its own; the rows FillChildren
    // makes stand at the top level instead, with the device's ID in the ID
    // role (kept in the device's place in ID order).
    void SetChildRowsOnly() { m_childRowsOnly = true; }
    // Ends the device list's notices; every derived destructor calls it
    // first, so that no notice reaches an object half destroyed.
    void StopNotices();

private:
    // A device with its row and child rows.
    struct Entry
    {
        int id = 0;
        std::unique_ptr<CDeviceModel> model;
        CDeviceListRow row;
        std::vector<CDeviceListRow> children;
        // The children are made when first asked for; before that the
        // device's notices only say what making them must catch up with.
        bool childrenMade = false;
        bool picturesTaken = false;
    };

    void OnDeviceListChanged(const Param& param) override;
    // The notices come on other threads; these are invoked by name, so that
    // nothing written there is read here but the arguments, which Qt copies.
    Q_INVOKABLE void Apply(int kind, int deviceID);
    Entry MakeEntry(orka6300::IAbstractDevice* device) const;
    void MakeChildren(Entry& entry) const;
    // The entry's child rows, made now if not yet.
    std::vector<CDeviceListRow>& Children(const Entry& entry) const;
    void AddRow(orka6300::IAbstractDevice* device);
    void RemoveRow(int deviceID);
    void UpdateRow(int deviceID, bool children);
    void UpdatePictures(int deviceID);
    // Replaces the entry's made child rows by those the device reports now.
    void RefillChildren(std::size_t position);
    // Where the device's entry is, or where it goes.
    std::size_t PositionOf(int deviceID) const;
    const Entry* Find(int deviceID) const;
    // Child rows only: the top-level row of the entry's first child row.
    int FirstRowOf(std::size_t position) const;
    // The row behind an index of this model, or null.
    CDeviceListRow* RowAt(const QModelIndex& index) const;
    // The index of a device's child row.
    QModelIndex ChildIndex(const Entry& entry, int row) const;

    orka6300::IAbstractDeviceList* const m_list;
    const int m_itemKind;
    const int m_idRole;
    // In ID order, which is row order. Mutable: child rows are made when read.
    mutable std::vector<Entry> m_devices;
    bool m_observing = true;
    bool m_childRowsOnly = false;
};

class CIEncodeDeviceMgrModel : public CIDeviceListModel
{
    Q_OBJECT

public:
    CIEncodeDeviceMgrModel(const EncodeDeviceParam& param, orka6300::IAbstractEncodeDeviceManager* manager,
                           QObject* parent = nullptr);
    ~CIEncodeDeviceMgrModel() override { StopNotices(); }

    CDeviceModel* GetEncodeDeviceModel(const QModelIndex& index) const { return GetDeviceModel(index); }
    orka6300::IAbstractEncodeDeviceManager* GetManager() const { return m_manager; }

    // Copies of the device's elements, given back through the Destroy operations.
    orka6300::IAbstractChannel* CreateChannelCopy(int channelID);
    void DestroyChannelCopy(orka6300::IAbstractChannel* channel);
    orka6300::IAbstractAlarmInput* CreateAlarmInputCopy(int alarmInputID);
    void DestroyAlarmInputCopy(orka6300::IAbstractAlarmInput* alarmInput);

protected:
    void FillChildren(std::vector<CDeviceListRow>& rows, int deviceID, int loginID) override;
    // Role 496 of a channel row: its picture file once there, empty when
    // none will come; left as it is while one is awaited.
    bool UpdatePicture(CDeviceListRow& row) override;

private:
    const EncodeDeviceParam m_param;
    orka6300::IAbstractEncodeDeviceManager* const m_manager;
};

class CIDecodeDeviceMgrModel : public CIDeviceListModel
{
    Q_OBJECT

public:
    CIDecodeDeviceMgrModel(const DecodeDeviceParam& param, orka6300::IAbstractDecodeDeviceManager* manager,
                           QObject* parent = nullptr);
    ~CIDecodeDeviceMgrModel() override { StopNotices(); }

    CDeviceModel* GetDecodeDeviceModel(const QModelIndex& index) const { return GetDeviceModel(index); }
    orka6300::IAbstractDecodeOutput* CreateDecodeOutputCopy(int decodeOutputID);
    void DestroyDecodeOutputCopy(orka6300::IAbstractDecodeOutput* output);

protected:
    void FillChildren(std::vector<CDeviceListRow>& rows, int deviceID, int loginID) override;

private:
    const DecodeDeviceParam m_param;
    orka6300::IAbstractDecodeDeviceManager* const m_manager;
};

// The sub-system boards of a cascading server (ID, category 5 or 6, PID,
// name): its encoding boards, then its decoding ones. Clears the vector
// first; nothing without a manager.
void GetSubsystemBoards(orka6300::IAbstractCascadingServerManager* manager, int serverID,
                        std::vector<orka6300::AbstractDeviceStruct>& boards);

// The sub-system elements of a cascading server as rights know them: an entry
// per channel of each encoding sub-system, then per output of each decoding
// one, each keyed by its sub-system board (ID, category 5 or 6, PID, name).
// Clears both vectors first; nothing without a manager.
void GetSubsystemElements(orka6300::IAbstractCascadingServerManager* manager, int serverID,
                          std::vector<SubsystemChannelStruct>& channels,
                          std::vector<SubsystemDecodeOutputStruct>& outputs);

class CICascadeServerManagerModel : public CIDeviceListModel
{
    Q_OBJECT

public:
    CICascadeServerManagerModel(const CascadeServerParam& param, orka6300::IAbstractCascadingServerManager* manager,
                                QObject* parent = nullptr);
    ~CICascadeServerManagerModel() override;

    orka6300::IAbstractDevice* GetCascadeServer(int serverID) const { return GetDevice(serverID); }
    // The device object of an encoding (decoding) sub-system, asked of the
    // manager on first use and kept while the model lives; null when the
    // manager has none or the sub-system is of the other kind.
    orka6300::IAbstractDevice* GetEncodeSubsystem(int subsystemID);
    orka6300::IAbstractDevice* GetDecodeSubsystem(int subsystemID);
    QList<CDeviceModel*> GetAllCascadeServerModels() const { return GetAllDeviceModels(); }

protected:
    void FillChildren(std::vector<CDeviceListRow>& rows, int deviceID, int loginID) override;

private:
    orka6300::IAbstractDevice* GetSubsystem(int subsystemID, int category);

    const CascadeServerParam m_param;
    orka6300::IAbstractCascadingServerManager* const m_manager;
    std::map<int, orka6300::IAbstractDevice*> m_subsystems;
};

// The storage servers; rows follow additions, deletions, logins and logouts.
class CIStorageServerManagerModel : public QStandardItemModel,
                                    private orka6300::IStorageServerManagerObserver,
                                    private orka6300::IStorageServerObserver
{
    Q_OBJECT

public:
    CIStorageServerManagerModel(const StorageServerParam& param, orka6300::IStorageServerManager* manager,
                                QObject* parent = nullptr);
    ~CIStorageServerManagerModel() override;

    orka6300::IStorageServer* GetStorageServer(int serverID) const;
    QModelIndex GetServerIndex(int serverID) const;
    QList<CDeviceModel*> GetAllStorageServerModels() const;

private:
    void OnStorageServerManagerChanged(const orka6300::IStorageServerManagerObserver::Param& param) override;
    void OnStorageServerChanged(const orka6300::IStorageServerObserver::Param& param) override;
    Q_INVOKABLE void ApplyServerChange(int kind, int serverID);
    void AddRow(int serverID);
    void RemoveRow(int serverID);
    Q_INVOKABLE void UpdateRow(int serverID);

    orka6300::IStorageServerManager* const m_manager;
    std::map<int, orka6300::IStorageServer*> m_servers;
    std::map<int, std::unique_ptr<CDeviceModel>> m_models;
    std::map<int, QStandardItem*> m_rows; // each server's row
};

// The stream media servers.
class CISMSManagerModel : public QStandardItemModel, private orka6300::ISMSManagerObserver
{
    Q_OBJECT

public:
    CISMSManagerModel(orka6300::ISMSManager* manager, QObject* parent = nullptr);
    ~CISMSManagerModel() override;

    orka6300::IStreamMediaServer* GetStreamMediaServer(int serverID) const;

private:
    void OnSMSManagerChanged(const orka6300::ISMSManagerObserver::Param& param) override;
    Q_INVOKABLE void ApplyServerChange(int kind, int serverID);
    void AddRow(int serverID);
    void RemoveRow(int serverID);

    orka6300::ISMSManager* const m_manager;
    std::map<int, orka6300::IStreamMediaServer*> m_servers;
    std::map<int, QStandardItem*> m_rows; // each server's row
};

} // namespace UiDataController
