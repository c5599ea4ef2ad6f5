/*
 * Keeps a combo box and its drop-down table of check boxes in step with one state object that
 * holds rows, ticks and texts. Setters change the state first; ShowRows, ShowTicks and ShowTexts
 * then copy it to the model and the edit field. The way back runs when the popup hides: the event
 * filter emits SignalOk, and OnCheckOutData reads the boxes into the state and rewrites the text.
 * The minor type getters pick from the state's available values by the vocabulary.
 */
#include "ui/LocalLog/Widgets/CustomComboBox.h"

#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QStandardItem>
#include <QTextDocument>
#include <QToolTip>

#include "OrkaGUIToolkit/Views.h"

using namespace LocalLogState;

namespace {

enum
{
    HeaderCheckableRole = 162
};

// Values come from log rows: never rendered as rich text.
QString PlainTip(const QString& text) { return text.isEmpty() ? text : Qt::convertFromPlainText(text); }

} // namespace

CCustomComboBoxModel::CCustomComboBoxModel(QObject* parent) : OrkaGUIToolkit::CStandardItemModel(parent)
{
    // The column must exist first: QStandardItemModel refuses header data for a section beyond its
    // column count.
    setColumnCount(1);
    setHeaderData(0, Qt::Horizontal, tr("All"), Qt::DisplayRole);
    setHeaderData(0, Qt::Horizontal, static_cast<int>(Qt::Unchecked), Qt::CheckStateRole);
    setHeaderData(0, Qt::Horizontal, true, HeaderCheckableRole);
    setHeaderData(0, Qt::Horizontal, static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter), Qt::TextAlignmentRole);
}

CCustomComboBoxModel::~CCustomComboBoxModel() = default;

void CCustomComboBoxModel::SetRows(const QStringList& values)
{
    // Removing the rows keeps the header set up in the constructor, which clear() would drop.
    removeRows(0, rowCount());
    QList<QStandardItem*> items;
    items.reserve(values.size());
    for (const QString& value : values) {
        auto* item = new QStandardItem(ComboDisplayText(value));
        item->setEditable(false);
        item->setCheckable(true);
        item->setToolTip(value);
        item->setCheckState(Qt::Unchecked);
        items << item;
    }
    // In one block: a column may hold tens of thousands of values.
    invisibleRootItem()->appendRows(items);
}

CCustomComboBox::CCustomComboBox(QWidget* parent) : OrkaGUIToolkit::CLocationComboBox(parent, false)
{
    setEditable(true);
    m_pModel = new CCustomComboBoxModel(this);
    m_pView = new OrkaGUIToolkit::CTableView(this);
    m_pView->horizontalHeader()->setVisible(true);
    m_pView->horizontalHeader()->setStretchLastSection(true);
    m_pView->verticalHeader()->setVisible(false);
    m_pView->setSelectionMode(QAbstractItemView::NoSelection);
    m_pView->setShowGrid(false);
    // Tool tip events of an item view arrive at its viewport, so the filter must sit there and not
    // on the view.
    m_pView->viewport()->installEventFilter(this);
    m_pContainer = new OrkaGUIToolkit::CFilterViewContainer(m_pView, false, this, Qt::Popup);
    SetViewContainer(m_pContainer);
    SetLocationModel(m_pModel);
    SetViewSize(-1, 150);
    FillMinorTypeNames();
    m_pContainer->installEventFilter(this);
    // Connected here, ahead of outside listeners, so OnCheckOutData has updated the state when
    // their direct slots run and call GetCheckedItems.
    connect(this, &CCustomComboBox::SignalOk, this, &CCustomComboBox::OnCheckOutData);
}

CCustomComboBox::~CCustomComboBox() = default;

void CCustomComboBox::SetViewSize(int width, int height) { CLocationComboBox::SetViewSize(width, height); }

void CCustomComboBox::SetKeepBlank(bool keep) { m_state.keepBlank = keep; }

void CCustomComboBox::SetItems(const QStringList& values)
{
    ComboSetItems(m_state, values);
    ShowRows();
}

void CCustomComboBox::ShowItems(const QStringList& values)
{
    ComboShowItems(m_state, values);
    ShowRows();
}

// Reads the state, not the boxes, so ticks made in an open popup count only once OnCheckOutData
// has run.
QStringList CCustomComboBox::GetCheckedItems() const { return ComboCheckedItems(m_state); }

void CCustomComboBox::SetCheckedItems(const QStringList& values)
{
    ComboSetCheckedItems(m_state, values);
    ShowTicks();
    ShowTexts();
}

void CCustomComboBox::CheckAll()
{
    ComboCheckAll(m_state);
    ShowTicks();
    ShowTexts();
}

bool CCustomComboBox::IsAllChecked(const QStringList& values) const { return ComboIsAllChecked(m_state, values); }

void CCustomComboBox::FillMinorTypeNames() { m_vocabulary.Fill(); }

QStringList CCustomComboBox::GetMinorTypes(int mode, const QString& types)
{
    // Qualified because the member of the same name hides the free function.
    return LocalLogState::GetMinorTypes(m_selection, m_vocabulary, m_state.available, mode, types);
}

QStringList CCustomComboBox::GetClientMinorTypes(const QString& kind) const
{
    return ClientMinorTypes(m_vocabulary, m_state.available, kind);
}

QStringList CCustomComboBox::GetDeviceMinorTypes(const QString& major) const
{
    return DeviceMinorTypes(m_vocabulary, m_state.available, major);
}

// Names match by exact text, so the vocabulary must be in the same translation as the combo's
// values; after a language change FillMinorTypeNames has to run again.
QStringList CCustomComboBox::GetClientAlarmTypes() const
{
    return CategoryNames(m_state.available, m_vocabulary.clientAlarm);
}

QStringList CCustomComboBox::GetClientOperationTypes() const
{
    return CategoryNames(m_state.available, m_vocabulary.clientOperation);
}

QStringList CCustomComboBox::GetClientSystemTypes() const
{
    return CategoryNames(m_state.available, m_vocabulary.clientSystem);
}

QStringList CCustomComboBox::GetDeviceAlarmTypes() const
{
    return CategoryNames(m_state.available, m_vocabulary.deviceAlarm);
}

QStringList CCustomComboBox::GetDeviceExceptionTypes() const
{
    return CategoryNames(m_state.available, m_vocabulary.deviceException);
}

QStringList CCustomComboBox::GetDeviceOperationTypes() const
{
    return CategoryNames(m_state.available, m_vocabulary.deviceOperation);
}

QStringList CCustomComboBox::GetDeviceInformationTypes() const
{
    return CategoryNames(m_state.available, m_vocabulary.deviceInformation);
}

void CCustomComboBox::OnCheckOutData()
{
    // Row n of the model stands for row n of the state; stopping at the shorter of the two keeps
    // both lookups in range.
    for (int row = 0; row < m_state.rows.size() && row < m_pModel->rowCount(); ++row) {
        const QStandardItem* item = m_pModel->item(row);
        // Any state but Unchecked (0) counts as ticked, so Checked (2) gives true; a row without
        // an item counts as unticked.
        m_state.ticks[row] = item != nullptr && item->data(Qt::CheckStateRole).toInt() != 0;
    }
    ComboCheckOut(m_state);
    ShowTexts();
}

void CCustomComboBox::ReSetModel()
{
    ComboReset(m_state);
    ShowTexts();
}

bool CCustomComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pContainer && event->type() == QEvent::Hide) {
        emit SignalOk();
        return true;
    }
    if (watched == m_pView->viewport() && event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // The position is relative to the viewport, as indexAt expects. Off the rows the index is
        // invalid, its tip is empty, and a tip still showing is hidden.
        const QModelIndex index = m_pView->indexAt(help->pos());
        const QString tip = index.data(Qt::ToolTipRole).toString();
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), PlainTip(tip), m_pView->viewport());
        // Handled here, or the view would show its own tip and could render a value as rich text.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// Keys are left to the parent widget, so typing cannot part the text from the ticks.
void CCustomComboBox::keyPressEvent(QKeyEvent* event) { event->ignore(); }

void CCustomComboBox::resizeEvent(QResizeEvent* event)
{
    m_pContainer->setFixedWidth(event->size().width());
    QComboBox::resizeEvent(event);
}

void CCustomComboBox::ShowRows()
{
    m_pModel->SetRows(m_state.rows);
    // Must follow SetRows, which leaves each new row unticked.
    ShowTicks();
    ShowTexts();
}

void CCustomComboBox::ShowTicks()
{
    for (int row = 0; row < m_state.rows.size() && row < m_pModel->rowCount(); ++row) {
        QStandardItem* item = m_pModel->item(row);
        const Qt::CheckState state = m_state.ticks.value(row) ? Qt::Checked : Qt::Unchecked;
        if (item != nullptr && item->checkState() != state)
            item->setCheckState(state);
    }
}

void CCustomComboBox::ShowTexts()
{
    // Emits editTextChanged when the text differs; the filter bar reloads its second combo on that
    // signal.
    setEditText(m_state.editText);
    if (!m_state.toolTip.isEmpty())
        setToolTip(PlainTip(m_state.toolTip));
}
