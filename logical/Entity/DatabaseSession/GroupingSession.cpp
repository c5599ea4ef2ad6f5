/*
 * Stores the groups and the order of what is in them. A place is the index in a list of IDs,
 * written to the Sequence column one row at a time, so the functions that reorder, and the delete
 * that also takes a group's elements, run in a savepoint. The helpers they call return at the
 * first refused statement and leave it to that savepoint to take back the rows already written.
 * Single-row changes go through the connection's Write without one.
 */
#include "logical/Entity/DatabaseSession/GroupingSession.h"

#include "logical/Common/SessionUtil.h"

namespace orka6300 {
namespace GroupingSession {

using namespace SessionUtil;

// Groups are appended in the order of their Sequence; a failed query leaves the vector as it was.
void Query(std::vector<GroupingInfo>& groups)
{
    Recordset rs;
    if (!GetEntityDBConn()->Execute("SELECT * FROM Grouping ORDER BY Sequence", rs))
        return;
    while (!rs.IsEOF()) {
        GroupingInfo info;
        info.ID = rs.GetIntField(0);
        CopyToRowField(info.Name, rs.GetStringField(1));
        info.Sequence = rs.GetIntField(2);
        groups.push_back(info);
        rs.MoveNext();
    }
}

int GetMaxID() { return SessionUtil::GetMaxID(GetEntityDBConn(), "Grouping"); }

// Stores no place: group.Sequence is not written and the row takes the column's default. The
// overload with an order sets the places too.
StoreResult Insert(const GroupingInfo& group)
{
    return GetEntityDBConn()->Write("INSERT INTO Grouping (ID, Name) VALUES (?, ?) ",
                                    Params{group.ID, FieldText(group.Name)});
}

namespace {

// Each group of order gets its place in it as its sequence.
StoreResult WriteOrder(CBaseDBConn* conn, const std::vector<int>& order)
{
    // With order {7, 3, 9}, group 7 gets 0, group 3 gets 1 and group 9 gets 2. An empty order
    // writes nothing and succeeds.
    for (std::size_t i = 0; i < order.size(); ++i)
        if (StoreResult written =
                conn->Execute("UPDATE Grouping Set Sequence = ? WHERE ID = ? ", Params{static_cast<int>(i), order[i]});
            !written)
            return written;
    return StoreResult();
}

} // namespace

StoreResult Insert(const GroupingInfo& group, const std::vector<int>& order)
{
    CBaseDBConn* conn = GetEntityDBConn();
    return InSavepoint(conn, "AddGroup", [&] {
        // The row has to be there before the order is written: an UPDATE for an ID without a row
        // changes nothing, and the new group would keep the default place.
        if (StoreResult inserted = conn->Execute("INSERT INTO Grouping (ID, Name) VALUES (?, ?) ",
                                                 Params{group.ID, FieldText(group.Name)});
            !inserted)
            return inserted;
        return WriteOrder(conn, order);
    });
}

StoreResult UpdateName(const std::string& name, int id)
{
    return GetEntityDBConn()->Write("UPDATE Grouping Set Name = ? WHERE ID = ? ", Params{CutUtf8Bytes(name, 64), id});
}

StoreResult UpdateSequence(int sequence, int id)
{
    return GetEntityDBConn()->Write("UPDATE Grouping Set Sequence = ? WHERE ID = ? ", Params{sequence, id});
}

StoreResult UpdateOrder(const std::vector<int>& order)
{
    CBaseDBConn* conn = GetEntityDBConn();
    return InSavepoint(conn, "MoveGroup", [&] { return WriteOrder(conn, order); });
}

StoreResult Delete(int id)
{
    CBaseDBConn* conn = GetEntityDBConn();
    return InSavepoint(conn, "DeleteGroup", [conn, id] {
        // The elements go before their group, so that no step leaves a row whose GroupID names a
        // group already deleted.
        return ExecuteAll(conn, {{"DELETE FROM Camera WHERE GroupID = ? ", Params{id}},
                                 {"DELETE FROM AlarmInputNode WHERE GroupID = ? ", Params{id}},
                                 {"DELETE FROM DecodeOutputNode WHERE GroupID = ? ", Params{id}},
                                 {"DELETE FROM Grouping WHERE ID = ? ", Params{id}}});
    });
}

namespace {

// Each row of the table named in ids gets its place in it as its sequence.
StoreResult WriteSequences(CBaseDBConn* conn, const char* table, const std::vector<int>& ids)
{
    // A placeholder can stand for a value but not for a table, so the name is joined into the
    // text. It must be a fixed name, as the three literals in UpdateOrders are.
    const std::string sql = std::string("UPDATE ") + table + " Set Sequence = ? WHERE ID = ? ";
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (StoreResult written = conn->Execute(sql, Params{static_cast<int>(i), ids[i]}); !written)
            return written;
    return StoreResult();
}

} // namespace

StoreResult UpdateOrders(const std::vector<GroupOrder>& groups)
{
    CBaseDBConn* conn = GetEntityDBConn();
    return InSavepoint(conn, "GroupOrders", [&] {
        StoreResult written;
        // A new StoreResult counts as success, which lets the loop start; after a refusal the
        // remaining steps and groups are skipped and that result is returned. Each list counts
        // from 0 on its own: a group with sequence 1 and cameras {12, 10} gets place 1, camera 12
        // gets 0 and camera 10 gets 1.
        for (auto group = groups.begin(); written && group != groups.end(); ++group) {
            written =
                conn->Execute("UPDATE Grouping Set Sequence = ? WHERE ID = ? ", Params{group->sequence, group->id});
            if (written)
                written = WriteSequences(conn, "Camera", group->cameras);
            if (written)
                written = WriteSequences(conn, "AlarmInputNode", group->alarmInputs);
            if (written)
                written = WriteSequences(conn, "DecodeOutputNode", group->decodeOutputs);
        }
        return written;
    });
}

StoreResult BeginTransaction() { return GetEntityDBConn()->BeginTransaction(); }

StoreResult CommitTransaction() { return GetEntityDBConn()->CommitTransaction(); }

} // namespace GroupingSession
} // namespace orka6300
