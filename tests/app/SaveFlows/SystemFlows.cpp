// The system saves of the table.

#include "SaveFlowTable.h"

namespace saveflows {

std::vector<SaveFlow> SystemFlows() { return {}; }

} // namespace saveflows
