#pragma once

// What the main window asks of the docked alarm panel when it lays it out.

class IAlarmPanel
{
public:
    // The list and the bottom bar are shown (docked look).
    virtual bool IsExpanded() const = 0;

protected:
    ~IAlarmPanel() = default;
};
