#pragma once

// Plain rules of the main window frame, free of widgets.

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>

namespace Orka6300 {

// A module page is named by (FrameID, PluginPID); the PluginPID is empty for
// the system's own pages.
struct PageId
{
    QString frameId;
    QString pluginPid;

    bool operator==(const PageId& o) const { return frameId == o.frameId && pluginPid == o.pluginPid; }
    bool operator!=(const PageId& o) const { return !(*this == o); }
};
typedef QList<PageId> PageList;

// Item data roles under which events and items carry a page's identity.
enum PageRoles
{
    FrameIDRole = 2132,
    PluginPIDRole = 2133,
    NewWindowRole = 2134
};

// A tab's data: [FrameID, PluginPID].
QStringList PageToTabData(const PageId& page);
// False when the data cannot name a page (invalid or empty list); a list of
// one element has an empty PluginPID.
bool PageFromTabData(const QStringList& data, bool valid, PageId& page);

struct TabOrderEntry
{
    QString frameId;
    QString pluginPid;
    bool dragFlag = false;
};

// A page's rank (its position in the tab-order list, the list's length when
// absent) and drag flag (false when absent).
struct TabRank
{
    int rank = 0;
    bool dragFlag = false;
};
TabRank GetTabRank(const QList<TabOrderEntry>& order, const PageId& page);

// Where a new tab goes among the tabs already shown: a flagged page goes in
// front of the first tab of greater rank; an unflagged one in front of the
// first tab that is unflagged and not of smaller rank; else at the end.
int GetTabInsertIndex(const TabRank& page, const QVector<TabRank>& tabs);

// The system's own pages.
extern const char* const kResourceManagementId;
extern const char* const kAlarmEventId;
extern const char* const kEventManagementId;
extern const char* const kRecordScheduleId;
extern const char* const kAccountManagementId;
extern const char* const kLocalLogId;
extern const char* const kControlPanelId;
extern const char* const kSystemOptionId;
extern const char* const kTVWallPluginId;

// The positions in the elements (in element order) that a category lists:
// 0 every page but the own ones (the TV-wall plug-in's only with decode or
// cascade support), 1 the own management pages in their fixed order. False
// for any other category.
bool SelectElementsByCategory(int category, const PageList& elements, bool tvWallSupported, QVector<int>& positions);

// The control panel's items stand in three columns.
struct GridCell
{
    int row = 0;
    int column = 0;
};
GridCell GetControlPanelCell(int index);

// A control panel item's title and description areas in its text area: the
// title over three sevenths, then a gap of 4 and the description. A
// description taller than its share takes room from the title, down to the
// title's own height.
struct PanelTextAreas
{
    QRect title;
    QRect description;
};
PanelTextAreas GetPanelTextAreas(const QRect& textArea, int titleHeight, int descriptionHeight);

// The status labels: kind 0 network, 1 CPU, 2 memory.
QString GetStatusPictureName(int kind, int usage);
QString GetStatusText(int kind, int usage);
// The user card's login time: "9:05 2014-03-03".
QString GetLoginTimeText(int hour, int minute, int year, int month, int day);

// The resolution menu's five actions: 0-3 the fixed sizes, 4 full screen.
enum ResolutionAction
{
    Resolution1024 = 0,
    Resolution1280,
    Resolution1440,
    Resolution1680,
    ResolutionFull,
    ResolutionNone = -1
};
// The size of a fixed action, (-1, -1) for full screen.
QSize GetResolutionSize(int action);
// The action to check for a window's state; ResolutionNone keeps the marks.
int GetCheckedResolution(bool fullScreen, const QSize& windowSize);
// The action a size request selects; ResolutionNone for any other size.
int GetRequestedResolution(const QSize& requested);

} // namespace Orka6300
