#pragma once

// Log rows as the log search builds them (its row builders), for the log
// widgets' tests, and a few helpers to drive the widgets.

#include <functional>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include "OrkaGUIToolkit/Models/TreeViewModel.h"
#include "Base/TimeUtil.h"
#include "ui/LocalLog/Search/DeviceLogSearch.h"
#include "ui/LocalLog/Search/LogSearchData.h"

#include <gtest/gtest.h>

namespace logwidgets {

// A widget of the form by its object name.
template <class T = QWidget>
T* Child(const QObject* parent, const char* name)
{
    T* child = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// 2026-01-01 + day days + hour hours, local time.
inline std::int64_t At(int day, int hour)
{
    return Base::TimeUtil::StrDatetime2TimeT("2026-01-01 00:00:00") + day * 86400LL + hour * 3600LL;
}

// Client records: their rows come from the client search's row builder.
struct ClientRecords
{
    std::vector<CAlarmLogRecord> alarms;
    std::vector<COperationLogRecord> operations;
    std::vector<CSystemLogRecord> systems;

    QList<OrkaGUIToolkit::CTreeViewItem*> Rows() const
    {
        const LogSearchDataList merged = SortedLogSearchData(alarms, operations, systems);
        QList<OrkaGUIToolkit::CTreeViewItem*> rows;
        for (const auto& data : merged)
            rows << BuildClientLogRow(*data);
        return rows;
    }
    // The records in time order, as the client search hands them over.
    ClientLogBatch Batch() const { return ClientLogBatch::InTimeOrder({alarms, operations, systems}); }
};

// Six rows over three days: two alarms, two operations (one with a
// picture), two system rows; one alarm without server name.
inline ClientRecords SmallClientRecords()
{
    ClientRecords r;
    r.alarms.emplace_back(1, 0, At(0, 8), "NVR-1", 1, 0, "Hall", "Camera 01", 0, 11, "alice", 1, "", "", "door");
    r.alarms.emplace_back(2, 13, At(1, 9), "", -1, 0, "Hall", "Camera 02", 0, 12, "bob", 2, "", "", "");
    r.operations.emplace_back(3, 0, At(1, 10), "NVR-1", 0, "Hall", "NVR-1", 1, 1, "alice", 1, -1, -1);
    r.operations.emplace_back(4, 204, At(2, 11), "NVR-1", 0, "Hall", "Camera 01", 0, 11, "bob", 2, -1, 40);
    r.systems.emplace_back(5, 0, At(2, 12), "alice", 1);
    r.systems.emplace_back(6, 2, At(2, 13), "carol", 3);
    return r;
}

inline DeviceLogEntry DeviceEntry(int day, int hour, unsigned major, unsigned minor, const char* description)
{
    DeviceLogEntry entry;
    entry.time = TimeTToSdkTime(At(day, hour));
    entry.majorType = major;
    entry.minorType = minor;
    entry.remoteHost = "10.0.0.5";
    entry.channel = 1;
    entry.description = description;
    return entry;
}

// Four device rows: alarm input, HDD full, the exception that is also a
// client alarm name, and an information row with a two-line description.
inline QList<OrkaGUIToolkit::CTreeViewItem*> SmallDeviceRows()
{
    const DeviceLogEntry entries[] = {
        DeviceEntry(0, 8, 1, 0x1, "input 1"),
        DeviceEntry(1, 9, 2, 0x23, ""),
        DeviceEntry(1, 10, 2, 0x2f, "mismatch"),
        DeviceEntry(2, 11, 4, 0xa1, "disk 1\nhealthy"),
    };
    QList<OrkaGUIToolkit::CTreeViewItem*> rows;
    for (const DeviceLogEntry& entry : entries)
        rows << BuildDeviceLogRow(entry, "QObject");
    return rows;
}

// Runs the action on the next modal dialog that opens.
inline void OnNextModal(std::function<void(QDialog*)> action)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, action]() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        action(dialog);
    });
    timer->start();
}

} // namespace logwidgets
