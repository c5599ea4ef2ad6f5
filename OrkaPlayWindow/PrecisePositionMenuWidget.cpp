/*
 * Builds the menu's form at construction and relays the picker's signal as the menu's own, so
 * listeners can connect to the menu alone.
 */
#include "OrkaPlayWindow/PrecisePositionMenuWidget.h"

#include "OrkaGUIToolkit/CalendarTimeWidget.h"
#include "ui_PrecisePositionMenuWidget.h"

namespace OrkaPlayWindow {

CPrecisePositionMenuWidget::CPrecisePositionMenuWidget(QWidget* parent)
    : OrkaGUIToolkit::CWidgetMenu(parent), m_pUi(new Ui::CPrecisePositionMenuWidgetClassUi)
{
    m_pUi->setupUi(this);
    connect(m_pUi->m_pCalendarTimeWidget, &OrkaGUIToolkit::CCalendarTimeWidget::SignalDateChanged, this,
            &CPrecisePositionMenuWidget::SignalDateChanged);
}

// Frees the form's struct of pointers; the widgets themselves go through Qt's parent-child
// ownership.
CPrecisePositionMenuWidget::~CPrecisePositionMenuWidget() { delete m_pUi; }

OrkaGUIToolkit::CCalendarTimeWidget* CPrecisePositionMenuWidget::GetCalendarTimeWidget() const
{
    return m_pUi->m_pCalendarTimeWidget;
}

} // namespace OrkaPlayWindow
