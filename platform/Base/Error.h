#pragma once

// Last-error codes, kept per thread: an operation that fails returns false
// (or -1, or an empty reference) and leaves an ErrorCode here.
// kind (also called category): 0 the system's own codes, 1 device SDK codes
// (VEX_GetLastError), 6 portable runtime codes (ZUT_GetLastError).

namespace Base {
namespace Error {

struct ErrorCode
{
    int kind;
    int code;

    ErrorCode() : kind(0), code(0) {}
    ErrorCode(int kind_, int code_) : kind(kind_), code(code_) {}

    bool operator==(const ErrorCode& o) const { return kind == o.kind && code == o.code; }
    bool operator!=(const ErrorCode& o) const { return !(*this == o); }
};

// Sets the calling thread's last error.
void SetLastError(const ErrorCode& error);
void SetLastError(int kind, int code);

// The calling thread's last error; {0, 0} when none was set on this thread.
ErrorCode GetLastError();

// Resets the calling thread's last error to {0, 0}.
void ClearLastError();

} // namespace Error
} // namespace Base
