/*
 * Places the bar's widgets by hand and moves those without room into a popup frame. LayoutAll
 * starts afresh each time: it fetches back what the popup holds, measures both sides, places what
 * fits and hands over the rest. Both the side lists and the overflow list hold guarded pointers,
 * so a widget deleted elsewhere simply drops out. A resize triggers the layout; after AddWidgets
 * the caller has to do it.
 */
#include "OrkaGUIToolkit/PlayWndToolBar.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QToolButton>

namespace OrkaGUIToolkit {

namespace {
const int kMargin = 2;
const int kSpacing = 2;
} // namespace

CPlayWndToolBar::CPlayWndToolBar(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("CPlayWndToolBar"));
    m_pExtendBtn = new QToolButton(this);
    m_pExtendBtn->setObjectName(QStringLiteral("m_pExtendBtn"));
    m_pExtendBtn->setText(QStringLiteral("\u00bb"));
    m_pExtendBtn->setFixedSize(16, 25);
    m_pExtendBtn->hide();
    connect(m_pExtendBtn, &QToolButton::clicked, this, &CPlayWndToolBar::OnExtendClicked);

    // With the popup flag this is a window of its own, though the bar still owns it; Qt closes it
    // on a click outside.
    m_pExtendWnd = new QFrame(this, Qt::Popup | Qt::FramelessWindowHint);
    m_pExtendWnd->setObjectName(QStringLiteral("m_pExtendWnd"));
    auto* layout = new QHBoxLayout(m_pExtendWnd);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(kSpacing);
}

CPlayWndToolBar::~CPlayWndToolBar() = default;

void CPlayWndToolBar::AddWidgets(const QList<QWidget*>& widgets, int side)
{
    // The side indexes a two-element array, so other values are turned away.
    if (side != 0 && side != 1)
        return;
    m_sides[side].clear();
    for (QWidget* widget : widgets)
        if (widget != nullptr)
            m_sides[side] << widget;
}

void CPlayWndToolBar::LayoutAll()
{
    // Everything in the extension window comes back first.
    for (const QPointer<QWidget>& widget : m_overflow) {
        if (widget.isNull())
            continue;
        // Changing the parent hides a widget, which is why place() shows it again.
        m_pExtendWnd->layout()->removeWidget(widget);
        widget->setParent(this);
    }
    m_overflow.clear();

    QList<QWidget*> first;
    QList<QWidget*> second;
    for (const QPointer<QWidget>& widget : m_sides[0])
        if (!widget.isNull())
            first << widget;
    for (const QPointer<QWidget>& widget : m_sides[1])
        if (!widget.isNull())
            second << widget;

    auto widthOf = [](const QList<QWidget*>& widgets) {
        int total = 0;
        // The size hint is raised to the minimum, then cut to the maximum. One gap is counted
        // after each widget, including the last.
        for (QWidget* widget : widgets)
            total += widget->sizeHint().expandedTo(widget->minimumSize()).boundedTo(widget->maximumSize()).width() +
                     kSpacing;
        return total;
    };
    auto place = [this](QWidget* widget, int x) {
        QSize size = widget->sizeHint().expandedTo(widget->minimumSize()).boundedTo(widget->maximumSize());
        widget->setGeometry(x, (height() - size.height()) / 2, size.width(), size.height());
        widget->show();
        return size.width();
    };

    int right = width() - kMargin;
    const bool fits = widthOf(first) + widthOf(second) + 2 * kMargin <= width();
    if (!fits) {
        // Room for the button is taken off the right end before anything is placed: at width 100
        // the button starts at 82 and the widgets must end by 80.
        right -= m_pExtendBtn->width();
        m_pExtendBtn->move(right, (height() - m_pExtendBtn->height()) / 2);
        m_pExtendBtn->show();
        m_pExtendBtn->raise();
        right -= kSpacing;
    } else {
        m_pExtendBtn->hide();
        HideExtendWnd();
    }

    // The second side from the right edge, keeping its order left to right.
    int needed = widthOf(second);
    // Gives back the gap counted after the last widget. With width 200 and two widgets of 30,
    // needed is 64 and x is 136, so they cover 136 to 166 and 168 to 198.
    int x = right - needed + kSpacing;
    int left = kMargin;
    QList<QWidget*> overflow;
    if (x < left) {
        // Not even the second side fits: the bar keeps what it can from the right.
        x = right;
        for (int i = second.size() - 1; i >= 0; --i) {
            QWidget* widget = second[i];
            int w = widget->sizeHint().expandedTo(widget->minimumSize()).boundedTo(widget->maximumSize()).width();
            // The loop goes on after a miss, as a narrower widget further left may still fit.
            // Prepending keeps the original order.
            if (x - w < left) {
                overflow.prepend(widget);
                continue;
            }
            x -= w;
            place(widget, x);
            x -= kSpacing;
        }
        // The whole first side moves out, ahead of the second side's leftovers.
        overflow = first + overflow;
    } else {
        // The first side must stop one gap before the second. If the second side is empty, x is
        // right + kSpacing and this comes out as right.
        int end = x - kSpacing;
        for (QWidget* widget : second)
            x += place(widget, x) + kSpacing;
        for (QWidget* widget : first) {
            int w = widget->sizeHint().expandedTo(widget->minimumSize()).boundedTo(widget->maximumSize()).width();
            if (left + w > end) {
                overflow << widget;
                continue;
            }
            left += place(widget, left) + kSpacing;
        }
    }
    for (QWidget* widget : overflow) {
        widget->setParent(m_pExtendWnd);
        m_pExtendWnd->layout()->addWidget(widget);
        // Needed because the new parent hid the widget; it appears once the popup is open.
        widget->show();
        m_overflow << widget;
    }
    // Also covers a bar narrower than its two margins without widgets: the width test fails there
    // and shows the button, yet nothing has overflowed.
    if (m_overflow.isEmpty()) {
        m_pExtendBtn->hide();
        HideExtendWnd();
    } else {
        // The popup may be open during a resize and has to follow its new content.
        m_pExtendWnd->adjustSize();
    }
}

void CPlayWndToolBar::HideExtendWnd() { m_pExtendWnd->hide(); }

bool CPlayWndToolBar::IsExtendWndVisible() const { return m_pExtendWnd->isVisible(); }

bool CPlayWndToolBar::IsMouseEnterExtend() const
{
    // Both sides are in screen coordinates, since the popup is a top-level window. Its geometry
    // outlives hiding, hence the visibility test.
    return m_pExtendWnd->isVisible() && m_pExtendWnd->frameGeometry().contains(QCursor::pos());
}

void CPlayWndToolBar::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    LayoutAll();
}

void CPlayWndToolBar::OnExtendClicked()
{
    if (m_pExtendWnd->isVisible()) {
        HideExtendWnd();
        return;
    }
    // The position depends on the size, so this comes first. The popup's bottom right corner meets
    // the button's top right: for a corner at (500, 400) and a popup of 120 by 30 it moves to
    // (380, 370).
    m_pExtendWnd->adjustSize();
    QPoint corner = m_pExtendBtn->mapToGlobal(QPoint(m_pExtendBtn->width(), 0));
    m_pExtendWnd->move(corner.x() - m_pExtendWnd->width(), corner.y() - m_pExtendWnd->height());
    m_pExtendWnd->show();
}

} // namespace OrkaGUIToolkit
