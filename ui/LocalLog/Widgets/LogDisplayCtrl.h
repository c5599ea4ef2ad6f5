#pragma once

// The paged log table: the toolkit's paging, filtering and sorting tree
// view with a pager and a bar showing the row count and "page/pages". A
// click on a row's action cell opens its recorded clip in the local player
// or its captured picture in the picture viewer.

#include <functional>
#include <string>

#include <memory>

#include <QFrame>
#include <QList>
#include <QModelIndex>
#include <QStringList>
#include <QVector>

#include "ui/LocalLog/State/LogTableRules.h"

namespace Ui {
class CLogDisplayCtrl;
}

namespace OrkaGUIToolkit {

class CTreeViewItem;
class CFilterTreeView;
} // namespace OrkaGUIToolkit

class CLogDisplayCtrl : public QFrame
{
    Q_OBJECT

public:
    // Plays a clip file of the index for the camera; `window` is the
    // independent window that holds the table, the player's parent.
    using ClipPlayer = std::function<void(QWidget* window, int cameraId, const std::string& filePath)>;

    explicit CLogDisplayCtrl(QWidget* parent = nullptr);
    ~CLogDisplayCtrl() override;

    // Rows are about to be fed (a search or a file load begins).
    void StartSearch();
    // Gives the action cells their image and "Preview", then hands the rows
    // to the view, which takes them over.
    void AddItems(const QList<OrkaGUIToolkit::CTreeViewItem*>& items);
    void Clear();
    int TopLevelItemCount() const;
    OrkaGUIToolkit::CFilterTreeView* GetTreeView() const;
    // Per column the accepted texts (the time column's times may come as one
    // text joined by "|") and whether the column does not restrict.
    void StartFilterByTextgroup(const QVector<QStringList>& groups, const QVector<bool>& unrestricted);
    void StartFilterByCustomStr(const QString& keyword);

    // The local player the clips open in; until one is set a clip opens nowhere.
    static void SetClipPlayer(ClipPlayer player);

    const LocalLogState::LogPageState& Pages() const { return m_pages; }

signals:
    void SignalCurrentPageChanged(int page);

public slots:
    void OnGotoPage(unsigned int page);
    void OnSortTable(int column, Qt::SortOrder order);
    void OnDispChanged(int pageCount, int total, bool reset);
    void OnClickAction(const QModelIndex& index);

private:
    // Tells the operator when the file of the index row is missing.
    bool FileIsThere(const QString& path);
    void OpenClip(int id, int cameraId);
    void OpenPicture(int id);

    std::unique_ptr<Ui::CLogDisplayCtrl> m_ui;
    LocalLogState::LogPageState m_pages;
};
