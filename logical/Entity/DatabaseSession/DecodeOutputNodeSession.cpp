/*
 * Reads and writes the rows of the DecodeOutputNode table, each function running its own statement
 * on the entity database connection. A node is inserted without its place in the group, which
 * UpdateSequence writes separately and Query sorts by. BeginTransaction and CommitTransaction let
 * a caller put several writes together.
 */
#include "logical/Entity/DatabaseSession/DecodeOutputNodeSession.h"

#include "logical/Common/SessionUtil.h"

namespace orka6300 {
namespace DecodeOutputNodeSession {

using namespace SessionUtil;

void Query(std::vector<DecodeOutputNodeInfo> &nodes, int groupID)
{
    Recordset rs;
    GetEntityDBConn()->Execute("SELECT * FROM DecodeOutputNode WHERE GroupID = ? ORDER BY Sequence ", rs, Params{groupID});
    // The positions 0 to 6 follow the table's column order, since the statement selects every
    // column without naming them. Nodes are added after those the vector already holds.
    while (!rs.IsEOF()) {
        DecodeOutputNodeInfo info;
        info.ID = rs.GetIntField(0);
        info.GroupID = rs.GetIntField(1);
        CopyToFixed129(info.Name, rs.GetStringField(2));
        info.AbsDecodeOutputID = rs.GetIntField(3);
        CopyToFixed513(info.PID, rs.GetStringField(4));
        info.IsSubsystem = rs.GetIntField(5) != 0;
        info.Sequence = rs.GetIntField(6);
        nodes.push_back(info);
        rs.MoveNext();
    }
}

int GetMaxID()
{
    return SessionUtil::GetMaxID(GetEntityDBConn(), "DecodeOutputNode");
}

void Insert(const DecodeOutputNodeInfo &node)
{
    // Sequence is not among the columns, so node.Sequence is not stored and the row takes the
    // column's default.
    GetEntityDBConn()->Execute(
        "INSERT INTO DecodeOutputNode (ID, GroupID, Name, AbsDecodeOutputID, PID, IsSubsystem) VALUES (?, ?, ?, ?, ?, ?) ",
        Params{node.ID, node.GroupID, FieldText(node.Name), node.AbsDecodeOutputID, FieldText(node.PID),
               node.IsSubsystem ? 1 : 0});
}

void UpdateName(const std::string &name, int id)
{
    // Cut to 128 bytes, to fit the 129 of the helper Query copies the name with.
    GetEntityDBConn()->Execute("UPDATE DecodeOutputNode Set Name = ? WHERE ID = ? ", Params{CutUtf8Bytes(name, 128), id});
}

void UpdateGroupID(int groupID, int id)
{
    GetEntityDBConn()->Execute("UPDATE DecodeOutputNode Set GroupID = ? WHERE ID = ? ", Params{groupID, id});
}

void UpdateSequence(int sequence, int id)
{
    GetEntityDBConn()->Execute("UPDATE DecodeOutputNode Set Sequence = ? WHERE ID = ? ", Params{sequence, id});
}

void Delete(int id)
{
    GetEntityDBConn()->Execute("DELETE FROM DecodeOutputNode WHERE ID = ? ", Params{id});
}

void BeginTransaction()
{
    GetEntityDBConn()->BeginTransaction();
}

void CommitTransaction()
{
    GetEntityDBConn()->CommitTransaction();
}

} // namespace DecodeOutputNodeSession
} // namespace orka6300
