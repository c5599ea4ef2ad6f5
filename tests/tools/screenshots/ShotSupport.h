#pragma once

// The screenshot program run on one window, as the tests of its shots do.

#include <QColor>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tests/support/Slowdown.h"

namespace ShotSupport {

// The window's shot on a fresh copy of the tests' program folder; a null
// image, with the failure added, when the program fails or hangs.
inline QImage Shoot(const QString& name)
{
    QTemporaryDir out;
    if (!out.isValid()) {
        ADD_FAILURE() << "no folder for the shot";
        return QImage();
    }
    QProcess shots;
    shots.start(QStringLiteral(ORKA_SCREENSHOTS),
                {QStringLiteral("--data-dir"), qEnvironmentVariable("ORKA6300_PROGRAM_TEMPLATE"),
                 QStringLiteral("--out"), out.path(), QStringLiteral("--fresh"), name});
    if (!shots.waitForFinished(TestSupport::ScaledMs(120000))) {
        shots.kill();
        shots.waitForFinished();
        ADD_FAILURE() << "the screenshot program did not finish: " << name.toStdString();
        return QImage();
    }
    if (shots.exitStatus() != QProcess::NormalExit || shots.exitCode() != 0) {
        ADD_FAILURE() << "status " << shots.exitStatus() << ", exit code " << shots.exitCode() << "; "
                      << shots.readAllStandardOutput().toStdString() << shots.readAllStandardError().toStdString();
        return QImage();
    }
    return QImage(out.filePath(name + QStringLiteral(".png")));
}

// The red of the error icon and of the armed areas' outlines.
inline bool IsRed(const QColor& c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; }

} // namespace ShotSupport
