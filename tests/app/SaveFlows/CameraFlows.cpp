// The camera saves of the table.

#include "SaveFlowTable.h"

namespace saveflows {

std::vector<SaveFlow> CameraFlows() { return {}; }

} // namespace saveflows
