/*
 * Forwards the reads and writes of the AlarmInputNode table to one constant object, kTable, which
 * knows the table and its absolute ID column. The two transaction calls go past it, straight to
 * the entity database connection.
 */
#include "logical/Entity/DatabaseSession/AlarmInputNodeSession.h"

#include "logical/Entity/DatabaseSession/NodeTable.h"

namespace orka6300 {
namespace AlarmInputNodeSession {

namespace {
// The column's name and the member pointer belong together: the pointer picks the int of the
// record that goes with that column.
const NodeTable<AlarmInputNodeInfo> kTable{"AlarmInputNode", "AbsAlarmInputID",
                                           &AlarmInputNodeInfo::AbsAlarmInputID};
} // namespace

void Query(std::vector<AlarmInputNodeInfo> &nodes, int groupID)
{
    kTable.Query(nodes, groupID);
}

int GetMaxID()
{
    return kTable.GetMaxID();
}

void Insert(const AlarmInputNodeInfo &node)
{
    kTable.Insert(node);
}

void UpdateName(const std::string &name, int id)
{
    kTable.UpdateName(name, id);
}

void UpdateGroupID(int groupID, int id)
{
    kTable.UpdateGroupID(groupID, id);
}

void UpdateSequence(int sequence, int id)
{
    kTable.UpdateSequence(sequence, id);
}

void Delete(int id)
{
    kTable.Delete(id);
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
