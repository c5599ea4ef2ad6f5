#include "EncodeDevicePage.h"

#include <QHeaderView>
#include <QLabel>
#include <QMetaObject>
#include <QStandardItemModel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "EncodeDeviceManager.h"

namespace orka6300 {
namespace EncodeDevice {

CEncodeDevicePage::CEncodeDevicePage(CManager* manager) : m_manager(manager) {}

CEncodeDevicePage::~CEncodeDevicePage()
{
    // Waits for a notification that is running; none comes afterwards.
    if (m_observing)
        m_manager->RemoveDeviceListObserver(this);
    delete m_widget.data();
    delete m_typeModel;
}

QWidget* CEncodeDevicePage::GetWidget()
{
    if (m_widget)
        return m_widget;
    m_widget = new QWidget;
    m_widget->setObjectName(QStringLiteral("EncodeDevicePage"));
    auto* layout = new QVBoxLayout(m_widget);
    layout->setContentsMargins(5, 5, 5, 5);
    m_summary = new QLabel(m_widget);
    m_summary->setObjectName(QStringLiteral("m_pLabelSummary"));
    layout->addWidget(m_summary);
    m_list = new QTreeWidget(m_widget);
    m_list->setObjectName(QStringLiteral("m_pDeviceList"));
    m_list->setRootIsDecorated(false);
    m_list->setColumnCount(ColumnCount);
    m_list->setHeaderLabels({tr("Device Name"), tr("Address"), tr("Port"), tr("Channels"), tr("State")});
    m_list->header()->resizeSection(NameColumn, 200);
    m_list->header()->resizeSection(AddressColumn, 160);
    layout->addWidget(m_list);
    if (!m_observing)
        m_observing = m_manager->AddDeviceListObserver(this);
    Reload();
    return m_widget;
}

QStandardItemModel* CEncodeDevicePage::GetTypeModel()
{
    if (m_typeModel == nullptr) {
        m_typeModel = new QStandardItemModel;
        auto* item = new QStandardItem(tr("Encoding Devices"));
        item->setEditable(false);
        m_typeModel->appendRow(item);
    }
    return m_typeModel;
}

void CEncodeDevicePage::ShowItem(const QModelIndex*) {}

void CEncodeDevicePage::OnUserLogin() {}

void CEncodeDevicePage::Reload()
{
    if (!m_list)
        return;
    m_list->clear();
    const std::vector<int> ids = m_manager->GetDeviceIDs();
    int online = 0;
    for (int id : ids) {
        const DeviceState state = m_manager->GetDeviceState(id);
        const bool isOnline = state.loginID != -1;
        online += isOnline ? 1 : 0;
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(NameColumn, QString::fromStdString(state.row.name));
        item->setText(AddressColumn, QString::fromStdString(state.row.loginInfo.address));
        item->setText(PortColumn, QString::number(state.row.loginInfo.port));
        item->setText(ChannelsColumn, QString::number(m_manager->GetChannelCount(id)));
        item->setText(StateColumn, isOnline ? tr("Online") : tr("Offline"));
        item->setData(NameColumn, Qt::UserRole, id);
    }
    m_summary->setText(tr("Encoding devices: %1, online: %2").arg(ids.size()).arg(online));
}

void CEncodeDevicePage::OnDeviceListChanged(const Param&)
{
    // Any thread: the list is refilled on the page's own thread.
    QMetaObject::invokeMethod(this, "Reload", Qt::QueuedConnection);
}

} // namespace EncodeDevice
} // namespace orka6300
