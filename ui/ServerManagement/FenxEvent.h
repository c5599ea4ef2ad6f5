#pragma once

// A discovery report handed from the discovery layer's thread to the page:
// one copied record and its kind (1 found, 2 changed, 3 gone). Its event
// type is registered once with Qt, so it never meets another event's type.

#include <QEvent>

#include "ui/ServerManagement/State/OnlineDevices.h"

class CFenxEvent : public QEvent
{
public:
    static QEvent::Type FenxEventType();

    CFenxEvent();
    CFenxEvent(int kind, const FenxDeviceRecord& record);
    CFenxEvent(const CFenxEvent& other) = default;

    const FenxDeviceRecord& Record() const { return m_record; }
    int Kind() const { return m_kind; }

private:
    FenxDeviceRecord m_record;
    int m_kind = 0;
};
