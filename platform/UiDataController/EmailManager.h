#pragma once

// The e-mail queue: mails created by the pages wait here, in order, with
// their state; the queue window shows them. Any thread may create a mail.
// Once sending has started, a thread of the queue sends each waiting mail in
// turn with the stored SMTP account: Sending, then Sent, or Failed with the
// reason (logged) when the server refuses it or it cannot be sent at all. A
// mail the server did not take (no answer, not reached, "try later") waits
// again, first, and the queue holds until a delay that grows with each such
// try has passed; the queue window says why the mails wait and when the next
// try is.
//
// Once kept in a file, the mails still to send (the one on its way too) are
// written there at each change by a thread of their own, and the next run
// takes them up, first. A mail sent or failed is forgotten there before the
// next one goes; one sent again after a stop in between carries the same
// Message-ID.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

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
    // kept there before, which are queued first (GUI thread, once, before
    // sending starts). False when they cannot be kept there: another process
    // holds the file, or it is there but cannot be read (or is a link).
    bool KeepMailsIn(const QString& file);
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
    struct Job
    {
        int row = -1;
        KeptMail mail;
    };

    // GUI thread, invoked by name from CreateEmail.
    Q_INVOKABLE void AddRow(const QString& subject, const QString& body, const QStringList& attachments, int sendType,
                            int operType);
    // Shows the mails and queues them, in order, after the waiting ones or
    // before them.
    void Queue(std::vector<KeptMail> mails, bool first);
    // GUI thread, invoked by name from the sending thread.
    Q_INVOKABLE void OnSendState(int row, int state, const QString& reason);
    // The server ("host:port") that did not take the last mail, how
    // (SendMail::Failure), the seconds the try took and when the next one
    // is; an empty server once a send went otherwise.
    Q_INVOKABLE void OnServerHeld(const QString& server, int failure, int seconds, const QString& nextTry);
    // A failure after which the mail is tried again.
    static bool IsTransient(SendMail::Failure failure);
    void Run();
    void RunKeeper();
    // Writes what still waits to the file when it changed since; false when
    // it is not all kept, with `notKept` mails left out.
    bool KeepNow(int* notKept = nullptr);
    void StopKeeper();
    // Failure::None when sent, else the failure with the reason; `server`
    // is the one tried.
    SendMail::Failure SendOne(const Job& job, std::string& reason, std::string& server);

    QStandardItemModel m_model;
    bool m_inited = false;
    // GUI thread: the server that holds the queue up (the mails still to
    // send are the model's).
    QString m_heldServer;
    int m_heldFailure = 0;
    int m_heldSeconds = 0;
    QString m_nextTry;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    // The mail on its way, until it is sent or failed (or back in m_jobs).
    std::unique_ptr<Job> m_current;
    // After a mail was not taken: when the next try may go (steady clock,
    // Base::TimeUtil) and the delay after the next one not taken.
    std::int64_t m_retryAtMs = 0;
    std::int64_t m_retryDelayMs = kFirstRetryDelayMs;
    bool m_stop = false;
    // Each change of what still waits counts; the keeper writes up to it.
    unsigned long long m_changes = 0;
    unsigned long long m_keptChanges = 0;
    bool m_keptAll = true;
    bool m_keeperStop = false;
    std::condition_variable m_keeperWake;
    std::thread m_keeper;
    // Guards the file and orders its writes.
    std::mutex m_keepMutex;
    std::unique_ptr<CMailQueueFile> m_file;
    // The IDs of the mails the file holds.
    std::set<std::string> m_keptIds;
    std::thread m_thread;
    SendMail::CCancel m_cancel;
    AccountSource m_accountSource;
};

} // namespace UiDataController
