#pragma once

// What both server pages share over the form CTOLVAManageClass: the managed
// servers' table behind a multi-column filter, the search, the sort, the
// count, the add and remove flows with their batches, and the two signals
// that carry a batch's records from its worker to the GUI thread.
//
// A batch (an address range, a multiple removal) runs as a worker behind the
// wait dialog. The worker emits one record at a time through a blocking
// queued connection, so every model change, operation log and notice
// happens on the GUI thread while the worker waits.

#include <functional>
#include <memory>
#include <vector>

#include <QFrame>
#include <QItemSelection>
#include <QModelIndexList>
#include <QStringList>

#include "logical/Common/WriteAnswer.h"
#include "ui/ServerManagement/State/ServerLoginRecord.h"

class QStandardItemModel;

namespace Ui {
class CTOLVAManageClass;
}

namespace OrkaGUIToolkit {
class CBaseDialog;
class CMutilColumnFilterProxyModel;
} // namespace OrkaGUIToolkit

class CServerManagePage : public QFrame
{
    Q_OBJECT

public:
    ~CServerManagePage() override;

    Ui::CTOLVAManageClass& Form() { return *m_ui; }
    OrkaGUIToolkit::CMutilColumnFilterProxyModel* Proxy() const { return m_pProxy; }

    virtual void UpdateButtonState() = 0;

signals:
    void SignalAddDevice(LDEVICE_LOGIN_INFO pDeviceLoginInfo);
    void SignalDeleteDevice(LDEVICE_LOGIN_INFO pDeviceLoginInfo);

public slots:
    void OnBtnAddClicked();
    void OnRemoveBtn();
    virtual void OnModifyBtn() = 0;
    virtual void OnConfigBtn() = 0;
    void OnSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void OnDoubleClicked(const QModelIndex& index);
    void OnSlotDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void OnSearchDev(const QString& text);
    void OnSortTable(int column);
    void OnRowInserted(const QModelIndex& parent, int first, int last);
    void OnRowRemoved(const QModelIndex& parent, int first, int last);
    void OnSignalAddDevice(LDEVICE_LOGIN_INFO pDeviceLoginInfo);
    void OnSignalDeleteDevice(LDEVICE_LOGIN_INFO pDeviceLoginInfo);

protected:
    enum LogAction
    {
        LogAdded,
        LogModified,
        LogDeleted,
    };

    explicit CServerManagePage(QWidget* parent);

    bool event(QEvent* event) override;

    // Builds the managed half over the model: the proxy, the table's
    // selection, sorting and signals, the search, the batch signals.
    void SetUpManagedTable(QStandardItemModel* model);
    void ConnectModelCounts();

    // The management right of the page's servers, checked where an action happens.
    virtual int ManageRight() const = 0;
    bool HasManageRight(int way);
    // Opens the add dialog for the record; true when accepted. A dialog that
    // stores a single server itself before it closes does so with
    // addSingle (AddSingle); one that does not leaves it to the page.
    virtual bool RunAddDialog(DEVICE_LOGIN_INFO* record, const std::function<bool()>& addSingle) = 0;
    // One server of a single add (from the dialog) or of a batch.
    virtual orka6300::WriteAnswer AddServer(DEVICE_LOGIN_INFO* record, bool single) = 0;
    // Fills the record from the server; false when there is none.
    virtual bool ReadServer(unsigned int serverID, DEVICE_LOGIN_INFO* record) = 0;
    virtual orka6300::WriteAnswer DeleteServer(unsigned int serverID) = 0;
    virtual void WriteManageLog(LogAction action, const QString& nickName) = 0;
    // The failure texts of a single add and of a modify, in the page's context.
    virtual QString FailureText(const char* source) const = 0;
    // After an add, a modify or a removal.
    virtual void ServersChanged() {}
    virtual int SortRole(int column) const = 0;

    QStandardItemModel* SourceModel() const { return m_pSourceModel; }
    QModelIndex CurrentSourceIndex() const;
    int SelectedRowCount() const;
    void MakeProxyRowCurrent(int row);
    // Runs an add or modify dialog titled and confirmed with the page's text;
    // true when accepted.
    bool RunServerDialog(OrkaGUIToolkit::CBaseDialog& dialog, const char* text);
    // Adds the record's single server, logs it; refused, tells why and is
    // false. True without the right (nothing added, the operator told).
    bool AddSingle(DEVICE_LOGIN_INFO* record);
    // A text of the page in the page's own translation context.
    QString PageText(const char* source) const;
    void ShowCount(int count);
    void ShowNotice(const QString& text);
    // What turned the write down, after the failure text.
    void ShowFailure(const orka6300::WriteAnswer& answer, const char* failure);

    // A derived page's batch: its worker behind the wait dialog, the lines of
    // the servers OnSignalAddDevice refused, and one record handed from the
    // worker to the GUI thread (the range add hands its records so too).
    void RunWorkerInWaitDialog(const std::function<void()>& worker);
    QStringList& ErrorLines() { return m_errors; }
    void EmitAddDevice(DEVICE_LOGIN_INFO* record);

    std::unique_ptr<Ui::CTOLVAManageClass> m_ui;

private:
    void RunPageWorker() { m_pageWorker(); }

    void AddDeviceRange();
    void DeleteSelectedDevices();
    void RunInWaitDialog(void (CServerManagePage::*worker)());

    QStandardItemModel* m_pSourceModel = nullptr;
    OrkaGUIToolkit::CMutilColumnFilterProxyModel* m_pProxy = nullptr;
    QStringList m_errors;                          // lines of the running batch
    DEVICE_LOGIN_INFO* m_pPendingRecord = nullptr; // the range a worker expands
    int m_rangeRowCount = 0;                       // the rows when the range add began
    bool m_rangeRefused = false;
    QModelIndexList m_selectedRows; // proxy rows of a removal
    std::vector<unsigned int> m_deleteIDs;
    int m_pendingRemovals = 0;      // deleted servers whose rows are still shown
    int m_currentAfterRemoval = -1; // the row to make current once they have gone
    std::function<void()> m_pageWorker;
};
