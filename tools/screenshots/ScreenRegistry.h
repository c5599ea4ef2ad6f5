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

} // namespace OrkaScreens

#define ORKA_SCREEN_CAT2(a, b) a##b
#define ORKA_SCREEN_CAT(a, b) ORKA_SCREEN_CAT2(a, b)
#define ORKA_SCREEN(name)                                                                                          \
    static QWidget* ORKA_SCREEN_CAT(OrkaScreen_, __LINE__)();                                                      \
    static const bool ORKA_SCREEN_CAT(OrkaScreenRegistered_, __LINE__) =                                           \
        ::OrkaScreens::Register(name, &ORKA_SCREEN_CAT(OrkaScreen_, __LINE__));                                    \
    static QWidget* ORKA_SCREEN_CAT(OrkaScreen_, __LINE__)()
