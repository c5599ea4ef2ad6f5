/*
 * Stores views as rows of the ViewInfo table, with the camera positions folded into one text
 * column. Writes send the list through JoinedPositions, which limits its length before
 * JoinCameraIDs turns it into text; Query reverses that with SplitCameraIDs. Each update changes a
 * single column, so a caller that changes several as a unit puts the transaction calls around
 * them.
 */
#include "logical/Entity/DatabaseSession/ViewInfoSession.h"

#include "CapabilitySet/StringConvert.h"
#include "logical/Common/SessionUtil.h"

namespace orka6300 {
namespace ViewInfoSession {

using namespace SessionUtil;

namespace {

// Entries 0 to 63 of the list; a shorter list is not read past its end.
std::string JoinedPositions(const std::vector<int>& cameraIDs)
{
    // The shorter length wins, since begin() + count must not pass the end: 10 entries give 10,
    // and 80 give kCameraCount.
    const std::size_t count =
        cameraIDs.size() < ViewInfoStruct::kCameraCount ? cameraIDs.size() : ViewInfoStruct::kCameraCount;
    std::string text;
    JoinCameraIDs(text, std::vector<int>(cameraIDs.begin(), cameraIDs.begin() + count), ',');
    return text;
}

} // namespace

// Appends to views without clearing it; a failed query adds nothing and is not reported.
void Query(std::vector<ViewInfoStruct>& views)
{
    Recordset rs;
    if (!GetEntityDBConn()->Execute("SELECT * FROM ViewInfo ", rs))
        return;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        ViewInfoStruct info;
        info.ID = rs.GetIntField(0);
        info.Name = rs.GetStringField(1);
        info.ViewType = rs.GetIntField(2);
        info.SplitType = rs.GetIntField(3);
        SplitCameraIDs(info.CameraIDs, rs.GetStringField(4), ',');
        views.push_back(info);
    }
}

int GetMaxID() { return SessionUtil::GetMaxID(GetEntityDBConn(), "ViewInfo"); }

StoreResult Insert(const ViewInfoStruct& view)
{
    return GetEntityDBConn()->Write(
        "INSERT INTO ViewInfo (ID, Name, ViewType, SplitType, CameraIDs) VALUES (?, ?, ?, ?, ?) ",
        Params{view.ID, Bounded(view.Name, 64), view.ViewType, view.SplitType, JoinedPositions(view.CameraIDs)});
}

StoreResult UpdateName(const std::string& name, int id)
{
    return GetEntityDBConn()->Write("UPDATE ViewInfo SET Name = ? WHERE ID = ?;", Params{Bounded(name, 64), id});
}

StoreResult UpdateViewType(int viewType, int id)
{
    return GetEntityDBConn()->Write("UPDATE ViewInfo SET ViewType = ? WHERE ID = ?;", Params{viewType, id});
}

StoreResult UpdateSplitType(int splitType, int id)
{
    return GetEntityDBConn()->Write("UPDATE ViewInfo SET SplitType = ? WHERE ID = ?;", Params{splitType, id});
}

StoreResult UpdateCameraIDs(const std::vector<int>& cameraIDs, int id)
{
    return GetEntityDBConn()->Write("UPDATE ViewInfo SET CameraIDs = ? WHERE ID = ?;",
                                    Params{JoinedPositions(cameraIDs), id});
}

StoreResult Delete(int id) { return GetEntityDBConn()->Write("DELETE FROM ViewInfo WHERE ID = ? ", Params{id}); }

StoreResult BeginTransaction() { return GetEntityDBConn()->BeginTransaction(); }

StoreResult CommitTransaction() { return GetEntityDBConn()->CommitTransaction(); }

// Replaces the target's contents. For '5,,7,' the piece from 0 to 1 gives 5, the empty one at 2 is
// skipped, the piece from 3 to 4 gives 7, and start 5 equals the size and ends the loop.
void SplitCameraIDs(std::vector<int>& cameraIDs, const std::string& text, char separator)
{
    cameraIDs.clear();
    std::string::size_type start = 0;
    while (start < text.size()) {
        std::string::size_type end = text.find(separator, start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            cameraIDs.push_back(static_cast<int>(CapabilitySet::StringToInt(text.substr(start, end - start))));
        // After a last piece without a separator, end is the text's size, so start passes it and
        // the loop stops.
        start = end + 1;
    }
}

void JoinCameraIDs(std::string& text, const std::vector<int>& cameraIDs, char separator)
{
    text.clear();
    // Three characters an entry is only a starting size; longer numbers make the string grow.
    text.reserve(cameraIDs.size() * 3);
    for (std::size_t i = 0; i < cameraIDs.size(); ++i) {
        // The separator goes before each entry but the first, so 5 and 7 give '5,7' with nothing
        // trailing. Each entry yields a number, so no position is lost when the text is split
        // again.
        if (i)
            text += separator;
        text += CapabilitySet::IntToString(cameraIDs[i]);
    }
}

} // namespace ViewInfoSession
} // namespace orka6300
