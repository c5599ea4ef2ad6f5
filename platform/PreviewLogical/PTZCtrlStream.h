#pragma once

// PTZ commands to the camera a stream shows. Codes are the device's (see
// VexMedia.h). A failure returns false with the device's error as the last error.
// The engine's call log holds each command with its arguments: Control (code,
// stop 0 or 1, speed), Preset (code, preset), Track (code), Cruise (code,
// patrol * 256 + point, value), GetCruise (patrol), SelZoomIn (x * 1000 + y of
// each corner).

#include "VexNetSDK/VexNetSDK.h"

#include <atomic>

namespace orka6300 {
class ICamera;
}

namespace PreviewLogical {

class CPTZCtrlStream
{
public:
    bool SetStream(orka6300::ICamera* camera);
    // stop false starts the motion, true stops it; speed 1 to 7.
    bool Control(unsigned int code, bool stop, int speed);
    bool Preset(unsigned int code, unsigned int preset);
    bool Track(unsigned int code);
    bool Cruise(unsigned int code, unsigned char patrol, unsigned char point, unsigned short value);
    bool GetCruise(VEX_CRUISE_RET& cruise, long patrol);
    bool SelZoomIn(VEX_POINT_FRAME* frame);
    bool FocusOnePush();
    bool ResetLens();

private:
    bool Target(const char* function, int& loginID, int& channel, long long arg = 0, long long arg2 = 0,
                long long arg3 = 0) const;

    std::atomic<orka6300::ICamera*> m_camera{nullptr};
};

} // namespace PreviewLogical
