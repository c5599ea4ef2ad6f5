#pragma once

// The alarm and event panel's place until the panel itself lands: the page
// ("AlarmEvent", "") with the signals the main window connects and an empty
// 35-pixel strip.

#include "ui/MainWindow/BaseFrame.h"

namespace Orka6300 {

class CAlarmEventPlaceholder : public CBaseFrame
{
    Q_OBJECT

public:
    explicit CAlarmEventPlaceholder(QWidget* parent = nullptr);

    bool IsExpanded() const { return false; }

    QString GetID() override;
    QString GetTitle() override;
    QString GetDescription() override { return QString(); }
    QPixmap GetControlPanelIcon() override;
    QString GetNavigateTitle() override;
    QPixmap GetNavigateIcon() override;
    QString GetMenuTitle() override;
    QPixmap GetMenuIcon() override;
    QWidget* GetWidget() override { return this; }
    void OnCreated() override {}
    void OnTabShown() override {}
    void OnTabRemoved() override {}
    void OnUserLogin() override {}
    bool IsBusy() override { return false; }
    void StopBusy() override {}
    QString GetBusyText() override { return QString(); }
    void ReleaseWidget() override {}

signals:
    void SignalRaise(bool raised);
    void SignalShowMaxSize();
    void SignalCloseAlarmFromTab();
};

} // namespace Orka6300
