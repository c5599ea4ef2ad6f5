#pragma once

// What the tests of the alarm store's notices share: the notices shown, the
// local data the client controller watches, an alarm row.

#include <QCoreApplication>
#include <QThread>

#include <vector>

#include "Base/TimeUtil.h"
#include "UiDataController/InformationSink.h"
#include "logical/Delegate/ServerInterfaces.h"
#include "logical/Local/LocalData.h"
#include "logical/Local/LocalLog.h"

namespace alarmstoretest {

struct Notice
{
    QString text;
    bool event;
    bool guiThread;
};

class CSink : public UiDataController::IInformationSink
{
public:
    void ShowInformation(const QString& text, QWidget*, bool addEvent) override
    {
        notices.push_back({text, addEvent, QThread::currentThread() == QCoreApplication::instance()->thread()});
    }
    std::vector<Notice> notices;
};

class CLocal : public orka6300::ILocalDataManager
{
public:
    orka6300::ILocalFile* GetLocalFile() override { return nullptr; }
    orka6300::ILogcalLog* GetLocalLog() override { return orka6300::GetLocalDataHolder()->GetLocalLog(); }
};

inline CAlarmLogRecord AlarmRow(int element)
{
    return CAlarmLogRecord(-1, 3, Base::TimeUtil::Now(), "Recorder", 1, 0, "Group", "Camera", 0, element, "operator", 1,
                           "", "", "");
}

} // namespace alarmstoretest
