/*
 * Gives NodeSession the names and the record member of the AlarmInputNode table; NodeColumns is
 * only declared in general, so the alias needs this specialisation.
 */
#pragma once

#include "logical/Entity/DatabaseSession/NodeTable.h"

namespace orka6300 {

template <>
struct NodeColumns<AlarmInputNodeInfo>
{
    static constexpr const char* table = "AlarmInputNode";
    static constexpr const char* absIDColumn = "AbsAlarmInputID";
    static constexpr int AlarmInputNodeInfo::*absID = &AlarmInputNodeInfo::AbsAlarmInputID;
};

using AlarmInputNodeSession = NodeSession<AlarmInputNodeInfo>;

} // namespace orka6300
