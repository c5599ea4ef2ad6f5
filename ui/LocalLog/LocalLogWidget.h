#pragma once

// CLocalLogWidget: the "Log Search" module. The operator searches the
// client's own logs or the log of one device, matrix or sub-system board
// over a time range; a search thread hands its rows over in batches behind
// a wait dialog, the filter bar filters the shown rows and Export backs
// them up to an XML file through a writer thread.

#include <memory>
#include <vector>

#include <QList>
#include <QMetaObject>
#include <QModelIndex>
#include <QPointer>

#include "ui/LocalLog/Search/LogSearchThread.h"
#include "ui/LocalLog/Search/MatrixLogSearchThread.h"
#include "ui/LocalLog/Search/RemoteLogSearchThread.h"
#include "ui/LocalLog/State/LogSearchPageState.h"
#include "ui/MainWindow/BaseFrame.h"
#include "ui/MainWindow/ViewStoregeManager.h"

namespace Ui {
class CLocalLogWidgetClass;
}

namespace OrkaGUIToolkit {
class CFilterTreeView;
class CTreeViewItem;
class CTreeViewModel;
class ChaseDialog;
} // namespace OrkaGUIToolkit

class CClientLogModel;
class CLogWriteThread;

class CLocalLogWidget : public Orka6300::CLookFrame
{
    Q_OBJECT

public:
    explicit CLocalLogWidget(QWidget* parent = nullptr);
    ~CLocalLogWidget() override;

    // What the control panel, the menus and the tab show of the page, also before it is made
    // (the store sets the FrameID).
    static Orka6300::ViewElement Look();

    QString GetID() override;
    void OnCreated() override {}
    void OnTabShown() override {}
    void OnTabRemoved() override {}
    void OnUserLogin() override { ResetPage(); }
    bool IsBusy() override { return false; }
    void StopBusy() override {}
    QString GetBusyText() override { return QString(); }
    void ReleaseWidget() override {}

    // Time range to today, both tables and the message emptied, the client tab.
    void ResetPage();
    // The device ID and category of a device list kind at the current row; -1 each for another kind.
    void GetDeviceIDAndCategory(int kind, int& id, int& category);

    // For the tests and the screenshots (the form's widgets go by their names).
    const LocalLogState::LogSearchPageState& State() const { return m_state; }
    CLogSearchThread& ClientThread() { return m_clientThread; }
    CRemoteLogSearchThread& DeviceThread() { return m_deviceThread; }
    CMatrixLogSearchThread& MatrixThread() { return m_matrixThread; }

signals:
    void SignalSetProgressChanged(float progress);
    void SignalInitClientPageCtrl(int pageCount, int total, bool reset);
    void SignalInitServerPageCtrl(int pageCount, int total, bool reset);
    void SignalMemError();
    void SignalClientOver();
    void SignalServerOver();
    void SignalOver();

public slots:
    void on_pBackupBtn_clicked();
    void on_pFilterBtn_clicked();
    void on_pShowHideBtn_clicked();
    void GetValidUserID(std::vector<int>& ids);
    void on_pSearchBtn_clicked();
    void OnCancelFindLog();
    // A device or matrix search's rows.
    void OnSetInfoToView(QList<OrkaGUIToolkit::CTreeViewItem*> rows, int handed, int total);
    // The client search's records.
    void OnSetClientRecords(ClientLogBatchPtr rows, int handed, int total);
    void OnSetErrorMsgToView(ErrorMsg::Type type);
    // The seconds whose records the searched device may have held back.
    void OnIncompleteSeconds(const QStringList& seconds);
    void OnBackUp(const QString& path);
    void OnClickAction(const QModelIndex& index);

private slots:
    void OnStateChanged(bool client);
    void OnReSetClientColumnWidth();
    void OnReSetServerColumnWidth();
    void OnAutoClose();
    void OnMemError();
    void OnFilterClient(bool keyword);
    void OnFilterServer(bool keyword);
    void OnLoadDeviceModel();
    void OnProcessClientLog();
    void OnProcessServerLog();

protected:
    void customEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void InitFrame();
    void InitModels();
    void SetCurrentPage(int page);
    void SetShowHideBtnStyle(bool shown);
    bool IsLogListShown() const;
    void ShowResultPage();
    void SearchClientLogs(std::int64_t start, std::int64_t end);
    // False when nothing was handed to a thread (no operation log row then).
    bool SearchDeviceLogs(std::int64_t start, std::int64_t end);
    // Runs the wait dialog while the started thread searches; the memory
    // warning stops only this search.
    void RunSearch(LocalLogState::LogSearcher searcher);
    CLogSearchThreadBase* ThreadOf(LocalLogState::LogSearcher searcher);
    void Notice(const QString& text);
    // The backup's outcome in the page's corner and the event list, a failure with its cause.
    void TellBackupResult(int result, const QString& path, int error);
    void TellBackup(const QString& text);
    // Above the device rows: the seconds the searched device may lack, or
    // that the search was cancelled; empty: none.
    void ShowSearchNote(const QString& text);

    std::unique_ptr<Ui::CLocalLogWidgetClass> m_ui;
    CLogSearchThread m_clientThread;
    CRemoteLogSearchThread m_deviceThread;
    CMatrixLogSearchThread m_matrixThread;
    LocalLogState::LogSearchPageState m_state;
    OrkaGUIToolkit::CFilterTreeView* m_pClientView = nullptr;
    OrkaGUIToolkit::CFilterTreeView* m_pServerView = nullptr;
    CClientLogModel* m_pClientModel = nullptr;
    OrkaGUIToolkit::CTreeViewModel* m_pServerModel = nullptr;
    // The backup writer while it runs.
    CLogWriteThread* m_pWriter = nullptr;
    // The device the last device or matrix search asked, as its row shows
    // it (that search's notice of seconds it may lack is m_pLblIncomplete's).
    QString m_searchedDevice;
};
