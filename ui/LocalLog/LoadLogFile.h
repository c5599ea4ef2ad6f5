#pragma once

// LoadLogFile: the saved-log viewer. It opens a log backup file chosen in
// its path box or dropped onto it, tells client from device logs by the
// file, reads the rows on a worker thread behind a wait dialog and hands
// them to the matching paged table in slices, with the filter bar over
// them. One viewer serves the program: the File menu shows it again with
// its file, rows and filter as they were left.

#include <atomic>
#include <cstdint>
#include <memory>

#include <QList>

#include "OrkaGUIToolkit/BaseDialog.h"
#include "ui/LocalLog/State/LogBackupFormat.h"

namespace Ui {
class CLoadLogFileUi;
}

namespace OrkaGUIToolkit {
class CFilterTreeView;
class CTreeViewItem;
class CTreeViewModel;
} // namespace OrkaGUIToolkit

class LoadLogFile : public OrkaGUIToolkit::CBaseDialog
{
    Q_OBJECT

public:
    explicit LoadLogFile(QWidget* parent = nullptr);
    ~LoadLogFile() override;

    // The File menu's "Open Log File": raises and shows the one viewer,
    // made under the parent on first use.
    static void ShowViewer(QWidget* parent);
    static LoadLogFile* Viewer();

    // The pause after each slice of rows handed to a table (ms).
    static void SetSlicePause(int ms);

public slots:
    void OnComboBoxChanged(const QString& path);
    void OnBtnClicked();
    void OnFilterClient(bool keyword);
    void OnFilterServer(bool keyword);

protected:
    bool event(QEvent* event) override;
    void customEvent(QEvent* event) override;

private:
    void InitModels();
    void SetShowHideBtnStyle(bool shown);
    // Hands the rows read over to the table of that kind, in slices.
    void LoadRows(bool client);
    // The worker's task: the chosen file checked, its kind and its rows.
    void ReadChosenFile();
    // Why the file read shows no rows (empty: it has some of a kind).
    QString FileRefusal() const;
    // Where the file read is damaged.
    QString DamageText() const;

    std::unique_ptr<Ui::CLoadLogFileUi> m_ui;
    bool m_filterShown = true;
    bool m_client = true;
    OrkaGUIToolkit::CTreeViewModel* m_pClientModel = nullptr;
    OrkaGUIToolkit::CTreeViewModel* m_pServerModel = nullptr;
    OrkaGUIToolkit::CFilterTreeView* m_pClientView = nullptr;
    OrkaGUIToolkit::CFilterTreeView* m_pServerView = nullptr;
    QList<OrkaGUIToolkit::CTreeViewItem*> m_rows;
    QString m_path;
    // The last file read, as the worker found it.
    LocalLogState::LogFileRead::Fault m_fault = LocalLogState::LogFileRead::NoFault;
    QString m_reason;
    LocalLogState::LogFileKind m_kind = LocalLogState::LogFileKind::None;
    LocalLogState::LogFileDamage m_damage;
    int m_readRows = 0;
    // Set by the wait dialog's Cancel: the worker's reading ends at its next step.
    std::atomic<bool> m_cancel{false};
    // Counts the files chosen: a hand-over of rows gives up once a later
    // choice has cleared the tables.
    std::uint64_t m_load = 0;
};
