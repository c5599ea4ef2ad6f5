#pragma once

// The rows of the "I/O Control" dialog: one per alarm output, with its
// number, label, device address and a state cell the operator clicks.

#include <QStandardItemModel>

#include "ui/MainWindow/Title/AlarmIO/AlarmIOConfig/State/AlarmOutputs.h"

class CAlarmControlModel : public QStandardItemModel
{
    Q_OBJECT

public:
    // Roles of the state cell (column 3); the off flag is in Qt::UserRole.
    enum
    {
        OutputIndexRole = 503,
        DeviceIdRole = 482,
        PixmapRole = 212,
        LoadedRole = 232
    };
    enum
    {
        StateColumn = 3
    };

    explicit CAlarmControlModel(QObject* parent = nullptr);

    void InitHeader();
    void AddAlarmOutRow(const AlarmOutRowInfo& row);
    // Shows the output's new state in its cell, colour included.
    static void ShowSwitchedState(QStandardItem* cell, int index, bool on);
};
