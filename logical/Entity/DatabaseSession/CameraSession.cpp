/*
 * Reads and writes the rows of the Camera table. Both queries hand their recordset to ReadRows,
 * which turns each row into a CameraInfo, while each write binds its values to one statement and
 * returns the store's answer. InOneWrite puts several of these writes in one savepoint. Nothing is
 * kept between calls: each asks GetEntityDBConn for the connection.
 */
#include "logical/Entity/DatabaseSession/CameraSession.h"

#include "logical/Common/SessionUtil.h"

namespace orka6300 {
namespace CameraSession {

using namespace SessionUtil;

namespace {

// Fields are read by position from a SELECT *, so the numbers 0 to 9 follow the order of the
// table's columns; a column put in between would shift those after it. Insert names its columns
// and does not depend on that order.
void ReadRows(Recordset& rs, std::vector<CameraInfo>& cameras)
{
    while (!rs.IsEOF()) {
        CameraInfo info;
        info.ID = rs.GetIntField(0);
        info.GroupID = rs.GetIntField(1);
        CopyToFixed129(info.Name, rs.GetStringField(2));
        info.ChannelID = rs.GetIntField(3);
        CopyToFixed513(info.PID, rs.GetStringField(4));
        info.IsSubsystem = rs.GetIntField(5) != 0;
        info.StreamType = rs.GetIntField(6);
        info.ProtocolType = rs.GetIntField(7);
        info.SMSID = rs.GetIntField(8);
        info.Sequence = rs.GetIntField(9);
        cameras.push_back(info);
        rs.MoveNext();
    }
}

} // namespace

// Rows are appended: what cameras already holds stays, and a failed query adds nothing.
void Query(std::vector<CameraInfo>& cameras, int groupID)
{
    Recordset rs;
    if (!GetEntityDBConn()->Execute("SELECT * FROM Camera WHERE GroupID = ? ORDER BY Sequence", rs, Params{groupID}))
        return;
    ReadRows(rs, cameras);
}

void QueryAll(std::vector<CameraInfo>& cameras)
{
    Recordset rs;
    if (!GetEntityDBConn()->Execute("SELECT * FROM Camera ORDER BY GroupID, Sequence", rs))
        return;
    ReadRows(rs, cameras);
}

// The qualifier is needed: inside this namespace the plain name finds this function, which takes
// no arguments.
int GetMaxID() { return SessionUtil::GetMaxID(GetEntityDBConn(), "Camera"); }

StoreResult Insert(const CameraInfo& camera)
{
    return GetEntityDBConn()->Write(
        "INSERT INTO Camera (ID, GroupID, Name, ChannelID, PID, IsSubsystem, StreamType, ProtocolType, SMSID, "
        "Sequence) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ",
        Params{camera.ID, camera.GroupID, FieldText(camera.Name), camera.ChannelID, FieldText(camera.PID),
               camera.IsSubsystem ? 1 : 0, camera.StreamType, camera.ProtocolType, camera.SMSID, camera.Sequence});
}

StoreResult UpdateName(const std::string& name, int id)
{
    // The name is cut to 128 bytes, one less than the 129 of the helper that copies it back in
    // ReadRows.
    return GetEntityDBConn()->Write("UPDATE Camera Set Name = ? WHERE ID = ? ", Params{CutUtf8Bytes(name, 128), id});
}

StoreResult UpdateStreamType(int streamType, int id)
{
    return GetEntityDBConn()->Write("UPDATE Camera Set StreamType = ? WHERE ID = ? ", Params{streamType, id});
}

StoreResult UpdateProtocolType(int protocolType, int id)
{
    return GetEntityDBConn()->Write("UPDATE Camera Set ProtocolType = ? WHERE ID = ? ", Params{protocolType, id});
}

StoreResult UpdateSMSID(int smsID, int id)
{
    return GetEntityDBConn()->Write("UPDATE Camera Set SMSID = ? WHERE ID = ? ", Params{smsID, id});
}

StoreResult UpdateGroupID(int groupID, int id)
{
    return GetEntityDBConn()->Write("UPDATE Camera Set GroupID = ? WHERE ID = ? ", Params{groupID, id});
}

StoreResult UpdateSequence(int sequence, int id)
{
    return GetEntityDBConn()->Write("UPDATE Camera Set Sequence = ? WHERE ID = ? ", Params{sequence, id});
}

StoreResult Delete(int id) { return GetEntityDBConn()->Write("DELETE FROM Camera WHERE ID = ? ", Params{id}); }

// The work has to return the refusal it meets, as that result is what tells the savepoint that a
// write failed.
StoreResult InOneWrite(const std::function<StoreResult()>& work)
{
    return InSavepoint(GetEntityDBConn(), "CameraWrite", work);
}

} // namespace CameraSession
} // namespace orka6300
