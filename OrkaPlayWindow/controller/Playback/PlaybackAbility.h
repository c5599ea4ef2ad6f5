#pragma once

// Mix-ins of the camera playback controller: what the played device
// supports (read from its capability answers when a camera is bound) and
// the rights a playback needs.

#include <string>

#include "logical/Common/ElementStruct.h"

class QWidget;

namespace orka6300 {
class ICamera;
}

namespace OrkaPlayWindow {

class CPlaybackAbility
{
public:
    virtual ~CPlaybackAbility() = default;

    // Reads the basic, record and fish-eye capabilities of the camera's
    // device (nothing while it is not logged in). A failed read keeps its
    // flags and is shown once, unless the device answered error 23 (no
    // such capability).
    void Fill(orka6300::ICamera* camera, QWidget* parent);
    // The four flags false; the fish-eye view stays.
    void Clear();

    bool IsSupportReverse() const { return m_bReverseByTime; }
    bool IsSupportLabel() const { return m_bLabel; }
    bool IsSupportSmartSearch() const { return m_bSmartSearch; }
    bool IsSupportFishEye() const { return m_bFishEye; }
    int GetFishEyeValue() const { return m_nFishEyeValue; }

protected:
    bool m_bReverseByTime = false;
    bool m_bLabel = false;
    bool m_bSmartSearch = false;
    bool m_bFishEye = false;
    int m_nFishEyeValue = 1;
};

class CPlaybackPermission
{
public:
    virtual ~CPlaybackPermission() = default;

    // "Playback Remote File" (7) and "Download Remote File" (8) on the
    // camera; the platform tells a refused user when `show` is set.
    bool CheckPlaybackRight(orka6300::CameraStruct camera, QWidget* parent, bool show) const;
    bool CheckDownloadRight(orka6300::CameraStruct camera, QWidget* parent, bool show) const;
};

} // namespace OrkaPlayWindow
