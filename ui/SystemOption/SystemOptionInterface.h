#pragma once

// The "SystemOption" module: its texts and pictures, the options dialog made
// when the module is opened and deleted after, and the daily device time
// synchronisation started after each login when the settings enable it.

#include <QPointer>

#include "ui/MainWindow/AbstractWidget.h"
#include "ui/MainWindow/SystemOptionDialogMaker.h"

class CSystemOptionWidget;

namespace Orka6300 {

class CSystemOptionInterface : public orka6300::IAbstractWidget, public ISystemOptionDialogMaker
{
public:
    CSystemOptionInterface();
    ~CSystemOptionInterface() override;

    QString GetID() override;
    QString GetTitle() override;
    QString GetDescription() override;
    QPixmap GetControlPanelIcon() override;
    QString GetNavigateTitle() override;
    QPixmap GetNavigateIcon() override;
    QString GetMenuTitle() override;
    QPixmap GetMenuIcon() override;
    QWidget* GetWidget() override;
    void OnCreated() override {}
    void OnTabShown() override {}
    void OnTabRemoved() override {}
    void OnUserLogin() override;
    bool IsBusy() override { return false; }
    void StopBusy() override {}
    QString GetBusyText() override { return QString(); }
    void ReleaseWidget() override;

    QDialog* CreateSystemOptionDialog(QWidget* parent, int page) override;

private:
    QPointer<CSystemOptionWidget> m_pDialog;
};

} // namespace Orka6300
