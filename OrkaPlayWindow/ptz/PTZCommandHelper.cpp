/*
 * Sends PTZ commands for one bound camera and gives the panel access to that camera's PTZ state.
 * SetCamera must come first, as a command without a valid camera returns false and sends nothing.
 * Commands go through Run, which checks the camera, calls the stream, shows a refusal and writes
 * the log; Control drops repeated direction starts before that. Flags and preset names take
 * another path, through State to the camera's own state object, so setting a flag sends nothing
 * through the stream.
 */
#include "OrkaPlayWindow/ptz/PTZCommandHelper.h"

#include <QCoreApplication>
#include <QWidget>

#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "PreviewLogical/PTZCtrlStream.h"
#include "UiDataController/PublicClientController.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "logical/Delegate/GroupInterfaces.h"
#include "logical/Plugin/ChannelPtzState.h"

using namespace OrkaPlayWindow;

namespace {

constexpr int kPtzLogType = 300;
// Only marked for translation here; the text stays a plain key until Run passes it to Tr after a
// failure.
const char kControlFailed[] = QT_TRANSLATE_NOOP("CPTZCommandHelper", "controls PTZ failed.");

QString Tr(const char* text) { return QCoreApplication::translate("CPTZCommandHelper", text); }

} // namespace

CPTZCommandHelper::CPTZCommandHelper(QWidget* parent) : m_parent(parent), m_stream(new PreviewLogical::CPTZCtrlStream)
{}

// The stream is owned by the helper; the camera and the parent widget are only borrowed.
CPTZCommandHelper::~CPTZCommandHelper() { delete m_stream; }

bool CPTZCommandHelper::SetCamera(orka6300::ICamera* camera)
{
    // Binding the same camera again keeps the direction memory, so a movement in progress is still
    // recognised as repeated.
    if (camera == m_camera)
        return true;
    m_camera = IsZeroChannelCamera(camera) ? nullptr : camera;
    m_stream->SetStream(m_camera);
    // A fresh memory keeps the first start on the new camera from being taken for a repeat of one
    // sent to the previous camera.
    m_direction = Ptz::DirectionMemory();
    return true;
}

// An ID of -1 counts as no camera, so a non-null pointer alone is not enough for a command to be
// sent.
bool CPTZCommandHelper::IsValidCamera(orka6300::ICamera* camera) { return camera != nullptr && camera->GetID() != -1; }

bool CPTZCommandHelper::HasCamera() const { return IsValidCamera(m_camera); }

orka6300::ICamera* CPTZCommandHelper::GetCamera() const { return HasCamera() ? m_camera : nullptr; }

bool CPTZCommandHelper::IsZeroChannelCamera(orka6300::ICamera* camera)
{
    if (!IsValidCamera(camera))
        return false;
    // The controller decides when there is one; without it the camera's own channel type does.
    CPublicClientController* controller = CPublicClientController::Instance();
    return controller != nullptr ? controller->IsZeroChannel(camera)
                                 : camera->GetChannelType() == orka6300::ZeroChannel;
}

// Reads m_camera without a check, so it may be called only after HasCamera has held, as in Run.
void CPTZCommandHelper::ShowFailure(const QString& operation) const
{
    CPublicClientController* controller = CPublicClientController::Instance();
    const QString error = controller != nullptr ? controller->GetErrorInfo() : QString();
    const QString name = OrkaGUIToolkit::ConvertToUnicode(m_camera->GetName().c_str());
    UiDataController::CInformationMgr::Instance()->ShowLastErrorInfo(error, name, operation, m_parent);
}

void CPTZCommandHelper::WriteLog() const
{
    if (CPublicClientController* controller = CPublicClientController::Instance())
        controller->WriteLiveViewLog(kPtzLogType, m_camera->GetCameraInfo());
}

// Every command: nothing without a camera; a refusal shown with its
// operation text; after success the PTZ log when the command writes one.
template <class Send>
bool CPTZCommandHelper::Run(const char* failure, bool log, Send send)
{
    if (!HasCamera())
        return false;
    if (!send()) {
        ShowFailure(Tr(failure));
        return false;
    }
    // The log is written only after the stream accepted the command, so refused commands leave no
    // entry.
    if (log)
        WriteLog();
    return true;
}

bool CPTZCommandHelper::Control(int code, int stop, int speed)
{
    // Checked ahead of the repeat test, so that a repeated start without a camera gives false and
    // not true.
    if (!HasCamera())
        return false;
    const bool stopFlag = stop == 1;
    // A skipped repeat reports success, since the caller's movement was already asked for; it is
    // neither sent nor logged.
    if (Ptz::IsRepeatedStart(m_direction, code, stopFlag, speed))
        return true;
    return Run(kControlFailed, Ptz::LogsControl(code, stopFlag),
               [&] { return m_stream->Control(static_cast<unsigned int>(code), stopFlag, speed); });
}

bool CPTZCommandHelper::Preset(int code, int preset)
{
    return Run(kControlFailed, true,
               [&] { return m_stream->Preset(static_cast<unsigned int>(code), static_cast<unsigned int>(preset)); });
}

bool CPTZCommandHelper::Track(int code)
{
    return Run(kControlFailed, Ptz::LogsTrack(code), [&] { return m_stream->Track(static_cast<unsigned int>(code)); });
}

bool CPTZCommandHelper::Cruise(int code, int patrol, int point, int value)
{
    // The stream takes narrower types: patrol and point must fit in 8 bits and value in 16, or the
    // casts cut them, for example point 256 to 0.
    return Run(kControlFailed, Ptz::LogsCruise(code), [&] {
        return m_stream->Cruise(static_cast<unsigned int>(code), static_cast<unsigned char>(patrol),
                                static_cast<unsigned char>(point), static_cast<unsigned short>(value));
    });
}

bool CPTZCommandHelper::GetCruise(int patrol, VEX_CRUISE_RET* cruise)
{
    if (cruise == nullptr)
        return false;
    return Run(QT_TRANSLATE_NOOP("CPTZCommandHelper", "Failed to get patrol information."), false,
               [&] { return m_stream->GetCruise(*cruise, patrol); });
}

bool CPTZCommandHelper::SelZoomIn(VEX_POINT_FRAME* frame)
{
    return Run(kControlFailed, true, [&] { return m_stream->SelZoomIn(frame); });
}

bool CPTZCommandHelper::FocusOnePush()
{
    return Run(QT_TRANSLATE_NOOP("CPTZCommandHelper", "Onekey focus failed."), true,
               [&] { return m_stream->FocusOnePush(); });
}

bool CPTZCommandHelper::ResetLens()
{
    return Run(QT_TRANSLATE_NOOP("CPTZCommandHelper", "Reset length failed."), true,
               [&] { return m_stream->ResetLens(); });
}

// Null has two causes, no valid camera or a camera without PTZ state, and the callers below treat
// both alike.
orka6300::IChannelPtzState* CPTZCommandHelper::State() const
{
    return HasCamera() ? m_camera->GetChannelPtzState() : nullptr;
}

// Takes the getter as a member pointer, so that the null check stands in one place; without a
// state each flag reads as off.
bool CPTZCommandHelper::Flag(bool (orka6300::IChannelPtzState::*get)() const) const
{
    orka6300::IChannelPtzState* state = State();
    return state != nullptr && (state->*get)();
}

// False means nothing was stored. SetAutoPan hands this on, while the light, wiper and pattern
// setters drop it.
bool CPTZCommandHelper::SetFlag(void (orka6300::IChannelPtzState::*set)(bool), bool on)
{
    orka6300::IChannelPtzState* state = State();
    if (state == nullptr)
        return false;
    (state->*set)(on);
    return true;
}

bool CPTZCommandHelper::IsLightOn() const { return Flag(&orka6300::IChannelPtzState::IsLightOn); }
void CPTZCommandHelper::SetLightOn(bool on) { SetFlag(&orka6300::IChannelPtzState::SetLightOn, on); }
bool CPTZCommandHelper::IsWiperOn() const { return Flag(&orka6300::IChannelPtzState::IsWiperOn); }
void CPTZCommandHelper::SetWiperOn(bool on) { SetFlag(&orka6300::IChannelPtzState::SetWiperOn, on); }
bool CPTZCommandHelper::IsAutoPan() const { return Flag(&orka6300::IChannelPtzState::IsAutoPan); }
bool CPTZCommandHelper::SetAutoPan(bool on, int) { return SetFlag(&orka6300::IChannelPtzState::SetAutoPan, on); }
bool CPTZCommandHelper::IsPatternRecording() const { return Flag(&orka6300::IChannelPtzState::IsPatternRecording); }
void CPTZCommandHelper::SetPatternRecording(bool on) { SetFlag(&orka6300::IChannelPtzState::SetPatternRecording, on); }
bool CPTZCommandHelper::IsPatternRunning() const { return Flag(&orka6300::IChannelPtzState::IsPatternRunning); }
void CPTZCommandHelper::SetPatternRunning(bool on) { SetFlag(&orka6300::IChannelPtzState::SetPatternRunning, on); }

// Empty stands for no state as well as for no stored name; the preset table then shows its default
// name.
QString CPTZCommandHelper::GetPresetName(int preset) const
{
    orka6300::IChannelPtzState* state = State();
    return state == nullptr ? QString() : OrkaGUIToolkit::ConvertToUnicode(state->GetPresetName(preset).c_str());
}

orka6300::WriteAnswer CPTZCommandHelper::SetPresetName(const QString& name, int preset)
{
    orka6300::IChannelPtzState* state = State();
    if (state == nullptr)
        return orka6300::WriteAnswer::Code(2);
    return state->SetPresetName(preset, OrkaGUIToolkit::ConvertFromUnicode(name).toStdString());
}
