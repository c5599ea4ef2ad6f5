/*
 * Reads and writes the zoom record of one zero channel on its device: both methods fetch the full
 * record through ReadRecord, and SetZoom then changes that copy and sends it back.
 */
#include "OrkaPlayWindow/LiveView/ZeroChannelZoom.h"

#include "OrkaPlayWindow/State/PlayWindowRules.h"
#include "VexNetSDK/VexNetSDK.h"
#include "logical/Delegate/GroupInterfaces.h"

namespace {

bool ReadRecord(int loginID, int channelNo, OrkaPlayWindow::CZeroChannelZoomConfig& config)
{
    unsigned int returned = 0;
    // Filled as a local and copied out only on success, so a failed call leaves the caller's
    // config as it was.
    OrkaPlayWindow::CZeroChannelZoomConfig read;
    if (!VEX_GetDVRConfig(loginID, VEX_GET_ZEROCHAN_ZOOM, channelNo, read.Data(),
                          OrkaPlayWindow::CZeroChannelZoomConfig::kSize, &returned))
        return false;
    config = read;
    return true;
}

} // namespace

CZeroChannelZoom::CZeroChannelZoom(const orka6300::ICamera& camera)
    : m_loginID(camera.GetLoginID()), m_channelNo(camera.GetChannelNo())
{}

bool CZeroChannelZoom::GetZoom(float& x, float& y, bool& zoomed, bool& modeZero) const
{
    OrkaPlayWindow::CZeroChannelZoomConfig config;
    if (!ReadRecord(m_loginID, m_channelNo, config))
        return false;
    x = config.GetX();
    y = config.GetY();
    zoomed = config.IsZoomed();
    modeZero = config.IsModeZero();
    return true;
}

bool CZeroChannelZoom::SetZoom(float x, float y, bool zoomIn) const
{
    OrkaPlayWindow::CZeroChannelZoomConfig config;
    // The write sends the full record, so it must start from what the device holds now; when that
    // cannot be read, nothing is written.
    if (!ReadRecord(m_loginID, m_channelNo, config))
        return false;
    config.SetZoom(x, y, zoomIn);
    return VEX_SetDVRConfig(m_loginID, VEX_SET_ZEROCHAN_ZOOM, m_channelNo, config.GetBytes().data(),
                            OrkaPlayWindow::CZeroChannelZoomConfig::kSize);
}
