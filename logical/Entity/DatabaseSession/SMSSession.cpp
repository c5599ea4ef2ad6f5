/*
 * Reads and writes the rows of the SMS table, the servers that cameras refer to by their SMSID.
 * Inserting and updating take one statement each, but deleting a server also touches the Camera
 * table, so it runs both statements in one savepoint.
 */
#include "logical/Entity/DatabaseSession/SMSSession.h"

#include "logical/Common/SessionUtil.h"

namespace orka6300 {
namespace SMSSession {

using namespace SessionUtil;

void Query(std::vector<SMSInfo>& servers)
{
    Recordset rs;
    if (!GetEntityDBConn()->Execute("SELECT * FROM SMS ", rs))
        return;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        SMSInfo info;
        info.ID = rs.GetIntField(0);
        CopyToRowField(info.Name, rs.GetStringField(1));
        CopyToRowField(info.Address, rs.GetStringField(2));
        // The record holds the port in 16 bits and the row as an int. Both writes widen it from 16
        // bits, so what they store comes through this cast unchanged.
        info.Port = static_cast<std::uint16_t>(rs.GetIntField(3));
        info.Protocol = rs.GetIntField(4);
        servers.push_back(info);
    }
}

int GetMaxID() { return SessionUtil::GetMaxID(GetEntityDBConn(), "SMS"); }

StoreResult Insert(const SMSInfo& server)
{
    return GetEntityDBConn()->Write("INSERT INTO SMS (ID, Name, Address, Port, Protocol) VALUES (?, ?, ?, ?, ?) ",
                                    Params{server.ID, FieldText(server.Name), FieldText(server.Address),
                                           static_cast<int>(server.Port), server.Protocol});
}

StoreResult Update(const std::string& name, const std::string& address, std::uint16_t port, int protocol, int id)
{
    // The protocol goes in as the text of its digits, as it always has.
    return GetEntityDBConn()->Write("UPDATE SMS SET Name = ?, Address = ?, Port = ?, Protocol = ? WHERE ID = ? ",
                                    Params{CutUtf8Bytes(name, 64), CutUtf8Bytes(address, 64), static_cast<int>(port),
                                           std::to_string(protocol), id});
}

// Goes through the overload above, so the name and address of a record are cut to 64 bytes too.
StoreResult Update(const SMSInfo& server)
{
    return Update(FieldText(server.Name), FieldText(server.Address), server.Port, server.Protocol, server.ID);
}

StoreResult Delete(int id)
{
    CBaseDBConn* conn = GetEntityDBConn();
    return InSavepoint(conn, "DeleteSMS", [conn, id] {
        // Cameras on this server are set to -1, the value CameraSettings starts with, before the
        // row goes, so none is left naming a deleted server. This changes the store only;
        // CCamera::ForgetSMS does it for a camera in memory.
        return ExecuteAll(conn, {{"UPDATE Camera SET SMSID = -1 WHERE SMSID = ? ", Params{id}},
                                 {"DELETE FROM SMS WHERE ID = ? ", Params{id}}});
    });
}

} // namespace SMSSession
} // namespace orka6300
