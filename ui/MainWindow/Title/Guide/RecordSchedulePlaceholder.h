#pragma once

// The record schedule page's place in the first-use guide until the record
// schedule module lands: the page ("RecordSchedule", "") saying so.

#include "ui/MainWindow/PlaceholderPage.h"

namespace Orka6300 {

class CRecordSchedulePlaceholder : public CPlaceholderPage
{
    Q_OBJECT

public:
    explicit CRecordSchedulePlaceholder(QWidget* parent = nullptr);
};

} // namespace Orka6300
