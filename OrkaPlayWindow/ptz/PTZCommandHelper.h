#pragma once

// The one way the program sends PTZ commands: the engine's PTZ stream bound
// to one camera (a zero channel binds none), repeated direction starts
// skipped, failures shown as notices, the PTZ operation log written, and the
// camera's shared PTZ state (light, wiper, auto pan, pattern, preset names)
// read and written for the panel.

#include <QString>

#include "OrkaPlayWindow/State/PtzRules.h"
#include "VexNetSDK/VexNetSDK.h"
#include "logical/Common/WriteAnswer.h"

class QWidget;

namespace orka6300 {
class ICamera;
class IChannelPtzState;
} // namespace orka6300

namespace PreviewLogical {
class CPTZCtrlStream;
}

class CPTZCommandHelper
{
public:
    explicit CPTZCommandHelper(QWidget* parent);
    ~CPTZCommandHelper();
    CPTZCommandHelper(const CPTZCommandHelper&) = delete;
    CPTZCommandHelper& operator=(const CPTZCommandHelper&) = delete;

    bool SetCamera(orka6300::ICamera* camera);
    static bool IsValidCamera(orka6300::ICamera* camera);
    bool HasCamera() const;
    orka6300::ICamera* GetCamera() const;
    static bool IsZeroChannelCamera(orka6300::ICamera* camera);

    // stop 1 stops, anything else starts.
    bool Control(int code, int stop, int speed);
    bool Preset(int code, int preset);
    bool Track(int code);
    bool Cruise(int code, int patrol, int point, int value);
    bool GetCruise(int patrol, VEX_CRUISE_RET* cruise);
    bool SelZoomIn(VEX_POINT_FRAME* frame);
    bool FocusOnePush();
    bool ResetLens();

    bool IsLightOn() const;
    void SetLightOn(bool on);
    bool IsWiperOn() const;
    void SetWiperOn(bool on);
    bool IsAutoPan() const;
    // The speed is accepted and not used.
    bool SetAutoPan(bool on, int speed);
    bool IsPatternRecording() const;
    void SetPatternRecording(bool on);
    bool IsPatternRunning() const;
    void SetPatternRunning(bool on);
    QString GetPresetName(int preset) const;
    // Keeps the name (empty: none) in the camera's PTZ state, which stores it
    // first; the state's answer, code 2 without camera or state.
    orka6300::WriteAnswer SetPresetName(const QString& name, int preset);

private:
    orka6300::IChannelPtzState* State() const;
    bool Flag(bool (orka6300::IChannelPtzState::*get)() const) const;
    bool SetFlag(void (orka6300::IChannelPtzState::*set)(bool), bool on);
    template <class Send>
    bool Run(const char* failure, bool log, Send send);
    void ShowFailure(const QString& operation) const;
    void WriteLog() const;

    orka6300::ICamera* m_camera = nullptr;
    QWidget* m_parent;
    PreviewLogical::CPTZCtrlStream* m_stream;
    OrkaPlayWindow::Ptz::DirectionMemory m_direction;
};
