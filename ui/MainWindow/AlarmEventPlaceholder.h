#pragma once

// The alarm and event panel's place until the panel itself lands: the page
// ("AlarmEvent", "") with the signals the main window connects and an empty
// 35-pixel strip.

#include "ui/MainWindow/PlaceholderPage.h"

namespace Orka6300 {

class CAlarmEventPlaceholder : public CPlaceholderPage
{
    Q_OBJECT

public:
    explicit CAlarmEventPlaceholder(QWidget* parent = nullptr);

    bool IsExpanded() const { return false; }

signals:
    void SignalRaise(bool raised);
    void SignalShowMaxSize();
    void SignalCloseAlarmFromTab();
};

} // namespace Orka6300
