#pragma once

// The playback side's plain rules: the device types listed for reverse
// playback, the fish-eye view from the device's parameter block, the layout
// of the playback menu, when a tag may be added, and the tag lists' columns.

#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

namespace OrkaPlayWindow {

// True for the device type codes 2, 18, 61, 66, 67, 87, 88, 93, 94, 171 and 172.
bool IsListedDeviceType(int deviceType);

// The fish-eye view from byte 5 of the device's fish-eye parameter block:
// 0 gives 3, 1 gives 2, 2 gives 1; any other byte keeps `current`.
int FishEyeValueFromByte(unsigned char byte, int current);

// Whether a tag may be added now: only while playing; a current file of
// kind 4 (event file) only when it is not streamed from a NAS.
bool IsTagAddable(bool playing, int currentFileKind, bool streamFromNas);

// The playback menu's entries in order, from the creator's list of action
// values. Entries of the "Tag Control" (9) and "Smart Search" (13) sub-menus
// name that action as their parent; top-level entries have parent 0. A
// separator goes into a menu only when it holds an entry already and its
// last entry is no separator.
namespace PlaybackMenuPlan {
constexpr int kSeparator = 0;
struct Entry
{
    int type;
    int parent;
    bool operator==(const Entry& other) const { return type == other.type && parent == other.parent; }
};
std::vector<Entry> Entries(const QList<int>& wanted);
} // namespace PlaybackMenuPlan

// The tag lists' column kinds 1 to 9: header text (translated in the
// context OrkaPlayWindow::CBaseTagFileModel) and width; null for any other.
struct TagColumn
{
    const char* header;
    int width;
};
const TagColumn* TagColumnKind(int kind);

// A tag's time as the lists show it ("yyyy-MM-dd hh:mm:ss", local time),
// from its 64-bit seconds since 1970.
QString TagTimeText(std::int64_t seconds);

} // namespace OrkaPlayWindow
