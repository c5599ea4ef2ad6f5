#pragma once

// A titled panel with a locate box and a tree of groups and their members.
// The host gives the model and the title and follows the tree's current row;
// the panel changes nothing in the model.

#include <QModelIndex>
#include <QWidget>

class QAbstractItemModel;
class QGridLayout;
class QItemSelection;
class QLabel;

namespace OrkaGUIToolkit {
class CLocationViewWidget;
}
namespace UiDataController {
class CExpandTreeView;
}

class CTreeViewWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CTreeViewWidget(QWidget* parent = nullptr);

    // Null keeps the tree showing the model it has and stops the signal.
    void SetModel(QAbstractItemModel* model);
    QAbstractItemModel* GetModel() const { return m_pModel; }
    QModelIndex CurrentIndex() const;
    void SetCurrentIndex(const QModelIndex& index);
    // The current row set back without the signal: the host called off the
    // move to another row (its edits stay with the row it shows).
    void ReturnTo(const QModelIndex& index);
    void SetLabelText(const QString& text);

    QLabel* GetLabel() const { return m_pLabelName; }
    UiDataController::CExpandTreeView* GetView() const { return m_pGroupView; }
    OrkaGUIToolkit::CLocationViewWidget* GetLocationWidget() const { return m_pLocationViewWidget; }

signals:
    // The tree's current row, whenever its selection changes.
    void SignalCurrentIndexChanged(const QModelIndex& index);

public slots:
    void OnSlotSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void GroupDoubleClicked(QModelIndex& index);
    void OnDrop(int row, int groupRow);
    void OnMenuTriggered();
    void ItemRightClicked(QModelIndex& index);

private:
    QGridLayout* m_pGridLayout = nullptr;
    QLabel* m_pLabelName = nullptr;
    OrkaGUIToolkit::CLocationViewWidget* m_pLocationViewWidget = nullptr;
    UiDataController::CExpandTreeView* m_pGroupView = nullptr;
    QAbstractItemModel* m_pModel = nullptr;
};
