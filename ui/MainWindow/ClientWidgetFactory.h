#pragma once

// The page factory an application plug-in supplies (IClientAppPluginAPI::
// GetWidgetFactory). Called by slot from plug-ins built outside this program:
// append, never reorder. Pages it hands out belong to the plug-in.

#include <string>

#include <QPixmap>
#include <QString>

namespace orka6300 {
class IAbstractWidget;
}

class IClientWidgetFactory
{
public:
    virtual ~IClientWidgetFactory() = default;
    // The plug-in's default page, or null.
    virtual orka6300::IAbstractWidget* GetDefaultWidget() = 0;
    // A page for that FrameID, or null.
    virtual orka6300::IAbstractWidget* CreateWidget(const std::string& frameId) = 0;
    // Empty when the plug-in offers no auxiliary screen.
    virtual QString GetAuxiliaryScreenText() = 0;
    virtual QPixmap GetAuxiliaryScreenIcon() = 0;
    virtual void OnMainWindowCreated() = 0;
    virtual void OnMainWindowClosing() = 0;
};
