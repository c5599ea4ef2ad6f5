#pragma once

// Wakes the page for the discovery reports waiting in its queue. Its event
// type is registered once with Qt, so it never meets another event's type.

#include <QEvent>

class CFenxEvent : public QEvent
{
public:
    static QEvent::Type FenxEventType();

    CFenxEvent();
};
