/*
 * Builds a scrolling column of picture groups and keeps one selection across them. A mouse press
 * goes from the label through its row to CPictureGroup::OnPicClicked, which alone decides which
 * labels are selected. The selected flag lives in the labels themselves, so queries walk the
 * groups in serial order, and replacing or deleting labels drops their selection. Title buttons
 * are remembered in a list and added again to later groups. Init has to run before the first
 * AddPicGroup.
 */
#include "OrkaGUIToolkit/PictureGroup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace OrkaGUIToolkit {

// The file is loaded here, in the calling thread. One that cannot be read leaves a null pixmap,
// and paintEvent then draws the number instead.
CPicLabel::CPicLabel(const QString& path, int number, QWidget* parent)
    : QFrame(parent), m_path(path), m_pixmap(path), m_number(number)
{
    setToolTip(path);
}

void CPicLabel::SetSelected(bool selected)
{
    // OnPicClicked calls this on every label for a plain click, so only labels that really change
    // are repainted.
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

// Selection and wait tick are left alone: with a tick above 0 the new picture stays covered until
// SetWaitTick(0).
void CPicLabel::SetPicture(const QString& path)
{
    m_path = path;
    m_pixmap = QPixmap(path);
    setToolTip(path);
    update();
}

void CPicLabel::SetWaitTick(int tick)
{
    m_waitTick = tick;
    update();
}

void CPicLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = rect().adjusted(2, 2, -2, -2);
    // Waiting wins over a loaded picture. Tick 1 lights the second dot, tick 4 the first (4 % 4 =
    // 0).
    if (m_waitTick > 0) {
        // Four dots, one lit per tick.
        painter.fillRect(area, QColor(0x30, 0x30, 0x30));
        painter.setPen(Qt::NoPen);
        for (int i = 0; i < 4; ++i) {
            painter.setBrush(i == m_waitTick % 4 ? QColor(0xe0, 0xe0, 0xe0) : QColor(0x60, 0x60, 0x60));
            // The offsets are -18, -6, 6 and 18, so the row of dots is centred.
            painter.drawEllipse(area.center() + QPoint((i - 2) * 12 + 6, 0), 3, 3);
        }
    } else if (m_pixmap.isNull()) {
        painter.fillRect(area, QColor(0x30, 0x30, 0x30));
        painter.setPen(Qt::lightGray);
        painter.drawText(area, Qt::AlignCenter, QString::number(m_number));
    } else {
        // The picture is stretched to the area; its proportions are not kept.
        painter.drawPixmap(area, m_pixmap);
    }
    painter.setPen(QPen(m_selected ? QColor(0xc8, 0x32, 0x32) : QColor(0x99, 0x99, 0x99), m_selected ? 2 : 1));
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
}

void CPicLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit SignalClicked(this, event->modifiers() & Qt::ControlModifier);
}

// Qt sends a normal press before the double click, so SignalClicked has already gone out once. As
// this override does not call mousePressEvent, a Ctrl double click does not toggle the label a
// second time.
void CPicLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit SignalDoubleClicked(this);
}

CPicGroupRow::CPicGroupRow(unsigned serial, int titleHeight, const QSize& picSize, int spacing, QWidget* parent)
    : QFrame(parent), m_serial(serial), m_picSize(picSize), m_spacing(spacing)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pTitle = new QWidget(this);
    m_pTitle->setObjectName(QStringLiteral("m_pTitle"));
    m_pTitle->setFixedHeight(titleHeight);
    auto* title = new QHBoxLayout(m_pTitle);
    title->setContentsMargins(4, 0, 4, 0);
    m_pFoldBtn = new QToolButton(m_pTitle);
    m_pFoldBtn->setObjectName(QStringLiteral("m_pFoldBtn"));
    m_pFoldBtn->setAutoRaise(true);
    m_pFoldBtn->setArrowType(Qt::DownArrow);
    title->addWidget(m_pFoldBtn);
    m_pTitleText = new QLabel(m_pTitle);
    // The stretch pushes buttons added later to the right end of the title.
    title->addWidget(m_pTitleText, 1);
    layout->addWidget(m_pTitle);
    m_pPics = new QWidget(this);
    layout->addWidget(m_pPics);
    connect(m_pFoldBtn, &QToolButton::clicked, this, [this]() { SetFolded(!m_folded); });
}

void CPicGroupRow::SetTitle(const QString& title) { m_pTitleText->setText(title); }

QString CPicGroupRow::GetTitle() const { return m_pTitleText->text(); }

// The old labels are deleted at once, so pointers got from GetPicLabels or GetSelectedPics are
// invalid afterwards. The new labels start unselected, numbered from 1.
void CPicGroupRow::SetPictures(const QStringList& paths)
{
    qDeleteAll(m_labels);
    m_labels.clear();
    int number = 1;
    for (const QString& path : paths) {
        auto* label = new CPicLabel(path, number++, m_pPics);
        label->resize(m_picSize);
        connect(label, &CPicLabel::SignalClicked, this, &CPicGroupRow::SignalPicClicked);
        connect(label, &CPicLabel::SignalDoubleClicked, this, &CPicGroupRow::SignalPicDoubleClicked);
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        label->show();
        m_labels << label;
    }
    Relayout();
}

void CPicGroupRow::AddTitleButton(const tagTitleBtnInfo& info)
{
    // The first button with an id stays; a repeated id changes nothing.
    if (m_buttons.contains(info.nID))
        return;
    auto* button = new QToolButton(m_pTitle);
    button->setText(info.strText);
    button->setToolTip(info.strText);
    button->setIcon(info.icon);
    button->setToolButtonStyle(info.icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    m_pTitle->layout()->addWidget(button);
    m_buttons.insert(info.nID, button);
    const int id = info.nID;
    connect(button, &QToolButton::clicked, this, [this, id]() { emit SignalTitleBtnClicked(id, m_serial); });
}

QToolButton* CPicGroupRow::GetTitleButton(int id) const { return m_buttons.value(id); }

// Hiding the picture pane takes its height out of the layout, leaving just the title. The row
// itself is not hidden, so OnMoveToNext still steps through folded groups.
void CPicGroupRow::SetFolded(bool folded)
{
    m_folded = folded;
    m_pFoldBtn->setArrowType(folded ? Qt::RightArrow : Qt::DownArrow);
    m_pPics->setVisible(!folded);
}

void CPicGroupRow::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    Relayout();
}

void CPicGroupRow::Relayout()
{
    const int step = m_picSize.width() + m_spacing;
    // The last picture of a line needs no gap behind it, hence the added spacing. Width 348,
    // pictures 100 wide and spacing 10 give 350 / 110 = 3 per line.
    const int perRow = qMax(1, (width() - 8 + m_spacing) / qMax(1, step));
    for (int i = 0; i < m_labels.size(); ++i)
        m_labels.at(i)->move(4 + (i % perRow) * step, 4 + (i / perRow) * (m_picSize.height() + m_spacing));
    // Rounded up: 7 pictures at 3 per line need 3 rows. The pane has no layout of its own, so its
    // height must be fixed here; at 80 high and spacing 10 that is 8 + 240 + 20 = 268.
    const int rows = (m_labels.size() + perRow - 1) / perRow;
    m_pPics->setFixedHeight(rows == 0 ? 0 : 8 + rows * m_picSize.height() + (rows - 1) * m_spacing);
}

CPictureGroup::CPictureGroup(QWidget* parent) : QScrollArea(parent)
{
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pContent = new QWidget(this);
    m_pLayout = new QVBoxLayout(m_pContent);
    m_pLayout->setContentsMargins(0, 0, 0, 0);
    m_pLayout->setSpacing(2);
    // This stretch must stay the last item: it keeps the groups at the top, and AddPicGroup
    // inserts in front of it.
    m_pLayout->addStretch(1);
    setWidget(m_pContent);
}

// The sizes are handed to groups on creation, so a later call does not alter existing ones. The
// clamping keeps the picture size at least 1 by 1.
void CPictureGroup::Init(int titleHeight, int picWidth, int picHeight, int spacing)
{
    m_titleHeight = titleHeight;
    m_picSize = QSize(qMax(1, picWidth), qMax(1, picHeight));
    m_spacing = qMax(0, spacing);
    m_initialised = true;
}

void CPictureGroup::AddButtoninTitle(const QList<tagTitleBtnInfo>& buttons)
{
    for (const tagTitleBtnInfo& info : buttons) {
        m_titleButtons << info;
        for (CPicGroupRow* group : qAsConst(m_groups))
            group->AddTitleButton(info);
    }
}

// 0 can mean all groups because serials start at 1. The state is kept only in the buttons, so a
// group added later starts with its buttons enabled.
void CPictureGroup::UpdateTitleBtn(int id, bool enabled, unsigned serial)
{
    for (CPicGroupRow* group : qAsConst(m_groups))
        if (serial == 0 || group->GetSerial() == serial)
            if (QToolButton* button = group->GetTitleButton(id))
                button->setEnabled(enabled);
}

int CPictureGroup::AddPicGroup(const QString& title, const QStringList& paths)
{
    if (!m_initialised)
        return -1;
    // Serials count upwards and are not handed out again after DelPicGroup.
    const unsigned serial = m_nextSerial++;
    auto* group = new CPicGroupRow(serial, m_titleHeight, m_picSize, m_spacing, m_pContent);
    group->SetTitle(title);
    for (const tagTitleBtnInfo& info : qAsConst(m_titleButtons))
        group->AddTitleButton(info);
    group->SetPictures(paths);
    connect(group, &CPicGroupRow::SignalTitleBtnClicked, this, &CPictureGroup::SignalTitleBtnClicked);
    connect(group, &CPicGroupRow::SignalPicClicked, this, &CPictureGroup::OnPicClicked);
    // The picture is selected alone before the signal goes out, so a slot that calls
    // GetSelectedPics finds just this one.
    connect(group, &CPicGroupRow::SignalPicDoubleClicked, this, [this, serial](CPicLabel* label) {
        OnPicClicked(label, false);
        emit SignalPicDbClicked(serial);
    });
    m_pLayout->insertWidget(m_pLayout->count() - 1, group);
    m_groups.insert(serial, group);
    return int(serial);
}

bool CPictureGroup::DelPicGroup(unsigned serial)
{
    // Taking the group out of the map first leaves no dangling entry; an unknown serial yields
    // null. Its labels are deleted with it.
    CPicGroupRow* group = m_groups.take(serial);
    if (group == nullptr)
        return false;
    delete group;
    return true;
}

// Fold state and title buttons survive; the group's selection does not, since SetPictures makes
// new labels.
bool CPictureGroup::ModifyPicGroup(unsigned serial, const QString& title, const QStringList& paths)
{
    CPicGroupRow* group = m_groups.value(serial);
    if (group == nullptr)
        return false;
    group->SetTitle(title);
    group->SetPictures(paths);
    return true;
}

bool CPictureGroup::ShowCurGroup(unsigned serial)
{
    // Tested before anything is hidden, so an unknown serial leaves the display as it was.
    if (serial != 0 && !m_groups.contains(serial))
        return false;
    for (CPicGroupRow* group : qAsConst(m_groups))
        group->setVisible(serial == 0 || group->GetSerial() == serial);
    return true;
}

void CPictureGroup::FoldAllPicList()
{
    for (CPicGroupRow* group : qAsConst(m_groups))
        group->SetFolded(true);
}

void CPictureGroup::ExpandAllPicList()
{
    for (CPicGroupRow* group : qAsConst(m_groups))
        group->SetFolded(false);
}

// Groups hidden by ShowCurGroup are searched too, so their selected pictures are still reported.
bool CPictureGroup::GetSelectedPics(QList<CPicLabel*>& labels) const
{
    labels.clear();
    for (CPicGroupRow* group : m_groups)
        for (CPicLabel* label : group->GetPicLabels())
            if (label->IsSelected())
                labels << label;
    return !labels.isEmpty();
}

bool CPictureGroup::GetSelectedPics(QMap<unsigned, QList<int>>& numbers) const
{
    numbers.clear();
    for (CPicGroupRow* group : m_groups)
        for (CPicLabel* label : group->GetPicLabels())
            if (label->IsSelected())
                numbers[group->GetSerial()] << label->GetNumber();
    return !numbers.isEmpty();
}

QList<CPicLabel*> CPictureGroup::ShownLabels() const
{
    QList<CPicLabel*> labels;
    // Unlike isVisible, isHidden does not count a group as hidden merely because its window is not
    // shown yet.
    for (CPicGroupRow* group : m_groups)
        if (!group->isHidden())
            labels << group->GetPicLabels();
    return labels;
}

void CPictureGroup::OnMoveToNext()
{
    const QList<CPicLabel*> labels = ShownLabels();
    int at = -1;
    for (int i = 0; i < labels.size() && at < 0; ++i)
        if (labels.at(i)->IsSelected())
            at = i;
    // Stops when nothing is selected or the last shown picture is reached; there is no wrap to the
    // start. With groups of 2 and 3 pictures, index 1 moves on to index 2, the first of the second
    // group.
    if (at < 0 || at + 1 >= labels.size())
        return;
    OnPicClicked(labels.at(at + 1), false);
    ensureWidgetVisible(labels.at(at + 1));
}

void CPictureGroup::OnPicClicked(CPicLabel* label, bool add)
{
    if (add) {
        label->SetSelected(!label->IsSelected());
        return;
    }
    // A plain click clears the other labels in hidden groups as well, and leaves an already
    // selected picture selected.
    for (CPicGroupRow* group : qAsConst(m_groups))
        for (CPicLabel* other : group->GetPicLabels())
            other->SetSelected(other == label);
}

} // namespace OrkaGUIToolkit
