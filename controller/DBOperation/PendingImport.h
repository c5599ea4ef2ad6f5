#pragma once

// What an import left waiting under "maintain/" (listed in
// "maintain/import.pending") taken into the program folder at the next
// start, all of it or none: every file is first made ready beside the file
// it replaces ("<name>.staged": a database with the waiting rows imported
// into a copy of the live one, any other file a copy); only when all are
// ready is the list of them written ("maintain/import.apply"), and then each
// is renamed over its live file. A start that stops on the way finishes the
// renames from that list; one that stops before it begins again. A waiting
// file equal to its live file byte for byte leaves the live file untouched.

#include <cstdint>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>

namespace orka6300 {
namespace PendingImport {

// Takes the waiting import (nothing waits: true). Every waiting file is
// checked before any live file is replaced: a database by importing its
// rows into a copy of the live one, checked as the start checks its stores;
// a plug-in's store as its plug-in reads it (GetManagerPluginFileMap); the
// profile as the import checks it; the key as a key file. When a file is
// wrong (damaged, or rows the live database does not take), the import is
// set aside: its files and its list move to a folder of their own under
// "maintain/" ("set-aside-import.<n>/"), kept for inspection, and every
// live file stays as it was. When the installation cannot take it now (a
// live database that cannot be read, a write or read the volume refused,
// told by the failing operation's own error, or the import cannot be moved
// aside), it stays waiting for the next start. Either way the
// start goes on: what the operator is to be told is added to notices, the
// paths it names to noticeFiles, and the result is true. False, with the
// error text naming the file, only when the list cannot be read or the
// ready files cannot be renamed (the next start finishes those renames).
bool Apply(QString& error, QStringList& notices, QStringList& noticeFiles);

// Makes staged a copy of the live database (of its reference copy
// "maintain/<name>.benchmark" when there is none) with the rows of waiting
// imported (the tables both hold; for "Local" added to the live rows, which
// stay); for "System", with exactly one super user and one user a name
// (DatabaseUpdate::CDBUpdate::SettleSuperUser against the live users, names
// compared as Add User compares them). False with the library's reason in
// error, and no staged file left. leftOut, when given, receives the names
// (as stored) of the imported users left out.
bool BuildImported(std::string& error, const std::string& waiting, const std::string& live, const std::string& staged,
                   std::vector<std::string>* leftOut = nullptr);

// What the next start will make of waiting, done while the client runs:
// built as BuildImported builds it into scratch (from a copy of the live
// database read under its lock), then checked as the start checks its
// stores (every table of the reference copy, sound). False with the reason.
// scratch is removed either way.
bool CheckImported(std::string& error, const std::string& waiting, const std::string& live, const std::string& scratch,
                   std::vector<std::string>* leftOut = nullptr);

// The import waiting for the next start, as the operator is told of it
// before another import would replace it.
struct WaitingImport
{
    std::string list;      // what "maintain/import.pending" lists: the import's identity
    QString source;        // the file it was imported from; empty when not kept (an earlier build's import)
    std::int64_t made = 0; // when it was imported (wall clock); 0 when not kept
    QStringList files;     // the names of its files
};
// The waiting import; false when none waits. A list that cannot be read is
// told as an import of unknown files.
bool FindWaiting(WaitingImport& waiting);
// Keeps beside an import's files (its folder, ending with "/") the file it
// is imported from and the time, for FindWaiting; false with
// ZUT_GetLastError telling why.
bool RecordOrigin(const std::string& folder, const QString& source);

// Makes a new folder prefix + the clock count (+ "." + n when that is
// taken): never one that exists, which would later be removed. Its path, or
// "" when none could be made, with errno telling why.
std::string NewFolder(const std::string& prefix);

// The name of a user as the "System" database stores it (Base64), in the
// form Add User compares names in; empty for a name no user is loaded under.
std::string StoredUserNameKey(const std::string& stored);
// The names users stored so (Base64) are shown under.
QStringList ShownUserNames(const std::vector<std::string>& stored);

} // namespace PendingImport
} // namespace orka6300
