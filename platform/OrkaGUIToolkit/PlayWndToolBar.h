#pragma once

// The bar along the bottom of a play window: widgets laid out from the left
// edge (side 0) and from the right edge (side 1). What does not fit moves
// into an extension window, opened by the bar's own "more" button, so no
// command is lost on a small window.

#include <QFrame>
#include <QList>
#include <QPointer>

class QToolButton;

namespace OrkaGUIToolkit {

class CPlayWndToolBar : public QFrame
{
    Q_OBJECT

public:
    explicit CPlayWndToolBar(QWidget* parent = nullptr);
    ~CPlayWndToolBar() override;

    // The widgets of a side, in order from its edge; replaces the side's
    // earlier list. Children of the bar; shown again by LayoutAll.
    void AddWidgets(const QList<QWidget*>& widgets, int side);
    // Places both sides; the widgets that do not fit go to the extension window.
    void LayoutAll();
    void HideExtendWnd();
    bool IsExtendWndVisible() const;
    // The mouse is inside the open extension window.
    bool IsMouseEnterExtend() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void OnExtendClicked();

private:
    QList<QPointer<QWidget>> m_sides[2];
    QToolButton* m_pExtendBtn = nullptr;
    QFrame* m_pExtendWnd = nullptr;
    QList<QPointer<QWidget>> m_overflow;
};

} // namespace OrkaGUIToolkit
