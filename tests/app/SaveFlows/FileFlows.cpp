// The file saves of the table.

#include "SaveFlowTable.h"

namespace saveflows {

std::vector<SaveFlow> FileFlows() { return {}; }

} // namespace saveflows
