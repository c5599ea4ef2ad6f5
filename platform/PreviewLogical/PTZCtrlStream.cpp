/*
 * Sends pan, tilt, zoom and lens commands to the device behind the bound camera. Each command goes
 * through Target, which passes the call to the engine control and looks up login and channel anew,
 * so a changed login is picked up by the next command. The SDK's refusal becomes the last error
 * through FailDevice. The camera is held by plain pointer and must stay alive while bound.
 */
#include "PreviewLogical/PTZCtrlStream.h"

#include "MediaCore/EngineControl.h"
#include "MediaCore/MediaError.h"
#include "PreviewLogical/PreviewSim.h"
#include "VexNetSDK/VexMedia.h"
#include "logical/Delegate/GroupInterfaces.h"

using namespace MediaCore;

namespace PreviewLogical {

bool CPTZCtrlStream::SetStream(orka6300::ICamera* camera)
{
    m_camera = camera;
    return true;
}

// On false the caller must return at once: loginID and channel are then not filled, and the last
// error is already set.
bool CPTZCtrlStream::Target(const char* function, int& loginID, int& channel, long long arg, long long arg2,
                            long long arg3) const
{
    // Before "::" the language looks only for namespaces and types, so this is not taken for the
    // member function Control.
    if (!Control::Enter(PreviewSim::kEngine, function, arg, arg2, arg3))
        return false;
    orka6300::ICamera* camera = m_camera;
    if (!camera)
        return Fail(kErrNoCamera);
    loginID = camera->GetLoginID();
    channel = camera->GetChannelNo();
    return true;
}

bool CPTZCtrlStream::Control(unsigned int code, bool stop, int speed)
{
    int login = -1;
    int channel = 0;
    if (!Target("PtzControl", login, channel, code, stop ? 1 : 0, speed))
        return false;
    // Limits the speed to 1 to 7: 0 and -3 give 1, 9 gives 7. The comparison comes before the
    // cast, which would turn -3 into a huge value.
    const unsigned int s = speed < 1 ? 1u : (speed > 7 ? 7u : static_cast<unsigned int>(speed));
    return VEX_PtzControl(login, channel, code, stop ? 1 : 0, s) || FailDevice();
}

bool CPTZCtrlStream::Preset(unsigned int code, unsigned int preset)
{
    int login = -1;
    int channel = 0;
    if (!Target("PtzPreset", login, channel, code, preset))
        return false;
    return VEX_PtzPreset(login, channel, code, preset) || FailDevice();
}

bool CPTZCtrlStream::Track(unsigned int code)
{
    int login = -1;
    int channel = 0;
    if (!Target("PtzTrack", login, channel, code))
        return false;
    return VEX_PtzPattern(login, channel, code) || FailDevice();
}

bool CPTZCtrlStream::Cruise(unsigned int code, unsigned char patrol, unsigned char point, unsigned short value)
{
    int login = -1;
    int channel = 0;
    // Patrol and point share one argument for the engine control: patrol 2 and point 5 give 2 *
    // 256 + 5 = 517. The device gets them separately.
    if (!Target("PtzCruise", login, channel, code, (patrol << 8) | point, value))
        return false;
    return VEX_PtzPatrol(login, channel, code, patrol, point, value) || FailDevice();
}

bool CPTZCtrlStream::GetCruise(VEX_CRUISE_RET& cruise, long patrol)
{
    int login = -1;
    int channel = 0;
    if (!Target("PtzGetCruise", login, channel, patrol))
        return false;
    return VEX_PtzGetPatrol(login, channel, static_cast<int>(patrol), &cruise) || FailDevice();
}

bool CPTZCtrlStream::SelZoomIn(VEX_POINT_FRAME* frame)
{
    int login = -1;
    int channel = 0;
    // Packs each corner into one number for the engine control: x 120 and y 45 give 120045. A null
    // frame gives 0 here and is refused only after Target, so a missing camera is reported first.
    const long long first = frame ? frame->xTop * 1000LL + frame->yTop : 0;
    const long long second = frame ? frame->xBottom * 1000LL + frame->yBottom : 0;
    if (!Target("PtzSelZoomIn", login, channel, first, second))
        return false;
    if (!frame)
        return Fail(kErrParameter);
    return VEX_PtzZoomToFrame(login, channel, frame) || FailDevice();
}

bool CPTZCtrlStream::FocusOnePush()
{
    int login = -1;
    int channel = 0;
    if (!Target("PtzFocusOnePush", login, channel))
        return false;
    return VEX_PtzFocusOnePush(login, channel) || FailDevice();
}

bool CPTZCtrlStream::ResetLens()
{
    int login = -1;
    int channel = 0;
    if (!Target("PtzResetLens", login, channel))
        return false;
    return VEX_PtzResetLens(login, channel) || FailDevice();
}

} // namespace PreviewLogical
