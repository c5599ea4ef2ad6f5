#pragma once

// The event with which the shell asks a tab frame to open a page (1102: the
// page's FrameID under role 2132, PluginPID under 2133) or to select a tab
// (1103: the index under role 32).

#include <QEvent>
#include "Base/QtMetaType.h"

#include "OrkaGUIToolkit/Core/UserDataInterface.h"

namespace Orka6300 {

enum CustomEventType
{
    OpenPageEvent = 1102,
    SelectTabEvent = 1103
};

enum
{
    TabIndexRole = 32
};

class CCustomEvent : public QEvent, public OrkaGUIToolkit::CUserDataInterface
{
public:
    CCustomEvent();
    explicit CCustomEvent(int type);
    CCustomEvent(const CCustomEvent& other);
    ~CCustomEvent() override;

private:
    static void RegisterType();
};

} // namespace Orka6300

ORKA_DECLARE_METATYPE(Orka6300::CCustomEvent)
