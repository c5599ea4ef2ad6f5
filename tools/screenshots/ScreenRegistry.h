#pragma once

// Windows shown by the screenshot program. A file in screens/ registers one
// with
//
//     ORKA_SCREEN("warning-dialog")
//     {
//         return new OrkaGUIToolkit::CWarningDlg(...);   // not shown yet
//     }
//
// The body runs on the GUI thread with the program folder (a copy of the demo
// one) set as Base's and the toolkit's target path; it returns the window,
// which the program shows, lets settle, saves as <name>.png and deletes.

#include <QString>

#include <functional>
#include <map>

class QWidget;

namespace OrkaScreens {

using Factory = QWidget* (*)();

// Name -> factory, in name order.
std::map<QString, Factory>& Registry();
bool Register(const char* name, Factory factory);

// Lets events run until done() holds or the time is up; done() at the end.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 10000);

// The shot of `window` waits (10 s at most) until `ready` holds, for a screen
// whose content arrives from the network after the window shows; with
// several, until each holds.
void ShootWhen(QWidget* window, std::function<bool()> ready);
// Runs `step` on `window` delayMs from now (a step that needs the window shown
// and laid out: a drag, a refusal, an opened drop-down), and the shot waits
// until it has run.
void ShootAfter(QWidget* window, int delayMs, std::function<void()> step);
// The condition registered for `window` (true when none), forgotten after.
std::function<bool()> TakeShotCondition(QWidget* window);

// Runs `action` just before `window` is deleted, for what the program tears
// down ahead of its windows (a main window's module pages).
void BeforeDelete(QWidget* window, std::function<void()> action);
// Runs and forgets what was registered for `window`.
void RunBeforeDelete(QWidget* window);

} // namespace OrkaScreens

#define ORKA_SCREEN_CAT2(a, b) a##b
#define ORKA_SCREEN_CAT(a, b) ORKA_SCREEN_CAT2(a, b)
#define ORKA_SCREEN(name)                                                                                              \
    static QWidget* ORKA_SCREEN_CAT(OrkaScreen_, __LINE__)();                                                          \
    static const bool ORKA_SCREEN_CAT(OrkaScreenRegistered_, __LINE__) =                                               \
        ::OrkaScreens::Register(name, &ORKA_SCREEN_CAT(OrkaScreen_, __LINE__));                                        \
    static QWidget* ORKA_SCREEN_CAT(OrkaScreen_, __LINE__)()
