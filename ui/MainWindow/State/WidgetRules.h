#pragma once

// What the small shared widgets decide, as plain functions.

#include <optional>
#include <utility>

#include <QRect>
#include <QString>
#include <QStringList>
#include <Qt>

namespace MainWindowCommon {

// The play speed ranks: 0 is 1/8x, 3 normal speed, 6 is 8x.
constexpr int kNormalSpeedRank = 3;
constexpr int kSpeedRankCount = 7;

// The play-speed button's text of a rank ("1/8x" .. "8x"); empty outside 0 to 6.
QString SpeedText(int rank);
// The speed slider's tick texts, rank 0 to 6.
QStringList SpeedTickTexts();

// A move of the speed slider from rank `from` to `to`: slower (steps > 0 and
// slow), faster (steps > 0, not slow) or no move (steps 0).
struct SpeedMove
{
    bool slow = false;
    int steps = 0;
};
SpeedMove GetSpeedMove(int from, int to);

// The drawing label's and picture button's text flags: the text's own
// direction, word wrap, left-aligned.
int DrawTextFlags(const QString& text);

// Where the drawing label puts its title and description inside its
// contents: both texts share the area (title above, 20 apart, 3 : 4), a
// single text takes the whole area. Empty rectangles for a missing text.
struct DrawLabelAreas
{
    QRect title;
    QRect description;
};
DrawLabelAreas GetDrawLabelAreas(const QRect& contents, bool hasTitle, bool hasDescription);

// What the discovered-device table does with a press, in this order.
struct TablePressAction
{
    bool record = false;         // remember position and index for drags
    bool clearSelection = false; // before anything else
    bool standard = false;       // the table's own press handling
    bool selectRange = false;    // select the rows from the current to the pressed one
};

// The discovered-device table: rows only, a Shift press selects a range.
TablePressAction DeviceTablePress(Qt::KeyboardModifiers modifiers, Qt::MouseButton button, bool currentRowExists);

// The rows a Shift press selects between the pressed and the current row (a
// press outside the rows counts as -1); nothing when both are -1.
std::optional<std::pair<int, int>> RowRange(int pressedRow, int currentRow);

} // namespace MainWindowCommon
