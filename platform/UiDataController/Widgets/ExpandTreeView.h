#pragma once

// A tree view that shows every level opened: rows present when the model is
// set and rows inserted later are expanded.

#include <QTreeView>

namespace UiDataController {

class CExpandTreeView : public QTreeView
{
    Q_OBJECT

public:
    explicit CExpandTreeView(QWidget* parent = nullptr);
    void setModel(QAbstractItemModel* model) override;

protected:
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
};

} // namespace UiDataController
