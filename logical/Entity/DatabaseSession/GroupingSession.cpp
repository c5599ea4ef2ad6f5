#include "logical/Entity/DatabaseSession/GroupingSession.h"

#include "logical/Common/SessionUtil.h"

namespace orka6300 {
namespace GroupingSession {

using namespace SessionUtil;

void Query(std::vector<GroupingInfo>& groups)
{
    Recordset rs;
    GetEntityDBConn()->Execute("SELECT * FROM Grouping ORDER BY Sequence", rs);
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

bool Insert(const GroupingInfo& group)
{
    return GetEntityDBConn()->Execute("INSERT INTO Grouping (ID, Name) VALUES (?, ?) ",
                                      Params{group.ID, FieldText(group.Name)});
}

bool UpdateName(const std::string& name, int id)
{
    return GetEntityDBConn()->Execute("UPDATE Grouping Set Name = ? WHERE ID = ? ", Params{CutUtf8Bytes(name, 64), id});
}

void UpdateSequence(int sequence, int id)
{
    GetEntityDBConn()->Execute("UPDATE Grouping Set Sequence = ? WHERE ID = ? ", Params{sequence, id});
}

bool Delete(int id)
{
    CBaseDBConn* conn = GetEntityDBConn();
    return InSavepoint(conn, "DeleteGroup", [conn, id] {
        return conn->Execute("DELETE FROM Camera WHERE GroupID = ? ", Params{id}) &&
               conn->Execute("DELETE FROM AlarmInputNode WHERE GroupID = ? ", Params{id}) &&
               conn->Execute("DELETE FROM DecodeOutputNode WHERE GroupID = ? ", Params{id}) &&
               conn->Execute("DELETE FROM Grouping WHERE ID = ? ", Params{id});
    });
}

void BeginTransaction() { GetEntityDBConn()->BeginTransaction(); }

void CommitTransaction() { GetEntityDBConn()->CommitTransaction(); }

} // namespace GroupingSession
} // namespace orka6300
