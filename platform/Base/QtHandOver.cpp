// The receiving side of a queued signal's hand-over (Base/QtMetaType.h), in
// ThreadSanitizer builds only: before a queued call is delivered, each of its
// argument copies is taken over from the sending thread, which handed it over
// when it made the copy.

#include <QtCore/private/qobject_p.h>

#include "Base/HandOver.h"
#include "Base/QtMetaType.h"

namespace {

bool TakeOverMetaCallArguments(void** data)
{
    auto* event = static_cast<QEvent*>(data[1]);
    if (event == nullptr || event->type() != QEvent::MetaCall)
        return false;
    auto* call = dynamic_cast<QMetaCallEvent*>(event);
    if (call == nullptr)
        return false;
    // Argument 0 is the return value; a blocking call's arguments are the
    // sender's own (nothing copied, no count).
    void** args = call->args();
    const auto count = reinterpret_cast<void**>(call->types()) - args;
    for (std::ptrdiff_t n = 1; n < count; ++n) {
        if (args[n] != nullptr)
            Base::TakeOver(args[n]);
    }
    return false; // the event is delivered as usual
}

} // namespace

bool Base::Detail::InstallMetaCallTakeOver()
{
    static const bool installed =
        QInternal::registerCallback(QInternal::EventNotifyCallback, &TakeOverMetaCallArguments);
    return installed;
}
