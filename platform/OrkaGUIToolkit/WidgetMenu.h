#pragma once

// CWidgetMenu: a menu whose content is widgets laid out on the menu itself
// (a form built on it) instead of actions. It pops up at the size its form
// gave it (resize), or its layout's size when larger.
// As a sub-menu it opens when its entry is hovered, like any menu.

#include <QSize>

#include "OrkaGUIToolkit/BasicWidgets.h"

namespace OrkaGUIToolkit {

class CWidgetMenu : public CMenu
{
    Q_OBJECT

public:
    explicit CWidgetMenu(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    // Clicks go to the content, never to the menu's own action handling.
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace OrkaGUIToolkit
