/*
 * Translates between the rows of the key table, the function codes they stand for and the key maps
 * holding those codes. KeyboardCell and JoystickCell turn a map into what a row shows; IsModified
 * and Save go the other way, from the shown text back to a key index. The text is thus the link
 * between table and map, so the name lists and the offsets used with them have to stay in step. No
 * state is kept between calls: the maps belong to the caller.
 */
#include "ui/SystemOption/State/KeyMapRules.h"

#include <QCoreApplication>

#include "logical/Common/SystemDBStruct.h"

namespace Orka6300 {
namespace KeyMap {

namespace {

// The context is given by name because these are free functions; the texts are looked up under the
// model class.
QString Tr(const char* text) { return QCoreApplication::translate("Orka6300::CKeyboardJoystickModel", text); }

} // namespace

int RowToFunctionCode(int row)
{
    if (row >= 0 && row <= 20)
        return row + 1;
    if (row >= 21 && row <= 36)
        return row + 80;
    if (row >= 37 && row <= 40)
        return row + 464;
    if (row == 41)
        return 601;
    return 0;
}

QString FeatureName(int row)
{
    // The literals double as translation keys, so a changed spelling loses its translation. Their
    // order follows rows 0 to 20.
    static const char* const functions[21] = {
        "Snapshot",           "Fast",          "Slow",           "Focus Near (+)", "Focus Far (-)",  "Zoom In (+)",
        "Zoom Out (-)",       "IRIS Open (+)", "IRIS Close (-)", "Light Power On", "Wipre Power On", "Pan Auto",
        "Preview PTZ Switch", "Upward",        "To Upper Right", "Rightward",      "To Lower Right", "Downward",
        "To Lower Left",      "Leftward",      "To Upper Left"};
    if (row >= 0 && row <= 20)
        return Tr(functions[row]);
    // Numbering restarts at 1 in each group: row 21 is Preset1, row 36 is Preset16 and row 37 is
    // Cruise1.
    if (row >= 21 && row <= 36)
        return Tr("Preset") + QString::number(row - 20);
    if (row >= 37 && row <= 40)
        return Tr("Cruise") + QString::number(row - 36);
    if (row == 41)
        return Tr("Track") + QString::number(1);
    return QString();
}

int KeyByFunction(const std::vector<int>& map, int code)
{
    // Unbound keys hold 0, so a search for it would return the first free key instead of none.
    if (code == 0)
        return -1;
    for (std::size_t i = 0; i < map.size(); ++i)
        if (map[i] == code)
            return static_cast<int>(i);
    return -1;
}

bool SetKey(std::vector<int>& map, int index, int code, int fixedKeys)
{
    // An index of -1, meaning no key, is refused here too; Save relies on that for a row that had
    // no key before.
    if (index < fixedKeys || index >= static_cast<int>(map.size()))
        return false;
    map[index] = code;
    return true;
}

QStringList KeyboardKeys()
{
    QStringList keys;
    for (int n = 1; n <= 9; ++n)
        keys << QStringLiteral("Ctrl + %1").arg(n);
    keys << QStringLiteral("Ctrl + 0") << QStringLiteral("Ctrl + -") << QStringLiteral("Ctrl + +")
         << QStringLiteral("Ctrl + Home") << QStringLiteral("Ctrl + End") << QStringLiteral("Ctrl + Page Up")
         << QStringLiteral("Ctrl + Page Down") << QString();
    return keys;
}

QStringList KeyboardFixedKeys()
{
    return {QStringLiteral("Ctrl + Up"), QStringLiteral("Ctrl + Right"), QStringLiteral("Ctrl + Down"),
            QStringLiteral("Ctrl + Left"), QStringLiteral("Ctrl + Print Screen")};
}

QStringList JoystickKeys()
{
    QStringList keys;
    for (int n = 1; n <= 12; ++n)
        keys << QString::number(n);
    keys << QString();
    return keys;
}

QStringList JoystickFixedKeys()
{
    return {Tr("Up"),   Tr("UpperRight"), Tr("Right"), Tr("LowerRight"),
            Tr("Down"), Tr("LowerLeft"),  Tr("Left"),  Tr("UpperLeft")};
}

int KeyboardKeyIndexOfText(const QString& text)
{
    if (text.isEmpty())
        return -1;
    // The trailing empty entry is cut off. Choosable keys start at 5: "Ctrl + 3" is entry 2 and
    // gives key 7.
    const int choosable = KeyboardKeys().mid(0, 16).indexOf(text);
    if (choosable >= 0)
        return choosable + 5;
    return KeyboardFixedKeys().indexOf(text);
}

int JoystickKeyIndexOfText(const QString& text)
{
    if (text.isEmpty())
        return -1;
    // Button "1" is entry 0 and gives key 8, "12" gives key 19. The fixed names searched below are
    // translated, so they match only in the language the table was filled in.
    const int choosable = JoystickKeys().mid(0, 12).indexOf(text);
    if (choosable >= 0)
        return choosable + 8;
    return JoystickFixedKeys().indexOf(text);
}

Cell KeyboardCell(int row, const std::vector<int>& keyboard)
{
    Cell cell;
    if (row == 0) {
        cell.fixed = true;
        cell.text = KeyboardFixedKeys().at(4);
        return cell;
    }
    if (row >= 12 && row <= 20) {
        cell.fixed = true;
        // Just the four straight directions have a shortcut: rows 13, 15, 17 and 19 take names 0
        // to 3. Row 12 and the diagonals stay fixed and empty.
        if (row >= 13 && row % 2 == 1)
            cell.text = KeyboardFixedKeys().at((row - 13) / 2);
        return cell;
    }
    const int key = KeyByFunction(keyboard, RowToFunctionCode(row));
    if (key >= 5 && key <= 20)
        cell.text = KeyboardKeys().at(key - 5);
    return cell;
}

Cell JoystickCell(int row, const std::vector<int>& joystick)
{
    Cell cell;
    if (row >= 13 && row <= 20) {
        cell.fixed = true;
        cell.text = JoystickFixedKeys().at(row - 13);
        return cell;
    }
    const int key = KeyByFunction(joystick, RowToFunctionCode(row));
    if (key >= 8 && key <= 19)
        cell.text = JoystickKeys().at(key - 8);
    return cell;
}

bool IsModified(const QStringList& keyboardTexts, const QStringList& joystickTexts, const std::vector<int>& keyboard,
                const std::vector<int>& joystick)
{
    for (int row = 0; row < kRowCount; ++row) {
        const int code = RowToFunctionCode(row);
        // A row missing from the list reads as empty text, which counts as no key (-1).
        if (KeyboardKeyIndexOfText(keyboardTexts.value(row)) != KeyByFunction(keyboard, code))
            return true;
        if (JoystickKeyIndexOfText(joystickTexts.value(row)) != KeyByFunction(joystick, code))
            return true;
    }
    return false;
}

void Save(const QStringList& keyboardTexts, const QStringList& joystickTexts, std::vector<int>& keyboard,
          std::vector<int>& joystick)
{
    for (int row = 0; row < kRowCount; ++row) {
        const int code = RowToFunctionCode(row);
        struct Column
        {
            int now;
            std::vector<int>& map;
            int fixed;
        };
        Column columns[] = {{KeyboardKeyIndexOfText(keyboardTexts.value(row)), keyboard, kKeyboardFixedKeys},
                            {JoystickKeyIndexOfText(joystickTexts.value(row)), joystick, kJoystickFixedKeys}};
        for (Column& column : columns) {
            // Looked up afresh for each row, as an earlier row may have taken the key over. When
            // two rows swap keys 5 and 6, the first frees 5 and writes itself to 6; the second
            // then finds no old key and simply takes 5.
            const int old = KeyByFunction(column.map, code);
            if (column.now == old)
                continue;
            SetKey(column.map, old, 0, column.fixed);
            if (column.now != -1)
                SetKey(column.map, column.now, code, column.fixed);
        }
    }
}

std::vector<int> DefaultKeyboard()
{
    // The defaults are the values a freshly constructed struct carries.
    const ::KeyboardKeyMap map;
    return std::vector<int>(map.KeyCode, map.KeyCode + map.kCount);
}

std::vector<int> DefaultJoystick()
{
    const ::JoystickKeyMap map;
    return std::vector<int>(map.KeyCode, map.KeyCode + map.kCount);
}

} // namespace KeyMap
} // namespace Orka6300
