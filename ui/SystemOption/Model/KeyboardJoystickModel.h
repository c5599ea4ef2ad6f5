#pragma once

// The key table of the "Keyboard And Joystick" page: per function its
// number, name, PC keyboard shortcut and USB joystick button. A key chosen
// for one function is cleared from the other functions of its column.

#include <vector>

#include <QFont>
#include <QStandardItemModel>
#include <QStringList>

namespace Orka6300 {

class CKeyboardJoystickModel : public QStandardItemModel
{
    Q_OBJECT

public:
    enum Column
    {
        NumberColumn = 0,
        NameColumn = 1,
        KeyboardColumn = 2,
        JoystickColumn = 3,
    };
    enum
    {
        ChoiceListRole = 142
    };

    explicit CKeyboardJoystickModel(QObject* parent = nullptr);

    // Rebuilds every row from the key maps (index: key, value: function code).
    void LoadKeyMap(const std::vector<int>& keyboard, const std::vector<int>& joystick);
    bool IsModified(const std::vector<int>& keyboard, const std::vector<int>& joystick) const;
    // Writes the table into the maps.
    void SaveKeyMap(std::vector<int>& keyboard, std::vector<int>& joystick) const;
    // Takes effect at the next load.
    void SetReadOnly(bool readOnly) { m_bReadOnly = readOnly; }
    bool IsReadOnly() const { return m_bReadOnly; }

    int KeyboardKeyIndexOfText(const QString& text) const;
    int JoystickKeyIndexOfText(const QString& text) const;

public slots:
    void OnDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);

private:
    QStringList ColumnTexts(int column) const;
    QStandardItem* KeyItem(bool fixed, const QString& text, const QStringList& choices) const;

    QStringList m_lstKeyboardKeys;
    QStringList m_lstKeyboardFixedKeys;
    QStringList m_lstJoystickKeys;
    QStringList m_lstJoystickFixedKeys;
    bool m_bReadOnly = false;
    QFont m_fontKey;
};

} // namespace Orka6300
