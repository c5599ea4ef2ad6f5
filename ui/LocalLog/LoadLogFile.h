#pragma once

// LoadLogFile: the saved-log viewer. It opens a log backup file chosen in
// its path box or dropped onto it, tells client from device logs by the
// file, reads the rows on a worker thread behind a wait dialog and hands
// them to the matching paged table in slices, with the filter bar over
// them. One viewer serves the program: the File menu shows it again with
// its file, rows and filter as they were left.

#include <cstdint>
#include <memory>

#include <QList>

#include "OrkaGUIToolkit/BaseDialog.h"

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

    // The reading task: the stored file's rows of that kind into the rows list.
    void ReadLocalLogs();
    void ReadRemoteLogs();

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
    void LoadRows(bool client);
    void ReadRows(bool client);

    std::unique_ptr<Ui::CLoadLogFileUi> m_ui;
    bool m_filterShown = true;
    bool m_client = true;
    OrkaGUIToolkit::CTreeViewModel* m_pClientModel = nullptr;
    OrkaGUIToolkit::CTreeViewModel* m_pServerModel = nullptr;
    OrkaGUIToolkit::CFilterTreeView* m_pClientView = nullptr;
    OrkaGUIToolkit::CFilterTreeView* m_pServerView = nullptr;
    QList<OrkaGUIToolkit::CTreeViewItem*> m_rows;
    QString m_path;
    // Counts the files chosen: a hand-over of rows gives up once a later
    // choice has cleared the tables.
    std::uint64_t m_load = 0;
};
