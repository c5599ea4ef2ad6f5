#pragma once

// The play windows' plain rules: how the engines' notice codes become event
// codes, the live view menu's layout and relay times, the names a finished
// record file takes, the mail size limit, and the zero-channel zoom record.

#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace OrkaPlayWindow {

// Playback notices: engine codes 0 to 17 keep their value, 18 to 29 are
// renumbered, any other code is 0.
int PlaybackEventType(int engineType);
// Search notices: 0 to 3 become 1 to 4, anything else 0.
int SearchFileState(int engineState);
// Download notices: 0 to 6 kept, anything else 0.
int DownloadEventType(int engineType);

// The live view menu's entries in order, from the creator's list of action
// values (1 to 13; others and duplicates ignored): the actions of each group
// that the list holds, with a separator after every group that added one.
namespace LiveViewMenuPlan {
constexpr int kSeparator = 0;
std::vector<int> Entries(const QList<int>& wanted);
} // namespace LiveViewMenuPlan

// The playback sub-menu's times: text (translated in the context
// CLiveViewMenuMgr) and seconds to go back.
struct RelayTime
{
    const char* text;
    int seconds;
};
const std::array<RelayTime, 6>& RelayTimes();

// The names a finished record file takes: the short date-time texts of its
// begin and end inserted, each after a "_", before the last "_" of the file
// name (before its extension when it has none), and the picture beside it
// with the extension ".jpg". `taken` tells whether a path is in use: while
// the video or the picture name is, "-2", "-3", ... go before the extension.
struct FinishedRecordNames
{
    std::string video;
    std::string picture;
};
FinishedRecordNames FinishedRecordNamesFor(const std::string& path, const std::string& begin, const std::string& end,
                                           const std::function<bool(const std::string&)>& taken);

// The files of one e-mail may total this many bytes at most.
constexpr std::int64_t kMailAttachmentLimit = 5242880;
inline bool IsMailAttachmentAllowed(std::int64_t bytes) { return bytes >= 0 && bytes <= kMailAttachmentLimit; }

// The zero-channel zoom record as the device keeps it (76 bytes, little
// endian): size word, the zoom point (X, Y), the zoom state (1 zoomed in)
// and the mode (0 always counts as zoomed). SetZoom changes the point and
// the state only: every other byte stays as the device gave it.
class CZeroChannelZoomConfig
{
public:
    static constexpr int kSize = 76;
    using Bytes = std::array<unsigned char, kSize>;

    CZeroChannelZoomConfig() { m_bytes.fill(0); }
    explicit CZeroChannelZoomConfig(const Bytes& bytes) : m_bytes(bytes) {}

    const Bytes& GetBytes() const { return m_bytes; }
    unsigned char* Data() { return m_bytes.data(); }

    float GetX() const;
    float GetY() const;
    int GetZoomState() const { return m_bytes[12]; }
    int GetMode() const { return m_bytes[13]; }
    bool IsZoomed() const { return GetZoomState() == 1 || GetMode() == 0; }
    bool IsModeZero() const { return GetMode() == 0; }
    void SetZoom(float x, float y, bool zoomIn);

private:
    Bytes m_bytes;
};

} // namespace OrkaPlayWindow
