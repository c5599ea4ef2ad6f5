/*
 * Builds a panel of title, locate box and tree, and reports the tree's current row to its host.
 * SetModel puts a model in the tree and ties the panel to the selection model that comes with it.
 * From then on a selection change reaches OnSlotSelectionChanged, which emits
 * SignalCurrentIndexChanged. ReturnTo takes the same path with the panel's own signals blocked.
 */
#include "ui/MainWindow/Common/GroupTree/TreeViewWidget.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>

#include "OrkaGUIToolkit/LocationWidgets.h"
#include "UiDataController/Widgets/ExpandTreeView.h"
#include "pictures/Tree.h"

CTreeViewWidget::CTreeViewWidget(QWidget* parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CTreeViewWidgetClass"));
    resize(315, 563);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setWindowTitle(QStringLiteral("Form"));
    // The selector matches by object name, so the background shows only while the panel keeps the
    // name set above.
    setStyleSheet(QStringLiteral("QWidget#CTreeViewWidgetClass\n{\n\tborder-image:url(:/Orka6300/Tree/Images/Public/"
                                 "Control/Tree/TreeBgEx.png) 34 5 16 5;\n\tborder-width:34 5 16 5;\n}"));

    m_pGridLayout = new QGridLayout(this);
    m_pGridLayout->setObjectName(QStringLiteral("gridLayout"));
    m_pGridLayout->setContentsMargins(0, 0, 0, 0);
    m_pGridLayout->setHorizontalSpacing(0);
    m_pGridLayout->setVerticalSpacing(4);

    m_pLabelName = new QLabel(this);
    m_pLabelName->setObjectName(QStringLiteral("m_pLabelName"));
    m_pLabelName->setMinimumSize(0, 30);
    // The width is Qt's largest widget size, meaning no limit; only the height is fixed, at 30.
    m_pLabelName->setMaximumSize(16777215, 30);
    m_pLabelName->setIndent(5);
    m_pGridLayout->addWidget(m_pLabelName, 0, 0, 1, 2);

    m_pLocationViewWidget = new OrkaGUIToolkit::CLocationViewWidget(this);
    m_pLocationViewWidget->setObjectName(QStringLiteral("m_pLocationViewWidget"));
    m_pLocationViewWidget->setMinimumSize(0, 23);
    m_pGridLayout->addWidget(m_pLocationViewWidget, 1, 0, 1, 2);

    m_pGroupView = new UiDataController::CExpandTreeView(this);
    m_pGroupView->setObjectName(QStringLiteral("m_pGroupView"));
    m_pGroupView->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_pGridLayout->addWidget(m_pGroupView, 2, 0, 1, 2);

    m_pGroupView->header()->hide();
    // The locate box works on the tree, so it is connected once the tree exists.
    m_pLocationViewWidget->SetView(m_pGroupView);
}

void CTreeViewWidget::SetModel(QAbstractItemModel* model)
{
    // A view gets a new selection model with each setModel and does not delete the old one, so the
    // old connection has to be cut before the switch.
    if (m_pGroupView->model() != nullptr && m_pGroupView->selectionModel() != nullptr)
        disconnect(m_pGroupView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                   &CTreeViewWidget::OnSlotSelectionChanged);
    m_pModel = model;
    if (model == nullptr)
        return;
    m_pGroupView->setModel(model);
    connect(m_pGroupView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CTreeViewWidget::OnSlotSelectionChanged);
    // This comes after the connect so that selecting the first row already reaches the host. An
    // empty model gives an invalid index and no current row.
    m_pGroupView->setCurrentIndex(model->index(0, 0));
}

QModelIndex CTreeViewWidget::CurrentIndex() const { return m_pGroupView->currentIndex(); }

void CTreeViewWidget::SetCurrentIndex(const QModelIndex& index) { m_pGroupView->setCurrentIndex(index); }

void CTreeViewWidget::ReturnTo(const QModelIndex& index)
{
    // Only the panel is blocked, not the tree or its selection model: the tree still updates and
    // the slot still runs, but its emit goes nowhere. The blocker restores the former state on
    // return.
    const QSignalBlocker quiet(this);
    m_pGroupView->setCurrentIndex(index);
}

void CTreeViewWidget::SetLabelText(const QString& text) { m_pLabelName->setText(text); }

void CTreeViewWidget::OnSlotSelectionChanged(const QItemSelection&, const QItemSelection&)
{
    // The index can be invalid, for instance when the tree has no current row, so receivers must
    // check it.
    emit SignalCurrentIndexChanged(m_pGroupView->currentIndex());
}

void CTreeViewWidget::GroupDoubleClicked(QModelIndex&) {}

void CTreeViewWidget::OnDrop(int, int) {}

void CTreeViewWidget::OnMenuTriggered() {}

void CTreeViewWidget::ItemRightClicked(QModelIndex&) {}
