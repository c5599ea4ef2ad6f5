/*
 * Constructs the event from nothing, a type number or another event, and has each constructor
 * register the class as a meta-type, so registration precedes the use of any instance.
 */
#include "ui/MainWindow/CustomEvent.h"
#include "Base/QtMetaType.h"

namespace Orka6300 {

CCustomEvent::CCustomEvent() : QEvent(QEvent::User) { RegisterType(); }

CCustomEvent::CCustomEvent(int type) : QEvent(static_cast<QEvent::Type>(type)) { RegisterType(); }

// Copies both bases: the event's type and the values stored under roles.
CCustomEvent::CCustomEvent(const CCustomEvent& other) : QEvent(other), OrkaGUIToolkit::CUserDataInterface(other)
{
    RegisterType();
}

CCustomEvent::~CCustomEvent() = default;

void CCustomEvent::RegisterType()
{
    // Registered once; later calls find the name taken.
    static const int id = Base::RegisterMetaType<CCustomEvent>("CCustomEvent&");
    Q_UNUSED(id);
}

} // namespace Orka6300
