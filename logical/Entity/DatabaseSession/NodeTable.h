#pragma once

// The AlarmInputNode and DecodeOutputNode tables have the same columns but for
// the name of the absolute ID (ID, GroupID, Name, Abs...ID, PID, IsSubsystem,
// Sequence), so their sessions are one template, NodeSession<Info>, over the
// table's NodeColumns<Info>.

#include <string>
#include <vector>

#include "logical/Common/EntityDBStruct.h"
#include "logical/Common/RowField.h"
#include "logical/Common/SessionUtil.h"

namespace orka6300 {

// Specialised by each node table: its name, the name of its absolute ID
// column and the record's member for it.
template <class Info>
struct NodeColumns;

template <class Info>
struct NodeSession
{
    static constexpr const char* table = NodeColumns<Info>::table;
    static constexpr const char* absIDColumn = NodeColumns<Info>::absIDColumn;
    static constexpr int Info::*absID = NodeColumns<Info>::absID;

    static void Query(std::vector<Info>& nodes, int groupID)
    {
        SessionUtil::Recordset rs;
        if (!GetEntityDBConn()->Execute(std::string("SELECT * FROM ") + table + " WHERE GroupID = ? ORDER BY Sequence ",
                                        rs, SessionUtil::Params{Sqlite3DO::CSQLite3Param(groupID)}))
            return;
        ReadRows(rs, nodes);
    }

    // Every group's nodes, by group, each group's in its order.
    static void QueryAll(std::vector<Info>& nodes)
    {
        SessionUtil::Recordset rs;
        if (!GetEntityDBConn()->Execute(std::string("SELECT * FROM ") + table + " ORDER BY GroupID, Sequence ", rs))
            return;
        ReadRows(rs, nodes);
    }

    // 0 for an empty table, -1 when the query failed.
    static int GetMaxID() { return SessionUtil::GetMaxID(GetEntityDBConn(), table); }

    // The writes: refused with the store's error. A node without a place
    // (Sequence below 0) is left to the column's default, after the placed ones.
    [[nodiscard]] static StoreResult Insert(const Info& node)
    {
        SessionUtil::Params params{node.ID,     node.GroupID,        FieldText(node.Name),
                                   node.*absID, FieldText(node.PID), node.IsSubsystem ? 1 : 0};
        if (node.Sequence >= 0)
            params.emplace_back(node.Sequence);
        return GetEntityDBConn()->Write(std::string("INSERT INTO ") + table + " (ID, GroupID, Name, " + absIDColumn +
                                            ", PID, IsSubsystem" + (node.Sequence >= 0 ? ", Sequence" : "") +
                                            ") VALUES (?, ?, ?, ?, ?, ?" + (node.Sequence >= 0 ? ", ?" : "") + ") ",
                                        params);
    }

    [[nodiscard]] static StoreResult UpdateName(const std::string& name, int id)
    {
        return UpdateColumn("Name", CutUtf8Bytes(name, 128), id);
    }

    [[nodiscard]] static StoreResult UpdateGroupID(int groupID, int id) { return UpdateColumn("GroupID", groupID, id); }

    [[nodiscard]] static StoreResult UpdateSequence(int sequence, int id)
    {
        return UpdateColumn("Sequence", sequence, id);
    }

    [[nodiscard]] static StoreResult Delete(int id)
    {
        return GetEntityDBConn()->Write(std::string("DELETE FROM ") + table + " WHERE ID = ? ",
                                        SessionUtil::Params{Sqlite3DO::CSQLite3Param(id)});
    }

private:
    static void ReadRows(SessionUtil::Recordset& rs, std::vector<Info>& nodes)
    {
        while (!rs.IsEOF()) {
            Info info;
            info.ID = rs.GetIntField(0);
            info.GroupID = rs.GetIntField(1);
            CopyToFixed129(info.Name, rs.GetStringField(2));
            info.*absID = rs.GetIntField(3);
            CopyToFixed513(info.PID, rs.GetStringField(4));
            info.IsSubsystem = rs.GetIntField(5) != 0;
            info.Sequence = rs.GetIntField(6);
            nodes.push_back(info);
            rs.MoveNext();
        }
    }

    static StoreResult UpdateColumn(const char* column, Sqlite3DO::CSQLite3Param value, int id)
    {
        return GetEntityDBConn()->Write(std::string("UPDATE ") + table + " Set " + column + " = ? WHERE ID = ? ",
                                        SessionUtil::Params{std::move(value), id});
    }
};

} // namespace orka6300
