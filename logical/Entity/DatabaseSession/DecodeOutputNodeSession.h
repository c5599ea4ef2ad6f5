/*
 * Gives NodeSession the names and the record member of the DecodeOutputNode table; the general
 * NodeColumns has no definition, so the alias needs this specialisation.
 */
#pragma once

#include "logical/Entity/DatabaseSession/NodeTable.h"

namespace orka6300 {

template <>
struct NodeColumns<DecodeOutputNodeInfo>
{
    static constexpr const char* table = "DecodeOutputNode";
    static constexpr const char* absIDColumn = "AbsDecodeOutputID";
    static constexpr int DecodeOutputNodeInfo::*absID = &DecodeOutputNodeInfo::AbsDecodeOutputID;
};

using DecodeOutputNodeSession = NodeSession<DecodeOutputNodeInfo>;

} // namespace orka6300
