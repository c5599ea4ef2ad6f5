/*
 * Checks the rules behind a key table that shows, for each function's row, the keyboard key and
 * the joystick key assigned to it. The maps run the other way: they are indexed by key and hold
 * function codes, so the cells are found by searching a map for the row's code, and Save turns
 * edited cells back into map entries. The tests follow that circle from the codes and default
 * cells through single key changes to saving. Some keys at the start of each map are fixed and
 * keep their functions throughout.
 */
#include <gtest/gtest.h>

#include "ui/SystemOption/State/KeyMapRules.h"

using namespace Orka6300::KeyMap;

namespace {

// Builds one column as the table would show it, so the index into the result is the row.
// IsModified and Save take such columns, which lets a test edit cells as plain strings.
QStringList Column(bool keyboard, const std::vector<int>& map)
{
    QStringList texts;
    for (int row = 0; row < kRowCount; ++row)
        texts << (keyboard ? KeyboardCell(row, map) : JoystickCell(row, map)).text;
    return texts;
}

// The codes run in blocks, tested at their ends: the first rows give row + 1, presets start at
// 101, cruises at 501 and tracks at 601. Row 36 is the sixteenth preset, 101 + 15 = 116. A row
// outside the table gives code 0 and an empty name.
TEST(KeyMapRules, RowsCodesAndNames)
{
    const struct
    {
        int row, code;
        const char* name;
    } rows[] = {{0, 1, "Snapshot"},
                {12, 13, "Preview PTZ Switch"},
                {20, 21, "To Upper Left"},
                {21, 101, "Preset1"},
                {36, 116, "Preset16"},
                {37, 501, "Cruise1"},
                {40, 504, "Cruise4"},
                {41, 601, "Track1"},
                {42, 0, ""},
                {-1, 0, ""}};
    for (const auto& r : rows) {
        EXPECT_EQ(r.code, RowToFunctionCode(r.row)) << r.row;
        EXPECT_EQ(r.name, FeatureName(r.row)) << r.row;
    }
}

// An empty cell means that no key is assigned by default. Joystick buttons 1 to 11 call the
// presets from row 21 on, so row 31 shows "11", while button 12 belongs to the PTZ switch in row
// 12.
TEST(KeyMapRules, DefaultTable)
{
    const QStringList keyboard = Column(true, DefaultKeyboard());
    const QStringList joystick = Column(false, DefaultJoystick());
    EXPECT_EQ("Ctrl + Print Screen", keyboard[0]);
    EXPECT_EQ("", keyboard[1]); // Fast
    EXPECT_EQ("Ctrl + Home", keyboard[3]);
    EXPECT_EQ("Ctrl + End", keyboard[4]);
    EXPECT_EQ("Ctrl + +", keyboard[5]);
    EXPECT_EQ("Ctrl + -", keyboard[6]);
    EXPECT_EQ("Ctrl + Page Up", keyboard[7]);
    EXPECT_EQ("Ctrl + Page Down", keyboard[8]);
    EXPECT_EQ("", keyboard[12]);
    EXPECT_EQ("Ctrl + Up", keyboard[13]);
    EXPECT_EQ("", keyboard[14]);
    EXPECT_EQ("Ctrl + Left", keyboard[19]);
    EXPECT_EQ("Ctrl + 1", keyboard[21]);
    EXPECT_EQ("Ctrl + 9", keyboard[29]);
    EXPECT_EQ("", keyboard[30]); // Preset10
    EXPECT_EQ("Ctrl + 0", keyboard[37]);
    EXPECT_EQ("", keyboard[41]);
    EXPECT_EQ("12", joystick[12]);
    EXPECT_EQ("Up", joystick[13]);
    EXPECT_EQ("UpperLeft", joystick[20]);
    EXPECT_EQ("1", joystick[21]);
    EXPECT_EQ("11", joystick[31]);
    EXPECT_EQ("", joystick[32]);
    EXPECT_EQ("", joystick[0]);
    // Cells made from the maps must compare as unchanged, or an untouched table would count as
    // edited.
    EXPECT_FALSE(IsModified(keyboard, joystick, DefaultKeyboard(), DefaultJoystick()));
}

TEST(KeyMapRules, LookUpAndRefusedKeys)
{
    std::vector<int> keyboard = DefaultKeyboard();
    // Code 0 marks a key without a function, so looking it up finds nothing instead of the first
    // free key. Code 101 is Preset1, held by key 5, "Ctrl + 1".
    EXPECT_EQ(-1, KeyByFunction(keyboard, 0));
    EXPECT_EQ(5, KeyByFunction(keyboard, 101));
    EXPECT_EQ(-1, KeyByFunction(keyboard, 2));
    // The indices lie below the map, among the fixed keys and just past the last key, 20. Each
    // must be refused without touching the map, which the comparison after the loop confirms.
    for (int index : {-1, 0, 3, 21})
        EXPECT_FALSE(SetKey(keyboard, index, 2, kKeyboardFixedKeys)) << index;
    EXPECT_EQ(DefaultKeyboard(), keyboard);
    std::vector<int> joystick = DefaultJoystick();
    for (int index : {-1, 7, 20})
        EXPECT_FALSE(SetKey(joystick, index, 2, kJoystickFixedKeys)) << index;
    // The eight directions take joystick indices 0 to 7, so 8 is the first key that can be
    // changed; button n sits at n + 7, as button 12 at 19 shows.
    EXPECT_TRUE(SetKey(joystick, 8, 2, kJoystickFixedKeys));
    EXPECT_EQ(-1, KeyboardKeyIndexOfText(""));
    EXPECT_EQ(5, KeyboardKeyIndexOfText("Ctrl + 1"));
    EXPECT_EQ(20, KeyboardKeyIndexOfText("Ctrl + Page Down"));
    EXPECT_EQ(4, KeyboardKeyIndexOfText("Ctrl + Print Screen"));
    EXPECT_EQ(19, JoystickKeyIndexOfText("12"));
    EXPECT_EQ(3, JoystickKeyIndexOfText("LowerRight"));
}

TEST(KeyMapRules, SavingMovedAndRemovedKeys)
{
    std::vector<int> keyboard = DefaultKeyboard();
    std::vector<int> joystick = DefaultJoystick();
    QStringList k = Column(true, keyboard);
    QStringList j = Column(false, joystick);
    // "Ctrl + 1" taken from Preset1 for Fast (the table empties Preset1's cell).
    k[1] = "Ctrl + 1";
    k[21] = "";
    // Preset2's keyboard key removed.
    k[22] = "";
    // Joystick button 3 taken from Preset3 for Snapshot; Track1 given button 12 from the PTZ switch.
    j[0] = "3";
    j[23] = "";
    j[41] = "12";
    j[12] = "";
    // The order matters: Save writes into the maps passed to it, so the same cells that differ
    // from them now must match them afterwards.
    EXPECT_TRUE(IsModified(k, j, keyboard, joystick));
    Save(k, j, keyboard, joystick);
    // "Ctrl + 1" is key 5 and row 1 has code 2, so entry 5 changes from 101 to 2. Key 6 appears in
    // no cell any more and drops to 0.
    EXPECT_EQ(2, keyboard[5]);
    EXPECT_EQ(0, keyboard[6]);
    EXPECT_EQ(-1, KeyByFunction(keyboard, 101));
    // Button 3 is key 10 and now holds code 1 of row 0; button 12 is key 19 and holds 601 of row
    // 41. The PTZ switch, code 13, is left without a button.
    EXPECT_EQ(1, joystick[10]);
    EXPECT_EQ(601, joystick[19]);
    EXPECT_EQ(-1, KeyByFunction(joystick, 13));
    EXPECT_FALSE(IsModified(k, j, keyboard, joystick));
    // The fixed keys keep their functions whatever the table shows.
    EXPECT_EQ(1, keyboard[4]);
    EXPECT_EQ(14, joystick[0]);
}

// The last row receives "Ctrl + Home", which row 3 shows by default, and row 3 is emptied because
// a key serves one function. The joystick column stays at its defaults, so the keyboard column
// alone must make the table count as changed.
TEST(KeyMapRules, OnlyTrackChangedIsAChange)
{
    const std::vector<int> keyboard = DefaultKeyboard();
    QStringList k = Column(true, keyboard);
    k[41] = "Ctrl + Home";
    k[3] = "";
    EXPECT_TRUE(IsModified(k, Column(false, DefaultJoystick()), keyboard, DefaultJoystick()));
}

} // namespace
