#pragma once

// The module interface: every page the main window shows in a tab or runs as
// a modal dialog. Application plug-ins built against it call by slot: append,
// never reorder.

#include <QPixmap>
#include <QString>

class QWidget;

namespace orka6300 {

class IAbstractWidget
{
public:
    virtual ~IAbstractWidget() = default;
    virtual QString GetID() = 0;
    virtual QString GetTitle() = 0;
    virtual QString GetDescription() = 0;
    virtual QPixmap GetControlPanelIcon() = 0;
    virtual QString GetNavigateTitle() = 0;
    virtual QPixmap GetNavigateIcon() = 0;
    virtual QString GetMenuTitle() = 0;
    virtual QPixmap GetMenuIcon() = 0;
    // Null when the module cannot be shown; a QDialog is run modally.
    virtual QWidget* GetWidget() = 0;
    virtual void OnCreated() = 0;
    virtual void OnTabShown() = 0;
    virtual void OnTabRemoved() = 0;
    virtual void OnUserLogin() = 0;
    // True while work runs that closing the tab or a user switch would cut
    // short; a question only wants to know, so it asks nothing itself
    // (unsaved edits are AskLeave's).
    virtual bool IsBusy() = 0;
    virtual void StopBusy() = 0;
    virtual QString GetBusyText() = 0;
    virtual void ReleaseWidget() = 0;
    // Asked before IsBusy when the page is left (its tab or the program
    // closed, a user switch, a step of the guide): its unsaved edits saved or
    // dropped as the operator answers; false when the operator cancels, and
    // the page stays as it is.
    virtual bool AskLeave() { return true; }
};

} // namespace orka6300
