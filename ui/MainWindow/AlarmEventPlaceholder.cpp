/*
 * Builds an empty placeholder page with a fixed height, leaving its width to the layout.
 */
#include "ui/MainWindow/AlarmEventPlaceholder.h"

namespace Orka6300 {

CAlarmEventPlaceholder::CAlarmEventPlaceholder(QWidget* parent)
    : CPlaceholderPage(QStringLiteral("AlarmEvent"), QT_TR_NOOP("Alarm Event"), parent)
{
    setFixedHeight(35);
}

} // namespace Orka6300
