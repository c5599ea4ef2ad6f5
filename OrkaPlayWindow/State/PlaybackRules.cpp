/*
 * Answers the playback side's yes-or-no questions and builds its menu, tag columns and tag times,
 * keeping no state between calls. The menu is one flat list in which a sub-menu entry names its
 * parent, so AddSeparatorIfNeeded has to search by parent instead of looking at the end of the
 * list. Entries calls it between blocks, which lets whole blocks drop out without doubling a
 * separator.
 */
#include "OrkaPlayWindow/State/PlaybackRules.h"

#include <QDateTime>
#include <QtGlobal>

#include <algorithm>
#include <array>

namespace OrkaPlayWindow {

bool IsListedDeviceType(int deviceType)
{
    static const std::array<int, 11> kListed = {2, 18, 61, 66, 67, 87, 88, 93, 94, 171, 172};
    return std::find(kListed.begin(), kListed.end(), deviceType) != kListed.end();
}

int FishEyeValueFromByte(unsigned char byte, int current)
{
    switch (byte) {
    case 0:
        return 3;
    case 1:
        return 2;
    case 2:
        return 1;
    default:
        return current;
    }
}

bool IsTagAddable(bool playing, int currentFileKind, bool streamFromNas)
{
    if (!playing)
        return false;
    return currentFileKind == 4 ? !streamFromNas : true;
}

namespace PlaybackMenuPlan {

namespace {

void AddSeparatorIfNeeded(std::vector<Entry>& entries, int parent)
{
    // Entries of other menus are skipped: after 9 and its children 10 to 12, parent 0 still finds
    // 9 and gets its separator. With no entry of this parent nothing is added, so no menu starts
    // with one.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->parent != parent)
            continue;
        if (it->type != kSeparator)
            entries.push_back({kSeparator, parent});
        return;
    }
}

} // namespace

std::vector<Entry> Entries(const QList<int>& wanted)
{
    std::vector<Entry> entries;
    auto add = [&](int type) {
        if (wanted.contains(type))
            entries.push_back({type, 0});
    };
    // The listed order is the menu order: 3 comes before 2 however `wanted` is sorted.
    for (int type : {1, 3, 2, 4, 5, 6, 7, 8})
        add(type);
    AddSeparatorIfNeeded(entries, 0);
    if (wanted.contains(9)) {
        entries.push_back({9, 0});
        // The children depend on 9 alone; asking for 10 without 9 adds nothing.
        for (int type : {10, 11, 12})
            entries.push_back({type, 9});
    }
    AddSeparatorIfNeeded(entries, 0);
    if (wanted.contains(13)) {
        entries.push_back({13, 0});
        for (int type : {14, 15, 16})
            entries.push_back({type, 13});
        AddSeparatorIfNeeded(entries, 13);
        for (int type : {17, 18, 19})
            entries.push_back({type, 13});
        AddSeparatorIfNeeded(entries, 13);
        for (int type : {20, 21, 22})
            entries.push_back({type, 13});
    }
    AddSeparatorIfNeeded(entries, 0);
    for (int type : {23, 24, 25, 26, 27, 28, 29, 30})
        add(type);
    AddSeparatorIfNeeded(entries, 0);
    add(31);
    AddSeparatorIfNeeded(entries, 0);
    add(32);
    return entries;
}

} // namespace PlaybackMenuPlan

const TagColumn* TagColumnKind(int kind)
{
    static const std::array<TagColumn, 9> kKinds = {{
        {QT_TRANSLATE_NOOP("OrkaPlayWindow::CBaseTagFileModel", "Index"), 60},
        {QT_TRANSLATE_NOOP("OrkaPlayWindow::CBaseTagFileModel", "Index"), 60},
        {QT_TRANSLATE_NOOP("OrkaPlayWindow::CBaseTagFileModel", "Tag Name"), 160},
        {QT_TRANSLATE_NOOP("OrkaPlayWindow::CBaseTagFileModel", "Time"), 160},
        {QT_TRANSLATE_NOOP("OrkaPlayWindow::CBaseTagFileModel", "Size"), 80},
        {QT_TRANSLATE_NOOP("OrkaPlayWindow::CBaseTagFileModel", "Status"), 120},
        {QT_TRANSLATE_NOOP("OrkaPlayWindow::CBaseTagFileModel", "Edit"), 60},
        {QT_TRANSLATE_NOOP("OrkaPlayWindow::CBaseTagFileModel", "Delete"), 60},
        {QT_TRANSLATE_NOOP("OrkaPlayWindow::CBaseTagFileModel", "Locating"), 60},
    }};
    // Kind 1 sits at index 0. The pointer leads to static data, so the caller must not free it,
    // and the header is still untranslated.
    return kind >= 1 && kind <= 9 ? &kKinds[static_cast<size_t>(kind - 1)] : nullptr;
}

QString TagTimeText(std::int64_t seconds)
{
    // The text follows the machine's time zone, and without an AM/PM mark hh runs from 00 to 23.
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace OrkaPlayWindow
