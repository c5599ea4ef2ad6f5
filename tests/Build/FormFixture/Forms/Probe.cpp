/*
 * Builds the generated Ui::Probe form into the widget passed in.
 */
#include "ui_Probe.h"

void MakeProbe(QWidget* widget)
{
    Ui::Probe form;
    form.setupUi(widget);
}
