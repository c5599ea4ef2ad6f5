#pragma once

// Texts of a device log record's time, major type and minor type: the first
// three columns of a device or matrix log row. Translated in the context
// "QObject"; a code no table lists gives an empty text.

#include <QString>

#include "ui/LocalLog/Search/LogSearchTypes.h"

namespace Orka6300 {

class CRemoteLogTrans
{
public:
    virtual ~CRemoteLogTrans() = default;

    // "yyyy-mm-dd hh:mm:ss" of the fields as the record holds them (the
    // device's local time), printed without any range check.
    QString GetTimeText(SdkTime time) const;
    // 1 alarm, 2 exception, 3 operation, 4 information.
    QString GetMajorTypeText(int majorType) const;
    // The minor type's text in the table of its major type.
    QString GetMinorTypeText(int majorType, int minorType) const;

    QString GetAlarmMinorTypeText(int minorType) const;
    QString GetExceptionMinorTypeText(int minorType) const;
    QString GetOperationMinorTypeText(int minorType) const;
    QString GetInformationMinorTypeText(int minorType) const;
};

} // namespace Orka6300
