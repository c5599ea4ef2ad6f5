#pragma once

// The colour of a row of the alarm or event list that the operator has not
// looked at yet: a red that reads at 4.5:1 on the list's white, where pure
// red reaches 4:1 only.

#include <QColor>

inline QColor UnreadRowColour() { return QColor(204, 0, 0); }
