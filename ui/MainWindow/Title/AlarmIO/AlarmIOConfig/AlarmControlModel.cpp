/*
 * Builds the rows of the output list, with everything a click needs stored in the state cell: the
 * off flag, the output index and the device ID. The first display and a later switch both go
 * through ShowState, so flag, picture, tool tip and colour change together.
 */
#include "ui/MainWindow/Title/AlarmIO/AlarmIOConfig/AlarmControlModel.h"

#include <QBrush>
#include <QPixmap>

#include "pictures/Status.h"

namespace {

const char kOnPicture[] = ":/Orka6300/Status/Images/System/Status/IOOn.png";
const char kOffPicture[] = ":/Orka6300/Status/Images/System/Status/IOOff.png";

// Off flag 0 on (green), 1 off (red), -1 unknown (no picture, no colour).
void ShowState(QStandardItem* cell, int offFlag)
{
    cell->setData(offFlag, Qt::UserRole);
    // Any flag other than 0 or 1 is shown as unknown, not just -1, though the cell keeps the raw
    // value.
    const bool known = offFlag == 0 || offFlag == 1;
    const bool on = offFlag == 0;
    // An invalid QVariant clears the role, so a cell that becomes unknown doesn't keep its old
    // picture.
    cell->setData(known ? QVariant(QPixmap(QString::fromLatin1(on ? kOnPicture : kOffPicture))) : QVariant(),
                  CAlarmControlModel::PixmapRole);
    cell->setText(known ? QString() : CAlarmControlModel::tr("Unknown"));
    cell->setToolTip(!known ? CAlarmControlModel::tr("Unknown")
                     : on   ? CAlarmControlModel::tr("On")
                            : CAlarmControlModel::tr("Off"));
    cell->setData(known ? QVariant(QBrush(on ? QColor(0, 255, 0) : QColor(255, 0, 0))) : QVariant(),
                  Qt::BackgroundRole);
    cell->setTextAlignment(Qt::AlignCenter);
    cell->setEditable(false);
}

QStandardItem* TextItem(const QString& text)
{
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    return item;
}

} // namespace

CAlarmControlModel::CAlarmControlModel(QObject* parent) : QStandardItemModel(parent) { InitHeader(); }

void CAlarmControlModel::InitHeader()
{
    // The columns must exist first, because QStandardItemModel refuses header data for a section
    // beyond its column count.
    setColumnCount(4);
    const QString headers[] = {tr("Index"), tr("Device I/O"), tr("IP Address"), tr("Operation")};
    for (int column = 0; column < 4; ++column) {
        setHeaderData(column, Qt::Horizontal, headers[column]);
        setHeaderData(column, Qt::Horizontal, int(Qt::AlignLeft | Qt::AlignVCenter), Qt::TextAlignmentRole);
    }
}

void CAlarmControlModel::AddAlarmOutRow(const AlarmOutRowInfo& row)
{
    auto* cell = new QStandardItem;
    ShowState(cell, row.offFlag);
    cell->setData(row.index, OutputIndexRole);
    cell->setData(row.deviceID, DeviceIdRole);
    cell->setData(true, LoadedRole);
    // The row is numbered before it is appended, so the first gets "1". The model takes ownership
    // of the items.
    appendRow({TextItem(QString::number(rowCount() + 1)), TextItem(row.name), TextItem(row.address), cell});
}

void CAlarmControlModel::ShowSwitchedState(QStandardItem* cell, int index, bool on)
{
    if (cell == nullptr)
        return;
    // The flag is inverted: on is stored as 0. The device ID role is left as it was, so the cell
    // still belongs to its device.
    ShowState(cell, on ? 0 : 1);
    cell->setData(index, OutputIndexRole);
    cell->setData(13, LoadedRole);
}
