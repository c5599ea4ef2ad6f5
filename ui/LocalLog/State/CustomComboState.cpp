/*
 * Keeps the state of a multi-select combo apart from its widget; the functions change the struct
 * they are given. Setting items passes through showing them to ticking them, while ComboCheckOut
 * goes the other way and rebuilds the checked list and edit text from the ticks. Rows and ticks
 * run in parallel and have to be replaced together.
 */
#include "ui/LocalLog/State/CustomComboState.h"

#include <algorithm>

#include <QCoreApplication>
#include <QSet>

namespace LocalLogState {

namespace {

QString AllText() { return QCoreApplication::translate("CCustomComboBox", "All"); }

} // namespace

QString ComboBlankText() { return QCoreApplication::translate("CCustomComboBox", "(Blank)"); }

QString ComboDisplayText(const QString& value)
{
    QString text = value;
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

void ComboSetItems(CustomComboState& combo, const QStringList& values)
{
    combo.available = values;
    ComboShowItems(combo, values);
}

void ComboShowItems(CustomComboState& combo, const QStringList& values)
{
    QStringList rows = values;
    rows.removeDuplicates();
    if (!combo.keepBlank)
        rows.removeOne(ComboBlankText());
    std::sort(rows.begin(), rows.end());
    combo.rows = rows;
    // The ticks get the new row count before ComboSetCheckedItems writes them by row index.
    combo.ticks = QVector<bool>(rows.size(), false);
    ComboSetCheckedItems(combo, rows);
}

void ComboSetCheckedItems(CustomComboState& combo, const QStringList& values)
{
    QStringList wanted;
    wanted.reserve(values.size());
    for (const QString& value : values)
        wanted << ComboDisplayText(value);
    // A column may hold tens of thousands of values.
    const QSet<QString> lookup(wanted.begin(), wanted.end());
    // Both sides are compared as one-line texts, so the value "a b" also ticks a row holding "a",
    // a line feed and "b".
    for (int row = 0; row < combo.rows.size(); ++row)
        combo.ticks[row] = lookup.contains(ComboDisplayText(combo.rows.at(row)));
    combo.checked = wanted;
    if (wanted.isEmpty())
        combo.editText.clear();
    else if (wanted.size() == combo.rows.size())
        combo.editText = AllText();
    else
        combo.editText = wanted.join(QLatin1Char(';'));
}

void ComboCheckAll(CustomComboState& combo)
{
    std::fill(combo.ticks.begin(), combo.ticks.end(), true);
    combo.checked = combo.available;
    if (combo.available.isEmpty())
        combo.editText.clear();
    else if (combo.available.size() == combo.rows.size())
        combo.editText = AllText();
    else
        combo.editText = combo.available.join(QLatin1Char(';'));
}

void ComboCheckOut(CustomComboState& combo)
{
    combo.checked.clear();
    QString tips;
    bool all = true;
    for (int row = 0; row < combo.rows.size(); ++row) {
        // value() gives false for a missing tick, where an index would be out of range.
        if (combo.ticks.value(row)) {
            combo.checked << ComboDisplayText(combo.rows.at(row));
            // The tip takes the row with its line feeds, the checked list its one-line text.
            tips += combo.rows.at(row);
        } else {
            all = false;
        }
    }
    combo.editText = all ? AllText() : combo.checked.join(QLatin1Char(';'));
    if (!all && !tips.isEmpty())
        combo.toolTip = tips;
}

void ComboReset(CustomComboState& combo)
{
    // Rows and ticks are left alone, so a later ComboCheckOut fills the checked list from them
    // again.
    combo.available.clear();
    combo.checked.clear();
    combo.editText.clear();
}

QStringList ComboCheckedItems(const CustomComboState& combo)
{
    return combo.checked.isEmpty() ? QStringList{QStringLiteral("None")} : combo.checked;
}

bool ComboIsAllChecked(const CustomComboState& combo, const QStringList& values) { return combo.available == values; }

} // namespace LocalLogState
