/*
 * Holds one error code per thread, which stays until that thread sets another or clears it.
 */
#include "Base/Error.h"

namespace Base {
namespace Error {

namespace {
thread_local ErrorCode t_lastError;
}

void SetLastError(const ErrorCode& error) { t_lastError = error; }

void SetLastError(int kind, int code) { t_lastError = ErrorCode(kind, code); }

ErrorCode GetLastError() { return t_lastError; }

void ClearLastError() { t_lastError = ErrorCode(); }

} // namespace Error
} // namespace Base
