#pragma once

// The plug-in's page in the device management module: its one device type
// for the device-type tree, and the list of its devices with their address,
// channel count and login state, where devices are added, changed and
// deleted (right 300, checked at each command; the buttons follow it). The
// list follows the manager's device list notifications, which may come from
// any thread.

#include <vector>

#include <QPointer>
#include <QString>

#include "EncodeDeviceStore.h"
#include "controller/plugin/PluginAPI.h"
#include "logical/Plugin/AbstractDeviceManager.h"

class QStandardItemModel;
class QTreeWidget;
class QLabel;
class QPushButton;

namespace orka6300 {

class ISystemManager;

namespace EncodeDevice {

class CManager;
struct DeviceEdit;

class CEncodeDevicePage : public QObject, public IManagerResourcePage, private IDeviceListObserver
{
    Q_OBJECT

public:
    // The manager and the system manager (rights) outlive the page; the
    // store is where device changes are kept.
    CEncodeDevicePage(CManager* manager, const CDeviceStore& store, ISystemManager* system);
    ~CEncodeDevicePage() override;

    QWidget* GetWidget() override;
    QStandardItemModel* GetTypeModel() override;
    void ShowItem(const QModelIndex* index) override;
    void OnUserLogin() override;

    // Columns of the device list.
    enum Column
    {
        NameColumn = 0,
        AddressColumn,
        PortColumn,
        ChannelsColumn,
        StateColumn,
        ColumnCount
    };

    // What the commands apply (the form's apply steps): an empty answer when
    // done, otherwise the reason nothing changed.
    QString AddDevice(const DeviceEdit& edit);
    QString ModifyDevice(int deviceID, const DeviceEdit& edit);

public slots:
    // Fills the list from the manager again.
    void Reload();
    // Tells the operator that a device just added could not be logged in,
    // and why (the device SDK's error of that login: a retry may have
    // changed the device's own since).
    void OnFirstLoginFailed(int deviceID, uint error);

private slots:
    void OnAddClicked();
    void OnModifyClicked();
    void OnDeleteClicked();
    void UpdateButtons();

private:
    void OnDeviceListChanged(const Param& param) override;
    // Right 300 of the user logged in now; a refusal is told with a notice.
    bool MayManageDevices();
    bool HasManageRight() const;
    int SelectedDevice() const;
    std::vector<DeviceRow> Rows() const;
    QString StateText(int deviceID) const;
    static QString CheckText(int check);
    // "<what> <store's path>." with the cause the refused write's own error
    // names and what to do (ending with then), as the program's stores tell it.
    QString StoreRefusalText(const QString& what, const StoreResult& refused, const QString& then) const;

    CManager* const m_manager;
    const CDeviceStore m_store;
    ISystemManager* const m_system;
    bool m_observing = false;
    QPointer<QWidget> m_widget;
    QPointer<QTreeWidget> m_list;
    QPointer<QLabel> m_summary;
    QPointer<QPushButton> m_add;
    QPointer<QPushButton> m_modify;
    QPointer<QPushButton> m_delete;
    QStandardItemModel* m_typeModel = nullptr;
    // The device a command just added or changed, selected by the next reload.
    int m_selectAfterReload = -1;
};

} // namespace EncodeDevice
} // namespace orka6300
