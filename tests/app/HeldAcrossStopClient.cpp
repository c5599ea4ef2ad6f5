// The client for the test of what waits across a stop, started as the
// program's entry starts it (its stop signals too).
//   HeldAcrossStopClient --prepare <program folder>
//     automatic login
//   HeldAcrossStopClient --hold <program folder>
//     once the main window is made, the program folder refuses every write
//     (a full volume, planned for the process); two alarm rows, a notation of
//     one of them and a wrong password at the client are then refused and
//     held. Prints "HELD <rows and notations> <notations> <count held 0|1>"
//     and runs until it is stopped.
//   HeldAcrossStopClient --start <program folder>
//     starts and quits once the main window is made.
// Every message box is printed as "BOX <title> | <text> | on screen <0|1>"
// and closed with its confirm button.

#include <QApplication>
#include <QTimer>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "Base/TimeUtil.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/LoginThrottle.h"
#include "logical/Config/UserConfig.h"
#include "logical/Local/LocalData.h"
#include "logical/Local/LocalLog.h"
#include "tests/support/AutoLogin.h"
#include "tests/support/FaultVfs.h"
#include "ui/MainWindow/MainWindow.h"
#include "ui/OrkaApplication/OrkaApplication.h"

namespace {

const char kUser[] = "keeper";

void Print(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

int Hold(int argc, char** argv, const char* dir)
{
    std::unique_ptr<testsupport::CRefusingVolume> full;
    const auto made = [&](Orka6300::COrkaApplication& app, Orka6300::CMainWindow&) {
        testsupport::AnswerBoxes(&app);
        full = std::make_unique<testsupport::CRefusingVolume>(dir, ZUT_FAULT_FULL, 0);
        orka6300::CLocalLog* log = orka6300::GetLocalDataHolder()->GetLocalLog();
        const std::int64_t at = Base::TimeUtil::Now();
        bool posted = true;
        for (int element = 1; element <= 2; ++element)
            posted = log->InsertAlarmLog(CAlarmLogRecord(-1, 3, at, "HeldDevice", 1, 0, "Group", "Camera", 0, element,
                                                         kUser, 1, "", "", "")) &&
                     posted;
        posted = log->UpdateAlarmLogComment("Seen by the night shift", 3, at, 1, 0, 0, 2) && posted;
        log->Flush();
        orka6300::CUserConfig* users = GetConfigManager()->GetUserConfig();
        const orka6300::LoginAttempt attempt =
            users->AttemptLogin(kUser, "Wrong.Pass9", orka6300::CLoginThrottle::kLocalAddress);
        const bool countHeld = !users->Login(attempt) && !orka6300::GetLoginThrottle().StoreHeldCounts();
        int notations = 0;
        const int kept = log->StoreKeptAlarms(nullptr, &notations);
        Print(QStringLiteral("HELD %1 %2 %3").arg(posted ? kept : -1).arg(notations).arg(countHeld ? 1 : 0));
    };
    // The file layer that asks the plan, before the stores open.
    return testsupport::RunClient(argc, argv, dir, made,
                                  [](Orka6300::COrkaApplication&) { testsupport::InstallFaultVfs(); });
}

int Start(int argc, char** argv, const char* dir)
{
    return testsupport::RunClient(argc, argv, dir, [](Orka6300::COrkaApplication& app, Orka6300::CMainWindow&) {
        testsupport::AnswerBoxes(&app);
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    });
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && std::strcmp(argv[1], "--prepare") == 0)
        return testsupport::PrepareAutomaticLogin(argc, argv, argv[2], kUser, "Keep.Pass1");
    if (argc > 2 && std::strcmp(argv[1], "--hold") == 0)
        return Hold(argc, argv, argv[2]);
    if (argc > 2 && std::strcmp(argv[1], "--start") == 0)
        return Start(argc, argv, argv[2]);
    std::fprintf(stderr, "usage: HeldAcrossStopClient --prepare <folder> | --hold <folder> | --start <folder>\n");
    return 2;
}
