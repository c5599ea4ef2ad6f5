#pragma once

// What keeps a file the program keeps its data in (a store, a profile, a
// queue) from being read or written, in the operator's words: the true cause
// and what to do about it. A full volume, a read-only one, a missing right
// and the disk's own error are told apart, and the advice never risks the
// file.

#include <string>

#include <QString>

#include "logical/Common/StoreResult.h"

namespace UiDataController {

// The cause the system's error (an errno) names for file and what to do,
// ending with `then` ("start the program again", "save again"): "The volume
// holding it is full (0 bytes free). Free space on it, then save again."
// (the free bytes as read now, for information). Empty when the error names
// no cause (the caller tells the library's text).
QString StorageCauseText(const std::string& file, int systemErrno, const QString& then);
// The same for a caller that has no error of its own: the cause the volume
// and the rights show now.
QString StorageCauseText(const std::string& file, const QString& then);

// "<what> <file>. <cause>" for the failure of a write to file (the cause its
// errno names; else the cause the volume shows now), or, when none is
// found, "<what> <file> (<failure's text>). Check the disk and
// the rights on the file and its folder, then <then>."
QString StorageFailureText(const QString& what, const std::string& file, const orka6300::StoreFailure& failure,
                           const QString& then);
// The same for a caller that has only the library's text: the cause the
// volume and the rights show now.
QString StorageFailureText(const QString& what, const std::string& file, const std::string& failure,
                           const QString& then);

// The file of a store: a store of the program folder by its name ("Entity",
// "System", "Local"), or any other store's file by its path.
std::string StoreFile(const std::string& store);

// The operator's words for the answer of a store write, made here alone:
// empty for a write taken; for a refusal "<what> <file>. <cause>" as
// StorageFailureText tells it. `store` is a store of the program folder by its
// name ("Entity", "System", "Local") or any other store's file by its path;
// `then` is what to do once the cause is mended ("save again").
QString StoreAnswerText(const QString& what, const std::string& store, const orka6300::StoreResult& answer,
                        const QString& then);

} // namespace UiDataController
