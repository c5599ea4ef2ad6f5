#pragma once

// The record schedule page's place in the first-use guide until the record
// schedule module lands: the page ("RecordSchedule", "") saying so.

#include "ui/MainWindow/BaseFrame.h"

namespace Orka6300 {

class CRecordSchedulePlaceholder : public CBaseFrame
{
    Q_OBJECT

public:
    explicit CRecordSchedulePlaceholder(QWidget* parent = nullptr);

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
};

} // namespace Orka6300
