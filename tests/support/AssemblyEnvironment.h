#pragma once

// One copy of the demo program folder for the whole test program (the
// database connections live as long as the process), and small helpers.

#include <functional>
#include <string>
#include <vector>

namespace assembly {

// The program folder copy, ending with "/".
std::string ProgramDir();
// Whether the copy is on a tmpfs of its own (ORKA_TEST_PROGRAM_TMPFS names
// its size, and this process may mount one).
bool ProgramOnTmpfs();
// Replaces the copy's "Plugin.xml".
void WritePluginList(const std::string& xml);
// The demo "Plugin.xml" as shipped, with the further manager plug-ins
// (paths from the program folder) after its own.
void RestorePluginList(const std::vector<std::string>& managers = {});
// Takes the application plug-ins out of the copy's "Plugin.xml", for a test
// that builds such a plug-in's sources in (a loaded copy would define its
// classes a second time).
void DropApplicationPlugins();
// Processes events until `done` answers true or `timeoutMs` (on a quiet
// machine: tests/support/Slowdown.h) passes.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 5000);
// Column 0 of the first row of a query on the plug-in's store file, as text.
std::string QueryText(const std::string& database, const std::string& sql);
// The same on the client's Local database, through its own connection (a
// second reader could make the log thread's inserts meet a locked file).
std::string QueryLocal(const std::string& sql);
// Takes the demo devices' own alarms out of the copy's devices file, for
// tests that raise theirs; before the logic layer starts.
bool SilenceDemoAlarms();

} // namespace assembly
