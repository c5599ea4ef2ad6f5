/*
 * Prepares a program folder for automatic login, runs the client on it and answers the message
 * boxes it shows. Preparation needs a run of the logic layer under a plain QCoreApplication, which
 * is gone when the function returns, so RunClient can then make its own application object in the
 * same process. The box answering hangs on a timer and therefore works only while an event loop
 * runs.
 */
#include "tests/support/AutoLogin.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <cstdio>

#include "Base/FileUtil.h"
#include "Base/Log.h"
#include "Base/MessageLoop.h"
#include "Base/Singleton.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/SystemConfig.h"
#include "logical/Config/UserConfig.h"
#include "ui/MainWindow/MainWindow.h"
#include "ui/OrkaApplication/InitLogicalObject.h"
#include "ui/OrkaApplication/OrkaApplication.h"

namespace testsupport {

int PrepareAutomaticLogin(int argc, char** argv, const std::string& dir, const std::string& user,
                          const std::string& password)
{
    Base::FileUtil::InitCurExeDirUtf8(dir);
    Base::details::CLog::InitLog();
    QCoreApplication app(argc, argv);
    Base::CSingleton<Base::CMessageLoopForNotify>::Instance().Start();
    Base::CSingleton<Base::CMessageLoopForCleanup>::Instance().Start();
    Base::CSingleton<Base::CMessageLoopForNetSDK>::Instance().Start();
    // Stays 1 unless every step succeeds, the saving of the configuration included.
    int rc = 1;
    {
        // The inner scope destroys the logic object while the three message loops still run; they
        // are stopped only after it.
        Orka6300::CInitLogicalObject logic;
        if (logic.InitLogical()) {
            orka6300::CUserConfig* users = GetConfigManager()->GetUserConfig();
            // A folder already set up keeps its super user.
            const bool added = users->AddUser(user, password, 0) || users->GetUserByName(user) != nullptr;
            orka6300::CSystemConfig* system = GetConfigManager()->GetSystemConfig();
            system->SetEnableAutoLogin(true);
            // An existing user keeps the old password, so a different one given here fails at the
            // login and nothing is saved by this call.
            if (added && users->Login(user, password) && system->Save())
                rc = 0;
        }
    }
    Base::CSingleton<Base::CMessageLoopForNotify>::Instance().Stop();
    Base::CSingleton<Base::CMessageLoopForCleanup>::Instance().Stop();
    Base::CSingleton<Base::CMessageLoopForNetSDK>::Instance().Stop();
    return rc;
}

int RunClient(int argc, char** argv, const std::string& dir,
              const std::function<void(Orka6300::COrkaApplication&, Orka6300::CMainWindow&)>& made,
              const std::function<void(Orka6300::COrkaApplication&)>& starting)
{
    Base::FileUtil::InitCurExeDirUtf8(dir);
    Base::details::CLog::InitLog();
    int rc = 1;
    {
        Orka6300::COrkaApplication app(QStringLiteral("Orka-6300 Application"), argc, argv);
        app.QuitOnStopSignals();
        if (starting)
            starting(app);
        if (!app.Init()) {
            app.UnInit();
        } else {
            // Declared after the application object, so the window is destroyed before it. The
            // event loop's own exit code is dropped: 0 means only that the start succeeded and the
            // loop ended.
            Orka6300::CMainWindow window(nullptr);
            made(app, window);
            QApplication::exec();
            rc = 0;
        }
    }
    // After the application object, whose teardown (the logic layer's stop) still logs.
    Base::details::CLog::UninitLog();
    return rc;
}

void AnswerBoxes(QObject* owner, std::function<QString(OrkaGUIToolkit::CWarningDlg&)> describe)
{
    if (!describe) {
        describe = [](OrkaGUIToolkit::CWarningDlg& box) {
            // True only when the whole frame lies within the primary screen; a box partly off it
            // prints 0.
            const bool shown = QGuiApplication::primaryScreen()->geometry().contains(box.frameGeometry());
            return QStringLiteral("BOX %1 | %2 | on screen %3")
                .arg(box.GetTitle(), box.GetText(), QString::number(shown ? 1 : 0));
        };
    }
    // The owner is the timer's parent, so deleting it ends the polling. Timers also fire in the
    // nested event loop of a modal box, so such a box can be answered while its caller waits.
    auto* timer = new QTimer(owner);
    QObject::connect(timer, &QTimer::timeout, [describe] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<OrkaGUIToolkit::CWarningDlg*>(window);
            if (box == nullptr || !box->isVisible() || box->property("seen").toBool())
                continue;
            // Marks the box so that a later tick, 20 ms on, does not print and click it again
            // while it is still visible.
            box->setProperty("seen", true);
            std::printf("%s\n", describe(*box).toUtf8().constData());
            std::fflush(stdout);
            // The click waits until this pass over the windows is over, as it may close or delete
            // the box. The guarded pointer turns null if the button is gone by then.
            QPointer<QPushButton> ok = box->GetConfirmBtn();
            QTimer::singleShot(0, [ok] {
                if (ok != nullptr)
                    ok->click();
            });
        }
    });
    timer->start(20);
}

} // namespace testsupport
