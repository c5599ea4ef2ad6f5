#pragma once

// A store write a benchmark cannot go on without: a refusal ends the run
// with its cause, so that no figure is printed over rows never written.

#include <cstdio>
#include <cstdlib>

#include "logical/Common/StoreResult.h"

namespace bench {

inline void Stored(const orka6300::StoreResult& answer, const char* what)
{
    if (answer)
        return;
    const orka6300::StoreFailure& failure = answer.Failure();
    std::fprintf(stderr, "%s was refused by the store: %s (SQLite %d, errno %d)\n", what, failure.message.c_str(),
                 failure.code, failure.systemErrno);
    std::exit(1);
}

} // namespace bench
