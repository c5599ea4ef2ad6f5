#pragma once

// What the first-use guide asks of the page it borrows: the device
// management module hides its tab bar while the guide shows it, lets the
// guide choose the tab and drops its "Add Device Type" row meanwhile.

namespace Orka6300 {

class IGuidePage
{
public:
    virtual void HideTabBar() = 0;
    virtual void ShowTabBar() = 0;
    virtual int CurrentTab() const = 0;
    virtual void SetCurrentTab(int index) = 0;
    virtual void SetAddDeviceTypeVisible(bool show) = 0;

protected:
    ~IGuidePage() = default;
};

} // namespace Orka6300
