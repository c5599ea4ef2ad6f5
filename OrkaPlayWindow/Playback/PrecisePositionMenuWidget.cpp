/*
 * Delays making the calendar until the menu is about to open or its widget is asked for, whichever
 * comes first; both ways lead to Build, which works once.
 */
#include "OrkaPlayWindow/Playback/PrecisePositionMenuWidget.h"

#include "OrkaGUIToolkit/CalendarTimeWidget.h"
#include "ui_PrecisePositionMenuWidget.h"

namespace OrkaPlayWindow {

CPrecisePositionMenuWidget::CPrecisePositionMenuWidget(QWidget* parent) : OrkaGUIToolkit::CWidgetMenu(parent)
{
    // Before the menu takes its size.
    connect(this, &QMenu::aboutToShow, this, &CPrecisePositionMenuWidget::Build);
}

CPrecisePositionMenuWidget::~CPrecisePositionMenuWidget() { delete m_pUi; }

void CPrecisePositionMenuWidget::Build()
{
    // A set m_pUi marks the content as built, so later openings keep the same calendar and connect
    // its signal only once.
    if (m_pUi != nullptr)
        return;
    m_pUi = new Ui::CPrecisePositionMenuWidgetClassUi;
    m_pUi->setupUi(this);
    connect(m_pUi->m_pCalendarTimeWidget, &OrkaGUIToolkit::CCalendarTimeWidget::SignalDateChanged, this,
            &CPrecisePositionMenuWidget::SignalDateChanged);
}

OrkaGUIToolkit::CCalendarTimeWidget* CPrecisePositionMenuWidget::GetCalendarTimeWidget()
{
    // Needed before the access below, as m_pUi is null until the first build.
    Build();
    return m_pUi->m_pCalendarTimeWidget;
}

} // namespace OrkaPlayWindow
