/*
 * Turns engine codes, menu requests and file paths into the values the play windows work with, and
 * reads and patches the raw zoom record. The free functions keep no state beyond constant tables,
 * so no order of calls is needed. FinishedRecordNamesFor calls back into its caller, repeating
 * until `taken` reports a pair of names free. The CZeroChannelZoomConfig methods share one byte
 * array and convert between floats and little-endian words on access.
 */
#include "OrkaPlayWindow/State/PlayWindowRules.h"

#include <QtEndian>
#include <QtGlobal>

#include <algorithm>
#include <cstring>

namespace OrkaPlayWindow {

int PlaybackEventType(int engineType)
{
    if (engineType >= 0 && engineType <= 17)
        return engineType;
    // Input and output numbers overlap here: engine 19 gives 18, but 18 gives 27, so a code must
    // be mapped only once. 21 and 22 share one event, as do 23 and 24, so the result can't be
    // turned back.
    switch (engineType) {
    case 18:
        return 27;
    case 19:
        return 18;
    case 20:
        return 19;
    case 21:
    case 22:
        return 20;
    case 23:
    case 24:
        return 21;
    case 25:
        return 22;
    case 26:
        return 23;
    case 27:
        return 24;
    case 28:
        return 25;
    case 29:
        return 26;
    default:
        return 0;
    }
}

int SearchFileState(int engineState) { return engineState >= 0 && engineState <= 3 ? engineState + 1 : 0; }

int DownloadEventType(int engineType) { return engineType >= 0 && engineType <= 6 ? engineType : 0; }

namespace LiveViewMenuPlan {

std::vector<int> Entries(const QList<int>& wanted)
{
    // Stop preview; pictures, recording and on-screen modes; sound; the camera.
    static const std::vector<std::vector<int>> kGroups = {{1}, {2, 3, 4, 5, 6, 7, 8}, {9, 10}, {11, 12, 13}};
    std::vector<int> entries;
    // Walking the groups, not `wanted`, fixes the order and drops duplicates: {9, 2, 9} gives 2,
    // 0, 9, 0, with a separator after the last group too.
    for (const std::vector<int>& group : kGroups) {
        bool added = false;
        for (int value : group) {
            if (wanted.contains(value)) {
                entries.push_back(value);
                added = true;
            }
        }
        if (added)
            entries.push_back(kSeparator);
    }
    return entries;
}

} // namespace LiveViewMenuPlan

const std::array<RelayTime, 6>& RelayTimes()
{
    static const std::array<RelayTime, 6> kTimes = {{{QT_TRANSLATE_NOOP("CLiveViewMenuMgr", "30s"), 30},
                                                     {QT_TRANSLATE_NOOP("CLiveViewMenuMgr", "1min"), 60},
                                                     {QT_TRANSLATE_NOOP("CLiveViewMenuMgr", "3min"), 180},
                                                     {QT_TRANSLATE_NOOP("CLiveViewMenuMgr", "5min"), 300},
                                                     {QT_TRANSLATE_NOOP("CLiveViewMenuMgr", "8min"), 480},
                                                     {QT_TRANSLATE_NOOP("CLiveViewMenuMgr", "10min"), 600}}};
    return kTimes;
}

FinishedRecordNames FinishedRecordNamesFor(const std::string& path, const std::string& begin, const std::string& end,
                                           const std::function<bool(const std::string&)>& taken)
{
    // Only the file name is looked at: a folder may hold "_" and "." too.
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.rfind('.');
    const size_t extension = dot == std::string::npos || dot < nameStart ? path.size() : dot;
    // Searching from just before the extension skips any "_" behind the dot; the test for 0 keeps
    // the unsigned subtraction from wrapping on an empty path.
    const size_t underscore = path.rfind('_', extension == 0 ? 0 : extension - 1);
    const size_t insertAt = underscore == std::string::npos || underscore < nameStart ? extension : underscore;
    // With begin B and end E, "rec/cam_01.mp4" is split at index 7 and becomes
    // "rec/cam_B_E_01.mp4".
    const std::string stem =
        path.substr(0, insertAt) + "_" + begin + "_" + end + path.substr(insertAt, extension - insertAt);
    const std::string suffix = path.substr(extension);
    FinishedRecordNames names;
    for (int n = 1;; ++n) {
        const std::string base = n == 1 ? stem : stem + "-" + std::to_string(n);
        names.video = base + suffix;
        names.picture = base + ".jpg";
        // One name in use moves both on, so video and picture keep the same base. This is the only
        // way out of the loop, so `taken` must turn false at some point.
        if (!taken || (!taken(names.video) && !taken(names.picture)))
            return names;
    }
}

float CZeroChannelZoomConfig::GetX() const
{
    // The byte order is settled on an integer, and only then are the bits copied into a float.
    const quint32 bits = qFromLittleEndian<quint32>(m_bytes.data() + 4);
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

float CZeroChannelZoomConfig::GetY() const
{
    const quint32 bits = qFromLittleEndian<quint32>(m_bytes.data() + 8);
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The mode byte stays, so a record in mode 0 still counts as zoomed after `zoomIn` false.
void CZeroChannelZoomConfig::SetZoom(float x, float y, bool zoomIn)
{
    quint32 bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    qToLittleEndian<quint32>(bits, m_bytes.data() + 4);
    std::memcpy(&bits, &y, sizeof bits);
    qToLittleEndian<quint32>(bits, m_bytes.data() + 8);
    m_bytes[12] = zoomIn ? 1 : 0;
}

} // namespace OrkaPlayWindow
