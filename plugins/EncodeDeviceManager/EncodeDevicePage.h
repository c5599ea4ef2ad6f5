#pragma once

// The plug-in's page in the device management module: its one device type
// for the device-type tree, and the list of its devices with their address,
// channel count and login state. The list follows the manager's device list
// notifications, which may come from any thread.

#include <QPointer>

#include "controller/plugin/PluginAPI.h"
#include "logical/Plugin/AbstractDeviceManager.h"

class QStandardItemModel;
class QTreeWidget;
class QLabel;

namespace orka6300 {
namespace EncodeDevice {

class CManager;

class CEncodeDevicePage : public QObject, public IManagerResourcePage, private IDeviceListObserver
{
    Q_OBJECT

public:
    // The manager outlives the page.
    explicit CEncodeDevicePage(CManager* manager);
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

public slots:
    // Fills the list from the manager again.
    void Reload();

private:
    void OnDeviceListChanged(const Param& param) override;

    CManager* const m_manager;
    bool m_observing = false;
    QPointer<QWidget> m_widget;
    QPointer<QTreeWidget> m_list;
    QPointer<QLabel> m_summary;
    QStandardItemModel* m_typeModel = nullptr;
};

} // namespace EncodeDevice
} // namespace orka6300
