/*
 * Lets the operator paint weekly schedules in half-hour steps and save the templates that changed.
 * The editor state m_state holds the templates, names and current choice; the combo box, name edit
 * and grid only show copies of it. A drag in the grid becomes a day and two clock times, goes
 * through SignalPainted to OnPainted, is applied to the state and comes back to the grid as a
 * fresh template. Saving hands the changes to the writer and clears the modified marks only when
 * it accepts them.
 */
#include "OrkaGUIToolkit/ScheduleWidget.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace OrkaGUIToolkit {

namespace {

// Slot numbers name the edges between half hours, so they run from 0 to 48 with both ends
// included.
constexpr int kSlots = 48; // half hours
constexpr int kLabelWidth = 86;
constexpr int kRowHeight = 22;

// The option bits add up, so several groups can be listed together. The result has at least one
// entry, which the constructor relies on when it takes m_types.first().
QList<QPair<int, QString>> TypesFor(int options)
{
    QList<QPair<int, QString>> types;
    if (options & 16)
        types << qMakePair(1, ScheduleWidget::tr("Continuous")) << qMakePair(2, ScheduleWidget::tr("Motion"))
              << qMakePair(3, ScheduleWidget::tr("Alarm")) << qMakePair(10, ScheduleWidget::tr("Intelligent"));
    if (options & 256)
        types << qMakePair(7, ScheduleWidget::tr("Arming"));
    if (options & 512)
        types << qMakePair(1, ScheduleWidget::tr("Timing")) << qMakePair(2, ScheduleWidget::tr("Event"));
    if (types.isEmpty())
        types << qMakePair(1, ScheduleWidget::tr("Continuous"));
    return types;
}

QString DayName(int day)
{
    static const char* const names[] = {QT_TR_NOOP("Monday"),   QT_TR_NOOP("Tuesday"), QT_TR_NOOP("Wednesday"),
                                        QT_TR_NOOP("Thursday"), QT_TR_NOOP("Friday"),  QT_TR_NOOP("Saturday"),
                                        QT_TR_NOOP("Sunday"),   QT_TR_NOOP("Holiday")};
    return day >= 0 && day < 8 ? ScheduleWidget::tr(names[day]) : QString();
}

// Slot 17 gives 17 * 1800 = 30600 seconds, which is 08:30. Slot 48 would wrap round to 00:00 in a
// QTime, so the end of the day is written as 23:59:59; PointAt turns that value back into a full
// 24 hours.
QTime SlotTime(int slot) { return slot >= kSlots ? QTime(23, 59, 59) : QTime(0, 0).addSecs(slot * 1800); }

} // namespace

ScheduleWidget::ScheduleWidget(int options, bool holiday, QWidget* parent)
    : CBaseDialog(parent, true, true, true, false, true), m_options(options), m_types(TypesFor(options)),
      m_state(holiday)
{
    setObjectName(QStringLiteral("ScheduleWidget"));
    SetTitle(tr("Schedule Template"));
    GetCloseBtn()->show();
    QList<QString> names;
    // Default names go into the state first, so the combo box has texts before SetTemplateName is
    // called.
    for (int i = 0; i < kTemplateNameCount; ++i)
        names << GetTempTextByIndex(i);
    m_state.SetNames(names);

    auto* layout = new QVBoxLayout(GetSetUpUiWidget());
    layout->setContentsMargins(12, 10, 12, 4);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(tr("Template"), GetSetUpUiWidget()));
    m_pTemplateCombo = new QComboBox(GetSetUpUiWidget());
    m_pTemplateCombo->setObjectName(QStringLiteral("m_pTemplateCombo"));
    m_pTemplateCombo->setMinimumWidth(140);
    top->addWidget(m_pTemplateCombo);
    top->addWidget(new QLabel(tr("Name"), GetSetUpUiWidget()));
    m_pNameEdit = new QLineEdit(GetSetUpUiWidget());
    m_pNameEdit->setObjectName(QStringLiteral("m_pNameEdit"));
    m_pNameEdit->setMaxLength(32);
    top->addWidget(m_pNameEdit, 1);
    m_pSaveBtn = new QPushButton(tr("Save"), GetSetUpUiWidget());
    m_pSaveBtn->setObjectName(QStringLiteral("m_pSaveBtn"));
    top->addWidget(m_pSaveBtn);
    layout->addLayout(top);
    const bool editing = (options & 2) != 0;
    m_pNameEdit->setEnabled(editing);
    m_pSaveBtn->setVisible(editing);

    auto* legend = new QHBoxLayout;
    m_pTypeGroup = new QButtonGroup(this);
    for (const auto& type : m_types) {
        auto* button = new QRadioButton(type.second, GetSetUpUiWidget());
        QPixmap swatch(12, 12);
        swatch.fill(CScheduleGrid::ColorOf(type.first));
        button->setIcon(swatch);
        // The button id is the segment type itself, so checkedId() can be handed straight to the
        // state when a drag is painted.
        m_pTypeGroup->addButton(button, type.first);
        legend->addWidget(button);
    }
    auto* eraser = new QRadioButton(tr("Erase"), GetSetUpUiWidget());
    eraser->setObjectName(QStringLiteral("m_pEraseBtn"));
    // Id 0 is the type that erases, and it stays outside m_types because it is no segment type.
    m_pTypeGroup->addButton(eraser, 0);
    legend->addWidget(eraser);
    legend->addStretch(1);
    // One button has to be checked from the start; without it checkedId() would give -1 as the
    // paint type.
    m_pTypeGroup->button(m_types.first().first)->setChecked(true);
    layout->addLayout(legend);

    m_pGrid = new CScheduleGrid(m_types, GetSetUpUiWidget());
    layout->addWidget(m_pGrid, 1);

    // Needs the combo box, name edit and grid to exist already, since it writes to each of them.
    FillTemplateCombo();
    // The activated signal comes only from the user's choice, so the clear() and setCurrentIndex()
    // calls in FillTemplateCombo do not lead back into OnTemplateChosen.
    connect(m_pTemplateCombo, QOverload<int>::of(&QComboBox::activated), this, &ScheduleWidget::OnTemplateChosen);
    connect(m_pNameEdit, &QLineEdit::editingFinished, this, &ScheduleWidget::OnNameEdited);
    connect(m_pSaveBtn, &QPushButton::clicked, this, &ScheduleWidget::OnSaveClicked);
    SetConfirmBtnBehavior(false);
    connect(this, &CBaseDialog::SignalClickedOKBtn, this, &ScheduleWidget::OnConfirmClicked);
    connect(m_pGrid, &CScheduleGrid::SignalPainted, this, &ScheduleWidget::OnPainted);
}

ScheduleWidget::~ScheduleWidget() = default;

QString ScheduleWidget::GetTempTextByIndex(int index) const
{
    if (index == kTemplateNameCount - 1 || index == kCustomTemplateIndex)
        return tr("Custom");
    if (index < 0 || index >= kStoredTemplateCount)
        return QString();
    // Padded to two digits and counted from one: index 0 gives "Template 01", index 9 gives
    // "Template 10".
    return tr("Template %1").arg(index + 1, 2, 10, QLatin1Char('0'));
}

void ScheduleWidget::SetMaxItemNum(int max) { m_state.SetMaxItemNum(max); }

void ScheduleWidget::AddScheduleTemplate(const QList<ScheduleTemplate>& templates)
{
    m_state.SetTemplates(templates);
    FillTemplateCombo();
}

void ScheduleWidget::SetTemplateName(const QList<QString>& names)
{
    m_state.SetNames(names);
    FillTemplateCombo();
}

void ScheduleWidget::SetCurrentTemplate(int index)
{
    // The views are rebuilt only when the state takes the index; otherwise they stay as they are.
    if (m_state.SetCurrent(index))
        FillTemplateCombo();
}

// The days count only for the custom index and are ignored for a stored template. They are put
// into the state before the switch, so that the refill which follows an accepted switch draws the
// new days.
void ScheduleWidget::SetRecordParameters(int index, const ScheduleTemplate& days)
{
    if (index == kCustomTemplateIndex)
        m_state.SetCustom(days);
    SetCurrentTemplate(index);
}

int ScheduleWidget::GetCurrentTemplate() const { return m_state.GetCurrent(); }

ScheduleTemplate ScheduleWidget::GetRecordParameters() const { return m_state.GetCurrentTemplate(); }

void ScheduleWidget::GetModifiedTempData(QList<ScheduleTemplate>& templates, QList<bool>& modified) const
{
    m_state.GetModifiedData(templates, modified);
}

void ScheduleWidget::GetModifiedTempName(QList<QString>& names) const { names = m_state.GetNames(); }

// A type without a button leaves the present choice alone.
void ScheduleWidget::SetPaintType(int type)
{
    if (QAbstractButton* button = m_pTypeGroup->button(type))
        button->setChecked(true);
}

int ScheduleWidget::GetPaintType() const { return m_pTypeGroup->checkedId(); }

// Brings the combo box, name edit and grid in line with the state. The custom template comes last,
// and its index is not its row number, so each row carries its template index as item data and the
// current row is found by that data. Text in the name edit is overwritten.
void ScheduleWidget::FillTemplateCombo()
{
    m_pTemplateCombo->clear();
    for (int i = 0; i < m_state.GetTemplateCount(); ++i)
        m_pTemplateCombo->addItem(m_state.GetName(i), i);
    m_pTemplateCombo->addItem(m_state.GetName(kCustomTemplateIndex), kCustomTemplateIndex);
    const int current = m_state.GetCurrent();
    m_pTemplateCombo->setCurrentIndex(m_pTemplateCombo->findData(current));
    m_pNameEdit->setText(m_state.GetName(current));
    m_pGrid->SetTemplate(m_state.GetCurrentTemplate(), m_state.GetDayCount());
}

void ScheduleWidget::OnTemplateChosen(int row) { SetCurrentTemplate(m_pTemplateCombo->itemData(row).toInt()); }

// Runs on Return, on loss of focus and from SaveChanges, so it may come several times for one
// edit. The comparison with the stored name makes the repeats harmless and keeps
// SignalSaveTempNameModified to one per change. A name the state refuses is replaced by the stored
// one.
void ScheduleWidget::OnNameEdited()
{
    const int current = m_state.GetCurrent();
    if (m_pNameEdit->text() == m_state.GetName(current))
        return;
    if (!m_state.Rename(current, m_pNameEdit->text())) {
        m_pNameEdit->setText(m_state.GetName(current));
        return;
    }
    // Only the text of the current row changes, so no refill is needed and the grid is left alone.
    m_pTemplateCombo->setItemText(m_pTemplateCombo->currentIndex(), m_pNameEdit->text());
    emit SignalSaveTempNameModified();
}

void ScheduleWidget::OnSaveClicked() { SaveChanges(); }

// Takes over a name still being typed before it looks for changes. When the writer refuses, the
// method returns before ClearModified, so the changes still count as modified and the next save
// offers them again.
bool ScheduleWidget::SaveChanges()
{
    OnNameEdited();
    if (!m_state.IsAnyModified())
        return true;
    if (m_writer) {
        QList<ScheduleTemplate> templates;
        QList<bool> modified;
        GetModifiedTempData(templates, modified);
        if (!m_writer(templates, modified))
            return false;
    }
    m_state.ClearModified();
    emit SignalSaveTemplateModified();
    return true;
}

void ScheduleWidget::OnConfirmClicked()
{
    // A drawing left unsaved would be lost with the editor; without
    // template editing there is nothing to save.
    if ((m_options & 2) == 0 || SaveChanges())
        accept();
}

// The grid reports the range but changes no segments itself; it shows the result only once the
// state has taken the painting and the template is set again.
void ScheduleWidget::OnPainted(int day, const QTime& begin, const QTime& end)
{
    if (m_state.Paint(day, begin, end, GetPaintType()))
        m_pGrid->SetTemplate(m_state.GetCurrentTemplate(), m_state.GetDayCount());
}

CScheduleGrid::CScheduleGrid(const QList<QPair<int, QString>>& types, QWidget* parent) : QWidget(parent)
{
    Q_UNUSED(types);
    setObjectName(QStringLiteral("CScheduleGrid"));
    // Nine rows high: the line of hours and eight day rows, the eighth for the holiday.
    setMinimumSize(kLabelWidth + kSlots * 10, kRowHeight * 9);
    setMouseTracking(false);
}

// Used for the legend swatches as well as the segments, so the two match. A type without its own
// colour is drawn grey.
QColor CScheduleGrid::ColorOf(int type)
{
    switch (type) {
    case 1:
        return QColor(0x3c, 0x9a, 0x4a);
    case 2:
        return QColor(0xe0, 0xa1, 0x1b);
    case 3:
        return QColor(0xc8, 0x32, 0x32);
    case 7:
        return QColor(0x2f, 0x6f, 0xc0);
    case 10:
        return QColor(0x8a, 0x4f, 0xc0);
    default:
        return QColor(0x77, 0x77, 0x77);
    }
}

void CScheduleGrid::SetTemplate(const ScheduleTemplate& days, int dayCount)
{
    m_days = days;
    m_dayCount = dayCount;
    update();
}

QSize CScheduleGrid::sizeHint() const { return QSize(kLabelWidth + kSlots * 12, kRowHeight * (m_dayCount + 1) + 4); }

// The line of hours takes the first row height, so day 2 starts at 22 * 3 = 66. The 14 pixels left
// free on the right make room for the label 24, which is centred on the end of the row.
QRect CScheduleGrid::RowRect(int day) const
{
    return QRect(kLabelWidth, kRowHeight * (day + 1), width() - kLabelWidth - 14, kRowHeight - 4);
}

QPoint CScheduleGrid::PointAt(int day, const QTime& time) const
{
    const QRect row = RowRect(day);
    // 23:59:59 stands for the end of the day and must reach the right edge. On a row 480 wide,
    // 06:00 is 21600 seconds and lies 480 * 21600 / 86400 = 120 pixels in.
    const int seconds = time == QTime(23, 59, 59) ? 86400 : time.msecsSinceStartOfDay() / 1000;
    return QPoint(row.left() + int(qint64(row.width()) * seconds / 86400), row.center().y());
}

// Rounds to the nearest half-hour edge. On a row 480 wide an edge comes every 10 pixels: x = 14
// gives (672 + 240) / 480 = 1 and x = 15 gives 2. Points beyond the ends are held at 0 or 48, so a
// drag may run past the row. The rows share their left edge and width, so row 0 serves for each
// day.
int CScheduleGrid::SlotAt(const QPoint& pos) const
{
    const QRect row = RowRect(0);
    const int x = qBound(0, pos.x() - row.left(), row.width());
    return qBound(0, (x * kSlots + row.width() / 2) / qMax(1, row.width()), kSlots);
}

// Tests the full row height, with the gap RowRect leaves below the bar, so there are no dead
// strips between days. The hour line and the day names give -1.
int CScheduleGrid::DayAt(const QPoint& pos) const
{
    for (int day = 0; day < m_dayCount; ++day)
        if (pos.y() >= kRowHeight * (day + 1) && pos.y() < kRowHeight * (day + 2) && pos.x() >= kLabelWidth)
            return day;
    return -1;
}

void CScheduleGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    const QRect first = RowRect(0);
    painter.setPen(palette().color(QPalette::Text));
    for (int hour = 0; hour <= 24; hour += 2) {
        const int x = first.left() + first.width() * hour / 24;
        painter.drawText(QRect(x - 15, 0, 30, kRowHeight), Qt::AlignCenter, QString::number(hour));
    }
    for (int day = 0; day < m_dayCount; ++day) {
        const QRect row = RowRect(day);
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(QRect(4, row.top(), kLabelWidth - 8, row.height()), Qt::AlignVCenter | Qt::AlignLeft,
                         DayName(day));
        painter.fillRect(row, QColor(0xee, 0xee, 0xee));
        for (const ScheduleData& segment : m_days.value(day)) {
            const int left = PointAt(day, segment.GetBeginTime()).x();
            const int right = PointAt(day, segment.GetEndTime()).x();
            // At least one pixel wide, so that a very short segment stays visible.
            painter.fillRect(QRect(left, row.top(), qMax(1, right - left), row.height()), ColorOf(segment.GetType()));
        }
        painter.setPen(QColor(0xbb, 0xbb, 0xbb));
        // Drawn after the segments so the hour lines stay visible across them.
        for (int hour = 0; hour <= 24; ++hour) {
            const int x = row.left() + row.width() * hour / 24;
            painter.drawLine(x, row.top(), x, row.bottom());
        }
        if (day == m_dragDay) {
            const int a = row.left() + row.width() * qMin(m_dragFrom, m_dragTo) / kSlots;
            const int b = row.left() + row.width() * qMax(m_dragFrom, m_dragTo) / kSlots;
            painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
            painter.drawRect(QRect(a, row.top(), b - a, row.height() - 1));
        }
    }
}

void CScheduleGrid::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A press outside the day rows gives -1, which makes the move and release handlers ignore the
    // rest of the gesture.
    m_dragDay = DayAt(event->pos());
    m_dragFrom = m_dragTo = SlotAt(event->pos());
    update();
}

void CScheduleGrid::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragDay < 0)
        return;
    // Only the slot follows the pointer; the drag stays on the day where it began, even when the
    // pointer strays to another row.
    m_dragTo = SlotAt(event->pos());
    update();
}

void CScheduleGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragDay < 0 || event->button() != Qt::LeftButton)
        return;
    m_dragTo = SlotAt(event->pos());
    const int day = m_dragDay;
    const int from = qMin(m_dragFrom, m_dragTo);
    const int to = qMax(m_dragFrom, m_dragTo);
    // The drag ends before the signal goes out, so a repaint caused by the receiver no longer
    // shows the dashed frame.
    m_dragDay = -1;
    update();
    // A click without a drag has equal edges and paints nothing. Dragging to the left gives the
    // same range as dragging to the right.
    if (from < to)
        emit SignalPainted(day, SlotTime(from), SlotTime(to));
}

} // namespace OrkaGUIToolkit
