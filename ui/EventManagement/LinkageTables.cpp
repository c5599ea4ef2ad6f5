/*
 * Moves linkage settings between the device blocks and the check tables. The fill functions
 * rebuild or tick rows from the blocks, and the row readers turn the ticks back into lists. Output
 * and channel rows carry their device index as data, while client actions are known by row
 * position alone.
 */
#include "ui/EventManagement/LinkageTables.h"

#include <QCoreApplication>

#include "ui/EventManagement/CheckTableWidget.h"

namespace LinkageTables {

namespace {

// Free functions have no tr of their own, so the texts are looked up under the fixed context
// "LinkageTables"; renaming it would lose their translations.
QString Text(const char* text) { return QCoreApplication::translate("LinkageTables", text); }

} // namespace

void SetHeaders(CCheckTableWidget* alarmOutputs, CCheckTableWidget* records, CCheckTableWidget* clientActions)
{
    if (alarmOutputs != nullptr)
        alarmOutputs->SetHeaderLabel(0, Text("Alarm Output Linkage"));
    if (records != nullptr)
        records->SetHeaderLabel(0, Text("Channel Record Linkage"));
    if (clientActions != nullptr)
        clientActions->SetHeaderLabel(0, Text("Client Action Linkage"));
}

void FillAlarmOutputs(CCheckTableWidget* table, const EventBlocks::DeviceBlocks& device, const IsChecked& checked)
{
    // Rows are appended below, so without clearing, the previous device's rows would remain.
    table->Clear();
    for (const EventBlocks::AlarmOutputRow& row : EventBlocks::AlarmOutputRows(device)) {
        const int r = table->AddBottomLevelItem();
        table->SetText(r, 0, QString::fromStdString(row.label));
        // The index is kept with the row because RowStates reports it instead of the row position,
        // and the two need not be equal.
        table->SetUserDefineData(r, 0, row.index);
        table->SetCheckState(r, 0, checked(row.index));
    }
}

void FillRecordChannels(CCheckTableWidget* table, const EventBlocks::DeviceBlocks& device, const IsChecked& checked)
{
    table->Clear();
    for (const EventBlocks::RecordChannelRow& row : EventBlocks::RecordChannelRows(device)) {
        const int r = table->AddBottomLevelItem();
        // Pads to at least two digits: number 3 of an IP channel gives "IP Camera03", and number
        // 100 of another channel gives "Camera100".
        table->SetText(r, 0, (row.ip ? Text("IP Camera") : Text("Camera")) + QString::asprintf("%02d", row.number));
        table->SetUserDefineData(r, 0, row.index);
        table->SetCheckState(r, 0, checked(row.index));
    }
}

void FillClientActions(CCheckTableWidget* table, const QByteArray& linkage, int rows)
{
    // The rows must already exist, as none is added here. The smaller count wins: a table of 4
    // rows with a limit of 6 sets 4, and rows beyond the limit keep their ticks.
    for (int r = 0; r < table->TopLevelItemCount() && r < rows; ++r)
        table->SetCheckState(r, 0, EventBlocks::ClientAction(linkage, r));
}

QList<QPair<int, bool>> RowStates(const CCheckTableWidget* table)
{
    QList<QPair<int, bool>> rows;
    if (table == nullptr)
        return rows;
    for (int r = 0; r < table->TopLevelItemCount(); ++r)
        rows.append({table->GetUserDefineData(r, 0).toInt(), table->GetCheckState(r, 0)});
    return rows;
}

QList<bool> CheckStates(const CCheckTableWidget* table)
{
    QList<bool> rows;
    if (table == nullptr)
        return rows;
    // The position in the list is the action number used by FillClientActions, so the table's row
    // order must not change between filling and reading.
    for (int r = 0; r < table->TopLevelItemCount(); ++r)
        rows << table->GetCheckState(r, 0);
    return rows;
}

} // namespace LinkageTables
