/*
 * Extends Qt widgets with small behaviours: filtered input, sliders and bars for picking a value,
 * a table with check boxes, a path chooser and tip windows. Controls that report changes hold a
 * flag (m_updating, m_settingRank, m_settingValue) while a setter runs; Qt's change signal still
 * fires, but the handler sees the flag and stays quiet, so program changes are not reported as the
 * operator's. The table's setters reach their cells through Cell, which creates them on demand.
 * Both tip classes share one helper that creates, re-parents, fills and places a tip window, and
 * differ in what hides it.
 */
#include "OrkaGUIToolkit/Widgets.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolTip>

#include "OrkaGUIToolkit/GuiUtil.h"

namespace OrkaGUIToolkit {

namespace {

// Builds the expression from a character class and a length: kind 39 gives "[0-9A-Fa-f.:]{0,39}".
// The lower bound of 0 keeps an empty text acceptable. The validator matches the whole input, so
// the patterns need no anchors.
QRegularExpression PatternForKind(int kind)
{
    // A negative kind becomes length 0, which keeps the {0,n} bound well formed and lets only the
    // empty text pass.
    const int length = qMax(0, kind);
    QString pattern;
    switch (kind) {
    case 16:
        pattern = QStringLiteral("[^'\\s\\x00-\\x1f\\x7f]{0,%1}");
        break;
    case 39:
        pattern = QStringLiteral("[0-9A-Fa-f.:]{0,%1}");
        break;
    case 48:
        // The bare % in this class survives arg(), which replaces only a % followed by a digit.
        pattern = QStringLiteral("[A-Za-z0-9._%+\\-@]{0,%1}");
        break;
    default:
        pattern = QStringLiteral("[^'\\x00-\\x1f\\x7f]{0,%1}");
        break;
    }
    return QRegularExpression(pattern.arg(length));
}

} // namespace

CSplashScreen::CSplashScreen(const QPixmap& pixmap) : QSplashScreen(pixmap) {}

void CSplashScreen::SetMessageInfo(const QString& text, int alignment, const QColor& color)
{
    showMessage(text, alignment, color);
}

CRegExpValidator::CRegExpValidator(int kind, QObject* parent)
    : QRegularExpressionValidator(PatternForKind(kind), parent), m_kind(kind)
{}

CIntValidator::CIntValidator(int bottom, int top, QObject* parent) : QIntValidator(bottom, top, parent) {}

CPasswordLineEdit::CPasswordLineEdit(QWidget* parent) : QLineEdit(parent)
{
    setEchoMode(QLineEdit::Password);
    setDragEnabled(false);
}

void CPasswordLineEdit::keyPressEvent(QKeyEvent* event)
{
    // The text is a secret: it never reaches the clipboard.
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut)) {
        // Ignoring the key hands it to the parent widget; the return keeps QLineEdit from carrying
        // out its own copy or cut.
        event->ignore();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CPasswordLineEdit::contextMenuEvent(QContextMenuEvent* event) { event->ignore(); }

CWidgetItem::CWidgetItem(QWidget* widget, Qt::Alignment alignment) : QWidgetItem(widget) { setAlignment(alignment); }

CHBoxLayout::CHBoxLayout(QWidget* parent) : QHBoxLayout(parent) {}

void CHBoxLayout::SetLayoutContentsMargins(int left, int top, int right, int bottom)
{
    setContentsMargins(left, top, right, bottom);
}

void CHBoxLayout::SetLayoutSpacing(int spacing) { setSpacing(spacing); }

void CHBoxLayout::AddItem(QLayoutItem* item, int stretch)
{
    if (item == nullptr)
        return;
    // addItem alone does not give the widget a parent. addChildWidget puts it under the layout's
    // parent widget, so that it shows and is owned there.
    if (QWidget* widget = item->widget())
        addChildWidget(widget);
    addItem(item);
    // addItem appends, so the new item has the last index, and the stretch must be set after it.
    setStretch(count() - 1, stretch);
}

// The menu bar stays inside its window even on platforms that would move it to a bar shared by the
// desktop.
CMenuBar::CMenuBar(QWidget* parent) : QMenuBar(parent) { setNativeMenuBar(false); }

CScrollArea::CScrollArea(QWidget* parent) : QScrollArea(parent) { setFrameShape(QFrame::NoFrame); }

// Vertical, as a plain QSlider made without an orientation.
CSlider::CSlider(QWidget* parent) : CSlider(Qt::Vertical, parent) {}

CSlider::CSlider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent)
{
    // sliderReleased carries no value, so the value is read as the handle is let go.
    connect(this, &QSlider::sliderReleased, this, [this] { emit SignalValueChangedReleased(value()); });
}

// Handles a left press outside the handle itself; a press on the handle, or with another button,
// goes to QSlider for normal dragging.
void CSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
        if (!handle.contains(event->pos())) {
            const bool horizontal = orientation() == Qt::Horizontal;
            // The handle's middle can travel only the length less one handle, so half a handle is
            // taken off the click. With a horizontal slider 200 wide, a handle of 20 and a range
            // of 0 to 90, a click at x 110 gives pos 100 of span 180, hence value 50. A click past
            // either end gives the limit at that end. option.upsideDown puts the maximum at the
            // top of an ordinary vertical slider.
            const int span = horizontal ? width() - handle.width() : height() - handle.height();
            const int pos = horizontal ? event->pos().x() - handle.width() / 2 : event->pos().y() - handle.height() / 2;
            setValue(QStyle::sliderValueFromPosition(minimum(), maximum(), pos, qMax(1, span), option.upsideDown));
            event->accept();
            // QSlider never saw this press, so no sliderReleased will follow; the signal has to be
            // sent here.
            emit SignalValueChangedReleased(value());
            return;
        }
    }
    QSlider::mousePressEvent(event);
}

CRankSlider::CRankSlider(QWidget* parent) : CSlider(Qt::Horizontal, parent)
{
    setPageStep(1);
    setSingleStep(1);
    setTickPosition(QSlider::TicksBelow);
    setTickInterval(1);
    // Listens to valueChanged, so dragging, clicking and keys all report through one place;
    // m_settingRank filters out SetRank.
    connect(this, &QSlider::valueChanged, this, [this](int rank) {
        if (!m_settingRank)
            emit SignalRankChanged(rank);
    });
}

void CRankSlider::SetTickTexts(const QStringList& texts)
{
    m_texts = texts;
    // Ranks are indexes into the texts: four texts give 0 to 3. An empty list gives 0 to 0 rather
    // than a negative maximum.
    setRange(0, qMax(0, texts.size() - 1));
    // sizeHint depends on whether there are texts, so the surrounding layout must ask for it
    // again.
    updateGeometry();
    update();
}

void CRankSlider::SetTextPosition(int position)
{
    m_textPosition = position;
    update();
}

void CRankSlider::SetRank(int rank)
{
    // valueChanged is delivered during setValue, so the flag needs to be up only around that call.
    // Other listeners to valueChanged still hear the change.
    m_settingRank = true;
    setValue(rank);
    m_settingRank = false;
}

// Asks for one text line more than a plain slider; paintEvent takes that line off the slider's
// band again.
QSize CRankSlider::sizeHint() const
{
    QSize size = QSlider::sizeHint();
    if (!m_texts.isEmpty())
        size.rheight() += fontMetrics().height();
    return size;
}

void CRankSlider::paintEvent(QPaintEvent* event)
{
    if (m_texts.isEmpty()) {
        QSlider::paintEvent(event);
        return;
    }
    // The groove in the slider's own band, the texts in the band beside it.
    const int textHeight = fontMetrics().height();
    QPainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option);
    // initStyleOption asks for no part: the groove, the handle and the ticks, as QSlider paints them.
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    if (tickPosition() != QSlider::NoTicks)
        option.subControls |= QStyle::SC_SliderTickmarks;
    if (m_textPosition == 0)
        option.rect.setBottom(option.rect.bottom() - textHeight);
    else
        option.rect.setTop(option.rect.top() + textHeight);
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
    // Measured after option.rect was cut down, so the handle's size matches the one just drawn.
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const int span = option.rect.width() - handle.width();
    const int y = m_textPosition == 0 ? height() - textHeight : 0;
    for (int rank = 0; rank < m_texts.size(); ++rank) {
        // Centres each text on the handle's position for its rank. In a slider 300 wide with a
        // handle of 20 and three texts, rank 1 lies at 140 + 10 = 150, and a text 40 wide starts
        // at 130. The first text would start at -10 and the last at 270; qBound moves them to 0
        // and 260 so that they are not cut off.
        const int x = QStyle::sliderPositionFromValue(minimum(), maximum(), rank, span) + handle.width() / 2;
        const int w = fontMetrics().horizontalAdvance(m_texts.at(rank));
        painter.drawText(QRect(qBound(0, x - w / 2, qMax(0, width() - w)), y, w, textHeight), Qt::AlignCenter,
                         m_texts.at(rank));
    }
}

CDateTimeEdit::CDateTimeEdit(QWidget* parent) : QDateTimeEdit(parent)
{
    setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

CDateTimeEdit::CDateTimeEdit(const QDateTime& dateTime, QWidget* parent) : QDateTimeEdit(dateTime, parent)
{
    setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

CTableWidget::CTableWidget(QWidget* parent) : QTableWidget(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    // itemChanged fires for changes made by code as well as by the operator. A method here that
    // changes an item therefore has to raise m_updating around the change.
    connect(this, &QTableWidget::itemChanged, this, &CTableWidget::OnItemChanged);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &CTableWidget::OnHeaderClicked);
}

// Returns the item at a place, creating it when the table has none there, or null outside the
// table; the setters then do nothing. It leaves m_updating false, so a setter must call it before
// raising the flag for its own change.
QTableWidgetItem* CTableWidget::Cell(int row, int column)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return nullptr;
    QTableWidgetItem* cell = item(row, column);
    if (cell == nullptr) {
        m_updating = true;
        cell = new QTableWidgetItem;
        // Leaves out the editable flag, so cells made here cannot be typed into. The checkable
        // flag is added by SetCheckState.
        cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        setItem(row, column, cell);
        m_updating = false;
    }
    return cell;
}

namespace {

// An index outside the cells has no data, so a press on the table's empty area counts as no
// picture.
bool ShowsPicture(const QModelIndex& index)
{
    const QVariant decoration = index.data(Qt::DecorationRole);
    return decoration.isValid() && !decoration.isNull();
}

} // namespace

void CTableWidget::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    // Remembers the cell for mouseReleaseEvent. A persistent index follows its cell when rows are
    // inserted above it and turns invalid when its row is removed.
    m_pressedPicture = event->button() == Qt::LeftButton && ShowsPicture(index) ? QPersistentModelIndex(index)
                                                                                : QPersistentModelIndex();
    QTableWidget::mousePressEvent(event);
}

void CTableWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // The remembered cell is taken and cleared first, whichever button was released, so each press
    // can lead to one click at most. The base class runs before the check: if its handling removes
    // the row, pressed is no longer valid and nothing is signalled.
    const QPersistentModelIndex pressed = m_pressedPicture;
    m_pressedPicture = QPersistentModelIndex();
    QTableWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && pressed.isValid() && indexAt(event->pos()) == pressed)
        emit SignalClicked(pressed, CItemDataRole(Qt::DecorationRole));
}

void CTableWidget::SetHeaderLabel(int column, const QString& text)
{
    if (column < 0)
        return;
    // Naming a column past the end adds the columns up to it: column 4 in a table of two makes
    // five.
    if (column >= columnCount())
        setColumnCount(column + 1);
    m_headerTexts[column] = text;
    UpdateHeaderText(column);
}

void CTableWidget::Clear()
{
    m_updating = true;
    setRowCount(0);
    m_updating = false;
}

// The new row has no items yet; the setters create them through Cell as values arrive.
int CTableWidget::AddBottomLevelItem()
{
    const int row = rowCount();
    insertRow(row);
    return row;
}

void CTableWidget::SetText(int row, int column, const QString& text)
{
    if (QTableWidgetItem* cell = Cell(row, column)) {
        m_updating = true;
        cell->setText(text);
        m_updating = false;
    }
}

// Reading creates nothing: a place without an item gives an empty text, as GetUserDefineData gives
// an invalid value and GetCheckState gives false.
QString CTableWidget::GetText(int row, int column) const
{
    const QTableWidgetItem* cell = item(row, column);
    return cell != nullptr ? cell->text() : QString();
}

void CTableWidget::SetUserDefineData(int row, int column, const QVariant& value)
{
    if (QTableWidgetItem* cell = Cell(row, column)) {
        m_updating = true;
        cell->setData(Qt::UserRole, value);
        m_updating = false;
    }
}

QVariant CTableWidget::GetUserDefineData(int row, int column) const
{
    const QTableWidgetItem* cell = item(row, column);
    return cell != nullptr ? cell->data(Qt::UserRole) : QVariant();
}

// Makes the cell checkable and sets its box. With m_updating up, OnItemChanged returns early, so
// neither SignalCheckStateChanged nor a refresh of the header's mark follows.
void CTableWidget::SetCheckState(int row, int column, bool checked)
{
    if (QTableWidgetItem* cell = Cell(row, column)) {
        m_updating = true;
        cell->setFlags(cell->flags() | Qt::ItemIsUserCheckable);
        cell->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        m_updating = false;
    }
}

bool CTableWidget::GetCheckState(int row, int column) const
{
    const QTableWidgetItem* cell = item(row, column);
    return cell != nullptr && cell->checkState() == Qt::Checked;
}

QModelIndex CTableWidget::GetIndex(int row, int column) const { return model()->index(row, column); }

// Keeps the current state when the column already has a check box, and starts unchecked otherwise.
// Taking the box away forgets the state.
void CTableWidget::SetHeaderCheckable(int column, bool checkable)
{
    if (checkable)
        m_headerChecks.insert(column, m_headerChecks.value(column, false));
    else
        m_headerChecks.remove(column);
    UpdateHeaderText(column);
}

// Changes the header's mark alone and leaves the rows as they are, which lets OnItemChanged call
// it without a loop. A column without a check box is ignored.
void CTableWidget::SetHeaderCheckState(int column, bool checked)
{
    if (!m_headerChecks.contains(column))
        return;
    m_headerChecks[column] = checked;
    UpdateHeaderText(column);
}

bool CTableWidget::GetHeaderCheckState(int column) const { return m_headerChecks.value(column, false); }

void CTableWidget::UpdateHeaderText(int column)
{
    if (column < 0 || column >= columnCount())
        return;
    QTableWidgetItem* header = horizontalHeaderItem(column);
    if (header == nullptr) {
        header = new QTableWidgetItem;
        setHorizontalHeaderItem(column, header);
    }
    QString text = m_headerTexts.value(column);
    if (m_headerChecks.contains(column))
        text = (m_headerChecks.value(column) ? QStringLiteral("\u2611 ") : QStringLiteral("\u2610 ")) + text;
    header->setText(text);
}

// Flips the header's box and brings the rows in line with it. SetCheckState is silent, so the
// signal is sent here, once for each row that changes: with rows checked, unchecked, unchecked and
// the header turning checked, only the last two are reported. A missing cell counts as unchecked;
// checking creates it, unchecking leaves it missing.
void CTableWidget::OnHeaderClicked(int column)
{
    if (!m_headerChecks.contains(column))
        return;
    const bool checked = !m_headerChecks.value(column);
    SetHeaderCheckState(column, checked);
    for (int row = 0; row < rowCount(); ++row) {
        if (GetCheckState(row, column) == checked)
            continue;
        SetCheckState(row, column, checked);
        emit SignalCheckStateChanged(row, column, checked);
    }
}

// Reached with m_updating down when a cell changes other than through the setters, such as a click
// on its box. The column and state are read before the signal, and the item is not used after it,
// so a handler may change the table. The header follows last, so a handler still reads its earlier
// mark.
void CTableWidget::OnItemChanged(QTableWidgetItem* item)
{
    if (m_updating || item == nullptr || !(item->flags() & Qt::ItemIsUserCheckable))
        return;
    const int column = item->column();
    const bool checked = item->checkState() == Qt::Checked;
    emit SignalCheckStateChanged(item->row(), column, checked);
    if (m_headerChecks.contains(column)) {
        // The header box is checked while every row is.
        bool all = rowCount() > 0;
        for (int row = 0; all && row < rowCount(); ++row)
            all = GetCheckState(row, column);
        SetHeaderCheckState(column, all);
    }
}

CPathComboBox::CPathComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    // SetPath is what adds entries; the combo box must not add typed text by itself on Return.
    setInsertPolicy(QComboBox::NoInsert);
    m_pBrowse = lineEdit()->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    m_pBrowse->setObjectName(QStringLiteral("m_pBrowse"));
    m_pBrowse->setToolTip(tr("Browse..."));
    // A cancelled dialog gives an empty path, which SetPath ignores.
    connect(m_pBrowse, &QAction::triggered, this, [this]() { SetPath(Choose()); });
}

void CPathComboBox::keyPressEvent(QKeyEvent* event)
{
    // Return asks for the typed path as a choice does. The box holds the
    // focus for its edit, so a typed key comes here first; a key sent to the
    // edit itself comes up here once the edit has left it. The key goes on
    // (a dialog's default button).
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        SetPath(currentText());
    QComboBox::keyPressEvent(event);
}

QString CPathComboBox::Choose()
{
    // Opens in the folder of the current text: "/data/a.txt" starts in "/data".
    QFileDialog dialog(this, m_title, QFileInfo(currentText()).path(), m_filter);
    dialog.setFileMode(m_mode);
    // AnyFile allows a name that does not exist yet, which calls for a save dialog.
    if (m_mode == QFileDialog::AnyFile)
        dialog.setAcceptMode(QFileDialog::AcceptSave);
    return RunFileDialog(dialog);
}

void CPathComboBox::SetPath(const QString& path)
{
    // The same path again is a choice too: its file may have changed since.
    if (path.isEmpty())
        return;
    // findText compares exactly and with case, so two spellings of a path become two entries. A
    // new path goes to the top of the list.
    int index = findText(path);
    if (index < 0) {
        insertItem(0, path);
        index = 0;
    }
    setCurrentIndex(index);
    // Sent after the index is set, so a handler already finds the path as the current entry.
    emit SignalPathChanged(path);
}

CLanguageMenu::CLanguageMenu(const QString& title, QWidget* parent) : QMenu(title, parent) {}

// The entries join no group here, so checking one does not uncheck another by itself.
QAction* CLanguageMenu::AddLanguageAction(const QIcon& flag, const QString& text)
{
    QAction* action = addAction(flag, text);
    action->setCheckable(true);
    return action;
}

void CToolTip::ShowText(const QPoint& globalPos, const QString& text, QWidget* widget)
{
    QToolTip::showText(globalPos, text, widget);
}

namespace {

// The one status tip window; it hides itself with the widget it belongs to.
class CStatusTip : public QLabel
{
public:
    // Shared by the constructor and ShowTip: setParent without these flags would turn the tip into
    // an ordinary child drawn inside its owner.
    static constexpr Qt::WindowFlags Flags()
    {
        return Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    }

    // hideOnKey: a key pressed anywhere in the program hides it.
    explicit CStatusTip(bool hideOnKey = false) : QLabel(nullptr, Flags()), m_hideOnKey(hideOnKey)
    {
        setObjectName(QStringLiteral("CToolTipForStatus"));
        setForegroundRole(QPalette::ToolTipText);
        setBackgroundRole(QPalette::ToolTipBase);
        setPalette(QToolTip::palette());
        setAutoFillBackground(true);
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setMargin(4);
        // The text is shown as written, never read as markup.
        setTextFormat(Qt::PlainText);
        // Showing the tip leaves the active window and the keyboard focus where they are.
        setAttribute(Qt::WA_ShowWithoutActivating);
        // A filter on the application sees the events of the whole program, so only the tip that
        // needs it installs one.
        if (m_hideOnKey)
            qApp->installEventFilter(this);
    }

    // Moves the watch from the earlier widget to the new one, so that hiding the earlier one no
    // longer closes the tip. m_widget turns null by itself when its widget is destroyed; a null
    // widget means nothing is watched.
    void Follow(QWidget* widget)
    {
        if (m_widget != nullptr)
            m_widget->removeEventFilter(this);
        m_widget = widget;
        if (widget != nullptr)
            widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_widget && (event->type() == QEvent::Hide || event->type() == QEvent::Destroy ||
                                    event->type() == QEvent::WindowDeactivate))
            hide();
        if (m_hideOnKey && event->type() == QEvent::KeyPress && isVisible()) {
            // Modifiers alone are not a key typed.
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Qt numbers the keys from Shift to ScrollLock in one run, with Control, Meta, Alt,
            // CapsLock and NumLock between them.
            if (key < Qt::Key_Shift || key > Qt::Key_ScrollLock)
                hide();
        }
        // The filter only looks on; the watched widget still gets its event.
        return false;
    }

private:
    bool m_hideOnKey = false;
    QPointer<QWidget> m_widget;
};

// Two separate tips, so a status tip and a field tip can show together. A tip is deleted along
// with the window that owns it; the QPointer then reads null and ShowTip creates another.
QPointer<CStatusTip> g_statusTip;
QPointer<CStatusTip> g_fieldTip;

// Shows the tip with the text at the point (kept inside the screen), owned
// by the widget's window and hidden with the widget.
void ShowTip(QPointer<CStatusTip>& tip, bool hideOnKey, QWidget* widget, const QString& text, const QPoint& at)
{
    // hideOnKey counts only here, at creation, so every call for the same pointer must pass the
    // same value.
    if (tip == nullptr)
        tip = new CStatusTip(hideOnKey);
    QWidget* owner = widget != nullptr ? widget->window() : nullptr;
    // Re-parenting hides a window, so it is done only when the owner differs, and show comes
    // afterwards.
    if (tip->parentWidget() != owner)
        tip->setParent(owner, CStatusTip::Flags());
    tip->Follow(widget);
    tip->setText(text);
    // The size must fit the new text before the move, since the placement is worked out from it.
    tip->adjustSize();
    tip->move(GetAvailableGeometry(QRect(at, tip->size()), widget).topLeft());
    tip->show();
    tip->raise();
}

} // namespace

void CToolTipForStatus::ShowText(const QPoint& globalPos, const QString& text, QWidget* widget)
{
    if (text.isEmpty()) {
        HideTipImmediately();
        return;
    }
    // Just below and right of the cursor.
    ShowTip(g_statusTip, false, widget, text, globalPos + QPoint(2, 16));
}

void CToolTipForStatus::HideTipImmediately()
{
    if (g_statusTip != nullptr)
        g_statusTip->hide();
}

bool CToolTipForStatus::IsVisible() { return g_statusTip != nullptr && g_statusTip->isVisible(); }

// Gives the last text even after the tip is hidden, unlike CFieldTip::Text, which is empty then.
QString CToolTipForStatus::Text() { return g_statusTip != nullptr ? g_statusTip->text() : QString(); }

void CFieldTip::ShowText(QWidget* field, const QString& text)
{
    if (field == nullptr || text.isEmpty()) {
        Hide();
        return;
    }
    // Over the field's top-left corner.
    ShowTip(g_fieldTip, true, field, text, field->mapToGlobal(QPoint(0, 0)));
}

void CFieldTip::Hide()
{
    if (g_fieldTip != nullptr)
        g_fieldTip->hide();
}

bool CFieldTip::IsVisible() { return g_fieldTip != nullptr && g_fieldTip->isVisible(); }

QString CFieldTip::Text() { return IsVisible() ? g_fieldTip->text() : QString(); }

} // namespace OrkaGUIToolkit

namespace OrkaGUIToolkit {

CVolumeButton::CVolumeButton(QWidget* parent) : QToolButton(parent)
{
    // A child of the button for ownership, but a window of its own through Qt::Popup, so it can
    // lie outside the button.
    m_pFrame = new QFrame(this, Qt::Popup | Qt::FramelessWindowHint);
    m_pFrame->setObjectName(QStringLiteral("m_pVolumeFrame"));
    m_pFrame->setFixedSize(30, 110);
    m_pSlider = new CSlider(Qt::Vertical, m_pFrame);
    m_pSlider->setObjectName(QStringLiteral("m_pVolumeSlider"));
    m_pSlider->setRange(0, 0xFFFF);
    m_pSlider->setPageStep(0x1000);
    m_pSlider->setGeometry(5, 5, 20, 100);
    m_pFrame->installEventFilter(this);
    m_pFrame->hide();
    // Dragging and clicking the slider both end in valueChanged; m_settingValue keeps
    // SetVolumeValue from being reported.
    connect(m_pSlider, &QSlider::valueChanged, this, [this](int value) {
        if (!m_settingValue)
            emit SignalVolumeValueChanged(value);
    });
    // A click only asks for the opposite state. m_open changes when the receiver calls OpenSound
    // or CloseSound, so a request that fails leaves the button as it was.
    connect(this, &QToolButton::clicked, this, [this] { emit SignalSoundOpened(!m_open); });
    UpdateLook();
}

void CVolumeButton::OpenSound()
{
    m_open = true;
    UpdateLook();
}

void CVolumeButton::CloseSound()
{
    m_open = false;
    HideVolumeFrame();
    UpdateLook();
}

// The slider limits the value to its range, so 70000 becomes 65535.
void CVolumeButton::SetVolumeValue(int value)
{
    m_settingValue = true;
    m_pSlider->setValue(value);
    m_settingValue = false;
}

int CVolumeButton::VolumeValue() const { return m_pSlider->value(); }

void CVolumeButton::HideVolumeFrame() { m_pFrame->hide(); }

void CVolumeButton::enterEvent(QEvent* event)
{
    QToolButton::enterEvent(event);
    if (!m_open || !isEnabled())
        return;
    // Centres the frame over the button with its lower edge at the button's top. For a button 40
    // wide and the frame of 30 by 110, the corner lies at (20 - 15, -110) = (5, -110) from the
    // button's own.
    const QPoint above = mapToGlobal(QPoint(width() / 2 - m_pFrame->width() / 2, -m_pFrame->height()));
    m_pFrame->move(above);
    m_pFrame->show();
}

// Hides the frame once the pointer leaves it; the event still goes on to the base class.
bool CVolumeButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pFrame && event->type() == QEvent::Leave)
        m_pFrame->hide();
    return QToolButton::eventFilter(watched, event);
}

void CVolumeButton::UpdateLook()
{
    // The look is the style sheet's: selected by the "soundOpen" property.
    setProperty("soundOpen", m_open);
    // A style sheet is not applied again when a property changes; unpolish and polish make the
    // style evaluate its selectors anew.
    style()->unpolish(this);
    style()->polish(this);
}

CRankButton::CRankButton(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

// At least one bar remains, so BarRect never divides by zero, and the current rank is pulled into
// the new range without a signal: rank 5 becomes 3 when the count drops to 3.
void CRankButton::SetRankCount(int count)
{
    m_count = qMax(1, count);
    m_rank = qBound(1, m_rank, m_count);
    update();
}

void CRankButton::SetCurrentRank(int rank)
{
    m_rank = qBound(1, rank, m_count);
    update();
}

// Shares at most 120 pixels among the bars and gives each at least 6. With three ranks in a widget
// 120 by 22, each bar is (120 - 8) / 3 = 37 wide and rank 2 starts at 41. The heights are 18 * 2 /
// 4 = 9, then 13, then 18, all standing on the same lower edge. Painting, clicks and RankPoint all
// use this rectangle, so they stay in step.
QRect CRankButton::BarRect(int rank) const
{
    const int gap = 4;
    const int width = qMax(6, (qMin(this->width(), 120) - gap * (m_count - 1)) / m_count);
    const int left = (rank - 1) * (width + gap);
    // Bars grow from left to right, as a signal strength.
    const int full = height() - 4;
    const int barHeight = qMax(4, full * (rank + 1) / (m_count + 1));
    return QRect(left, 2 + full - barHeight, width, barHeight);
}

QPoint CRankButton::RankPoint(int rank) const { return BarRect(qBound(1, rank, m_count)).center(); }

void CRankButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A disabled button still shows its rank, in a muted colour.
    const QColor on = isEnabled() ? palette().color(QPalette::Highlight) : palette().color(QPalette::Mid);
    const QColor off = palette().color(QPalette::Midlight);
    for (int rank = 1; rank <= m_count; ++rank) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(rank <= m_rank ? on : off);
        painter.drawRoundedRect(BarRect(rank), 2, 2);
    }
}

void CRankButton::mousePressEvent(QMouseEvent* event)
{
    for (int rank = 1; rank <= m_count; ++rank) {
        const QRect bar = BarRect(rank);
        // Only x is compared, so a click above a low bar still picks it, while a click in the gap,
        // such as x 38 between bars ending at 36 and starting at 41, does nothing. A click on the
        // current rank sends no signal.
        if (event->pos().x() >= bar.left() && event->pos().x() <= bar.right()) {
            if (rank != m_rank) {
                m_rank = rank;
                update();
                emit SignalRankChanged(rank);
            }
            return;
        }
    }
}

QSize CRankButton::sizeHint() const { return QSize(24 * m_count, 22); }

} // namespace OrkaGUIToolkit
