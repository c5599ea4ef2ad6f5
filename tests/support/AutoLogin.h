#pragma once

// A program folder made ready to start straight into its main window: a super
// user who logged in last, and automatic login on. For tests and benchmarks
// that run the client as a person would, without its login dialog.

#include <string>

namespace testsupport {

// Runs the logic layer on the folder dir once (a QCoreApplication of its own
// from argc and argv); 0 on success.
int PrepareAutomaticLogin(int argc, char** argv, const std::string& dir, const std::string& user,
                          const std::string& password);

} // namespace testsupport
