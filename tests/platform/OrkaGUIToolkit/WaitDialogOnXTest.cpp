// The wait dialog on an X server without a window manager, where a modal
// dialog asks for the keyboard as it shows and the server refuses that for a
// window hidden again before it was reported mapped: a wait that ends at once
// leaves no window system error on the terminal.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMutex>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include "OrkaGUIToolkit/WaitDialog.h"
#include "tests/support/Slowdown.h"

namespace {

QMutex g_mutex;
QStringList g_errors;
QtMessageHandler g_previous = nullptr;

void Collect(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.contains(QLatin1String("XCB error"))) {
        QMutexLocker lock(&g_mutex);
        g_errors << text;
    }
    g_previous(type, context, text);
}

TEST(WaitDialogOnX, WaitsThatEndAtOnceLeaveNoWindowSystemError)
{
    QWidget window;
    window.resize(600, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, TestSupport::ScaledMs(5000)));
    g_previous = qInstallMessageHandler(Collect);
    constexpr int kWaits = 20;
    int done = 0;
    for (int i = 0; i < kWaits; ++i)
        OrkaGUIToolkit::CWaitWatcher::Instance()->RunWorkerInWaitDialog([&done] { ++done; }, &window, QString(),
                                                                        QStringLiteral("Processing..."), true);
    // A window shown and reported after the waits: the server has answered
    // every request made before it, a refusal included.
    QWidget last;
    last.show();
    const bool exposed = QTest::qWaitForWindowExposed(&last, TestSupport::ScaledMs(5000));
    QCoreApplication::processEvents();
    qInstallMessageHandler(g_previous);
    ASSERT_TRUE(exposed);
    EXPECT_EQ(done, kWaits);
    QMutexLocker lock(&g_mutex);
    EXPECT_TRUE(g_errors.isEmpty()) << g_errors.size() << " of " << kWaits
                                    << " waits: " << g_errors.value(0).toStdString();
}

} // namespace
