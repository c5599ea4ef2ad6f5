#pragma once

// The AlarmInputNode and DecodeOutputNode tables have the same columns but for
// the name of the absolute ID (ID, GroupID, Name, Abs...ID, PID, IsSubsystem,
// Sequence), so their sessions share these statements.

#include <string>
#include <vector>

#include "logical/Common/RowField.h"
#include "logical/Common/SessionUtil.h"

namespace orka6300 {

template <class Info>
struct NodeTable
{
    const char *table;
    const char *absIDColumn;
    int Info::*absID;

    void Query(std::vector<Info> &nodes, int groupID) const
    {
        SessionUtil::Recordset rs;
        GetEntityDBConn()->Execute(std::string("SELECT * FROM ") + table + " WHERE GroupID = ? ORDER BY Sequence ",
                                   rs, SessionUtil::Params{Sqlite3DO::CSQLite3Param(groupID)});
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

    int GetMaxID() const { return SessionUtil::GetMaxID(GetEntityDBConn(), table); }

    // Sequence is left to the column's default.
    void Insert(const Info &node) const
    {
        GetEntityDBConn()->Execute(std::string("INSERT INTO ") + table + " (ID, GroupID, Name, " + absIDColumn +
                                       ", PID, IsSubsystem) VALUES (?, ?, ?, ?, ?, ?) ",
                                   SessionUtil::Params{node.ID, node.GroupID, FieldText(node.Name), node.*absID,
                                                       FieldText(node.PID), node.IsSubsystem ? 1 : 0});
    }

    void UpdateName(const std::string &name, int id) const
    {
        UpdateColumn("Name", CutUtf8Bytes(name, 128), id);
    }

    void UpdateGroupID(int groupID, int id) const { UpdateColumn("GroupID", groupID, id); }

    void UpdateSequence(int sequence, int id) const { UpdateColumn("Sequence", sequence, id); }

    void Delete(int id) const
    {
        GetEntityDBConn()->Execute(std::string("DELETE FROM ") + table + " WHERE ID = ? ", SessionUtil::Params{Sqlite3DO::CSQLite3Param(id)});
    }

private:
    void UpdateColumn(const char *column, Sqlite3DO::CSQLite3Param value, int id) const
    {
        GetEntityDBConn()->Execute(std::string("UPDATE ") + table + " Set " + column + " = ? WHERE ID = ? ",
                                   SessionUtil::Params{std::move(value), id});
    }
};

} // namespace orka6300
