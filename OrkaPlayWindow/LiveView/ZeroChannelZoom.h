#pragma once

// The zoom of a zero channel (a device's mosaic of its channels), read and
// written on the device as its 76-byte zoom record. Made on the stack for
// each call from the previewed camera's login and channel number. Failures
// return false and show nothing; the outputs are then left as they were.

namespace orka6300 {
class ICamera;
}

class CZeroChannelZoom
{
public:
    CZeroChannelZoom(int loginID, int channelNo) : m_loginID(loginID), m_channelNo(channelNo) {}
    explicit CZeroChannelZoom(const orka6300::ICamera& camera);

    // The zoom point; zoomed: the zoom state is 1 or the mode is 0;
    // modeZero: the mode is 0.
    bool GetZoom(float& x, float& y, bool& zoomed, bool& modeZero) const;
    // Sets the point and the zoom state; every other byte of the record is
    // written back as the device gave it.
    bool SetZoom(float x, float y, bool zoomIn) const;

private:
    int m_loginID;
    int m_channelNo;
};
