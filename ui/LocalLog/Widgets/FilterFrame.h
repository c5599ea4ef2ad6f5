#pragma once

// The filter bar above a log table. The owner hands it the rows it loaded;
// the bar collects the distinct text of every column (behind the wait
// dialog), offers the log kinds (or major types) and their minor types in
// two checkable combos and every column in its condition dialog. It filters
// nothing itself: Filter signals the owner, which reads the keyword or the
// per-column conditions and hands them to its table.

#include <memory>

#include <QFrame>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVector>

#include "ui/LocalLog/State/FilterAnalysis.h"

namespace Ui {
class FilterFrameUi;
}

class CClientMoreConditionDlg;
class CServerMoreConditionDlg;
class CBaseMoreConditionDlg;

class QAbstractItemModel;

class CFilterFrame : public QFrame
{
    Q_OBJECT

public:
    explicit CFilterFrame(QWidget* parent = nullptr);
    ~CFilterFrame() override;

    // 0 client rows, 1 device rows (-1 counts as 0); any other value is only stored.
    void SetFilterMode(int mode);
    int GetFilterMode() const { return m_nFilterMode; }
    // Forget what was collected; the owner calls them before new rows come.
    void ClearClientAnalysis();
    void ClearDeviceAnalysis();
    // Collects the column values of the rows (read only; the table owns
    // them); returns when done.
    void StartClientAnalysis(const QAbstractItemModel& rows);
    void StartDeviceAnalysis(const QAbstractItemModel& rows);
    QString GetKeyword() const;
    // One accepted list and one "unrestricted" flag per table column.
    void GetClientConditions(QVector<QStringList>& lists, QVector<bool>& flags);
    void GetDeviceConditions(QVector<QStringList>& lists, QVector<bool>& flags);

    // Made on first use: most sessions never open them.
    CClientMoreConditionDlg* ClientConditionDialog();
    CServerMoreConditionDlg* ServerConditionDialog();
    const LocalLogState::LogColumnAnalysis& ClientAnalysis() const { return m_client; }
    const LocalLogState::LogColumnAnalysis& DeviceAnalysis() const { return m_device; }

signals:
    void SignalFilterClient(bool keyword);
    void SignalFilterServer(bool keyword);
    void SignalFinishAnalysis();

private slots:
    void on_pFilterClearBtn_clicked();
    void on_pMoreBtn_clicked();
    void on_pFilterBtn_clicked();
    void OnTypeChanged(const QString& text);

private:
    void RefreshClientConditions();
    void RefreshDeviceConditions();
    void Refresh(LocalLogState::LogColumnAnalysis& analysis, bool client);
    void ClearAnalysis(bool client);
    void StartAnalysis(const QAbstractItemModel& rows, bool client);
    // The worker's part: reads the rows into the analysis.
    void CollectClient();
    void CollectDevice();
    CBaseMoreConditionDlg* ConditionDialog(bool client);
    // The dialog when it has been made, else null.
    CBaseMoreConditionDlg* MadeDialog(bool client) const;
    void ShowConditionDialog(CBaseMoreConditionDlg* dialog, LocalLogState::LogColumnAnalysis& analysis);
    void GetConditions(CBaseMoreConditionDlg* dialog, LocalLogState::LogColumnAnalysis& analysis, bool client,
                       QVector<QStringList>& lists, QVector<bool>& flags);

    std::unique_ptr<Ui::FilterFrameUi> m_ui;
    int m_nFilterMode = -1;
    // Children of the window, which may go first.
    QPointer<CClientMoreConditionDlg> m_pClientConditionDlg;
    QPointer<CServerMoreConditionDlg> m_pServerConditionDlg;
    // The rows being collected (read on the wait dialog's worker).
    const QAbstractItemModel* m_clientRows = nullptr;
    const QAbstractItemModel* m_deviceRows = nullptr;
    // Client: columns 0..10, device: 0..7; with the time text and the ticks of the last filter.
    LocalLogState::LogColumnAnalysis m_client;
    LocalLogState::LogColumnAnalysis m_device;
    // Device descriptions offered as written, by the tool tip of their cells
    // where the two differ, so that a picked description still matches.
    QHash<QString, QString> m_deviceDescriptionTips;
};
