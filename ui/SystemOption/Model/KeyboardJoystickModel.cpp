/*
 * Keeps the key table as items whose texts are the state itself: LoadKeyMap writes key names into
 * the cells, while IsModified and SaveKeyMap read the columns back and leave comparison and
 * conversion to KeyMap. A cell's row is what ties it to its feature, so the row order has to stay
 * as loaded. While cells are edited, OnDataChanged keeps a key name from standing twice in one
 * column. The read-only flag takes effect as items are built, so a change of it needs a new load.
 */
#include "ui/SystemOption/Model/KeyboardJoystickModel.h"

#include "ui/SystemOption/State/KeyMapRules.h"

namespace Orka6300 {

CKeyboardJoystickModel::CKeyboardJoystickModel(QObject* parent)
    : QStandardItemModel(parent), m_lstKeyboardKeys(KeyMap::KeyboardKeys()),
      m_lstKeyboardFixedKeys(KeyMap::KeyboardFixedKeys()), m_lstJoystickKeys(KeyMap::JoystickKeys()),
      m_lstJoystickFixedKeys(KeyMap::JoystickFixedKeys())
{
    m_fontKey.setBold(true);
    // The signal is the model's own, so this one connection survives the clear() in each load.
    connect(
        this, &QStandardItemModel::dataChanged, this,
        [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) { OnDataChanged(topLeft, bottomRight); });
}

QStandardItem* CKeyboardJoystickModel::KeyItem(bool fixed, const QString& text, const QStringList& choices) const
{
    auto* item = new QStandardItem(text);
    if (fixed) {
        item->setEditable(false);
        item->setToolTip(tr("The default configuration can not be modified."));
    } else {
        item->setEditable(true);
        item->setData(choices, ChoiceListRole);
        item->setForeground(QColor(0, 0, 255));
        item->setFont(m_fontKey);
    }
    item->setTextAlignment(Qt::AlignCenter);
    // Has to come after the colours above, since grey replaces the blue of a changeable key. A
    // disabled item cannot be edited, even with its editable flag set.
    if (m_bReadOnly) {
        item->setForeground(QColor(Qt::gray));
        item->setEnabled(false);
    }
    return item;
}

void CKeyboardJoystickModel::LoadKeyMap(const std::vector<int>& keyboard, const std::vector<int>& joystick)
{
    // This drops the headers and the column count along with the rows, so both are set again on
    // each load.
    clear();
    setColumnCount(4);
    const QStringList headers{tr("Number"), tr("Feature Name"), tr("PC Keyboard"), tr("USB Joystick")};
    for (int c = 0; c < 4; ++c) {
        setHeaderData(c, Qt::Horizontal, headers[c]);
        setHeaderData(c, Qt::Horizontal, int(Qt::AlignCenter), Qt::TextAlignmentRole);
    }
    for (int row = 0; row < KeyMap::kRowCount; ++row) {
        auto* number = new QStandardItem(QString::number(row + 1));
        auto* name = new QStandardItem(KeyMap::FeatureName(row));
        for (QStandardItem* item : {number, name}) {
            item->setEditable(false);
            item->setTextAlignment(Qt::AlignCenter);
            item->setEnabled(!m_bReadOnly);
        }
        const KeyMap::Cell keyboardCell = KeyMap::KeyboardCell(row, keyboard);
        const KeyMap::Cell joystickCell = KeyMap::JoystickCell(row, joystick);
        // The order has to match the headers and the numbers KeyboardColumn and JoystickColumn.
        // The model owns the items from here on and deletes them at the next clear().
        appendRow({number, name, KeyItem(keyboardCell.fixed, keyboardCell.text, m_lstKeyboardKeys),
                   KeyItem(joystickCell.fixed, joystickCell.text, m_lstJoystickKeys)});
    }
}

QStringList CKeyboardJoystickModel::ColumnTexts(int column) const
{
    QStringList texts;
    for (int row = 0; row < rowCount(); ++row)
        texts << index(row, column).data().toString();
    return texts;
}

bool CKeyboardJoystickModel::IsModified(const std::vector<int>& keyboard, const std::vector<int>& joystick) const
{
    // The load keeps no copy of its maps, so the caller passes in those to compare with.
    return KeyMap::IsModified(ColumnTexts(KeyboardColumn), ColumnTexts(JoystickColumn), keyboard, joystick);
}

void CKeyboardJoystickModel::SaveKeyMap(std::vector<int>& keyboard, std::vector<int>& joystick) const
{
    KeyMap::Save(ColumnTexts(KeyboardColumn), ColumnTexts(JoystickColumn), keyboard, joystick);
}

int CKeyboardJoystickModel::KeyboardKeyIndexOfText(const QString& text) const
{
    return KeyMap::KeyboardKeyIndexOfText(text);
}

int CKeyboardJoystickModel::JoystickKeyIndexOfText(const QString& text) const
{
    return KeyMap::JoystickKeyIndexOfText(text);
}

void CKeyboardJoystickModel::OnDataChanged(const QModelIndex& topLeft, const QModelIndex&)
{
    QStandardItem* changed = itemFromIndex(topLeft);
    // Emptying another cell below raises this signal again; the test for empty text ends that
    // second call at once. It also keeps cells without a key from being matched with each other.
    if (changed == nullptr || changed->text().isEmpty())
        return;
    const int column = topLeft.column();
    if (column != KeyboardColumn && column != JoystickColumn)
        return;
    // The search stays in the changed column, so both columns may hold the same name. If row 3
    // gets "Ctrl + 5" while row 7 has it, row 7 becomes empty: the latest choice wins.
    for (QStandardItem* other : findItems(changed->text(), Qt::MatchExactly, column))
        if (other != changed)
            other->setText(QString());
}

} // namespace Orka6300
