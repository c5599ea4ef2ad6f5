#include "OrkaGUIToolkit/WidgetMenu.h"

#include <QLayout>
#include <QMouseEvent>
#include <QResizeEvent>

namespace OrkaGUIToolkit {

CWidgetMenu::CWidgetMenu(QWidget* parent) : CMenu(parent) {}

QSize CWidgetMenu::sizeHint() const
{
    if (layout() == nullptr)
        return CMenu::sizeHint();
    return layout()->totalSizeHint().expandedTo(m_contentSize).expandedTo(minimumSize());
}

void CWidgetMenu::resizeEvent(QResizeEvent* event)
{
    // The size the form asked for; once shown, the menu keeps its own.
    if (!isVisible())
        m_contentSize = event->size();
    CMenu::resizeEvent(event);
}

void CWidgetMenu::mouseReleaseEvent(QMouseEvent* event)
{
    if (layout() == nullptr)
        CMenu::mouseReleaseEvent(event);
    else
        event->accept();
}

} // namespace OrkaGUIToolkit
