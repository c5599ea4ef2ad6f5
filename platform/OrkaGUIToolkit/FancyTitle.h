#pragma once

// CFancyTitle: the title bar of a frameless window. Dragging it moves the
// window; a double click (when enabled) toggles normal and full-screen
// display. SignalUpdateStyle() follows every change of the window's state or
// size, so the bar can dress its buttons for it.

#include <QFrame>
#include <QPoint>
#include <QPointer>
#include <QSize>

#include "OrkaGUIToolkit/BaseDialog.h"

namespace OrkaGUIToolkit {

class CFancyTitle : public QFrame, public CWidgetSizeFactory
{
    Q_OBJECT

public:
    explicit CFancyTitle(QWidget* parent = nullptr);
    ~CFancyTitle() override;

    void SetOpenDoubleClickEnable(bool enable) { m_doubleClick = enable; }
    bool IsOpenDoubleClickEnable() const { return m_doubleClick; }

signals:
    void SignalUpdateStyle();

public slots:
    // Toggles the window as a double click on the bar does.
    void OnImitateDoubleClick();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* Window() const;
    void WatchWindow();

    bool m_doubleClick;
    bool m_pressed;
    QPoint m_pressOffset;
    QSize m_normalSize;
    QPointer<QWidget> m_watched;
};

} // namespace OrkaGUIToolkit
