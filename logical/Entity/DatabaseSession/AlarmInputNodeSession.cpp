#include "logical/Entity/DatabaseSession/AlarmInputNodeSession.h"

#include "logical/Common/SessionUtil.h"

namespace orka6300 {
namespace AlarmInputNodeSession {

using namespace SessionUtil;

void Query(std::vector<AlarmInputNodeInfo> &nodes, int groupID)
{
    Recordset rs;
    GetEntityDBConn()->Execute("SELECT * FROM AlarmInputNode WHERE GroupID = ? ORDER BY Sequence ", rs, Params{groupID});
    while (!rs.IsEOF()) {
        AlarmInputNodeInfo info;
        info.ID = rs.GetIntField(0);
        info.GroupID = rs.GetIntField(1);
        CopyToFixed129(info.Name, rs.GetStringField(2));
        info.AbsAlarmInputID = rs.GetIntField(3);
        CopyToFixed513(info.PID, rs.GetStringField(4));
        info.IsSubsystem = rs.GetIntField(5) != 0;
        info.Sequence = rs.GetIntField(6);
        nodes.push_back(info);
        rs.MoveNext();
    }
}

int GetMaxID()
{
    return SessionUtil::GetMaxID(GetEntityDBConn(), "AlarmInputNode");
}

void Insert(const AlarmInputNodeInfo &node)
{
    GetEntityDBConn()->Execute(
        "INSERT INTO AlarmInputNode (ID, GroupID, Name, AbsAlarmInputID, PID, IsSubsystem) VALUES (?, ?, ?, ?, ?, ?) ",
        Params{node.ID, node.GroupID, FieldText(node.Name), node.AbsAlarmInputID, FieldText(node.PID),
               node.IsSubsystem ? 1 : 0});
}

void UpdateName(const std::string &name, int id)
{
    GetEntityDBConn()->Execute("UPDATE AlarmInputNode Set Name = ? WHERE ID = ? ", Params{CutUtf8Bytes(name, 128), id});
}

void UpdateGroupID(int groupID, int id)
{
    GetEntityDBConn()->Execute("UPDATE AlarmInputNode Set GroupID = ? WHERE ID = ? ", Params{groupID, id});
}

void UpdateSequence(int sequence, int id)
{
    GetEntityDBConn()->Execute("UPDATE AlarmInputNode Set Sequence = ? WHERE ID = ? ", Params{sequence, id});
}

void Delete(int id)
{
    GetEntityDBConn()->Execute("DELETE FROM AlarmInputNode WHERE ID = ? ", Params{id});
}

void BeginTransaction()
{
    GetEntityDBConn()->BeginTransaction();
}

void CommitTransaction()
{
    GetEntityDBConn()->CommitTransaction();
}

} // namespace AlarmInputNodeSession
} // namespace orka6300
