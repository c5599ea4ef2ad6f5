/*
 * Holds the decisions of small widgets as stateless functions: speed texts and slider moves, text
 * flags, label layout, and what a press in the device table does. For a Shift press,
 * DeviceTablePress asks for a range and RowRange supplies its rows.
 */
#include "ui/MainWindow/State/WidgetRules.h"

#include <algorithm>

namespace MainWindowCommon {

namespace {

// Both tables are indexed by rank, so their order must stay the same.
const char* const kSpeedTexts[kSpeedRankCount] = {"1/8x", "1/4x", "1/2x", "1x", "2x", "4x", "8x"};
const char* const kTickTexts[kSpeedRankCount] = {"1/8", "1/4", "1/2", "1", "2", "4", "8"};

} // namespace

QString SpeedText(int rank)
{
    if (rank < 0 || rank >= kSpeedRankCount)
        return QString();
    return QString::fromLatin1(kSpeedTexts[rank]);
}

QStringList SpeedTickTexts()
{
    QStringList texts;
    for (const char* text : kTickTexts)
        texts << QString::fromLatin1(text);
    return texts;
}

SpeedMove GetSpeedMove(int from, int to)
{
    SpeedMove move;
    move.slow = to < from;
    move.steps = to < from ? from - to : to - from;
    return move;
}

int DrawTextFlags(const QString& text)
{
    return (text.isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight) | Qt::TextWordWrap |
           Qt::AlignLeft;
}

DrawLabelAreas GetDrawLabelAreas(const QRect& contents, bool hasTitle, bool hasDescription)
{
    const QRect area = contents.adjusted(2, 2, -2, -2);
    DrawLabelAreas areas;
    if (hasTitle && hasDescription) {
        const int gap = 20;
        // For contents 124 high at top 0, the area is 120 high from 2 and 100 remain after the
        // gap. The title gets 42 rows (2 to 43), and the description starts at 43 + 20 = 63 with
        // 57 rows. Integer division leaves the spare rows at the bottom.
        const int height = area.height() - gap;
        areas.title = QRect(area.left(), area.top(), area.width(), height * 3 / 7);
        areas.description = QRect(area.left(), areas.title.bottom() + gap, area.width(), height * 4 / 7);
    } else if (hasTitle) {
        areas.title = area;
    } else if (hasDescription) {
        areas.description = area;
    }
    return areas;
}

TablePressAction DeviceTablePress(Qt::KeyboardModifiers modifiers, Qt::MouseButton button, bool currentRowExists)
{
    TablePressAction a;
    if (modifiers == Qt::NoModifier) {
        // A right click clears the selection and is not a drag start.
        a.clearSelection = button == Qt::RightButton;
        a.record = button != Qt::RightButton;
        a.standard = true;
        return a;
    }
    if (button != Qt::LeftButton)
        return a;
    // Control is tested before Shift, so a press with both acts as a Control press and selects no
    // range.
    if (modifiers.testFlag(Qt::ControlModifier)) {
        a.record = true;
        a.standard = true;
        return a;
    }
    if (modifiers.testFlag(Qt::ShiftModifier)) {
        a.record = true;
        a.selectRange = true;
        return a;
    }
    // Other modifiers, such as Alt alone, count only while there is no current row; otherwise the
    // press does nothing.
    if (!currentRowExists) {
        a.record = true;
        a.standard = true;
    }
    return a;
}

std::optional<std::pair<int, int>> RowRange(int pressedRow, int currentRow)
{
    if (pressedRow < 0 && currentRow < 0)
        return std::nullopt;
    // Pressed 5 and current 2 give (2, 5). With one side at -1 the range starts at row 0, so -1
    // and 3 give (0, 3).
    return std::make_pair(std::max(0, std::min(pressedRow, currentRow)), std::max(pressedRow, currentRow));
}

} // namespace MainWindowCommon
