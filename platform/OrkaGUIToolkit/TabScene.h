#pragma once

// CTabScene: a tab bar drawn in a graphics scene. Tabs carry an icon, a text,
// a data value and a drag flag; they are chosen by click, closed by their
// close mark, reordered by dragging along the bar, and dragged out of it:
// released over another scene's bar they move there, released elsewhere the
// scene reports the drag-out (the data stays readable until the next drag).
// Tabs that do not fit the bar scroll along it with two arrows at its end,
// and every change of the tabs or the current one brings the current tab
// into sight.

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QIcon>
#include <QPixmap>
#include <QLabel>
#include <QPointer>
#include <QVariant>
#include <QVector>

namespace OrkaGUIToolkit {

class CTabScene;

// Follows the cursor with the dragged page's picture and holds the mouse
// until the release, so the drag survives its bar's frame closing.
class CTabDragCarrier : public QLabel
{
    Q_OBJECT

public:
    CTabDragCarrier(CTabScene* source, const QPixmap& image, const QPoint& globalPos);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointer<CTabScene> m_source;
};

// The view that shows a scene's bar and takes the mouse.
class CTabView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit CTabView(CTabScene* scene);
    CTabScene* TabScene() const { return m_scene.data(); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    QPointer<CTabScene> m_scene;
};

class CTabScene : public QGraphicsScene
{
    Q_OBJECT

public:
    // Style 0: icon and text; 1: icon only (the text as tool tip); 2: text only.
    enum TabStyle
    {
        IconAndText = 0,
        IconOnly = 1,
        TextOnly = 2
    };
    // Direction 0: tabs side by side; 1: tabs one under the other.
    enum LayoutDirect
    {
        Horizontal = 0,
        Vertical = 1
    };

    explicit CTabScene(QObject* parent = nullptr);
    ~CTabScene() override;

    // Inserts at the index clamped to 0 ... Count(); returns where the tab went.
    int InsertTab(int index, const QIcon& icon, const QString& text, const QVariant& data, bool dragFlag);
    void RemoveTab(int index);
    int Count() const { return m_tabs.size(); }
    int CurrentIndex() const { return m_current; }
    void SetCurrentIndex(int index);
    QVariant TabData(int index) const;
    QString TabText(int index) const;
    bool TabDragFlag(int index) const;
    QString TabToolTip(int index) const;
    void SetTabToolTip(int index, const QString& tip);
    // The tab under a point of the view, -1 for none (also under the arrows).
    int TabAt(const QPoint& viewPos) const;
    // Where the tab lies in the view, scrolled; it may lie partly or wholly
    // outside the tab area.
    QRect TabRect(int index) const;
    QRect CloseRect(int index) const;
    // The part of the view that shows tabs: all of it, less the arrows while
    // the tabs do not fit.
    QRect TabArea() const;
    // The arrows that scroll the tabs back and on; empty while all tabs fit.
    QRect ScrollBackRect() const;
    QRect ScrollOnRect() const;

    int GetTabStyle() const { return m_style; }
    void SetTabStyle(int style);
    int GetLayoutDirect() const { return m_direct; }
    void SetLayoutDirect(int direct);
    // Dragging along and out of the bar; on by default.
    void SetDragEnable(bool enable) { m_dragEnable = enable; }
    bool IsDragEnable() const { return m_dragEnable; }

    // The data of the tab last dragged out of this bar.
    QVariant GetDragOutData() const { return m_dragOut.data; }
    // The picture that follows the cursor while a tab is out of any bar.
    void SetDragOutImage(const QPixmap& image);
    // The window that follows the cursor and takes the mouse while a tab is
    // out of the bar; null otherwise.
    QWidget* DragCarrier() const;

    CTabView* View() const { return m_view.data(); }

signals:
    void SignalTabAboutToClose(int index);
    void SignalCurrentChanged(int index);
    void SignalTabMoved(int from, int to);
    // A tab dragged from another bar was added at the index.
    void SignalTabDragAdded(int index);
    // A tab is being dragged out of this bar (it has been taken out).
    void SignalDragLeaveTabBar();
    // The dragged tab was released outside every bar.
    void SignalDragOutTabBar();
    // The drag that took a tab out of this bar has ended (after the two above).
    void SignalDragFinished();

private:
    friend class CTabView;
    friend class CTabDragCarrier;

    struct Tab
    {
        QIcon icon;
        QString text;
        QVariant data;
        bool dragFlag = false;
        QString toolTip;
    };

    void Press(const QPoint& viewPos);
    void Move(const QPoint& viewPos, const QPoint& globalPos);
    void Release();
    void FinishDrag(const QPoint& globalPos);
    // Lays the tabs out again; scrolls the current tab into sight unless the
    // arrows moved the tabs.
    void Relayout(bool showCurrent = true);
    QSize TabSize() const;
    // Along the bar: the view's length and the tabs' length.
    int BarLength() const;
    int TabsLength() const;
    bool Overflows() const { return TabsLength() > BarLength(); }
    void ScrollBy(int steps);
    int IndexForPoint(const QPoint& viewPos) const;
    static CTabScene* SceneAt(const QPoint& globalPos);

    QVector<Tab> m_tabs;
    int m_current;
    int m_style;
    int m_direct;
    bool m_dragEnable;
    // How far the tabs are scrolled along the bar, in pixels.
    int m_offset;
    // Goes with the frame it is laid out in, or with the scene.
    QPointer<CTabView> m_view;

    // The mouse gesture in progress.
    int m_pressed;
    QPoint m_pressPos;
    bool m_dragging;
    bool m_out;
    Tab m_dragOut;
    QPixmap m_dragImage;
    QPointer<QLabel> m_carrier;
};

} // namespace OrkaGUIToolkit
