/*
 * Switches a menu between its usual action handling and a layout of widgets; without a layout,
 * both overrides fall back to CMenu.
 */
#include "OrkaGUIToolkit/WidgetMenu.h"

#include <QLayout>
#include <QMouseEvent>

namespace OrkaGUIToolkit {

CWidgetMenu::CWidgetMenu(QWidget* parent) : CMenu(parent) {}

QSize CWidgetMenu::sizeHint() const
{
    if (layout() == nullptr)
        return CMenu::sizeHint();
    QSize hint = layout()->totalSizeHint();
    // The size the form gave the menu.
    if (testAttribute(Qt::WA_Resized))
        hint = hint.expandedTo(size());
    return hint.expandedTo(minimumSize());
}

void CWidgetMenu::mouseReleaseEvent(QMouseEvent* event)
{
    // With a layout the release is accepted, so it does not travel on to the parent widget.
    if (layout() == nullptr)
        CMenu::mouseReleaseEvent(event);
    else
        event->accept();
}

} // namespace OrkaGUIToolkit
