#pragma once

// A tree view that shows every level opened: rows present when the model is
// set and rows inserted later are expanded. Its context menu offers to open or
// close every row; a host that shows a menu of its own turns the tree's off
// and may extend the tree's menu (GetMenu) and show it (OnShowMenu). A name
// too long for its row is cut in its middle, its end kept, and shows whole in
// the row's tool tip.

#include "OrkaGUIToolkit/Views.h"

class QAction;
class QMenu;

namespace UiDataController {

class CExpandTreeView : public OrkaGUIToolkit::CTreeView
{
    Q_OBJECT

public:
    explicit CExpandTreeView(QWidget* parent = nullptr);
    void setModel(QAbstractItemModel* model) override;

    // true: a right click shows no menu; the host decides.
    void CloseDefaultContextMenu(bool close) { m_defaultMenuClosed = close; }
    // The tree's menu: "Expand All", "Collapse All"; hosts append their own actions.
    QMenu* GetMenu() const { return m_pMenu; }
    void OnShowMenu(const QPoint& globalPos);
    // Opens (true) or closes every row.
    void SetAllExpand(bool expand);

public slots:
    // The tree's own actions; others are the host's.
    void OnMenuTriggered();

protected:
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QMenu* m_pMenu = nullptr;
    QAction* m_pExpandAction = nullptr;
    QAction* m_pCollapseAction = nullptr;
    bool m_defaultMenuClosed = false;
};

} // namespace UiDataController
