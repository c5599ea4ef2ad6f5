/*
 * Asks a logged-in device which playback features it offers and keeps the answers as flags, and
 * checks the user's playback and download rights on a camera. Fill makes its queries in turn; a
 * failed one leaves its flags as they were, so Clear has to run before Fill when the camera
 * changes. A missing capability passes silently, while other read failures are shown to the
 * operator.
 */
#include "OrkaPlayWindow/controller/Playback/PlaybackAbility.h"

#include <QWidget>

#include <array>

#include "CapabilitySet/BasicCapability.h"
#include "CapabilitySet/FishEyeAbility.h"
#include "CapabilitySet/RecordAbility.h"
#include "OrkaPlayWindow/State/PlaybackRules.h"
#include "OrkaPlayWindow/controller/PlaybackMessages.h"
#include "UiDataController/PublicClientController.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "VexNetSDK/VexNetSDK.h"
#include "logical/Config/Permission.h"
#include "logical/Delegate/GroupInterfaces.h"

namespace OrkaPlayWindow {

namespace {

// The device has no such capability: nothing to tell the operator.
constexpr unsigned int kNotSupported = 23;
constexpr unsigned int kFishEyeBlock = 3211;
constexpr unsigned int kFishEyeBlockSize = 68;

// The code shown is taken from VEX_GetLastError, not from the caller's error variable, so call
// this straight after the failure, before another SDK call can replace it. The camera must not be
// null.
void ShowReadFailure(orka6300::ICamera* camera, QWidget* parent)
{
    UiDataController::CInformationMgr::Instance()->ShowLastErrorInfo(
        CPublicClientController::GetErrorInfoByCode(1, static_cast<int>(VEX_GetLastError())),
        CameraNameText(camera->GetName()), QString(), parent);
}

} // namespace

void CPlaybackAbility::Fill(orka6300::ICamera* camera, QWidget* parent)
{
    if (camera == nullptr)
        return;
    const int login = camera->GetLoginID();
    if (login == -1)
        return;
    unsigned int error = 0;
    CapabilitySet::BasicCapability basic;
    if (CapabilitySet::BasicCapability::GetBasicCapability(basic, error, login))
        m_bSmartSearch = basic.softwareCapability.SmartSearchSupport;
    else if (error != kNotSupported)
        ShowReadFailure(camera, parent);

    // Reset for each query so that an old code cannot decide this one: a 23 left from the basic
    // query would silence a different failure here.
    error = 0;
    CapabilitySet::RecordAbility record;
    if (CapabilitySet::RecordAbility::GetRecordAbility(record, error, login)) {
        m_bReverseByTime = record.playBack.playBackReverseByTime;
        m_bLabel = record.Label;
    } else if (error != kNotSupported) {
        ShowReadFailure(camera, parent);
    }

    error = 0;
    const int channel = camera->GetChannelNo();
    CapabilitySet::FishEyeAbility fishEye;
    if (!CapabilitySet::FishEyeAbility::GetFishEyeAbility(fishEye, error, login, static_cast<unsigned int>(channel),
                                                          std::string())) {
        if (error != kNotSupported)
            ShowReadFailure(camera, parent);
        // The fish-eye query comes last because its failure ends the method; the earlier queries
        // do not depend on one another.
        return;
    }
    // Zero-filled, so a byte the device does not return reads as 0.
    std::array<unsigned char, kFishEyeBlockSize> block{};
    unsigned int returned = 0;
    if (!VEX_GetDVRConfig(login, kFishEyeBlock, channel, block.data(), kFishEyeBlockSize, &returned)) {
        ShowReadFailure(camera, parent);
        return;
    }
    // Set after both reads succeed: a device that reports the capability but whose block cannot be
    // read keeps the former flag and value.
    m_bFishEye = fishEye.present;
    m_nFishEyeValue = FishEyeValueFromByte(block[5], m_nFishEyeValue);
}

// The fish-eye value is not reset; it remains the second argument to FishEyeValueFromByte at the
// next Fill.
void CPlaybackAbility::Clear()
{
    m_bReverseByTime = false;
    m_bLabel = false;
    m_bSmartSearch = false;
    m_bFishEye = false;
}

bool CPlaybackPermission::CheckPlaybackRight(orka6300::CameraStruct camera, QWidget* parent, bool show) const
{
    return CheckCameraRight(orka6300::Permission::RemotePlayback, camera.cameraID, camera.cameraName, parent, show);
}

// A right separate from playback: holding one does not grant the other.
bool CPlaybackPermission::CheckDownloadRight(orka6300::CameraStruct camera, QWidget* parent, bool show) const
{
    return CheckCameraRight(orka6300::Permission::RemoteDownload, camera.cameraID, camera.cameraName, parent, show);
}

} // namespace OrkaPlayWindow
