#pragma once

// Each window in a process of its own on a fresh copy of the program folder,
// so that no window sees what an earlier one did, from one start of the
// program: the processes are forked from it before it makes its application
// object, so the program and its libraries are loaded once.

#include <QString>
#include <QStringList>

#include <functional>

namespace OrkaScreens {

struct FreshRunOptions
{
    // The program folder each window gets a copy of; left as it is.
    QString templateDir;
    // Where each window's output goes, as <logs>/<name>.err; empty: this
    // program's own output.
    QString logs;
    // Seconds a window's process may take before it is killed (status 124);
    // 0: no limit.
    int limitSeconds = 0;
};

// Runs show(name, program folder) in a child process for each name, one after
// another, and writes "<name> <status>" on standard output as each ends (the
// exit status, 128 + the signal's number when one ended it, 124 when it was
// killed at the limit). True when every status was 0.
bool RunFresh(const QStringList& names, const FreshRunOptions& options,
              const std::function<int(const QString& name, const QString& program)>& show);

} // namespace OrkaScreens
