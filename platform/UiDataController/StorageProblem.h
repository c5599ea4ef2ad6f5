#pragma once

// What keeps a file the program keeps its data in (a store, a profile, a
// queue) from being read or written, as the system tells it now, in the
// operator's words: the true cause and what to do about it. A full volume,
// a read-only one and a missing right are told apart from a damaged file,
// and the advice never risks the file.

#include <string>

#include <QString>

namespace UiDataController {

// The cause for file and what to do, ending with `then` ("start the
// program again", "save again"): "The volume holding it is full (0 bytes
// free). Free space on it, then save again." Empty when the system names
// no cause (the disk's own error: the caller tells the library's text).
QString StorageCauseText(const std::string& file, const QString& then);

// "<what> <file>. <cause>" for file, or, when the system names no cause,
// "<what> <file> (<failure>). Check the disk and the rights on the file and
// its folder, then <then>." with the library's text of the failure.
QString StorageFailureText(const QString& what, const std::string& file, const std::string& failure,
                           const QString& then);

// The same for a write to the store `name` of the program folder ("Entity",
// "System", "Local") that failed, with the last failure on its connection.
QString StoreFailureText(const QString& what, const std::string& name, const QString& then);

} // namespace UiDataController
