#pragma once

// The modal wait dialog and the runner that shows it while a page's member
// function runs on a thread of its own.

#include <functional>

#include <QList>
#include <QPointer>

#include "OrkaGUIToolkit/BaseDialog.h"
#include "OrkaGUIToolkit/Core/Singleton.h"

class QLabel;
class QMovie;

namespace OrkaGUIToolkit {

// Runs task on a thread of its own and returns once it has finished; the GUI
// thread serves events meanwhile, so the caller shuts out what would start
// the work again (CWaitState). The task must not touch widgets.
void RunOffGuiThread(const std::function<void()>& task);

// While it lives the widgets are disabled (each enabled again afterwards,
// unless it was disabled before) and the busy cursor shows.
class CWaitState
{
public:
    explicit CWaitState(const QList<QWidget*>& widgets);
    ~CWaitState();
    CWaitState(const CWaitState&) = delete;
    CWaitState& operator=(const CWaitState&) = delete;

private:
    QList<QPointer<QWidget>> m_disabled;
};

// An animated wait box. It cannot be closed (Escape, close button, a close
// request) until it is stopped: OnStopChaseByAccept() or
// OnImmediatelyStopChase(). Its Cancel button emits SignalClickedCancleBtn().
class ChaseDialog : public CBaseDialog
{
    Q_OBJECT

public:
    // picture: an animated picture; when it cannot be read a drawn spinner
    // stands in. hideCancel: no Cancel button.
    ChaseDialog(QWidget* parent, const QString& picture, const QString& text, bool hideCancel = false);
    ~ChaseDialog() override;

    bool IsStopped() const { return m_stopped; }
    QString GetText() const;

public slots:
    // The task has finished: the dialog closes as accepted.
    void OnStopChaseByAccept();
    // Closes at once as rejected.
    void OnImmediatelyStopChase();

public:
    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private slots:
    void OnShownStop();

private:
    // Closes with `result`, once the window system has shown the dialog.
    void Stop(int result);

    QLabel* m_pText = nullptr;
    QMovie* m_pMovie = nullptr;
    bool m_stopped = false;
    int m_stopResult = -1; // a stop that waits for the dialog to show
};

// Emitted by the wait runner's worker once its task has finished.
class CWaitDoneSignal : public QObject
{
    Q_OBJECT

signals:
    void Finished();
};

class CWaitWatcher : public QObject, public CUiSingleton<CWaitWatcher>
{
    Q_OBJECT

public:
    CWaitWatcher();

    // Runs (object->*work)() on a thread of its own behind a modal
    // ChaseDialog and returns once the work has finished. The GUI thread keeps
    // serving events meanwhile, so the work may make blocking queued calls
    // into it; the work must not touch widgets. Results travel back through
    // members of the object.
    template <class T, class R>
    void RunPageWorkerInWaitDialog(T* object, R (T::*work)(), QWidget* parent, const QString& picture,
                                   const QString& text, bool flag)
    {
        RunWorkerInWaitDialog([object, work]() { (object->*work)(); }, parent, picture, text, flag);
    }
    // The same for any work (flag: no Cancel button). Results travel back
    // through what the work captures, read once this returns.
    void RunWorkerInWaitDialog(const std::function<void()>& work, QWidget* parent, const QString& picture,
                               const QString& text, bool flag);

    // Whether Cancel was pressed in the running wait.
    bool IsCancelRequested() const { return m_bCancel; }

public slots:
    void OnCancelWait();

signals:
    void SignalCancelRequested();

private:
    // Shows the dialog while the task runs and returns after the thread has
    // been joined, so everything the task wrote is seen by the caller (a
    // join, unlike Qt's pool hand-over, is visible to the thread sanitizer).
    static void RunBehind(ChaseDialog& dialog, const std::function<void()>& task);

    bool m_bCancel = false;
};

} // namespace OrkaGUIToolkit
