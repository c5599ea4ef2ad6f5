#pragma once

// A module page that stands in for a module not yet part of the client: it
// answers the page interface with the module's ID, title and icons, and does
// nothing else.

#include "ui/MainWindow/BaseFrame.h"

namespace Orka6300 {

class CPlaceholderPage : public CBaseFrame
{
    Q_OBJECT

public:
    QString GetID() override { return m_id; }
    QString GetTitle() override { return Title(); }
    QString GetDescription() override { return QString(); }
    QPixmap GetControlPanelIcon() override;
    QString GetNavigateTitle() override { return Title(); }
    QPixmap GetNavigateIcon() override;
    QString GetMenuTitle() override { return Title(); }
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

protected:
    // The title is translated in the context of the class that shows it.
    CPlaceholderPage(const QString& id, const char* title, QWidget* parent);

private:
    QString Title() const;

    QString m_id;
    const char* m_title;
};

} // namespace Orka6300
