#pragma once

// A program folder made ready to start straight into its main window (a super
// user who logged in last, and automatic login on), and the client run on it:
// for tests and benchmarks that run the client as a person would, without its
// login dialog.

#include <functional>
#include <string>

class QObject;
class QString;

namespace OrkaGUIToolkit {
class CWarningDlg;
}

namespace Orka6300 {
class CMainWindow;
class COrkaApplication;
} // namespace Orka6300

namespace testsupport {

// Runs the logic layer on the folder dir once (a QCoreApplication of its own
// from argc and argv); 0 on success.
int PrepareAutomaticLogin(int argc, char** argv, const std::string& dir, const std::string& user,
                          const std::string& password);

// Starts the client on the folder dir as the program's entry does, makes its
// main window, hands both to made and runs the event loop until it quits;
// 1 when the start failed. starting, when given, gets the application
// before its start.
int RunClient(int argc, char** argv, const std::string& dir,
              const std::function<void(Orka6300::COrkaApplication&, Orka6300::CMainWindow&)>& made,
              const std::function<void(Orka6300::COrkaApplication&)>& starting = nullptr);

// While owner lives, prints each message box the client shows as the line
// `describe` makes of it (by default "BOX <title> | <text> | on screen <0|1>")
// and closes it with its confirm button, as a person would.
void AnswerBoxes(QObject* owner, std::function<QString(OrkaGUIToolkit::CWarningDlg&)> describe = nullptr);

} // namespace testsupport
