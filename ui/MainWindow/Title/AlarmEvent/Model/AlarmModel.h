#pragma once

// The alarm list: one row per alarm start and per stop, newest first, at
// most 1000 rows. A stop row shares the number of its start row. The model
// only keeps the rows; what an alarm's client linkage asks for besides (the
// sound, the automatic preview, the e-mail) is CAlarmReactor's.

#include <QModelIndexList>
#include <QStandardItemModel>

#include "UiDataController/ClientAlarmEvent.h"

class CAlarmModel : public QStandardItemModel
{
    Q_OBJECT

public:
    enum Column
    {
        IdColumn = 0,
        TimeColumn = 1,
        SourceColumn = 2,
        DetailColumn = 3,
        ContentColumn = 4,
        PreviewColumn = 5,
        EmailColumn = 6,
        TvWallColumn = 7,
        NotationColumn = 8,
        ColumnCount = 9,
    };
    // The item roles the panel and the preview window read.
    enum Role
    {
        FlagRole = 33,
        ActionIconRole = 212,
        EditSettingRole = 153,
        SortRole = 172,
        NumberRole = 1032,
        AlarmTimeRole = 1033,
        SourceTextRole = 1034,
        DetailRole = 1035,
        TypeTextRole = 1036,
        StartRole = 1041,
        AlarmIDRole = 1132,
        AlarmTypeRole = 1133,
        DeviceIDRole = 1134,
        ObjectTypeRole = 1135,
        ObjectIDRole = 1136,
        DeviceCategoryRole = 1137,
        LinkCameraRole = 1138,
    };
    static constexpr int kMaxRows = 1000;

    // What a row shows as it goes in at the top.
    struct AddedRow
    {
        QString time;    // column 1
        QString source;  // column 2
        QString detail;  // column 3
        QString content; // column 4
        bool previewable = false;
    };

    explicit CAlarmModel(QObject* parent = nullptr);

    // Column 5 of the previewable rows, the oldest alarm first.
    QModelIndexList GetPreviewAlarms() const;
    void ClearAlarms();

    static QString GetAlarmTypeText(int alarmType);
    static QString GetDeviceTypeText(int category);

signals:
    // A previewable start row came in.
    void SignalUpdateAlarm();
    // The alarm's row is in place, showing `row`.
    void SignalAlarmAdded(const UiDataController::ClientAlarmValues& alarm, const CAlarmModel::AddedRow& row);

public slots:
    void OnAlarmInfoEvent(const UiDataController::ClientAlarmValues& alarm);

private:
    int m_counter = 0;
};
