/*
 * Draws and drives a row of joined buttons, and edits table cells that carry a list of names with
 * a combo box. The setters of the row store state and ask for a repaint. ButtonRect turns an index
 * into a cell, and both painting and hit testing go through it, so what is drawn is what can be
 * clicked. The delegate's three overrides test the same role of the index, so creating, filling
 * and reading back an editor agree on its kind.
 */
#include "OrkaGUIToolkit/OptionWidgets.h"

#include <QComboBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace OrkaGUIToolkit {

CSelfDrawnButton::CSelfDrawnButton(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_Hover);
    setMinimumHeight(24);
}

void CSelfDrawnButton::SetDrawType(int type)
{
    m_drawType = type;
    update();
}

// A current button cut off by a smaller count becomes none: with 4 current, a count of 3 gives -1.
// No signal tells of this; only a click emits one.
void CSelfDrawnButton::SetButtonCount(int count)
{
    m_count = qMax(0, count);
    if (m_current >= m_count)
        m_current = -1;
    updateGeometry();
    update();
}

void CSelfDrawnButton::SetTextList(const QStringList& texts)
{
    m_texts = texts;
    updateGeometry();
    update();
}

void CSelfDrawnButton::SetCurIndex(int index)
{
    if (index < 0 || index >= m_count)
        return;
    m_current = index;
    update();
}

// The last cell takes the pixels the division leaves over: 101 wide with 3 buttons gives an area
// of 100 and cells of 33, 33 and 34. An index out of range gives a null rectangle, and as every
// index is out of range at a count of 0, the division never sees 0.
QRect CSelfDrawnButton::ButtonRect(int index) const
{
    if (index < 0 || index >= m_count)
        return QRect();
    const QRect area = rect().adjusted(0, 0, -1, -1);
    const int width = area.width() / m_count;
    const int left = area.left() + index * width;
    return QRect(left, area.top(), index == m_count - 1 ? area.right() - left + 1 : width, area.height() + 1);
}

QSize CSelfDrawnButton::sizeHint() const
{
    int widest = 40;
    for (const QString& text : m_texts)
        widest = qMax(widest, fontMetrics().horizontalAdvance(text) + 24);
    return QSize(widest * qMax(1, m_count), 26);
}

void CSelfDrawnButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const bool enabled = isEnabled();
    const QColor accent = enabled ? pal.color(QPalette::Highlight) : pal.color(QPalette::Disabled, QPalette::Mid);
    const QColor frame = pal.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::Mid);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    painter.fillPath(outline, pal.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::Base));
    for (int i = 0; i < m_count; ++i) {
        const QRect cell = ButtonRect(i);
        if (i == m_current) {
            // The clip keeps the fill inside the rounded corners of the end cells; it is lifted
            // again before the separators and texts.
            painter.save();
            painter.setClipPath(outline);
            painter.fillRect(cell, accent);
            painter.restore();
        }
        if (i > 0) {
            painter.setPen(frame);
            painter.drawLine(cell.topLeft(), cell.bottomLeft());
        }
        painter.setPen(i == m_current ? pal.color(QPalette::HighlightedText)
                                      : pal.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::Text));
        // value() gives an empty text when the list is shorter than the count.
        painter.drawText(cell, Qt::AlignCenter, m_texts.value(i));
    }
    painter.setPen(frame);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
}

void CSelfDrawnButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    for (int i = 0; i < m_count; ++i) {
        if (ButtonRect(i).contains(event->pos())) {
            if (i != m_current) {
                m_current = i;
                update();
                emit SignalCurIndexChanged(i);
            }
            return;
        }
    }
}

CTableDelegate::CTableDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QWidget* CTableDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
    const QVariant choices = index.data(ChoiceListRole);
    if (!choices.isValid())
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto* box = new QComboBox(parent);
    box->addItems(choices.toStringList());
    box->setObjectName(QStringLiteral("TableChoiceEditor"));
    // A choice is taken as soon as it is made.
    connect(box, QOverload<int>::of(&QComboBox::activated), this, [this, box](int) {
        // createEditor is const but the signals are not. The commit must come before the close,
        // after which the view disposes of the editor and its text.
        auto* self = const_cast<CTableDelegate*>(this);
        emit self->commitData(box);
        emit self->closeEditor(box);
    });
    return box;
}

void CTableDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // The standard editor of a bool is a combo box too, so the widget's type alone does not tell
    // the two apart. A cell text missing from the list makes findText return -1, and the box
    // starts with nothing chosen.
    if (auto* box = qobject_cast<QComboBox*>(editor); box != nullptr && index.data(ChoiceListRole).isValid()) {
        box->setCurrentIndex(box->findText(index.data(Qt::DisplayRole).toString()));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void CTableDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QComboBox*>(editor); box != nullptr && index.data(ChoiceListRole).isValid()) {
        model->setData(index, box->currentText(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

} // namespace OrkaGUIToolkit
