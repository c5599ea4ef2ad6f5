/*
 * Decides where pages go in a main window and what its panels, status pictures and resolution menu
 * show. A page is identified by a frame id and a plugin id, which PageToTabData and
 * PageFromTabData carry through a tab's data. For placing a tab, GetTabRank turns the saved order
 * into ranks and GetTabInsertIndex compares them with the open tabs. The functions keep no state
 * of their own.
 */
#include "ui/MainWindow/State/MainWindowState.h"

#include <QStringList>

namespace Orka6300 {

const char* const kResourceManagementId = "ResourceManagement";
const char* const kAlarmEventId = "AlarmEvent";
const char* const kEventManagementId = "EventManagement";
const char* const kRecordScheduleId = "RecordSchedule";
const char* const kAccountManagementId = "AccountManagement";
const char* const kLocalLogId = "LocalLog";
const char* const kControlPanelId = "ControlPanel";
const char* const kSystemOptionId = "SystemOption";
// Unlike the ids above, this one is compared with a page's plugin id, not its frame id.
const char* const kTVWallPluginId = "TVWallPlugin";

// PageFromTabData reads the two ids back by position, so their order here must stay.
QStringList PageToTabData(const PageId& page) { return QStringList() << page.frameId << page.pluginPid; }

bool PageFromTabData(const QStringList& data, bool valid, PageId& page)
{
    if (!valid || data.isEmpty())
        return false;
    page.frameId = data.at(0);
    // A list with one entry clears the plugin id, so no old value is left in the caller's page. On
    // failure the page is not touched.
    page.pluginPid = data.size() > 1 ? data.at(1) : QString();
    return true;
}

TabRank GetTabRank(const QList<TabOrderEntry>& order, const PageId& page)
{
    TabRank rank;
    // A page missing from the saved order ranks behind all listed ones.
    rank.rank = order.size();
    for (int i = 0; i < order.size(); ++i) {
        if (order.at(i).frameId == page.frameId && order.at(i).pluginPid == page.pluginPid) {
            rank.rank = i;
            rank.dragFlag = order.at(i).dragFlag;
            break;
        }
    }
    return rank;
}

int GetTabInsertIndex(const TabRank& page, const QVector<TabRank>& tabs)
{
    int index = 0;
    for (int i = 0; i < tabs.size(); ++i) {
        const TabRank& tab = tabs.at(i);
        // A dragged page goes before the first tab of higher rank. Another page also passes
        // dragged tabs, and stops at the first undragged tab of equal or higher rank. With tabs of
        // rank 1, 5 (dragged) and 4, a page of rank 3 lands at index 1 if dragged and at 2 if not.
        if (page.dragFlag) {
            if (page.rank < tab.rank)
                return i;
            index = i + 1;
        } else {
            if (page.rank > tab.rank || tab.dragFlag)
                index = i + 1;
            else
                return i;
        }
    }
    return index;
}

bool SelectElementsByCategory(int category, const PageList& elements, bool tvWallSupported, QVector<int>& positions)
{
    if (category == 0) {
        // This list also holds the alarm event and control panel pages, which the management list
        // below lacks, so neither category returns them.
        static const char* const ownPages[] = {kResourceManagementId, kEventManagementId, kRecordScheduleId,
                                               kAccountManagementId,  kLocalLogId,        kSystemOptionId,
                                               kAlarmEventId,         kControlPanelId};
        for (int i = 0; i < elements.size(); ++i) {
            const PageId& element = elements.at(i);
            bool own = false;
            for (const char* id : ownPages)
                own = own || element.frameId == QLatin1String(id);
            if (own)
                continue;
            if (element.pluginPid == QLatin1String(kTVWallPluginId) && !tvWallSupported)
                continue;
            // Positions are appended without clearing, so the caller should pass an empty vector
            // to get this category alone.
            positions.append(i);
        }
        return true;
    }
    if (category == 1) {
        static const char* const managementPages[] = {kResourceManagementId, kEventManagementId, kRecordScheduleId,
                                                      kAccountManagementId,  kLocalLogId,        kSystemOptionId};
        // The result follows the order of the id list, not of the elements, and pages that are
        // absent are skipped. A match needs an empty plugin id.
        for (const char* id : managementPages) {
            const int at = elements.indexOf(PageId{QString::fromLatin1(id), QString()});
            if (at >= 0)
                positions.append(at);
        }
        return true;
    }
    return false;
}

GridCell GetControlPanelCell(int index)
{
    GridCell cell;
    cell.row = index / 3;
    cell.column = index % 3;
    return cell;
}

PanelTextAreas GetPanelTextAreas(const QRect& textArea, int titleHeight, int descriptionHeight)
{
    // Four pixels are set aside as the gap between the two texts. A height of 74 leaves 70, shared
    // 30 to 40.
    const int h = textArea.height() - 4;
    int titleShare = h * 3 / 7;
    int descriptionShare = h * 4 / 7;
    if (descriptionHeight > descriptionShare) {
        // A description of 50 in those 70 cuts the title to 20, unless the title needs more: a
        // title height of 25 leaves 45 for the description.
        titleShare = qMax(titleHeight, h - descriptionHeight);
        descriptionShare = h - titleShare;
    }
    PanelTextAreas areas;
    areas.title = QRect(textArea.topLeft(), QSize(textArea.width(), titleShare));
    // QRect's bottom() is the last row inside the title, so 1 is added to leave it and 4 for the
    // gap.
    areas.description = QRect(textArea.left(), areas.title.bottom() + 1 + 4, textArea.width(), descriptionShare);
    return areas;
}

QString GetStatusPictureName(int kind, int usage)
{
    static const char* const names[] = {"Network", "CPU", "Memory"};
    if (kind < 0 || kind > 2)
        return QString();
    QString name = QString::fromLatin1(names[kind]);
    // The higher limit must be tested first. For kind 1, a usage of 60 gives "CPU.png", 61 to 80
    // "CPUAlarm.png" and 81 "CPUAbnormal.png".
    if (usage > 80)
        name += QLatin1String("Abnormal");
    else if (usage > 60)
        name += QLatin1String("Alarm");
    return name + QLatin1String(".png");
}

QString GetStatusText(int kind, int usage)
{
    static const char* const prefixes[] = {"Network:", "CPU:", "Memory:"};
    if (kind < 0 || kind > 2)
        return QString();
    return QString::fromLatin1(prefixes[kind]) + QString::number(usage) + QLatin1Char('%');
}

QString GetLoginTimeText(int hour, int minute, int year, int month, int day)
{
    return QString::asprintf("%d:%02d %04d-%02d-%02d", hour, minute, year, month, day);
}

QSize GetResolutionSize(int action)
{
    switch (action) {
    case Resolution1024:
        return QSize(1024, 768);
    case Resolution1280:
        return QSize(1280, 1024);
    case Resolution1440:
        return QSize(1440, 900);
    case Resolution1680:
        return QSize(1680, 1050);
    case ResolutionFull:
        return QSize(-1, -1);
    default:
        return QSize();
    }
}

int GetRequestedResolution(const QSize& requested)
{
    // A new size needs both an enum value within this range and a case in GetResolutionSize. A
    // value without a case yields a default QSize, which equals the (-1, -1) of full screen.
    for (int action = Resolution1024; action <= ResolutionFull; ++action) {
        if (GetResolutionSize(action) == requested)
            return action;
    }
    return ResolutionNone;
}

int GetCheckedResolution(bool fullScreen, const QSize& windowSize)
{
    // Full screen is tested first, because the window may then have exactly one of the listed
    // sizes, such as 1280 x 1024.
    if (fullScreen)
        return ResolutionFull;
    return GetRequestedResolution(windowSize);
}

} // namespace Orka6300
