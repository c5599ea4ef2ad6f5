/*
 * Sets up the single checkable column when the table is built, and later clears row ticks, keeping
 * the rows.
 */
#include "ui/EventManagement/CheckTableWidget.h"

CCheckTableWidget::CCheckTableWidget(QWidget* parent) : OrkaGUIToolkit::CTableWidget(parent)
{
    SetColumnCount(1);
    SetHeaderCheckable(0, true);
    SetHeaderCheckState(0, false);
}

void CCheckTableWidget::UncheckAll()
{
    for (int row = 0; row < TopLevelItemCount(); ++row)
        SetCheckState(row, 0, false);
}
