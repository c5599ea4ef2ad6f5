#pragma once

// The modal wait dialog and the runner that shows it while a page's member
// function runs on Qt's thread pool.

#include <QFutureWatcher>
#include <QEventLoop>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include "OrkaGUIToolkit/BaseDialog.h"
#include "OrkaGUIToolkit/Core/Singleton.h"

class QLabel;
class QMovie;

namespace OrkaGUIToolkit {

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

private:
    QLabel* m_pText = nullptr;
    QMovie* m_pMovie = nullptr;
    bool m_stopped = false;
};

class CWaitWatcher : public QObject, public CUiSingleton<CWaitWatcher>
{
    Q_OBJECT

public:
    CWaitWatcher();

    // Runs (object->*work)() on Qt's global thread pool behind a modal
    // ChaseDialog and returns once the work has finished. The GUI thread keeps
    // serving events meanwhile, so the work may make blocking queued calls
    // into it; the work must not touch widgets. Results travel back through
    // members of the object.
    template <class T, class R>
    void RunPageWorkerInWaitDialog(T* object, R (T::*work)(), QWidget* parent, const QString& picture,
                                   const QString& text, bool flag)
    {
        ChaseDialog dialog(parent, picture, text, flag);
        dialog.SetCancleBtnBehavior(false);
        auto* watcher = new QFutureWatcher<R>();
        connect(watcher, &QFutureWatcherBase::finished, &dialog, &ChaseDialog::OnStopChaseByAccept);
        connect(&dialog, &CBaseDialog::SignalClickedCancleBtn, this, &CWaitWatcher::OnCancelWait);
        QFuture<R> future = QtConcurrent::run(object, work);
        watcher->setFuture(future);
        dialog.exec();
        WaitFor(watcher);
        delete watcher;
        m_bCancel = false;
    }

    // Whether Cancel was pressed in the running wait.
    bool IsCancelRequested() const { return m_bCancel; }

public slots:
    void OnCancelWait();

signals:
    void SignalCancelRequested();

private:
    // Should the dialog have ended early, keeps serving events until the
    // work is done, so that its blocking queued calls cannot dead-lock.
    static void WaitFor(QFutureWatcherBase* watcher);

    bool m_bCancel = false;
};

} // namespace OrkaGUIToolkit
