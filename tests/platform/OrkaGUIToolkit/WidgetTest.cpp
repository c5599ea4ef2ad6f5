// The dialogs as an operator meets them: the wait dialog that cannot be
// closed while its work runs, the scripted warning box, the base dialog's
// buttons.

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include <gtest/gtest.h>

#include "OrkaGUIToolkit/BaseDialog.h"
#include "OrkaGUIToolkit/WaitDialog.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "tests/support/Slowdown.h"

using namespace OrkaGUIToolkit;

namespace {

// A page whose work runs on the pool and asks the GUI thread for a value
// through a blocking queued call, as group imports do.
class CPage : public QObject
{
    Q_OBJECT

public:
    // With a blocking queued connection the emitter waits until OnAsk has returned. The page lives
    // on the GUI thread, so the signal has to be emitted from another thread; emitted on its own
    // thread it would deadlock.
    CPage() { connect(this, &CPage::SignalAsk, this, &CPage::OnAsk, Qt::BlockingQueuedConnection); }

    // Gets past its first step only if the GUI thread keeps serving events, then stays held until
    // Release. done is set last, so true means that the whole work has ended.
    void Work()
    {
        emit SignalAsk();
        {
            // Until the test lets it end (a bound far past a busy machine aside).
            std::unique_lock<std::mutex> lock(m_releaseMutex);
            // The predicate lets a Release that came early count and ignores spurious wake-ups.
            m_released.wait_for(lock, std::chrono::minutes(2), [this] { return m_release; });
        }
        done = true;
    }
    void Release()
    {
        {
            // Setting the flag under the mutex keeps the worker from missing it between testing
            // the predicate and going to sleep.
            std::lock_guard<std::mutex> lock(m_releaseMutex);
            m_release = true;
        }
        m_released.notify_all();
    }

    // Ends at once without asking or waiting, and returns a value, so the runner is also tried
    // with a method that is not void.
    int WorkWithResult()
    {
        done = true;
        return 7;
    }

    // Atomic because the worker writes it while the GUI thread reads it during the wait.
    std::atomic<bool> done{false};
    bool askedOnGuiThread = false;

signals:
    void SignalAsk();

private slots:
    void OnAsk() { askedOnGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread(); }

private:
    std::mutex m_releaseMutex;
    std::condition_variable m_released;
    bool m_release = false;
};

// Null when no modal widget is active or when the active one is of another class.
ChaseDialog* OpenWaitDialog() { return qobject_cast<ChaseDialog*>(QApplication::activeModalWidget()); }

// Runs the check on the GUI thread once the wait dialog is up.
void WhenWaitDialogShows(std::function<void(ChaseDialog*)> check)
{
    // On the heap because it has to outlive this function: the caller goes on to block in the
    // wait, whose event loop fires the timer.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, check]() {
        ChaseDialog* dialog = OpenWaitDialog();
        if (dialog == nullptr || !dialog->isVisible())
            return;
        // Stopped before the check, which may process events and would otherwise be entered again.
        // Deletion is deferred because this code runs inside the timer's own signal.
        poll->stop();
        poll->deleteLater();
        check(dialog);
    });
    poll->start(10);
}

TEST(WaitRunner, ReturnsOnlyAfterTheWorkAndRefusesToCloseMeanwhile)
{
    CPage page;
    CWaitWatcher* watcher = CWaitWatcher::Instance();
    bool stayedOpen = false;
    bool cancelSeen = false;
    QString text;
    // Set up before the runner is called, since that call returns only when the work has ended.
    WhenWaitDialogShows([&](ChaseDialog* dialog) {
        text = dialog->GetText();
        // Tries each way out in turn: Escape, the close button, close() and, if it is shown,
        // Cancel.
        QTest::keyClick(dialog, Qt::Key_Escape);
        dialog->GetCloseBtn()->click();
        dialog->close();
        if (dialog->GetCancelBtn()->isVisible())
            QTest::mouseClick(dialog->GetCancelBtn(), Qt::LeftButton);
        cancelSeen = watcher->IsCancelRequested();
        // Lets closings that were merely queued take effect before the dialog's visibility is
        // read.
        QApplication::processEvents();
        stayedOpen = dialog->isVisible() && !page.done;
        // Must come last: until here the work is held, so the dialog was tested while it was truly
        // running.
        page.Release();
    });

    watcher->RunPageWorkerInWaitDialog(&page, &CPage::Work, nullptr, ":/missing.gif", "Processing...", false);

    EXPECT_TRUE(page.done) << "the runner returned before its work ended";
    EXPECT_TRUE(stayedOpen) << "Escape, the close button or Cancel closed the dialog while the work ran";
    EXPECT_TRUE(page.askedOnGuiThread) << "the blocking queued call was not served on the GUI thread";
    EXPECT_TRUE(cancelSeen);
    EXPECT_FALSE(watcher->IsCancelRequested()) << "the next wait would start cancelled";
    EXPECT_EQ(text, "Processing...");
    EXPECT_EQ(OpenWaitDialog(), nullptr);
}

// The work may be over before the dialog's event loop starts, so a stop that is lost at that point
// would leave the call hanging.
TEST(WaitRunner, WorkFinishedBeforeTheDialogRunsStillClosesIt)
{
    CPage page;
    CWaitWatcher::Instance()->RunPageWorkerInWaitDialog(&page, &CPage::WorkWithResult, nullptr, QString(), "Wait",
                                                        false);
    EXPECT_TRUE(page.done);
    EXPECT_EQ(OpenWaitDialog(), nullptr);
}

TEST(WaitRunner, TheDialogClosesOnceStopped)
{
    ChaseDialog dialog(nullptr, QString(), "Wait", true);
    // isVisibleTo tells whether the button would show with the dialog; isVisible would be false
    // for any button before show().
    EXPECT_FALSE(dialog.GetCancelBtn()->isVisibleTo(&dialog));
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    // Stopped before the window system has shown it: it closes once shown.
    dialog.OnImmediatelyStopChase();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, TestSupport::ScaledMs(5000)));
    // Exactly one finished signal, so the earlier Escape did not end the dialog as well.
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
}

TEST(WarningDialog, ScriptedAnswersStandInForTheOperator)
{
    // Answers are used up in order, 1 and then 0; the third question finds none left and gets 0.
    // It is still recorded among those asked.
    CWarningDlgScript script({1, 0});
    EXPECT_EQ(CWarningDlg::CheckMessageInfo("Information", "Save?"), 1);
    EXPECT_EQ(CWarningDlg::CheckMessageInfo("Information", "Delete?"), 0);
    EXPECT_EQ(CWarningDlg::ShowMessageInfo("Orka-6300", "No answer left"), 0);
    EXPECT_EQ(script.Asked(),
              (QList<QPair<QString, QString>>{
                  {"Information", "Save?"}, {"Information", "Delete?"}, {"Orka-6300", "No answer left"}}));
}

TEST(WarningDialog, TheOperatorsButtonIsTheAnswer)
{
    struct Row
    {
        const char* button;
        int answer;
    };
    for (const Row& row : {Row{"m_pConfirmBtn", 1}, Row{"m_pCancelBtn", 0}, Row{"m_pCloseBtn", 0}}) {
        QString shownText;
        // Queued first because the call below blocks; the timer fires inside the dialog's event
        // loop, where the dialog is the active modal widget.
        QTimer::singleShot(0, [&]() {
            auto* dialog = qobject_cast<CWarningDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            shownText = dialog->GetText();
            QTest::mouseClick(dialog->findChild<QAbstractButton*>(row.button), Qt::LeftButton);
        });
        EXPECT_EQ(CWarningDlg::CheckMessageInfo("Information", "Really?"), row.answer) << row.button;
        EXPECT_EQ(shownText, "Really?");
    }
}

TEST(BaseDialog, ButtonBehaviourDecidesWhetherTheButtonsClose)
{
    CBaseDialog dialog(nullptr, true, true, true, false, true);
    dialog.SetContentWnd(new QWidget);
    QSignalSpy ok(&dialog, &CBaseDialog::SignalClickedOKBtn);
    QSignalSpy cancel(&dialog, &CBaseDialog::SignalClickedCancleBtn);
    // With both behaviours off a click only emits its signal. Turned on again, the same confirm
    // button also closes the dialog as accepted.
    dialog.SetConfirmBtnBehavior(false);
    dialog.SetCancleBtnBehavior(false);
    dialog.show();
    QTest::mouseClick(dialog.GetConfirmBtn(), Qt::LeftButton);
    QTest::mouseClick(dialog.GetCancelBtn(), Qt::LeftButton);
    EXPECT_EQ(ok.count(), 1);
    EXPECT_EQ(cancel.count(), 1);
    EXPECT_TRUE(dialog.isVisible());

    dialog.SetConfirmBtnBehavior(true);
    QTest::mouseClick(dialog.GetConfirmBtn(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
}

} // namespace

#include "WidgetTest.moc"
