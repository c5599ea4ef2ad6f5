/*
 * Draws a tab bar in a graphics scene and lets its tabs be selected, scrolled, reordered and
 * dragged to another bar. The tab list, the current index and the scroll offset are the real
 * state; Relayout throws the items away and builds new ones from it, so the items only paint. The
 * view hands mouse events to Press, Move and Release, which find tabs by geometry. Once a tab
 * leaves the bar, a CTabDragCarrier holds the mouse and ends the drag through FinishDrag, which
 * looks for the receiving bar in the shared list of scenes.
 */
#include "OrkaGUIToolkit/TabScene.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGraphicsRectItem>
#include <QLabel>
#include <QMouseEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QPolygonF>
#include <QToolTip>

#include <algorithm>

namespace OrkaGUIToolkit {

namespace {

// The living scenes in order of creation. The constructor adds a scene and the destructor removes
// it, so SceneAt meets no dangling pointer.
QList<CTabScene*>& Scenes()
{
    static QList<CTabScene*> scenes;
    return scenes;
}

const int kCloseSize = 12;
// Along the bar, each of the two scroll arrows.
const int kArrowSize = 20;

// A scroll arrow at the bar's end, over the tabs that pass under it.
class CArrowItem : public QGraphicsItem
{
public:
    CArrowItem(const QRectF& rect, bool back, bool vertical, bool enabled)
        : m_rect(rect), m_back(back), m_vertical(vertical), m_enabled(enabled)
    {
        // Tabs stay at the default height of 0, so the arrow covers a tab that is only partly in
        // sight.
        setZValue(1);
    }
    QRectF boundingRect() const override { return m_rect; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillRect(m_rect, QColor(36, 48, 60));
        const QPointF c = m_rect.center();
        const qreal r = 5;
        // The tip points back (left, up) or on (right, down).
        const qreal tip = m_back ? -r : r;
        // With the tip at -5, the base lies 2.5 pixels right of the centre and the point 5 pixels
        // left of it, so the arrow points back.
        QPolygonF arrow;
        if (m_vertical)
            arrow << QPointF(c.x() - r, c.y() - tip / 2) << QPointF(c.x() + r, c.y() - tip / 2)
                  << QPointF(c.x(), c.y() + tip);
        else
            arrow << QPointF(c.x() - tip / 2, c.y() - r) << QPointF(c.x() - tip / 2, c.y() + r)
                  << QPointF(c.x() + tip, c.y());
        painter->setPen(Qt::NoPen);
        painter->setBrush(m_enabled ? QColor(190, 200, 210) : QColor(88, 110, 128));
        painter->drawPolygon(arrow);
    }

private:
    QRectF m_rect;
    bool m_back;
    bool m_vertical;
    bool m_enabled;
};

// One tab as the scene draws it.
class CTabItem : public QGraphicsItem
{
public:
    CTabItem(const QRectF& rect, const QIcon& icon, const QString& text, bool current, int style)
        : m_rect(rect), m_icon(icon), m_text(text), m_current(current), m_style(style)
    {}
    QRectF boundingRect() const override { return m_rect; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QColor(88, 110, 128));
        painter->setBrush(m_current ? QColor(58, 88, 112) : QColor(36, 48, 60));
        painter->drawRoundedRect(m_rect.adjusted(1, 4, -1, 0), 3, 3);
        // Leaves 8 pixels on the left and 20 on the right, where the close mark goes. TabSize
        // counts the same margins when it works out the width, so a change here must be made there
        // too.
        QRectF content = m_rect.adjusted(8, 4, -(kCloseSize + 8), 0);
        if (m_style != CTabScene::TextOnly && !m_icon.isNull()) {
            const QRectF iconRect(content.left(), content.center().y() - 10, 20, 20);
            m_icon.paint(painter, iconRect.toRect());
            // The icon's 20 pixels and this gap of 6 make up the 26 that TabSize allows for an
            // icon.
            content.setLeft(iconRect.right() + 6);
        }
        if (m_style != CTabScene::IconOnly) {
            painter->setPen(m_current ? Qt::white : QColor(190, 200, 210));
            painter->drawText(content, Qt::AlignVCenter | Qt::AlignLeft, m_text);
        }
        const QRectF close(m_rect.right() - kCloseSize - 6, m_rect.center().y() - kCloseSize / 2 + 2, kCloseSize,
                           kCloseSize);
        painter->setPen(QPen(QColor(190, 200, 210), 1.5));
        painter->drawLine(close.topLeft() + QPointF(3, 3), close.bottomRight() - QPointF(3, 3));
        painter->drawLine(close.topRight() + QPointF(-3, 3), close.bottomLeft() + QPointF(3, -3));
    }

private:
    QRectF m_rect;
    QIcon m_icon;
    QString m_text;
    bool m_current;
    int m_style;
};

} // namespace

// Scrolling is done by the scene's own offset, so the scroll bars are off. Together with the
// alignment to the top left and a scene rectangle as large as the viewport, this makes scene and
// viewport coordinates the same, and TabRect can serve for drawing and for mouse points alike.
CTabView::CTabView(CTabScene* scene) : QGraphicsView(scene), m_scene(scene)
{
    setObjectName(QStringLiteral("TabView"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(false);
}

// The event is not passed on to QGraphicsView, so the items get no mouse events. That lets
// Relayout delete them in the middle of a press or drag.
void CTabView::mousePressEvent(QMouseEvent* event)
{
    if (m_scene != nullptr && event->button() == Qt::LeftButton)
        m_scene->Press(event->pos());
}

void CTabView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_scene != nullptr && (event->buttons() & Qt::LeftButton))
        m_scene->Move(event->pos(), event->globalPos());
}

void CTabView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_scene != nullptr && event->button() == Qt::LeftButton)
        m_scene->Release();
}

bool CTabView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && m_scene != nullptr) {
        auto* help = static_cast<QHelpEvent*>(event);
        // Off the tabs, TabAt gives -1 and the tip is empty, which hides a tip left over from
        // another tab.
        const QString tip = m_scene->TabToolTip(m_scene->TabAt(help->pos()));
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport());
        return true;
    }
    return QGraphicsView::viewportEvent(event);
}

// A frameless window that follows the pointer with the picture of the dragged tab. It grabs the
// mouse because the pointer is now outside the bar, and it must be shown first, since only a
// visible widget can take the grab. Closing it also deletes it.
CTabDragCarrier::CTabDragCarrier(CTabScene* source, const QPixmap& image, const QPoint& globalPos)
    : QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint), m_source(source)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("TabDragCarrier"));
    if (!image.isNull()) {
        setPixmap(image);
        resize(image.size());
    } else {
        resize(24, 24);
    }
    move(globalPos + QPoint(8, 8));
    show();
    grabMouse();
}

void CTabDragCarrier::mouseMoveEvent(QMouseEvent* event) { move(event->globalPos() + QPoint(8, 8)); }

void CTabDragCarrier::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The grab is given up and the window hidden before FinishDrag, whose signals run their
    // handlers while this method is still waiting.
    releaseMouse();
    hide();
    const QPoint globalPos = event->globalPos();
    if (m_source != nullptr)
        m_source->FinishDrag(globalPos);
    close();
}

void CTabView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    // The arrows and the largest offset depend on the viewport's size, so they are worked out
    // again.
    if (m_scene != nullptr)
        m_scene->Relayout();
}

CTabScene::CTabScene(QObject* parent)
    : QGraphicsScene(parent), m_current(-1), m_style(IconAndText), m_direct(Horizontal), m_dragEnable(true),
      m_offset(0), m_view(nullptr), m_pressed(-1), m_dragging(false), m_out(false)
{
    // The view has to exist before Relayout, which measures its viewport.
    m_view = new CTabView(this);
    Scenes().append(this);
    Relayout();
}

CTabScene::~CTabScene()
{
    // Taken off the list first, so that a drag ending elsewhere no longer finds this scene.
    // Deleting the carrier ends a drag that is still under way.
    Scenes().removeAll(this);
    delete m_carrier;
    // The view may sit in a layout of a frame that outlives the scene.
    delete m_view;
}

// An index out of range is pulled to the nearest end, and the index really used is returned. The
// current tab stays the same one: with tab 2 current, inserting at 1 makes it 3. The new tab is
// not made current and no signal is sent, so the caller has to select it.
int CTabScene::InsertTab(int index, const QIcon& icon, const QString& text, const QVariant& data, bool dragFlag)
{
    index = qBound(0, index, m_tabs.size());
    Tab tab;
    tab.icon = icon;
    tab.text = text;
    tab.data = data;
    tab.dragFlag = dragFlag;
    m_tabs.insert(index, tab);
    if (m_current >= index)
        ++m_current;
    Relayout();
    return index;
}

void CTabScene::RemoveTab(int index)
{
    if (index < 0 || index >= m_tabs.size())
        return;
    m_tabs.removeAt(index);
    // With four tabs and tab 3 current, removing tab 1 keeps the same tab current as number 2.
    // Removing the current last tab passes the choice to its left neighbour, and removing the only
    // tab gives -1. The signal goes out in each of these cases because the index changed.
    if (m_current > index || m_current >= m_tabs.size()) {
        --m_current;
        Relayout();
        emit SignalCurrentChanged(m_current);
    } else if (m_current == index) {
        Relayout();
        emit SignalCurrentChanged(m_current);
    } else {
        Relayout();
    }
}

void CTabScene::SetCurrentIndex(int index)
{
    // Choosing the current tab again sends no signal.
    if (index < 0 || index >= m_tabs.size() || index == m_current)
        return;
    m_current = index;
    Relayout();
    emit SignalCurrentChanged(index);
}

QVariant CTabScene::TabData(int index) const
{
    return index >= 0 && index < m_tabs.size() ? m_tabs.at(index).data : QVariant();
}

QString CTabScene::TabText(int index) const
{
    return index >= 0 && index < m_tabs.size() ? m_tabs.at(index).text : QString();
}

bool CTabScene::TabDragFlag(int index) const
{
    return index >= 0 && index < m_tabs.size() && m_tabs.at(index).dragFlag;
}

QString CTabScene::TabToolTip(int index) const
{
    return index >= 0 && index < m_tabs.size() ? m_tabs.at(index).toolTip : QString();
}

void CTabScene::SetTabToolTip(int index, const QString& tip)
{
    if (index >= 0 && index < m_tabs.size())
        m_tabs[index].toolTip = tip;
}

void CTabScene::SetTabStyle(int style)
{
    m_style = style;
    Relayout();
}

void CTabScene::SetLayoutDirect(int direct)
{
    m_direct = direct;
    Relayout();
}

void CTabScene::SetDragOutImage(const QPixmap& image) { m_dragImage = image; }

QWidget* CTabScene::DragCarrier() const { return m_carrier; }

// The tabs of a bar share one size, so positions are a plain multiple of the index. With icon and
// text the frame is 8 + 26 + 8 + 12 + 6 = 60 pixels, so a longest title of 130 gives tabs 190
// wide; 160 is the least. A vertical bar keeps to its fixed 45 by 41.
QSize CTabScene::TabSize() const
{
    int width = m_style == IconOnly ? 56 : 160;
    if (m_style != IconOnly) {
        // Wide enough for the longest title between its icon and its close mark.
        const QFontMetrics metrics(font());
        const int frame = 8 + (m_style == TextOnly ? 0 : 26) + 8 + kCloseSize + 6;
        for (const Tab& tab : m_tabs)
            width = qMax(width, frame + metrics.horizontalAdvance(tab.text));
    }
    return m_direct == Horizontal ? QSize(width, 41) : QSize(45, 41);
}

// In viewport coordinates, with the scrolling taken off: tab 3 at a width of 160 and an offset of
// 100 starts at 380.
QRect CTabScene::TabRect(int index) const
{
    const QSize size = TabSize();
    if (m_direct == Horizontal)
        return QRect(QPoint(index * size.width() - m_offset, 0), size);
    return QRect(QPoint(0, index * size.height() - m_offset), size);
}

// Follows the place where CTabItem::paint draws the mark; the two must be changed together.
QRect CTabScene::CloseRect(int index) const
{
    const QRect tab = TabRect(index);
    return QRect(tab.right() - kCloseSize - 6, tab.center().y() - kCloseSize / 2 + 2, kCloseSize, kCloseSize);
}

int CTabScene::BarLength() const
{
    if (m_view == nullptr)
        return 0;
    const QSize size = m_view->viewport()->size();
    return m_direct == Horizontal ? size.width() : size.height();
}

int CTabScene::TabsLength() const
{
    const QSize size = TabSize();
    return m_tabs.size() * (m_direct == Horizontal ? size.width() : size.height());
}

// The part of the viewport where tabs can be seen and hit. When the tabs overflow, both arrows sit
// at the end: a bar of 600 keeps 560 for tabs, then comes the back arrow at 560 and the other at
// 580.
QRect CTabScene::TabArea() const
{
    QRect area = m_view != nullptr ? m_view->viewport()->rect() : QRect();
    if (!Overflows())
        return area;
    if (m_direct == Horizontal)
        area.setWidth(qMax(0, area.width() - 2 * kArrowSize));
    else
        area.setHeight(qMax(0, area.height() - 2 * kArrowSize));
    return area;
}

QRect CTabScene::ScrollBackRect() const
{
    if (!Overflows())
        return QRect();
    const QRect area = TabArea();
    if (m_direct == Horizontal)
        return QRect(area.right() + 1, area.top(), kArrowSize, area.height());
    return QRect(area.left(), area.bottom() + 1, area.width(), kArrowSize);
}

QRect CTabScene::ScrollOnRect() const
{
    const QRect back = ScrollBackRect();
    if (back.isNull())
        return QRect();
    return m_direct == Horizontal ? back.translated(kArrowSize, 0) : back.translated(0, kArrowSize);
}

int CTabScene::TabAt(const QPoint& viewPos) const
{
    // A tab may reach under the arrows, and there it must not be hit.
    if (Overflows() && !TabArea().contains(viewPos))
        return -1;
    for (int i = 0; i < m_tabs.size(); ++i) {
        if (TabRect(i).contains(viewPos))
            return i;
    }
    return -1;
}

// Gives the insert position for a drop, rounded to the nearest tab edge. With tabs 160 wide and no
// offset, a drop at 70 gives 230 / 160 = 1 only from 80 on, so 70 yields 0 and 100 yields 1. A
// drop beyond the last tab appends.
int CTabScene::IndexForPoint(const QPoint& viewPos) const
{
    const QSize size = TabSize();
    const int along = (m_direct == Horizontal ? viewPos.x() : viewPos.y()) + m_offset;
    const int step = m_direct == Horizontal ? size.width() : size.height();
    return qBound(0, (along + step / 2) / qMax(1, step), m_tabs.size());
}

void CTabScene::ScrollBy(int steps)
{
    const QSize size = TabSize();
    const int step = qMax(1, m_direct == Horizontal ? size.width() : size.height());
    // To the next tab edge, so that a whole tab comes into sight.
    m_offset = steps > 0 ? (m_offset / step + steps) * step : ((m_offset + step - 1) / step + steps) * step;
    // Showing the current tab here would pull the bar back and undo the scrolling.
    Relayout(false);
}

// Deletes the old items, settles the offset and only then builds new items, because TabRect reads
// the offset.
void CTabScene::Relayout(bool showCurrent)
{
    clear();
    const QRect area = TabArea();
    const int shown = m_direct == Horizontal ? area.width() : area.height();
    // Moves the offset just far enough: with a step of 160 and 560 shown, tab 4 ends at 800, so
    // the offset becomes 240.
    if (showCurrent && m_current >= 0) {
        const QSize size = TabSize();
        const int step = m_direct == Horizontal ? size.width() : size.height();
        const int start = m_current * step;
        if (start < m_offset)
            m_offset = start;
        else if (start + step > m_offset + shown)
            m_offset = start + step - shown;
    }
    // Fewer tabs or a larger bar lower the limit, so an offset that was valid before is cut back,
    // or set to 0 when the tabs fit.
    m_offset = Overflows() ? qBound(0, m_offset, TabsLength() - shown) : 0;
    for (int i = 0; i < m_tabs.size(); ++i)
        addItem(new CTabItem(TabRect(i), m_tabs.at(i).icon, m_tabs.at(i).text, i == m_current, m_style));
    if (Overflows()) {
        const bool vertical = m_direct == Vertical;
        addItem(new CArrowItem(ScrollBackRect(), true, vertical, m_offset > 0));
        addItem(new CArrowItem(ScrollOnRect(), false, vertical, m_offset < TabsLength() - shown));
    }
    const QSize view = m_view != nullptr ? m_view->viewport()->size() : QSize();
    setSceneRect(QRect(QPoint(0, 0), view));
    update();
}

void CTabScene::Press(const QPoint& viewPos)
{
    // The arrows come first. Their rectangles are null when nothing overflows and then contain no
    // point.
    if (ScrollBackRect().contains(viewPos) || ScrollOnRect().contains(viewPos)) {
        m_pressed = -1;
        ScrollBy(ScrollBackRect().contains(viewPos) ? -1 : 1);
        return;
    }
    m_pressed = TabAt(viewPos);
    m_pressPos = viewPos;
    m_dragging = false;
    m_out = false;
    if (m_pressed < 0)
        return;
    if (CloseRect(m_pressed).contains(viewPos)) {
        const int index = m_pressed;
        // Forgotten before the signal, because the handler may remove the tab and the index would
        // then be stale. The scene itself only announces the wish to close.
        m_pressed = -1;
        emit SignalTabAboutToClose(index);
        return;
    }
    SetCurrentIndex(m_pressed);
}

void CTabScene::Move(const QPoint& viewPos, const QPoint& globalPos)
{
    if (m_pressed < 0 || !m_dragEnable)
        return;
    // Small movements during a click do not start a drag; once one has started, the distance no
    // longer matters.
    if (!m_dragging && (viewPos - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    m_dragging = true;
    if (m_out)
        return;
    if (m_view == nullptr)
        return;
    const QRect bar = m_view->viewport()->rect();
    // Only leaving across the bar takes the tab out; running past its ends does not.
    const bool outside = m_direct == Horizontal ? (viewPos.y() < 0 || viewPos.y() > bar.height())
                                                : (viewPos.x() < 0 || viewPos.x() > bar.width());
    if (outside) {
        // The tab leaves the bar: take it out and let its owner show a picture of the page.
        m_dragOut = m_tabs.at(m_pressed);
        m_out = true;
        // Cleared so that the carrier shows only a picture set with SetDragOutImage while
        // SignalDragLeaveTabBar is being handled. Without one it is a plain 24 by 24 window.
        m_dragImage = QPixmap();
        const int index = m_pressed;
        m_tabs.removeAt(index);
        // The tab that moves into the gap becomes current, or the new last one when the gap was at
        // the end; an emptied bar gets -1.
        if (m_current == index)
            m_current = qMin(index, m_tabs.size() - 1);
        else if (m_current > index)
            --m_current;
        Relayout();
        emit SignalDragLeaveTabBar();
        if (m_current >= 0)
            emit SignalCurrentChanged(m_current);
        m_carrier = new CTabDragCarrier(this, m_dragImage, globalPos);
        return;
    }
    // Only the position along the bar counts here. Past the tabs TabAt gives -1, which qBound
    // turns into 0; the test of viewPos below keeps that from sending the tab to the front.
    const int target =
        qBound(0, TabAt(QPoint(m_direct == Horizontal ? viewPos.x() : 1, m_direct == Horizontal ? 1 : viewPos.y())),
               m_tabs.size() - 1);
    if (TabAt(viewPos) >= 0 && target != m_pressed) {
        const int from = m_pressed;
        m_tabs.move(from, target);
        if (m_current == from)
            m_current = target;
        // The pressed index follows the tab, so the next move compares with its new place.
        m_pressed = target;
        Relayout();
        emit SignalTabMoved(from, target);
    }
}

void CTabScene::Release()
{
    // A tab out of the bar is released through its carrier.
    if (m_out)
        return;
    m_pressed = -1;
    m_dragging = false;
}

// Clears the drag state before any signal goes out. The receiving bar may be this same scene, when
// the tab is dropped back. Over no bar, the tab stays out of every list and SignalDragOutTabBar
// leaves the next step to its receiver. SignalDragFinished comes last on both paths, from the
// scene where the drag began.
void CTabScene::FinishDrag(const QPoint& globalPos)
{
    m_pressed = -1;
    m_dragging = false;
    m_out = false;
    CTabScene* target = SceneAt(globalPos);
    if (target == nullptr) {
        emit SignalDragOutTabBar();
        emit SignalDragFinished();
        return;
    }
    const QPoint viewPos = target->m_view->viewport()->mapFromGlobal(globalPos);
    const int index = target->InsertTab(target->IndexForPoint(viewPos), m_dragOut.icon, m_dragOut.text, m_dragOut.data,
                                        m_dragOut.dragFlag);
    // InsertTab takes no tool tip, so it is carried over separately.
    target->SetTabToolTip(index, m_dragOut.toolTip);
    emit target->SignalTabDragAdded(index);
    // InsertTab does not select the tab, but a handler of SignalTabDragAdded may have done so.
    // SetCurrentIndex would then stay silent, so the signal is sent directly.
    if (target->m_current == index)
        emit target->SignalCurrentChanged(index);
    else
        target->SetCurrentIndex(index);
    emit SignalDragFinished();
}

CTabScene* CTabScene::SceneAt(const QPoint& globalPos)
{
    for (CTabScene* scene : Scenes()) {
        if (scene->m_view == nullptr)
            continue;
        QWidget* viewport = scene->m_view->viewport();
        // Hidden bars are passed over, because their geometry could still contain the point.
        if (scene->m_view->isVisible() && viewport->rect().contains(viewport->mapFromGlobal(globalPos)))
            return scene;
    }
    return nullptr;
}

} // namespace OrkaGUIToolkit
