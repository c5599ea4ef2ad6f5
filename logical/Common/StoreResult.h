#pragma once

#include <string>
#include <utility>

namespace orka6300 {

// The code of a refusal the library did not give (a value that cannot be stored).
constexpr int kNotTheLibrary = -1;

// Why a store did not take a write: the SQLite result code of the step that
// failed and the system's errno for that step (0 when the system named
// none), with the library's text. Read where the step failed, on its thread.
// The errno tells the cause (ENOSPC a full volume, EROFS a read-only one,
// EACCES or EPERM no right to write, EIO the disk's error).
struct StoreFailure
{
    int code = 0;
    int systemErrno = 0;
    std::string message;
};

// The answer of a store write: taken, or refused with the failing step's own
// error. No caller may drop it; `if (!answer)` asks whether it was refused.
class [[nodiscard]] StoreResult
{
public:
    // Taken.
    StoreResult() = default;
    static StoreResult Refused(StoreFailure failure)
    {
        StoreResult result;
        result.m_refused = true;
        result.m_failure = std::move(failure);
        return result;
    }

    explicit operator bool() const { return !m_refused; }
    // The refusal's error (empty for a write taken).
    const StoreFailure& Failure() const { return m_failure; }

private:
    bool m_refused = false;
    StoreFailure m_failure;
};

} // namespace orka6300
