#pragma once

// The linkage tables the event pages share: alarm output, record channel and
// client action rows filled from the page's blocks, and their check states
// read back for the collect rules of State/EventBlocks.h.

#include <functional>

#include <QByteArray>
#include <QList>
#include <QPair>

#include "ui/EventManagement/State/EventBlocks.h"

class CCheckTableWidget;

namespace LinkageTables {

// Which row of an output or channel index is checked.
using IsChecked = std::function<bool(int index)>;

// The three tables' column titles; a null table is passed over.
void SetHeaders(CCheckTableWidget* alarmOutputs, CCheckTableWidget* records, CCheckTableWidget* clientActions);

// One row per alarm output of the device, its index as the row's data.
void FillAlarmOutputs(CCheckTableWidget* table, const EventBlocks::DeviceBlocks& device, const IsChecked& checked);
// One row per record channel of the device ("Camera01", "IP Camera01").
void FillRecordChannels(CCheckTableWidget* table, const EventBlocks::DeviceBlocks& device, const IsChecked& checked);
// The client actions of a linkage record onto the table's first rows (at most `rows`).
void FillClientActions(CCheckTableWidget* table, const QByteArray& linkage, int rows = EventBlocks::kClientActionRows);

// (index, checked) of every row, for the collect rules; none for a null table.
QList<QPair<int, bool>> RowStates(const CCheckTableWidget* table);
// The check state of every row.
QList<bool> CheckStates(const CCheckTableWidget* table);

} // namespace LinkageTables
