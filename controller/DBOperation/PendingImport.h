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

#include <string>

#include <QString>

namespace orka6300 {
namespace PendingImport {

// Takes the waiting import (nothing waits: true). False, with every live
// file as it was and the import still waiting, when a file cannot be taken;
// the error text names it and says how to start without it.
bool Apply(QString& error);

// Makes staged a copy of the live database (of its reference copy
// "maintain/<name>.benchmark" when there is none) with the rows of waiting
// imported (the tables both hold; for "Local" added to the live rows, which
// stay); for "System", with exactly one super user
// (DatabaseUpdate::CDBUpdate::SettleSuperUser against the live users). False
// with the library's reason in error, and no staged file left.
bool BuildImported(std::string& error, const std::string& waiting, const std::string& live, const std::string& staged);

} // namespace PendingImport
} // namespace orka6300
