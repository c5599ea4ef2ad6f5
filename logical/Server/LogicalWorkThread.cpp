/*
 * Builds the shared work loop as a function-local static, constructed once even when first calls
 * coincide.
 */
#include "logical/Server/LogicalWorkThread.h"

namespace orka6300 {

CLogicalWorkThread* GetLogicalWorkThread()
{
    static CLogicalWorkThread thread;
    return &thread;
}

} // namespace orka6300
