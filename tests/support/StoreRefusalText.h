#pragma once

// What the operator is told of a store write that a volume refused in one
// of the ways of StoreWriteRefusals: the cause its own error names and what
// to do, ending with `then`.

#include <cerrno>

#include <QString>

#include "tests/support/FaultVfs.h"

namespace testsupport {

inline QString RefusalCauseText(const Refusal& refusal, const QString& then)
{
    switch (refusal.systemErrno) {
    case ENOSPC:
        return "The volume holding it is full (0 bytes free). Free space on it, then " + then + ".";
    case EROFS:
        return "Its folder is on a read-only volume. Make the folder writable, then " + then + ".";
    case EACCES:
        return "The program has no permission to write it or to make files in its folder. Give the user the program "
               "runs as the right to write it and its folder, then " +
               then + ".";
    default:
        return "The disk failed to write it (an I/O error). Check the disk and its connection, then " + then + ".";
    }
}

} // namespace testsupport
