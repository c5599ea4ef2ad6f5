#pragma once

// The e-mail queue: mails created by the pages wait here, in order, with
// their state; the queue window shows them (of the mails done, the newest
// few). Any thread may create a mail. Once sending has started, a thread of
// the queue sends each waiting mail in turn with the stored SMTP account:
// Sending, then Sent, or Failed with the reason (logged) when the server
// refuses it or it cannot be sent at all. A mail the server did not take (no
// answer, not reached, "try later") waits again, first, and the queue holds
// until a delay that grows with each such try has passed; the queue window
// says why the mails wait and when the next try is.
//
// Once kept in a file, the mails still to send (the one on its way too) are
// added to it as they come by a thread of their own, which first reads the
// mails kept before (off the GUI thread); those go first, and nothing is sent
// before they are read. A mail sent or failed is forgotten there before the
// next one goes; one sent again after a stop in between carries the same
// Message-ID.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <QHash>
#include <QPersistentModelIndex>
#include <QStandardItemModel>
#include <QString>
#include <QStringList>

#include "SendMail/SendMail.h"
#include "UiDataController/MailQueueFile.h"
#include "logical/Common/SystemDBStruct.h"

#include "OrkaGUIToolkit/Core/Singleton.h"

namespace UiDataController {

class CEmailManager : public QObject, public OrkaGUIToolkit::CUiSingleton<CEmailManager>
{
    Q_OBJECT

public:
    enum Column
    {
        SubjectColumn = 0,
        AttachmentColumn = 1,
        TimeColumn = 2,
        StateColumn = 3,
        ReasonColumn = 4,
        ColumnCount = 5,
    };
    enum State
    {
        Waiting = 0,
        Sending = 1,
        Sent = 2,
        Failed = 3,
    };

    // The wait before the queue tries again after a mail was not taken; it
    // doubles with each such try, up to the most, and starts again once a
    // server answered.
    static constexpr std::int64_t kFirstRetryDelayMs = 30 * 1000;
    static constexpr std::int64_t kMostRetryDelayMs = 5 * 60 * 1000;
    // The rows of mails done (sent or failed) the queue shows, the newest;
    // the rows of mails still to send all stay.
    static constexpr int kMostDoneRows = 500;

    CEmailManager();
    ~CEmailManager() override;

    // The SMTP account a mail is sent with, read for each mail on the
    // sending thread; false when there is none (none is set at first: the
    // program sets the stored settings when its user interface starts).
    typedef std::function<bool(orka6300::EmailParamStruct&)> AccountSource;
    void SetAccountSource(AccountSource source);
    // Starts the sending thread (the mails waiting already go first); Stop
    // returns once it has ended, leaving the mails not taken waiting. Stop
    // waits for no mail server: a mail being sent is abandoned and waits again.
    void StartSending();
    void StopSending();
    bool IsSending() const;

    // Keeps the mails still to send in `file` from now on, after the mails
    // kept there before, which are read off the GUI thread and queued first
    // (GUI thread, once, before sending starts; nothing here waits). False
    // when they cannot be kept there: another process holds the file (it is
    // tried again on each renewal tick of the keeper and, once let go, kept
    // from then on, its mails queued first), its lock file is no file, or it
    // is there but cannot be read (or is a link); a file that cannot be read
    // whole later lets the keeping go too (logged).
    bool KeepMailsIn(const QString& file);
    // True from KeepMailsIn until the mails kept before are queued (or the
    // file could not be read): nothing is sent meanwhile.
    bool ReadingKept() const;
    // At the end of a run (GUI thread): stops sending, keeps the mails still
    // to send a last time and lets the file go. The number of them the file
    // does not hold (every one when none are kept; where a write failed, it
    // still holds what it held before), which will not be sent.
    int StopKeeping();

    // Sets the queue up; later calls do nothing.
    void Init();
    bool IsInited() const { return m_inited; }
    // Queues a mail; sendType and operType say how and why it was made.
    void CreateEmail(const QString& subject, const QString& body, const QStringList& attachments, int sendType,
                     int operType);
    // The queue, one row per mail, oldest first (GUI thread).
    QStandardItemModel* GetModel() { return &m_model; }
    static QString StateText(int state);
    // What the end of a run tells when `count` mails still to send could not
    // be kept.
    static QString NotKeptText(int count);
    // What holds the queue up, for the operator; empty while nothing does
    // (GUI thread).
    QString QueueStateText() const;

signals:
    void SignalEmailCreated(int row);
    void SignalEmailStateChanged(int row, int state);
    void SignalQueueStateChanged();

private:
    // GUI thread, invoked by name from CreateEmail.
    Q_INVOKABLE void AddRow(const QString& subject, const QString& body, const QStringList& attachments, int sendType,
                            int operType);
    // Shows the mails and queues them, in order, after the waiting ones or
    // before them.
    void Queue(std::vector<KeptMail> mails, bool first);
    // GUI thread: the state of the mail with this ID, or of a row.
    Q_INVOKABLE void OnMailState(const QString& id, int state, const QString& reason);
    Q_INVOKABLE void OnSendState(int row, int state, const QString& reason);
    // The server ("host:port") that did not take the last mail, how
    // (SendMail::Failure), the seconds the try took and when the next one
    // is; an empty server once a send went otherwise.
    Q_INVOKABLE void OnServerHeld(const QString& server, int failure, int seconds, const QString& nextTry);
    // GUI thread: queues the mails the keeper read, first, and lets sending go.
    Q_INVOKABLE void OnKeptLoaded();
    // A failure after which the mail is tried again.
    static bool IsTransient(SendMail::Failure failure);

    // The sending thread: waits for the next mail and sends it; each outcome
    // has its own step.
    void Run();
    // The next mail to send, once one may go (null once stopped); it is the
    // one on its way until its outcome.
    const KeptMail* NextMail();
    // Abandoned on the way out: first again.
    void Abandoned(const QString& id);
    // Not taken, not refused: first again after the delay.
    void NotTaken(const QString& id, const std::string& subject, SendMail::Failure failure, const std::string& reason,
                  const std::string& server, int seconds);
    // Sent or failed: forgotten in the file before the next goes.
    void Done(const QString& id, const std::string& subject, SendMail::Failure failure, const std::string& reason);
    // Failure::None when sent, else the failure with the reason; `server`
    // is the one tried.
    SendMail::Failure SendOne(const KeptMail& mail, std::string& reason, std::string& server);

    // Takes the file for this process and opens it, logging why not; held:
    // another client holds it, which may let it go.
    static std::unique_ptr<CMailQueueFile> TakeFile(const QString& file, bool* held);
    // Starts the keeper's thread, reading the mails kept first when `load`.
    void StartKeeper(bool load);
    // The keeper's thread: reads the mails kept, then keeps what comes; on
    // each renewal tick (from startMs, steady) it renews the lock, or tries
    // again to take a file another client held.
    void RunKeeper(bool load, std::int64_t startMs);
    // The renewal tick: true when the file another client held is taken now
    // (its mails are to be read).
    bool RenewOrTakeLock();
    void LoadKept();
    // The mails still to send, in order; `loading` while those kept before
    // are not queued yet.
    std::vector<KeptMail> StillToSend(bool* loading) const;
    // Adds what still waits and the file does not hold; drops what is done
    // once it outweighs what waits (at `last`, whatever it holds). False
    // when it is not all kept, with `notKept` mails left out.
    bool KeepNow(int* notKept = nullptr, bool last = false);
    // Forgets a mail done in the file.
    void Forget(const std::string& id);
    // Logs a change between all kept and not.
    void TellKept(bool written, int missing, const QString& error);
    void StopKeeper();

    QStandardItemModel m_model;
    bool m_inited = false;
    // GUI thread: the row of each mail shown, and the IDs of those done,
    // oldest first.
    QHash<QString, QPersistentModelIndex> m_rows;
    std::deque<QString> m_doneRows;
    // GUI thread: the server that holds the queue up (the mails still to
    // send are the model's).
    QString m_heldServer;
    int m_heldFailure = 0;
    int m_heldSeconds = 0;
    QString m_nextTry;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<KeptMail> m_jobs;
    // The mail on its way, until it is sent or failed (or back in m_jobs).
    std::unique_ptr<KeptMail> m_current;
    // After a mail was not taken: when the next try may go (steady clock,
    // Base::TimeUtil) and the delay after the next one not taken.
    std::int64_t m_retryAtMs = 0;
    std::int64_t m_retryDelayMs = kFirstRetryDelayMs;
    bool m_stop = false;
    // From the file's taking until the mails kept there are queued: nothing
    // is sent, and the file is not replaced. The mails read wait in m_loaded.
    bool m_loading = false;
    std::vector<KeptMail> m_loaded;
    // Each new mail counts; the keeper writes up to it.
    unsigned long long m_changes = 0;
    unsigned long long m_keptChanges = 0;
    bool m_keptAll = true;
    bool m_keeperStop = false;
    std::condition_variable m_keeperWake;
    std::thread m_keeper;
    // Guards the file and orders its writes.
    std::mutex m_keepMutex;
    std::unique_ptr<CMailQueueFile> m_file;
    // The file another client held at KeepMailsIn, tried again on each tick.
    QString m_waitingFor;
    std::thread m_thread;
    SendMail::CCancel m_cancel;
    AccountSource m_accountSource;
};

} // namespace UiDataController
