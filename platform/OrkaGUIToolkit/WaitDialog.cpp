#include "OrkaGUIToolkit/WaitDialog.h"

#include <atomic>
#include <thread>

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace OrkaGUIToolkit {

namespace {

// The stand-in animation: an arc that turns.
class CSpinner : public QWidget
{
public:
    explicit CSpinner(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(40, 40);
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this]() {
            m_angle = (m_angle + 30) % 360;
            update();
        });
        timer->start(80);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(QColor(0xc8, 0x32, 0x32), 4, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        painter.drawArc(rect().adjusted(4, 4, -4, -4), -m_angle * 16, 270 * 16);
    }

private:
    int m_angle = 0;
};

} // namespace

ChaseDialog::ChaseDialog(QWidget* parent, const QString& picture, const QString& text, bool hideCancel)
    : CBaseDialog(parent, false, !hideCancel, true, false, true)
{
    setObjectName(QStringLiteral("ChaseDialog"));
    GetCloseBtn()->show();
    auto* layout = new QVBoxLayout(GetSetUpUiWidget());
    layout->setContentsMargins(24, 16, 24, 8);
    layout->setSpacing(10);
    QWidget* animation = nullptr;
    if (QFileInfo::exists(picture)) {
        m_pMovie = new QMovie(picture, QByteArray(), this);
        if (m_pMovie->isValid()) {
            auto* label = new QLabel(GetSetUpUiWidget());
            label->setMovie(m_pMovie);
            m_pMovie->start();
            animation = label;
        }
    }
    if (animation == nullptr)
        animation = new CSpinner(GetSetUpUiWidget());
    layout->addWidget(animation, 0, Qt::AlignHCenter);
    m_pText = new QLabel(text, GetSetUpUiWidget());
    m_pText->setObjectName(QStringLiteral("m_pText"));
    m_pText->setAlignment(Qt::AlignCenter);
    m_pText->setTextFormat(Qt::PlainText);
    layout->addWidget(m_pText);
    setMinimumWidth(260);
}

ChaseDialog::~ChaseDialog() = default;

QString ChaseDialog::GetText() const { return m_pText->text(); }

void ChaseDialog::OnStopChaseByAccept() { Stop(QDialog::Accepted); }

void ChaseDialog::OnImmediatelyStopChase() { Stop(QDialog::Rejected); }

void ChaseDialog::Stop(int result)
{
    m_stopped = true;
    // A modal dialog asks for the keyboard as it is shown, and the window
    // system carries that out when it reports the dialog mapped: hidden
    // before that, the dialog would be given the keys while unmapped, which
    // the X server refuses. A short wait ends once the dialog has shown.
    if (isVisible() && isModal() && !(windowHandle() != nullptr && windowHandle()->isExposed())) {
        m_stopResult = result;
        // One the window system never shows (a hidden parent) still closes.
        QTimer::singleShot(1000, this, &ChaseDialog::OnShownStop);
        return;
    }
    done(result);
}

void ChaseDialog::paintEvent(QPaintEvent* event)
{
    CBaseDialog::paintEvent(event);
    // Painted once the window system has shown it.
    if (m_stopResult >= 0)
        QMetaObject::invokeMethod(this, "OnShownStop", Qt::QueuedConnection);
}

void ChaseDialog::OnShownStop()
{
    const int result = m_stopResult;
    m_stopResult = -1;
    if (result >= 0 && isVisible())
        done(result);
}

void ChaseDialog::done(int result)
{
    // Escape, the close button and Cancel all end here: refused while the
    // work runs, since the caller reads the work's results after the wait.
    if (!m_stopped)
        return;
    CBaseDialog::done(result);
}

void ChaseDialog::closeEvent(QCloseEvent* event)
{
    if (!m_stopped) {
        event->ignore();
        return;
    }
    CBaseDialog::closeEvent(event);
}

CWaitWatcher::CWaitWatcher() = default;

void CWaitWatcher::OnCancelWait()
{
    m_bCancel = true;
    emit SignalCancelRequested();
}

namespace {

// Runs task on a thread of its own while serve() runs the GUI thread's
// events; once the task is done, stop() ends them on the GUI thread. Returns
// after the thread has been joined, so everything the task wrote is seen by
// the caller (a join, unlike Qt's pool hand-over, is visible to the thread
// sanitizer).
void RunServing(const std::function<void()>& task, const std::function<void()>& serve,
                const std::function<void()>& stop)
{
    QEventLoop wait;
    std::atomic<bool> finished{false};
    // The call that ends the wait is made here on the GUI thread: the worker
    // only emits, so nothing it builds is read on the GUI thread. Queued to
    // the loop, it is dropped with the loop if nobody waits any more.
    CWaitDoneSignal done;
    QObject::connect(
        &done, &CWaitDoneSignal::Finished, &wait,
        [&stop, &wait]() {
            stop();
            wait.quit();
        },
        Qt::QueuedConnection);
    std::thread worker([&task, &finished, &done]() {
        task();
        finished = true;
        emit done.Finished();
    });
    serve();
    // Stopped early (or never served): keep serving events until the work is
    // done, so that its blocking queued calls cannot dead-lock.
    if (!finished)
        wait.exec();
    worker.join();
}

} // namespace

void CWaitWatcher::RunWorkerInWaitDialog(const std::function<void()>& work, QWidget* parent, const QString& picture,
                                         const QString& text, bool flag)
{
    ChaseDialog dialog(parent, picture, text, flag);
    dialog.SetCancleBtnBehavior(false);
    connect(&dialog, &CBaseDialog::SignalClickedCancleBtn, this, &CWaitWatcher::OnCancelWait);
    RunBehind(dialog, work);
    m_bCancel = false;
}

void CWaitWatcher::RunBehind(ChaseDialog& dialog, const std::function<void()>& task)
{
    RunServing(
        task, [&dialog]() { dialog.exec(); }, [&dialog]() { dialog.OnStopChaseByAccept(); });
}

void RunOffGuiThread(const std::function<void()>& task)
{
    RunServing(
        task, []() {}, []() {});
}

CWaitState::CWaitState(const QList<QWidget*>& widgets)
{
    for (QWidget* widget : widgets) {
        if (widget != nullptr && widget->isEnabled()) {
            widget->setEnabled(false);
            m_disabled << widget;
        }
    }
    QApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
}

CWaitState::~CWaitState()
{
    QApplication::restoreOverrideCursor();
    for (const QPointer<QWidget>& widget : m_disabled)
        if (widget)
            widget->setEnabled(true);
}

} // namespace OrkaGUIToolkit
