/*
 * Draws item views whose cells can carry up to two small buttons at the right end and whose column
 * headers can carry a check box. The delegate's ButtonRects places the buttons for painting, tool
 * tips and mouse presses alike, so what is drawn and what reacts stay in step. The header derives
 * each box from the column's checkable cells in Recount, and a click on it writes the cells and
 * counts again. The tree and table views install both parts and turn a press on a row button into
 * a signal instead of a selection.
 */
#include "OrkaGUIToolkit/Views.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>
#include <QToolTip>

#include "OrkaGUIToolkit/Core/TextUtil.h"

namespace OrkaGUIToolkit {

namespace {

constexpr int kButtonSize = 16;
constexpr int kButtonGap = 4;

// The role of the row button under the point, or 0.
int ButtonAt(QAbstractItemView* view, const QPoint& pos, QModelIndex& index)
{
    // The caller's index is overwritten even when 0 is returned, so it means something only
    // together with a non-zero role.
    index = view->indexAt(pos);
    if (!index.isValid())
        return 0;
    // ButtonRects knows nothing of the delegate's own switch for showing buttons; a view that can
    // hide them has to check that before asking here.
    for (const auto& button : CTreeViewWithRightPixmapDelegate::ButtonRects(view->visualRect(index), index))
        if (button.second.contains(pos))
            return button.first;
    return 0;
}

// A left press on a row button: reported, and the press goes no further.
template <class Report>
bool PressedRowButton(QAbstractItemView* view, QMouseEvent* event, Report report)
{
    QModelIndex index;
    // Other mouse buttons skip the lookup, and 0 stands for no button, which is why a button role
    // must never be 0.
    const int role = event->button() == Qt::LeftButton ? ButtonAt(view, event->pos(), index) : 0;
    if (role == 0)
        return false;
    report(index, CItemDataRole(role));
    event->accept();
    return true;
}

} // namespace

CTreeViewWithRightPixmapDelegate::CTreeViewWithRightPixmapDelegate(QObject* parent) : QStyledItemDelegate(parent)
{
    // Registered by name so that signals carrying this type can also be delivered through queued
    // connections.
    qRegisterMetaType<OrkaGUIToolkit::CItemDataRole>("OrkaGUIToolkit::CItemDataRole");
}

// Places the buttons from the right edge inwards, in the coordinates of the given cell. The result
// is ordered left to right, and the text code relies on first() being the leftmost button.
QList<QPair<int, QRect>> CTreeViewWithRightPixmapDelegate::ButtonRects(const QRect& cell, const QModelIndex& index)
{
    QList<int> roles;
    // A role counts when it holds a non-null pixmap or icon. A missing one leaves no hole: a lone
    // first button takes the rightmost place.
    for (int role : {int(FirstButtonRole), int(SecondButtonRole)})
        if (!index.data(role).value<QPixmap>().isNull() || !index.data(role).value<QIcon>().isNull())
            roles << role;
    QList<QPair<int, QRect>> rects;
    // For a cell spanning x 0 to 99, right starts at 95 and the last button covers 80 to 95. The
    // next right is 75, so the other button covers 60 to 75, with 4 free pixels between them.
    int right = cell.right() - kButtonGap;
    for (int i = roles.size() - 1; i >= 0; --i) {
        const QRect rect(right - kButtonSize + 1, cell.center().y() - kButtonSize / 2, kButtonSize, kButtonSize);
        rects.prepend(qMakePair(roles.at(i), rect));
        right = rect.left() - kButtonGap - 1;
    }
    return rects;
}

QList<QPair<int, QRect>> CTreeViewWithRightPixmapDelegate::ShownButtons(const QRect& cell,
                                                                        const QModelIndex& index) const
{
    return m_buttons ? ButtonRects(cell, index) : QList<QPair<int, QRect>>();
}

// The width in pixels left for the text itself, after the buttons and the margin the style keeps
// on both sides. It can turn negative in a very narrow cell.
int CTreeViewWithRightPixmapDelegate::TextRoom(const QStyleOptionViewItem& option,
                                               const QList<QPair<int, QRect>>& buttons)
{
    QStyle* style = option.widget != nullptr ? option.widget->style() : QApplication::style();
    QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &option, option.widget);
    // With the leftmost button at x 60 the text may reach pixel 55, leaving the gap of 4 free.
    if (!buttons.isEmpty())
        text.setRight(buttons.first().second.left() - kButtonGap - 1);
    // The same margin Qt's common style puts around item text: the focus frame margin plus one.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
    return text.width() - 2 * margin;
}

// Gives the text as paint would draw it, without painting. The option needs its rect, font and
// widget set by the caller; initStyleOption adds the text from the index.
QString CTreeViewWithRightPixmapDelegate::ShownText(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    return ShownText(opt, ShownButtons(opt.rect, index));
}

// Expects an option already filled by initStyleOption. Middle elision is done here even without
// buttons; for the other modes the text is cut here only when buttons take room from it.
QString CTreeViewWithRightPixmapDelegate::ShownText(const QStyleOptionViewItem& opt,
                                                    const QList<QPair<int, QRect>>& buttons)
{
    if (opt.text.isEmpty())
        return opt.text;
    if (opt.textElideMode == Qt::ElideMiddle) {
        // A pixel to spare: the style lays the text out in fractions of one.
        const int room = TextRoom(opt, buttons) - 1;
        const QFontMetricsF metrics(opt.font);
        // Widths are rounded up, so a fraction of a pixel counts as a whole one and the result
        // still fits when drawn.
        return ElideKeepingEnd(opt.text, room,
                               [&metrics](const QString& t) { return int(std::ceil(metrics.horizontalAdvance(t))); });
    }
    if (buttons.isEmpty())
        return opt.text; // the style cuts it as the view says
    // The text ends before the buttons, elided, so a long name is never drawn under them.
    QStyle* style = opt.widget != nullptr ? opt.widget->style() : QApplication::style();
    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
    // Text starting at x 3 with the leftmost button at 60 gets 53 pixels. In a cell so narrow that
    // the buttons reach past the text start the difference is negative, hence the floor at 0.
    const int width = buttons.first().second.left() - kButtonGap - text.left();
    return opt.fontMetrics.elidedText(opt.text, Qt::ElideRight, std::max(0, width));
}

void CTreeViewWithRightPixmapDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                             const QModelIndex& index) const
{
    const auto buttons = ShownButtons(option.rect, index);
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    QStyle* style = opt.widget != nullptr ? opt.widget->style() : QApplication::style();
    // Replaced after initStyleOption, which would otherwise put the full text back.
    opt.text = ShownText(opt, buttons);
    // The style paints background, selection and text first; the buttons go on top, so a selected
    // row does not cover them.
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    for (const auto& button : buttons) {
        const QVariant value = index.data(button.first);
        // A non-null pixmap wins over an icon and is scaled into the button's square if its size
        // differs; an icon is asked for the right size.
        const QPixmap pixmap = value.canConvert<QPixmap>() && !value.value<QPixmap>().isNull()
                                   ? value.value<QPixmap>()
                                   : value.value<QIcon>().pixmap(kButtonSize, kButtonSize);
        painter->drawPixmap(button.second, pixmap);
    }
}

// Buttons are tried first, then a name cut short, then the base class, which shows the model's own
// tool tip.
bool CTreeViewWithRightPixmapDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                                 const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const auto buttons = ShownButtons(option.rect, index);
    for (const auto& button : buttons) {
        if (!button.second.contains(event->pos()))
            continue;
        const int tipRole = button.first == FirstButtonRole ? FirstTipRole : SecondTipRole;
        // An empty tip hides any tip on show, and returning true keeps the row's tip from
        // appearing over a button.
        QToolTip::showText(event->globalPos(), index.data(tipRole).toString(), view);
        return true;
    }
    // A tip supplied by the model takes precedence over the full name.
    if (event->type() == QEvent::ToolTip && !index.data(Qt::ToolTipRole).isValid()) {
        // A name cut short in its cell shows whole in the tool tip.
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        // Two tests are needed: the first finds text shortened by ShownText, the second finds text
        // it returned whole but which the style will cut while drawing.
        if (!opt.text.isEmpty() && (ShownText(opt, buttons) != opt.text ||
                                    opt.fontMetrics.horizontalAdvance(opt.text) > TextRoom(opt, buttons))) {
            // Passing the cell's rect makes the tip go away once the cursor leaves the cell.
            QToolTip::showText(event->globalPos(), opt.text, view, option.rect);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

namespace {

// Visits every cell of the column, top-level rows first, each followed by its children.
template <class Visit>
void ForEachCell(QAbstractItemModel* model, int column, const QModelIndex& parent, Visit visit)
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex cell = model->index(row, column, parent);
        visit(cell);
        // Children hang from the cell in column 0, whichever column is being visited.
        const QModelIndex first = model->index(row, 0, parent);
        if (model->hasChildren(first))
            ForEachCell(model, column, first, visit);
    }
}

bool Checkable(const QModelIndex& cell) { return cell.flags() & Qt::ItemIsUserCheckable; }

} // namespace

CCheckHeaderView::CCheckHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

// Connections to the former model are dropped first, otherwise its changes would go on triggering
// counts here. With a null model the final Recount empties the stored states.
void CCheckHeaderView::setModel(QAbstractItemModel* model)
{
    for (const QMetaObject::Connection& c : qAsConst(m_connections))
        disconnect(c);
    m_connections.clear();
    QHeaderView::setModel(model);
    if (model != nullptr) {
        m_connections << connect(model, &QAbstractItemModel::dataChanged, this, &CCheckHeaderView::OnDataChanged);
        for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            m_connections << connect(model, signal, this, &CCheckHeaderView::Recount);
        m_connections << connect(model, &QAbstractItemModel::modelReset, this, &CCheckHeaderView::Recount);
        m_connections << connect(model, &QAbstractItemModel::headerDataChanged, this, &CCheckHeaderView::Recount);
    }
    Recount();
}

bool CCheckHeaderView::IsSectionCheckable(int section) const
{
    return model() != nullptr && model()->headerData(section, orientation(), HeaderCheckableRole).toBool();
}

// Answers from the last count; a section that is not checkable or does not exist reads as
// unchecked.
Qt::CheckState CCheckHeaderView::GetSectionCheckState(int section) const
{
    return m_states.value(section, Qt::Unchecked);
}

// Sets every checkable cell of the column, children included, and then counts once.
void CCheckHeaderView::SetSectionChecked(int section, bool checked)
{
    if (!IsSectionCheckable(section))
        return;
    const Qt::CheckState state = checked ? Qt::Checked : Qt::Unchecked;
    QAbstractItemModel* source = model();
    // Each setData normally makes the model emit dataChanged. Without this flag every changed cell
    // would start a walk over the whole model.
    m_applying = true;
    ForEachCell(source, section, QModelIndex(), [source, state](const QModelIndex& cell) {
        // Cells already in the wanted state are not written, which spares needless change signals;
        // partially checked ones are.
        if (Checkable(cell) && cell.data(Qt::CheckStateRole).toInt() != state)
            source->setData(cell, state, Qt::CheckStateRole);
    });
    m_applying = false;
    // The box is taken from the cells rather than from the request, so a model that refuses some
    // writes still gets a truthful header.
    Recount();
}

// In viewport coordinates, 4 pixels from the section's left edge and centred in height: a 13 pixel
// box in a 24 pixel header starts at y 5. Painting and click testing both use it.
QRect CCheckHeaderView::CheckBoxRect(int section) const
{
    QStyleOptionButton box;
    const QRect indicator = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &box, this);
    const int left = sectionViewportPosition(section) + 4;
    return QRect(QPoint(left, (height() - indicator.height()) / 2), indicator.size());
}

void CCheckHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!IsSectionCheckable(logicalIndex)) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    // The section without its text, the box, then the text beside the box.
    QStyleOptionHeader section;
    initStyleOption(&section);
    section.rect = rect;
    section.section = logicalIndex;
    section.textAlignment = defaultAlignment();
    const QVariant alignment = model()->headerData(logicalIndex, orientation(), Qt::TextAlignmentRole);
    if (alignment.isValid())
        section.textAlignment = Qt::Alignment(alignment.toInt());
    // Ascending maps to SortDown, as in QHeaderView itself.
    if (isSortIndicatorShown() && sortIndicatorSection() == logicalIndex)
        section.sortIndicator =
            sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown : QStyleOptionHeader::SortUp;
    // A style may leave pen, font or clipping changed, so the painter is restored before the box
    // and text are drawn.
    painter->save();
    style()->drawControl(QStyle::CE_Header, &section, painter, this);
    painter->restore();

    QStyleOptionButton box;
    // The rect may differ from the section's place in the viewport, as when Qt paints a section
    // being moved into a pixmap at x 0. For a section at 120 the box at 124 then shifts by -120 to
    // 4.
    box.rect = CheckBoxRect(logicalIndex).translated(rect.left() - sectionViewportPosition(logicalIndex), 0);
    const Qt::CheckState state = GetSectionCheckState(logicalIndex);
    box.state = QStyle::State_Enabled | (state == Qt::Checked            ? QStyle::State_On
                                         : state == Qt::PartiallyChecked ? QStyle::State_NoChange
                                                                         : QStyle::State_Off);
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, this);

    QStyleOptionHeader label = section;
    // A box from x 4 to 16 in a section starting at 0 puts the label's left edge at 20.
    label.rect = rect.adjusted(box.rect.right() - rect.left() + 4, 0, 0, 0);
    label.text = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    label.icon = QIcon();
    style()->drawControl(QStyle::CE_HeaderLabel, &label, painter, this);
}

void CCheckHeaderView::mousePressEvent(QMouseEvent* event)
{
    const int section = logicalIndexAt(event->pos());
    // With sorting, the rest of the section sorts; without, all of it ticks.
    if (event->button() == Qt::LeftButton && IsSectionCheckable(section) &&
        (!isSortIndicatorShown() || CheckBoxRect(section).contains(event->pos()))) {
        // A partly checked column becomes fully checked; only a fully checked one is cleared.
        if (m_autoCheck)
            SetSectionChecked(section, GetSectionCheckState(section) != Qt::Checked);
        else
            emit SignalHeadClicked(GetSectionCheckState(section));
        event->accept();
        return;
    }
    QHeaderView::mousePressEvent(event);
}

void CCheckHeaderView::OnDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                     const QVector<int>& roles)
{
    Q_UNUSED(topLeft);
    Q_UNUSED(bottomRight);
    // An empty role list means that anything may have changed, so it counts as a check state
    // change too.
    if (!m_applying && (roles.isEmpty() || roles.contains(Qt::CheckStateRole)))
        Recount();
}

// Walks all cells of every checkable section and rebuilds the states from nothing, so sections
// that are no longer checkable drop out of the map.
void CCheckHeaderView::Recount()
{
    if (m_applying)
        return;
    QMap<int, Qt::CheckState> states;
    QAbstractItemModel* source = model();
    const int columns = source != nullptr ? source->columnCount() : 0;
    for (int section = 0; section < columns; ++section) {
        if (!IsSectionCheckable(section))
            continue;
        int checked = 0;
        int unchecked = 0;
        ForEachCell(source, section, QModelIndex(), [&](const QModelIndex& cell) {
            if (!Checkable(cell))
                return;
            const int state = cell.data(Qt::CheckStateRole).toInt();
            // A partly checked cell counts on both sides, so it alone makes the whole column
            // partly checked.
            state == Qt::Checked ? ++checked : state == Qt::Unchecked ? ++unchecked : (++checked, ++unchecked);
        });
        // 3 checked and 0 unchecked give Checked, 2 and 1 give PartiallyChecked. No checked cell
        // gives Unchecked, and so does a column without checkable cells.
        const Qt::CheckState state = checked > 0 && unchecked == 0 ? Qt::Checked
                                     : checked > 0                 ? Qt::PartiallyChecked
                                                                   : Qt::Unchecked;
        states.insert(section, state);
        if (source->headerData(section, orientation(), Qt::CheckStateRole).toInt() != state) {
            // Written back for those who read the header; the guard stops the echo.
            m_applying = true;
            source->setHeaderData(section, orientation(), state, Qt::CheckStateRole);
            m_applying = false;
        }
    }
    if (states != m_states) {
        m_states = states;
        viewport()->update();
    }
}

CTreeView::CTreeView(QWidget* parent) : QTreeView(parent)
{
    auto* header = new CCheckHeaderView(this);
    // As the tree's own header.
    header->setSectionsMovable(true);
    header->setStretchLastSection(true);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setHeader(header);
    // The delegate belongs to the view, since item views do not take ownership of a delegate set
    // on them.
    auto* delegate = new CTreeViewWithRightPixmapDelegate(this);
    delegate->SetButtonsShown(m_rowButtons);
    setItemDelegate(delegate);
}

void CTreeView::SetRowButtonsShown(bool shown)
{
    if (shown == m_rowButtons)
        return;
    m_rowButtons = shown;
    // The delegate stays (its cut-name tips are wanted either way); a caller's own delegate is left alone.
    if (auto* delegate = qobject_cast<CTreeViewWithRightPixmapDelegate*>(itemDelegate()))
        delegate->SetButtonsShown(shown);
    viewport()->update();
}

// The text as it appears in the cell, cut if need be. With a foreign delegate the cut is unknown,
// so the full display text is returned.
QString CTreeView::ShownText(const QModelIndex& index) const
{
    auto* delegate = qobject_cast<CTreeViewWithRightPixmapDelegate*>(itemDelegate(index));
    if (delegate == nullptr)
        return index.data().toString();
    QStyleOptionViewItem option = viewOptions();
    // The view's general options hold font and elide mode but no cell, and the room for the text
    // depends on the cell's rect.
    option.rect = visualRect(index);
    return delegate->ShownText(option, index);
}

void CTreeView::mousePressEvent(QMouseEvent* event)
{
    // The hit test finds buttons even while they are hidden, so it is skipped then and the press
    // selects the row as usual.
    if (!m_rowButtons)
        QTreeView::mousePressEvent(event);
    else if (!PressedRowButton(this, event,
                               [this](const QModelIndex& i, CItemDataRole r) { emit SignalClicked(i, r); }))
        QTreeView::mousePressEvent(event);
}

CTableView::CTableView(QWidget* parent) : QTableView(parent)
{
    auto* header = new CCheckHeaderView(this);
    // As the table's own header.
    header->setSectionsClickable(true);
    header->setHighlightSections(true);
    setHorizontalHeader(header);
    setItemDelegate(new CTreeViewWithRightPixmapDelegate(this));
}

// Keeps its own list of connections, apart from the header's, and drops it before the model
// changes so that a former model no longer sets widths.
void CTableView::setModel(QAbstractItemModel* model)
{
    for (const QMetaObject::Connection& connection : m_widthConnections)
        disconnect(connection);
    m_widthConnections.clear();
    QTableView::setModel(model);
    if (model == nullptr)
        return;
    // A horizontal header change in any role sets all the model's widths again, also over widths
    // the user has dragged.
    m_widthConnections << connect(model, &QAbstractItemModel::headerDataChanged, this,
                                  [this](Qt::Orientation orientation, int, int) {
                                      if (orientation == Qt::Horizontal)
                                          ApplyColumnWidths();
                                  });
    m_widthConnections << connect(model, &QAbstractItemModel::columnsInserted, this, [this] { ApplyColumnWidths(); });
    m_widthConnections << connect(model, &QAbstractItemModel::modelReset, this, [this] { ApplyColumnWidths(); });
    ApplyColumnWidths();
}

void CTableView::ApplyColumnWidths()
{
    QAbstractItemModel* source = model();
    if (source == nullptr)
        return;
    for (int column = 0; column < source->columnCount(); ++column) {
        bool ok = false;
        const int width = source->headerData(column, Qt::Horizontal, ColumnWidthRole).toInt(&ok);
        // Columns for which the model gives no number, zero or a negative one keep their present
        // width.
        if (ok && width > 0)
            setColumnWidth(column, width);
    }
}

void CTableView::mousePressEvent(QMouseEvent* event)
{
    if (!PressedRowButton(this, event, [this](const QModelIndex& i, CItemDataRole r) { emit SignalClicked(i, r); }))
        QTableView::mousePressEvent(event);
}

void CTableView::mouseReleaseEvent(QMouseEvent* event)
{
    // Taken before the base class handles the release, since slots run from there may change the
    // model. The persistent index follows a moved row and turns invalid if the row is removed, and
    // then nothing is emitted.
    const QPersistentModelIndex index = indexAt(event->pos());
    QTableView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && index.isValid())
        emit SignalClickRelease(index);
}

void CTableView::commitData(QWidget* editor)
{
    // Writing the value can re-sort the rows. The persistent index keeps pointing at the edited
    // cell, and the signal comes after the base class has passed the value on.
    const QPersistentModelIndex index = currentIndex();
    QTableView::commitData(editor);
    if (index.isValid())
        emit SignalEditingFinished(index);
}

} // namespace OrkaGUIToolkit
