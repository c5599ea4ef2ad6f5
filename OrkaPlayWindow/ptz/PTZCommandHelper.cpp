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

QString Tr(const char* text) { return QCoreApplication::translate("CPTZCommandHelper", text); }

} // namespace

CPTZCommandHelper::CPTZCommandHelper(QWidget* parent)
    : m_parent(parent), m_stream(new PreviewLogical::CPTZCtrlStream)
{}

CPTZCommandHelper::~CPTZCommandHelper() { delete m_stream; }

bool CPTZCommandHelper::SetCamera(orka6300::ICamera* camera)
{
    if (camera == m_camera)
        return true;
    m_camera = IsZeroChannelCamera(camera) ? nullptr : camera;
    m_stream->SetStream(m_camera);
    m_direction = Ptz::DirectionMemory();
    return true;
}

bool CPTZCommandHelper::IsValidCamera(orka6300::ICamera* camera) { return camera != nullptr && camera->GetID() != -1; }

bool CPTZCommandHelper::HasCamera() const { return IsValidCamera(m_camera); }

orka6300::ICamera* CPTZCommandHelper::GetCamera() const { return HasCamera() ? m_camera : nullptr; }

bool CPTZCommandHelper::IsZeroChannelCamera(orka6300::ICamera* camera)
{
    if (!IsValidCamera(camera))
        return false;
    CPublicClientController* controller = CPublicClientController::Instance();
    return controller != nullptr ? controller->IsZeroChannel(camera)
                                 : camera->GetChannelType() == orka6300::ZeroChannel;
}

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

bool CPTZCommandHelper::Control(int code, int stop, int speed)
{
    if (!HasCamera())
        return false;
    const bool stopFlag = stop == 1;
    if (Ptz::IsRepeatedStart(m_direction, code, stopFlag, speed))
        return true;
    if (!m_stream->Control(static_cast<unsigned int>(code), stopFlag, speed)) {
        ShowFailure(Tr("controls PTZ failed."));
        return false;
    }
    if (Ptz::LogsControl(code, stopFlag))
        WriteLog();
    return true;
}

bool CPTZCommandHelper::Preset(int code, int preset)
{
    if (!HasCamera())
        return false;
    if (!m_stream->Preset(static_cast<unsigned int>(code), static_cast<unsigned int>(preset))) {
        ShowFailure(Tr("controls PTZ failed."));
        return false;
    }
    WriteLog();
    return true;
}

bool CPTZCommandHelper::Track(int code)
{
    if (!HasCamera())
        return false;
    if (!m_stream->Track(static_cast<unsigned int>(code))) {
        ShowFailure(Tr("controls PTZ failed."));
        return false;
    }
    if (Ptz::LogsTrack(code))
        WriteLog();
    return true;
}

bool CPTZCommandHelper::Cruise(int code, int patrol, int point, int value)
{
    if (!HasCamera())
        return false;
    if (!m_stream->Cruise(static_cast<unsigned int>(code), static_cast<unsigned char>(patrol),
                          static_cast<unsigned char>(point), static_cast<unsigned short>(value))) {
        ShowFailure(Tr("controls PTZ failed."));
        return false;
    }
    if (Ptz::LogsCruise(code))
        WriteLog();
    return true;
}

bool CPTZCommandHelper::GetCruise(int patrol, VEX_CRUISE_RET* cruise)
{
    if (!HasCamera() || cruise == nullptr)
        return false;
    if (!m_stream->GetCruise(*cruise, patrol)) {
        ShowFailure(Tr("Failed to get patrol information."));
        return false;
    }
    return true;
}

bool CPTZCommandHelper::SelZoomIn(VEX_POINT_FRAME* frame)
{
    if (!HasCamera())
        return false;
    if (!m_stream->SelZoomIn(frame)) {
        ShowFailure(Tr("controls PTZ failed."));
        return false;
    }
    WriteLog();
    return true;
}

bool CPTZCommandHelper::FocusOnePush()
{
    if (!HasCamera())
        return false;
    if (!m_stream->FocusOnePush()) {
        ShowFailure(Tr("Onekey focus failed."));
        return false;
    }
    WriteLog();
    return true;
}

bool CPTZCommandHelper::ResetLens()
{
    if (!HasCamera())
        return false;
    if (!m_stream->ResetLens()) {
        ShowFailure(Tr("Reset length failed."));
        return false;
    }
    WriteLog();
    return true;
}

orka6300::IChannelPtzState* CPTZCommandHelper::State() const
{
    return HasCamera() ? m_camera->GetChannelPtzState() : nullptr;
}

bool CPTZCommandHelper::Flag(bool (orka6300::IChannelPtzState::*get)() const) const
{
    orka6300::IChannelPtzState* state = State();
    return state != nullptr && (state->*get)();
}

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

QString CPTZCommandHelper::GetPresetName(int preset) const
{
    orka6300::IChannelPtzState* state = State();
    return state == nullptr ? QString() : OrkaGUIToolkit::ConvertToUnicode(state->GetPresetName(preset).c_str());
}

bool CPTZCommandHelper::SetPresetName(const QString& name, int preset)
{
    orka6300::IChannelPtzState* state = State();
    if (state == nullptr)
        return false;
    state->SetPresetName(preset, OrkaGUIToolkit::ConvertFromUnicode(name).toStdString());
    return true;
}
