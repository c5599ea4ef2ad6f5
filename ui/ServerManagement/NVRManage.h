#pragma once

// The storage server page: the managed NVR storage servers (at most 16) with
// add (one address, a range, or through an IP server), modify, remove,
// search, sort and remote configuration. The device management module shows
// it in its Server tab and the record schedule module in a dialog.
//
// The form's lower half lists the storage servers LAN discovery finds while
// the page is visible, marks those the installation manages ("Be Added"),
// adds one, several or all of them, and opens their network parameters and
// default password dialogs. Discovery reports arrive on the discovery
// layer's thread and wait in a bounded queue; the GUI thread takes them in
// batches, so that a flood never holds the window, and every change of the
// list happens there.

#include <chrono>
#include <deque>
#include <mutex>
#include <utility>

#include <QHash>
#include <QList>
#include <QPersistentModelIndex>

#include "ui/ServerManagement/ServerManagePage.h"
#include "ui/ServerManagement/State/OnlineDevices.h"

struct FenxDeviceReport;
class QStandardItem;

namespace orka6300 {
class CNVRDeviceMgrModel;
}

// The discovery layer's callback: copies the report into an event posted to
// the page (the user data); touches nothing else.
void OnFenxDeviceFound(const FenxDeviceReport* report, void* userData);

class CNVRManage : public CServerManagePage
{
    Q_OBJECT

public:
    explicit CNVRManage(QWidget* parent = nullptr);
    ~CNVRManage() override;

    orka6300::CNVRDeviceMgrModel* Model() const { return m_pModel; }

    void ReloadDeviceList();
    void UpdateButtonState() override;
    // Marks the online devices the installation manages ("Be Added").
    void RefreshAddedState();

    QStandardItemModel* OnlineModel() const { return m_pOnlineModel; }
    OrkaGUIToolkit::CMutilColumnFilterProxyModel* OnlineProxy() const { return m_pOnlineProxy; }
    const ServerManagement::COnlineDeviceList& DiscoveredDevices() const { return m_devices; }
    // The discovery layer's thread: a report for the GUI thread.
    void QueueReport(int kind, const FenxDeviceRecord& record);
    void FillOnlineRow(int row, const FenxDeviceRecord& record);
    bool IsDeviceAdded(const QString& address, int port, const QString& serial) const;
    void AddDeviceWithAddress(const QString& address, const QString& port);

public slots:
    void OnRereshAllBtnClicked();
    void OnModifyBtn() override;
    void OnConfigBtn() override;
    void OnSignalMouseOn(const QModelIndex& index);
    void OnSignalMouseLeave();
    void OnSignalRefresh(const QModelIndex& index);
    void OnSignalOnlineDeviceDrop();
    void OnShowHideBtnClicked();

    void OnManualUpdate();
    void OnAddToClient();
    void OnAddToClientAll();
    void OnModifyNetInfo();
    void OnComeback();
    void OnSelectionChangedFenx(const QItemSelection& selected, const QItemSelection& deselected);
    void OnDoubleClickedFenx(const QModelIndex& index);
    void OnSearchDevOnline(const QString& text);
    void OnSortFenxTable(int column);
    void OnRowInsertedFenx(const QModelIndex& parent, int first, int last);
    void OnRowRemovedFenx(const QModelIndex& parent, int first, int last);
    void OnSlotDataChangedOnline(const QModelIndex& topLeft, const QModelIndex& bottomRight);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void customEvent(QEvent* event) override;

    int ManageRight() const override;
    bool RunAddDialog(DEVICE_LOGIN_INFO* record, const std::function<bool()>& addSingle) override;
    orka6300::WriteAnswer AddServer(DEVICE_LOGIN_INFO* record, bool single) override;
    bool ReadServer(unsigned int serverID, DEVICE_LOGIN_INFO* record) override;
    orka6300::WriteAnswer DeleteServer(unsigned int serverID) override;
    void WriteManageLog(LogAction action, const QString& nickName) override;
    QString FailureText(const char* source) const override;
    void ServersChanged() override { RefreshAddedState(); }
    int SortRole(int column) const override;

private:
    bool HasConfigRight(const DEVICE_LOGIN_INFO& record, int way);
    void BuildOnlineHalf();
    void ApplyFenxEvent(int kind, const FenxDeviceRecord& record);
    int OnlineRowOfSerial(const QByteArray& serial) const;
    void ShowOnlineCount();
    void ClearOnlineDevices();
    void MakeOnlineRowCurrent(int proxyRow);
    QModelIndexList SelectedOnlineRows() const;
    // A copy of the record of the one selected online row, when the operator
    // may act on it; false when none or several rows are selected, the right
    // is missing or no record has the row's serial number.
    bool SelectedRecordForAction(FenxDeviceRecord& copy);
    void AddOnlineDevices(const QList<DEVICE_LOGIN_INFO>& records);
    void AddDeviceList(); // behind the wait dialog

    orka6300::CNVRDeviceMgrModel* m_pModel = nullptr;
    QPersistentModelIndex m_tipIndex; // the status cell whose tip was shown last

    QStandardItemModel* m_pOnlineModel = nullptr;
    OrkaGUIToolkit::CMutilColumnFilterProxyModel* m_pOnlineProxy = nullptr;
    ServerManagement::COnlineDeviceList m_devices;
    QHash<QByteArray, QStandardItem*> m_rowOfSerial; // the serial column's item of each row
    static constexpr std::size_t kMaxWaitingReports = 4 * ServerManagement::COnlineDeviceList::kMaxDevices;
    static constexpr std::size_t kReportBatch = 64;
    static constexpr std::chrono::milliseconds kBatchTime{5};
    std::mutex m_reportMutex;
    std::deque<std::pair<int, FenxDeviceRecord>> m_reports; // guarded by m_reportMutex
    bool m_wakePosted = false;                              // guarded by m_reportMutex
    bool m_bFenxStarted = false;
    bool m_applyingReports = false;              // a batch of reports is being applied
    bool m_rowsChanged = false;                  // rows came or went in this batch
    QList<DEVICE_LOGIN_INFO> m_batch;            // the online devices a batch adds
    DEVICE_LOGIN_INFO* m_pBatchRecord = nullptr; // their user name and password
    int m_batchRowCount = 0;                     // the managed rows when the batch began
    bool m_batchFull = false;
};
