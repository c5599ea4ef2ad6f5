/*
 * Moves window layouts between an XML file and memory, and keeps the list of open frames and their
 * pages during a run. Loading checks the root name, then picks the root's children by element
 * name, so frame records and side widths share one file and their order does not matter.
 * LoadRestoreRecords adjusts only Y; a caller that wants windows brought back on screen runs
 * CheckRecordScreen on each record afterwards. Saving takes plain values, so the caller first
 * turns the live records into RestoreFrameValues.
 */
#include "ui/MainWindow/State/ClientRestoreRecords.h"

#include "OrkaGUIToolkit/Core/GenericDS.h"

namespace Orka6300 {

namespace {

const char kRoot[] = "ClientRestoreConfig";
const char kViews[] = "Views";
const char kView[] = "View";
const char kSideColumn[] = "SideColumn";

// The fallback serves only a missing attribute. Text that is present but not a number gives 0, as
// does the empty fallback.
int ReadInt(const OrkaGUIToolkit::CGenericDS& ds, OrkaGUIToolkit::CGenericDS::Node node, const char* name,
            const char* fallback)
{
    QString text;
    if (!ds.GetAttribute(node, QLatin1String(name), text))
        text = QLatin1String(fallback);
    return text.toInt();
}

// The file's root element; false for a file that is no restore file.
bool LoadRoot(OrkaGUIToolkit::CGenericDS& ds, const QString& path, OrkaGUIToolkit::CGenericDS::Node& root)
{
    if (!ds.LoadXML(path))
        return false;
    root = ds.GetRoot();
    return ds.GetName(root) == QLatin1String(kRoot);
}

} // namespace

// With no usable primary either, the result is a null rectangle, whose height is 0 and which
// intersects nothing.
QRect ScreenLayout::Geometry(int screen) const
{
    if (screen >= 0 && screen < geometries.size())
        return geometries.at(screen);
    if (primary >= 0 && primary < geometries.size())
        return geometries.at(primary);
    return QRect();
}

// A false result can leave records already read in the list, so callers must go by the return
// value and not by the list's size.
bool LoadRestoreRecords(const QString& path, const ScreenLayout& screens, QList<CClientReaderProperty>& records)
{
    records.clear();
    OrkaGUIToolkit::CGenericDS ds;
    OrkaGUIToolkit::CGenericDS::Node root = nullptr;
    if (!LoadRoot(ds, path, root))
        return false;

    bool loaded = false;
    const int count = ds.GetChildCount(root);
    for (int i = 0; i < count; ++i) {
        OrkaGUIToolkit::CGenericDS::Node views = ds.GetChild(root, i);
        if (ds.GetName(views) != QLatin1String(kViews))
            continue;
        // The record is appended first and filled through a reference, which stays valid because
        // the list does not grow again in this pass.
        records.append(CClientReaderProperty());
        CClientReaderProperty& record = records.last();
        record.m_screen = ReadInt(ds, views, "Screen", "-1");
        record.m_currentIndex = ReadInt(ds, views, "CurrentIndex", "-1");
        // Any value but 0 means full screen, so a missing attribute, read as -1, does too.
        record.m_fullScreen = ReadInt(ds, views, "WindowFullScreen", "-1") != 0;
        record.m_x = ReadInt(ds, views, "X", "-1");
        record.m_y = ReadInt(ds, views, "Y", "-1");
        // The Y of a window below its screen (a screen gone or smaller) is reset.
        int screen = qMin(record.m_screen, screens.geometries.size() - 1);
        // The number was capped at the last screen: 3 becomes 1 when there are two. It is negative
        // when the attribute was missing or no screens were passed, and the primary is used then.
        if (screen < 0)
            screen = screens.primary;
        // On a screen 1080 high, a Y of 1080 becomes 0 while 1079 stays; a negative Y is left
        // alone.
        if (record.m_y >= screens.Geometry(screen).height())
            record.m_y = 0;
        // A missing size reads as 0 here, not -1. With both missing the window is null, and
        // CheckRecordScreen sends it to the origin.
        record.m_width = ReadInt(ds, views, "Width", "");
        record.m_height = ReadInt(ds, views, "Height", "");

        // Each child counts as a page whatever its element name, so another kind of child without
        // FrameID would make the load fail.
        const int pages = ds.GetChildCount(views);
        for (int p = 0; p < pages; ++p) {
            OrkaGUIToolkit::CGenericDS::Node view = ds.GetChild(views, p);
            PageId page;
            page.frameId = ds.GetAttribute(view, QStringLiteral("FrameID"));
            page.pluginPid = ds.GetAttribute(view, QStringLiteral("PluginPID"));
            if (page.frameId.isEmpty())
                return false;
            record.m_views.append(page);
            loaded = true;
        }
    }
    return loaded;
}

void CheckRecordScreen(CClientReaderProperty& record, const ScreenLayout& screens)
{
    const QRect window(QPoint(record.m_x, record.m_y), QSize(record.m_width, record.m_height));
    // Any overlap is enough. On a screen covering x 0 to 1919, a window at x 1900 keeps 20 columns
    // visible and stays, while one at 1920 is moved. A screen number that no longer exists is
    // tested against the primary screen, and a record that passes keeps its old number.
    if (!screens.Geometry(record.m_screen).intersected(window).isValid()) {
        record.m_x = 0;
        record.m_y = 0;
        record.m_screen = 0;
    }
}

// A file that cannot be loaded gives an empty map. When a name occurs twice, the later valid width
// replaces the earlier one.
SideWidths LoadSideWidths(const QString& path)
{
    SideWidths sides;
    OrkaGUIToolkit::CGenericDS ds;
    OrkaGUIToolkit::CGenericDS::Node root = nullptr;
    if (!LoadRoot(ds, path, root))
        return sides;
    const int count = ds.GetChildCount(root);
    for (int i = 0; i < count; ++i) {
        OrkaGUIToolkit::CGenericDS::Node side = ds.GetChild(root, i);
        if (ds.GetName(side) != QLatin1String(kSideColumn))
            continue;
        const QString name = ds.GetAttribute(side, QStringLiteral("Name"));
        bool number = false;
        const int width = ds.GetAttribute(side, QStringLiteral("Width")).toInt(&number);
        if (!name.isEmpty() && number && width > 0)
            sides.insert(name, width);
    }
    return sides;
}

// The whole document is built in memory and reaches the disk in the single SaveXML call at the
// end.
bool SaveRestoreRecords(const QString& path, const QList<RestoreFrameValues>& frames, const SideWidths& sides,
                        int* error)
{
    OrkaGUIToolkit::CGenericDS ds;
    OrkaGUIToolkit::CGenericDS::Node root = ds.CreateDocument(QLatin1String(kRoot));
    if (root == nullptr)
        return true;
    for (const RestoreFrameValues& frame : frames) {
        OrkaGUIToolkit::CGenericDS::Node views = ds.AddChild(root, QLatin1String(kViews));
        ds.SetAttribute(views, QStringLiteral("Screen"), QString::number(frame.screen));
        ds.SetAttribute(views, QStringLiteral("CurrentIndex"), QString::number(frame.currentIndex));
        ds.SetAttribute(views, QStringLiteral("WindowFullScreen"), frame.fullScreen ? "1" : "0");
        ds.SetAttribute(views, QStringLiteral("X"), QString::number(frame.pos.x()));
        ds.SetAttribute(views, QStringLiteral("Y"), QString::number(frame.pos.y()));
        ds.SetAttribute(views, QStringLiteral("Width"), QString::number(frame.size.width()));
        ds.SetAttribute(views, QStringLiteral("Height"), QString::number(frame.size.height()));
        for (const PageId& page : frame.views) {
            OrkaGUIToolkit::CGenericDS::Node view = ds.AddChild(views, QLatin1String(kView));
            ds.SetAttribute(view, QStringLiteral("FrameID"), page.frameId);
            ds.SetAttribute(view, QStringLiteral("PluginPID"), page.pluginPid);
        }
    }
    for (auto side = sides.cbegin(); side != sides.cend(); ++side) {
        OrkaGUIToolkit::CGenericDS::Node node = ds.AddChild(root, QLatin1String(kSideColumn));
        ds.SetAttribute(node, QStringLiteral("Name"), side.key());
        ds.SetAttribute(node, QStringLiteral("Width"), QString::number(side.value()));
    }
    return ds.SaveXML(path, error);
}

// Returns a pointer into the list so that callers edit the record in place; it must not be kept
// across adding or removing frames.
CClientWriterProperty* CClientLiveRecords::First(int frameId)
{
    for (CClientWriterProperty& record : m_records) {
        if (record.frameId == frameId)
            return &record;
    }
    return nullptr;
}

// The ID is not checked for duplicates, and lookups by ID return the first match. The object
// pointers are stored as given, and the record never deletes them.
void CClientLiveRecords::AddFrame(int frameId, QObject* frame, QObject* window)
{
    CClientWriterProperty record;
    record.frameId = frameId;
    record.frame = frame;
    record.window = window;
    m_records.append(record);
}

void CClientLiveRecords::RemoveFrame(int frameId)
{
    for (int i = 0; i < m_records.size(); ++i) {
        if (m_records.at(i).frameId == frameId) {
            m_records.removeAt(i);
            return;
        }
    }
}

QObject* CClientLiveRecords::GetFrame(int frameId) const
{
    for (const CClientWriterProperty& record : m_records) {
        if (record.frameId == frameId)
            return record.frame;
    }
    return nullptr;
}

// Gives -1 when no frame holds the page.
int CClientLiveRecords::FindFrameOfView(const PageId& page) const
{
    for (const CClientWriterProperty& record : m_records) {
        if (record.views.contains(page))
            return record.frameId;
    }
    return -1;
}

void CClientLiveRecords::AddView(int frameId, int index, const PageId& page)
{
    for (CClientWriterProperty& record : m_records) {
        record.views.removeAll(page);
        if (record.frameId == frameId) {
            // The index is clamped after the page has left this list. With pages A, B, C, adding A
            // at 3 first leaves two pages, so the index becomes 2 and the order B, C, A.
            record.views.insert(qBound(0, index, record.views.size()), page);
            return;
        }
    }
}

void CClientLiveRecords::RemoveView(int frameId, const PageId& page)
{
    if (CClientWriterProperty* record = First(frameId))
        record->views.removeOne(page);
}

// AddView, RemoveView and MoveView leave currentIndex as it is; this method alone sets it on a
// registered record, from the page's place at the time of the call.
void CClientLiveRecords::SetCurrentView(int frameId, const PageId& page)
{
    for (CClientWriterProperty& record : m_records) {
        if (record.frameId != frameId)
            continue;
        // A page the frame does not hold gives -1, and the old index is kept.
        const int at = record.views.lastIndexOf(page);
        if (at >= 0)
            record.currentIndex = at;
    }
}

void CClientLiveRecords::MoveView(int frameId, int from, int to)
{
    CClientWriterProperty* record = First(frameId);
    // QList::move needs both positions to exist, so an unknown frame or a position out of range
    // changes nothing.
    if (record == nullptr || from < 0 || to < 0 || from >= record->views.size() || to >= record->views.size())
        return;
    record->views.move(from, to);
}

} // namespace Orka6300
