#pragma once

// The key table of the options: 42 functions of live view and PTZ, each with
// a PC keyboard shortcut and a USB joystick button. A key map is indexed by
// key index and holds the function code the key triggers (0 for none).

#include <vector>

#include <QString>
#include <QStringList>

namespace Orka6300 {
namespace KeyMap {

constexpr int kRowCount = 42;
constexpr int kKeyboardKeyCount = 21;
constexpr int kJoystickKeyCount = 20;
// Keys below these cannot be rebound.
constexpr int kKeyboardFixedKeys = 4;
constexpr int kJoystickFixedKeys = 8;

// Rows 0-20: codes 1-21; 21-36: 101-116; 37-40: 501-504; 41: 601; else 0.
int RowToFunctionCode(int row);
QString FeatureName(int row);

// The key index holding the code; -1 for the code 0 or when none does.
int KeyByFunction(const std::vector<int>& map, int code);
// False, changing nothing, for a fixed or unknown key index.
bool SetKey(std::vector<int>& map, int index, int code, int fixedKeys);

// The names the operator chooses from (the last one empty: no key), and the fixed ones.
QStringList KeyboardKeys();      // "Ctrl + 1" .. "Ctrl + Page Down", "" (keys 5-20)
QStringList KeyboardFixedKeys(); // keys 0-4
QStringList JoystickKeys();      // "1" .. "12", "" (keys 8-19)
QStringList JoystickFixedKeys(); // keys 0-7, translated
int KeyboardKeyIndexOfText(const QString& text);
int JoystickKeyIndexOfText(const QString& text);

struct Cell
{
    bool fixed = false;
    QString text;
};
Cell KeyboardCell(int row, const std::vector<int>& keyboard);
Cell JoystickCell(int row, const std::vector<int>& joystick);

// Whether the table's texts differ from the maps.
bool IsModified(const QStringList& keyboardTexts, const QStringList& joystickTexts, const std::vector<int>& keyboard,
                const std::vector<int>& joystick);
// Writes the table into the maps row by row: a row whose key changed frees
// its old key and takes the new one.
void Save(const QStringList& keyboardTexts, const QStringList& joystickTexts, std::vector<int>& keyboard,
          std::vector<int>& joystick);

// The default maps.
std::vector<int> DefaultKeyboard();
std::vector<int> DefaultJoystick();

} // namespace KeyMap
} // namespace Orka6300
