#pragma once

// What the checkable multi-select combo holds: the values its owner gave,
// the rows it shows with their ticks, the ticked values and the texts it
// shows. The edit text is "All" when every row is ticked, else the ticked
// values joined by ";"; nothing ticked reads back as the one value "None".

#include <QString>
#include <QStringList>
#include <QVector>

namespace LocalLogState {

struct CustomComboState
{
    bool keepBlank = true; // a "(Blank)" value stays among the rows
    QStringList available; // the values the owner gave, as given
    QStringList checked;   // the ticked values, as last read or set
    QStringList rows;      // the values of the rows shown, line feeds kept
    QVector<bool> ticks;   // one per row
    QString editText;
    QString toolTip; // the combo's tool tip (unchanged while empty)
};

// The marker of an empty cell, translated in the context "CCustomComboBox".
QString ComboBlankText();
// A value on one line: every line feed becomes a blank.
QString ComboDisplayText(const QString& value);

// The values become the value list and are shown.
void ComboSetItems(CustomComboState& combo, const QStringList& values);
// The rows become the values without repeats (and without "(Blank)" unless
// kept), sorted, all ticked; the value list stays.
void ComboShowItems(CustomComboState& combo, const QStringList& values);
// Ticks exactly the rows whose one-line text is among the values.
void ComboSetCheckedItems(CustomComboState& combo, const QStringList& values);
// Ticks every row; the ticked values become the whole value list.
void ComboCheckAll(CustomComboState& combo);
// Reads the ticks of the rows (the drop-down closed).
void ComboCheckOut(CustomComboState& combo);
// Forgets the values and the ticked list; the rows stay.
void ComboReset(CustomComboState& combo);
// The ticked values, or the one value "None".
QStringList ComboCheckedItems(const CustomComboState& combo);
// Whether the value list is exactly these values, in this order.
bool ComboIsAllChecked(const CustomComboState& combo, const QStringList& values);

} // namespace LocalLogState
