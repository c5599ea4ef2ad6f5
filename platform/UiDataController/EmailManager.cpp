/*
 * Mails pass through three threads here. The GUI thread turns each one into a model row and a job
 * in m_jobs; the sending thread moves the front job into m_current, sends it, then puts it back
 * first or drops it, and posts the outcome to the GUI thread by queued calls; the keeper thread
 * writes what still waits to a file. m_mutex guards the queue and the flags, m_keepMutex the file,
 * and where both are needed m_keepMutex is taken first. At the end the sender stops before the
 * keeper, and only then is the file written a last time.
 */
#include "EmailManager.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <set>

#include <QDateTime>
#include <QFileInfo>
#include <QMetaObject>

#include "Base/Log.h"
#include "Base/TimeUtil.h"
#include "EmailSender.h"

namespace UiDataController {

namespace {
// All of these are set on the item of the subject column. StateRole holds the number that decides
// whether a mail is still to send; the text in the state column is translated and only for show.
enum Role
{
    BodyRole = Qt::UserRole + 1,
    SendTypeRole,
    OperTypeRole,
    StateRole,
    IdRole,
};
} // namespace

CEmailManager::CEmailManager()
{
    m_model.setColumnCount(ColumnCount);
    m_model.setHorizontalHeaderLabels({tr("Subject"), tr("Attachment"), tr("Time"), tr("State"), tr("Reason")});
}

CEmailManager::~CEmailManager()
{
    // Both threads run on this object's members, so they are joined before the members go. Nothing
    // is written to the file here: the last write belongs to StopKeeping.
    StopSending();
    StopKeeper();
}

void CEmailManager::SetAccountSource(AccountSource source)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_accountSource = std::move(source);
}

// A joinable m_thread means that sending has started, so a second call changes nothing. m_stop is
// cleared before the thread exists, or the new thread could see the stop of the run before and end
// at once.
void CEmailManager::StartSending()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_thread.joinable())
        return;
    m_stop = false;
    m_thread = std::thread([this] { Run(); });
}

void CEmailManager::StopSending()
{
    {
        // The lock covers only the flag and is released before the join: the sending thread needs
        // m_mutex to put its mail back, and joining with it held would deadlock.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_thread.joinable())
            return;
        m_stop = true;
    }
    // The mail being sent is not waited for: a silent server would hold the close up.
    m_cancel.Cancel();
    m_wake.notify_all();
    m_thread.join();
    // Reset only once the thread has ended, so that a send still under way cannot miss the cancel.
    m_cancel.Reset();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_thread = std::thread();
}

bool CEmailManager::IsSending() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_thread.joinable();
}

// Decides between NotTaken and Done: these three put the mail back for another try, the other
// failures end it as Failed. Cancelled is not among them and has to be tested before this.
bool CEmailManager::IsTransient(SendMail::Failure failure)
{
    return failure == SendMail::Failure::NoAnswer || failure == SendMail::Failure::Unreachable ||
           failure == SendMail::Failure::TryLater;
}

void CEmailManager::Run()
{
    const SendMail::CWatchCancel watch(m_cancel);
    // The pointer leads into m_current, which each of the three outcome steps empties. What is
    // needed afterwards is therefore copied first, and mail must not be used once a step was
    // called.
    while (const KeptMail* mail = NextMail()) {
        const QString id = QString::fromStdString(mail->id);
        // The mail goes back to the queue or away before the outcome is logged.
        const std::string subject = mail->subject;
        QMetaObject::invokeMethod(this, "OnMailState", Qt::QueuedConnection, Q_ARG(QString, id), Q_ARG(int, Sending),
                                  Q_ARG(QString, QString()));
        std::string reason;
        std::string server;
        const auto start = std::chrono::steady_clock::now();
        const SendMail::Failure failure = SendOne(*mail, reason, server);
        // Passed on as whole seconds, rounded to the nearest and at least 1: 200 ms gives 1, 1499
        // ms gives 1, 1500 ms gives 2.
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        // Tested first: a cancelled send is not transient, so it would otherwise end in Done, be
        // shown as Failed and be forgotten in the file.
        if (failure == SendMail::Failure::Cancelled)
            Abandoned(id);
        else if (IsTransient(failure))
            NotTaken(id, subject, failure, reason, server,
                     static_cast<int>(std::max<long long>(1, (waited.count() + 500) / 1000)));
        else
            Done(id, subject, failure, reason);
    }
}

// Blocks until a mail may go. The conditions are looked at again after each wake, with the stop
// first, so a stop wins even when mails wait and their delay has passed.
const KeptMail* CEmailManager::NextMail()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        if (m_stop)
            return nullptr;
        // The mails kept by the last run go first: none before they are read.
        if (m_jobs.empty() || m_loading) {
            // Woken by Queue, by OnKeptLoaded once the kept mails are in, and by StopSending.
            m_wake.wait(lock);
            continue;
        }
        // The delay holds the whole queue, not just the mail that was not taken: a mail created
        // meanwhile waits too, which keeps the order. After Done m_retryAtMs is 0, so the next
        // mail goes without delay.
        const std::int64_t left = m_retryAtMs - Base::TimeUtil::SteadyMs();
        if (left <= 0)
            break;
        // The clock is read again each second: it may be set (tests).
        m_wake.wait_for(lock, std::chrono::milliseconds(std::min<std::int64_t>(left, 1000)));
    }
    // Moved from m_jobs to m_current under one lock, so StillToSend finds the mail in one of the
    // two at whatever moment it looks, and the keeper does not take it for done.
    m_current.reset(new KeptMail(std::move(m_jobs.front())));
    m_jobs.pop_front();
    return m_current.get();
}

void CEmailManager::Abandoned(const QString& id)
{
    // First again at the next start.
    QMetaObject::invokeMethod(this, "OnMailState", Qt::QueuedConnection, Q_ARG(QString, id), Q_ARG(int, Waiting),
                              Q_ARG(QString, QString()));
    // The retry time and delay stay as they are. The time had passed already when this mail was
    // taken, so the next start can try it at once.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_jobs.push_front(std::move(*m_current));
    m_current.reset();
}

void CEmailManager::NotTaken(const QString& id, const std::string& subject, SendMail::Failure failure,
                             const std::string& reason, const std::string& server, int seconds)
{
    // First again once the delay, longer at each such try, has passed.
    std::int64_t delay = 0;
    {
        // The delay used now is the stored one, and the stored one is doubled for the next time:
        // 30 s, 60 s, 120 s, 240 s, then 300 s, since 480 s is cut to the most. The wait runs on
        // the steady clock, so a change of the system time does not move it.
        std::lock_guard<std::mutex> lock(m_mutex);
        delay = m_retryDelayMs;
        m_retryAtMs = Base::TimeUtil::SteadyMs() + delay;
        m_retryDelayMs = std::min(delay * 2, kMostRetryDelayMs);
        m_jobs.push_front(std::move(*m_current));
        m_current.reset();
    }
    // Wall time, for show only. The delay is rounded up to whole seconds so that the time told is
    // not before the try: 30000 ms gives 30, 30001 ms would give 31.
    const QString at = QDateTime::fromSecsSinceEpoch(Base::TimeUtil::Now() + (delay + 999) / 1000)
                           .toString(QStringLiteral("hh:mm:ss"));
    ORKA_LOG_WARN("EmailManager", "Mail \"%s\" not sent yet, tried again at %s: %s", subject.c_str(),
                  at.toUtf8().constData(), reason.c_str());
    // Both texts go into one arg call, which replaces the marks in a single pass: a percent sign
    // followed by a digit in the server's reason is left as it stands.
    QMetaObject::invokeMethod(
        this, "OnMailState", Qt::QueuedConnection, Q_ARG(QString, id), Q_ARG(int, Waiting),
        Q_ARG(QString, tr("%1 It is tried again at %2.").arg(QString::fromStdString(reason), at)));
    // The server is not empty here: transient failures come from the send itself, and SendOne has
    // filled it in by then. QueueStateText relies on that, as an empty server means that nothing
    // holds the queue.
    QMetaObject::invokeMethod(this, "OnServerHeld", Qt::QueuedConnection,
                              Q_ARG(QString, QString::fromStdString(server)), Q_ARG(int, static_cast<int>(failure)),
                              Q_ARG(int, seconds), Q_ARG(QString, at));
}

void CEmailManager::Done(const QString& id, const std::string& subject, SendMail::Failure failure,
                         const std::string& reason)
{
    {
        // The mail leaves m_current before Forget runs, so a rewrite of the file no longer
        // includes it. The block ends before that call because Forget takes m_keepMutex first. A
        // final failure resets the delay just as a sent mail does.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_current.reset();
        m_retryAtMs = 0;
        m_retryDelayMs = kFirstRetryDelayMs;
    }
    // Forgotten before the next goes: only a stop in between sends it again.
    Forget(id.toStdString());
    if (failure != SendMail::Failure::None)
        ORKA_LOG_WARN("EmailManager", "Mail \"%s\" not sent: %s", subject.c_str(), reason.c_str());
    QMetaObject::invokeMethod(this, "OnMailState", Qt::QueuedConnection, Q_ARG(QString, id),
                              Q_ARG(int, failure == SendMail::Failure::None ? Sent : Failed),
                              Q_ARG(QString, QString::fromStdString(reason)));
    // The empty server clears the hold shown by QueueStateText.
    QMetaObject::invokeMethod(this, "OnServerHeld", Qt::QueuedConnection, Q_ARG(QString, QString()), Q_ARG(int, 0),
                              Q_ARG(int, 0), Q_ARG(QString, QString()));
}

// Checks the account, the addresses and the attachments before it connects. What fails there gives
// Failure::Other, which is final: the mail is shown as Failed and the next one goes.
SendMail::Failure CEmailManager::SendOne(const KeptMail& mail, std::string& reason, std::string& server)
{
    AccountSource source;
    {
        // Copied under the lock and called outside it, so that a slow source does not block the
        // threads that queue mails. A source set meanwhile counts from the next mail on.
        std::lock_guard<std::mutex> lock(m_mutex);
        source = m_accountSource;
    }
    orka6300::EmailParamStruct account;
    if (!source || !source(account) || account.SMTPAddr.empty()) {
        reason = tr("No SMTP server is set.").toStdString();
        return SendMail::Failure::Other;
    }
    server = account.SMTPAddr + ":" + std::to_string(account.SMTPPort);
    const bool login = account.EnableSmtpServerVerify;
    MailAddressRecord sender;
    if (!FillMailAddress(sender, login ? account.SMTPUserName : std::string(),
                         login ? account.SMTPUserName : std::string(), account.EmailFrom)) {
        reason = tr("The sender does not fit into a mail address (63 bytes).").toStdString();
        return SendMail::Failure::Other;
    }
    // The list is split at semicolons, empty pieces are skipped and the first three addresses are
    // used: "a; ;b" gives two receivers, and with "a;b;c;d" the d is left out without being
    // checked.
    MailAddressRecord receivers[3];
    int count = 0;
    for (const QString& piece : QString::fromStdString(account.EmailTo).split(QLatin1Char(';'))) {
        const std::string address = piece.trimmed().toStdString();
        if (address.empty() || count == 3)
            continue;
        if (!FillMailAddress(receivers[count], std::string(), address, address)) {
            reason = tr("A receiver does not fit into a mail address (63 bytes).").toStdString();
            return SendMail::Failure::Other;
        }
        ++count;
    }
    if (count == 0) {
        reason = tr("No receiver is set.").toStdString();
        return SendMail::Failure::Other;
    }
    // One file that cannot be read fails the mail as a whole, rather than sending it with an
    // attachment missing.
    for (const std::string& file : mail.files) {
        const QFileInfo info(QString::fromStdString(file));
        if (!info.isFile() || !info.isReadable()) {
            reason = tr("The attachment %1 cannot be read: the mail was not sent.")
                         .arg(QString::fromStdString(file))
                         .toStdString();
            return SendMail::Failure::Other;
        }
    }
    MailContent content;
    content.subject = mail.subject;
    content.body = mail.body;
    content.files = mail.files;
    content.messageId = mail.id;
    const int result = SendMailRecords(sender, receivers, count, content, login, account.EnableSSL, account.SMTPAddr,
                                       account.SMTPPort, login ? account.SMTPPwd : std::string(), &reason);
    if (result == MailSent)
        return SendMail::Failure::None;
    // Asked right after the send, on the same thread. A send that failed without naming a failure
    // becomes Other, because None would make Run report the mail as sent.
    const SendMail::Failure failure = SendMail::LastFailure();
    return failure == SendMail::Failure::None ? SendMail::Failure::Other : failure;
}

// The sending thread knows a mail by its ID only, since row numbers shift when old rows are
// removed. The persistent index follows the row; an ID with no row left is ignored.
void CEmailManager::OnMailState(const QString& id, int state, const QString& reason)
{
    const auto it = m_rows.constFind(id);
    if (it != m_rows.constEnd() && it->isValid())
        OnSendState(it->row(), state, reason);
}

void CEmailManager::OnSendState(int row, int state, const QString& reason)
{
    if (row < 0 || row >= m_model.rowCount())
        return;
    const auto pending = [](int s) { return s == Waiting || s == Sending; };
    QStandardItem* subject = m_model.item(row, SubjectColumn);
    // Read before it is overwritten: the steps below depend on the change between still to send
    // and done, not on the new state alone.
    const int before = subject->data(StateRole).toInt();
    subject->setData(state, StateRole);
    m_model.item(row, StateColumn)->setText(StateText(state));
    m_model.item(row, ReasonColumn)->setText(reason);
    m_model.item(row, ReasonColumn)->setToolTip(reason);
    // Emitted before old rows are removed below, while the row number still leads to this mail.
    emit SignalEmailStateChanged(row, state);
    // Waiting to Sending and back leaves the number of mails still to send as it was, so only a
    // move across that border is told.
    if (pending(state) != pending(before))
        emit SignalQueueStateChanged();
    // Only the step from pending to done goes on, so a repeated Sent or Failed does not enter the
    // ID twice.
    if (pending(state) || !pending(before))
        return;
    // Of the mails done only the newest rows stay; every mail still to send keeps its row.
    m_doneRows.push_back(subject->data(IdRole).toString());
    // With 500 rows done, the next one makes 501 and the oldest is taken out. Its row is looked up
    // again by ID and stays if the mail found there is still to send.
    while (m_doneRows.size() > static_cast<std::size_t>(kMostDoneRows)) {
        const auto it = m_rows.find(m_doneRows.front());
        m_doneRows.pop_front();
        if (it == m_rows.end())
            continue;
        if (it->isValid() && !pending(m_model.item(it->row(), SubjectColumn)->data(StateRole).toInt()))
            m_model.removeRow(it->row());
        m_rows.erase(it);
    }
}

// Done reports an empty server after each mail, so without this comparison a queue that runs well
// would signal a change for each of them.
void CEmailManager::OnServerHeld(const QString& server, int failure, int seconds, const QString& nextTry)
{
    if (server == m_heldServer && failure == m_heldFailure && seconds == m_heldSeconds && nextTry == m_nextTry)
        return;
    m_heldServer = server;
    m_heldFailure = failure;
    m_heldSeconds = seconds;
    m_nextTry = nextTry;
    emit SignalQueueStateChanged();
}

QString CEmailManager::QueueStateText() const
{
    if (m_heldServer.isEmpty())
        return QString();
    // Counted from the model, which belongs to this thread, so no lock is needed. A mail on its
    // way counts as still to send.
    int pending = 0;
    for (int row = 0; row < m_model.rowCount(); ++row) {
        const int state = m_model.item(row, SubjectColumn)->data(StateRole).toInt();
        pending += state == Waiting || state == Sending ? 1 : 0;
    }
    // The default covers Unreachable, the one other failure that NotTaken passes on.
    switch (static_cast<SendMail::Failure>(m_heldFailure)) {
    case SendMail::Failure::NoAnswer:
        return tr("The mail server %1 is not answering: the last try waited %2 s for it. Mails still to send: %3; "
                  "the next try is at %4.")
            .arg(m_heldServer)
            .arg(m_heldSeconds)
            .arg(pending)
            .arg(m_nextTry);
    case SendMail::Failure::TryLater:
        return tr("The mail server %1 asks to try again later. Mails still to send: %2; the next try is at %3.")
            .arg(m_heldServer)
            .arg(pending)
            .arg(m_nextTry);
    default:
        return tr("The mail server %1 cannot be reached. Mails still to send: %2; the next try is at %3.")
            .arg(m_heldServer)
            .arg(pending)
            .arg(m_nextTry);
    }
}

QString CEmailManager::NotKeptText(int count)
{
    return tr("Mails still to send that could not be kept for the next start: %1. They will not be sent; the "
              "program log says why.")
        .arg(count);
}

void CEmailManager::Init() { m_inited = true; }

QString CEmailManager::StateText(int state)
{
    switch (state) {
    case Waiting:
        return tr("Waiting");
    case Sending:
        return tr("Sending");
    case Sent:
        return tr("Sent");
    case Failed:
        return tr("Failed");
    default:
        return QString();
    }
}

// On the object's own thread AddRow runs before this returns. From another thread the call is
// posted with copies of the arguments, and the row appears once the event loop gets to it.
void CEmailManager::CreateEmail(const QString& subject, const QString& body, const QStringList& attachments,
                                int sendType, int operType)
{
    // The model belongs to the GUI thread.
    QMetaObject::invokeMethod(this, "AddRow", Qt::AutoConnection, Q_ARG(QString, subject), Q_ARG(QString, body),
                              Q_ARG(QStringList, attachments), Q_ARG(int, sendType), Q_ARG(int, operType));
}

void CEmailManager::AddRow(const QString& subject, const QString& body, const QStringList& attachments, int sendType,
                           int operType)
{
    KeptMail mail;
    // Made once per mail. The same ID then finds its row, marks it in the file and serves as the
    // message ID of each try.
    mail.id = CMailQueueFile::NewId();
    mail.time = Base::TimeUtil::Now();
    mail.subject = subject.toStdString();
    mail.body = body.toStdString();
    for (const QString& file : attachments)
        mail.files.push_back(file.toStdString());
    mail.sendType = sendType;
    mail.operType = operType;
    Queue({std::move(mail)}, false);
}

// Builds the rows first, since the mails are moved out of the vector afterwards. New rows go to
// the bottom of the model even when the mails go first in the queue.
void CEmailManager::Queue(std::vector<KeptMail> mails, bool first)
{
    std::vector<int> rows;
    for (const KeptMail& mail : mails) {
        QList<QStandardItem*> row;
        const QString subject = QString::fromStdString(mail.subject);
        const QString id = QString::fromStdString(mail.id);
        auto* subjectItem = new QStandardItem(subject);
        subjectItem->setData(QString::fromStdString(mail.body), BodyRole);
        subjectItem->setData(mail.sendType, SendTypeRole);
        subjectItem->setData(mail.operType, OperTypeRole);
        subjectItem->setData(Waiting, StateRole);
        subjectItem->setData(id, IdRole);
        subjectItem->setToolTip(subject);
        QStringList attachments;
        for (const std::string& file : mail.files)
            attachments << QString::fromStdString(file);
        auto* attachmentItem = new QStandardItem(attachments.join(QStringLiteral("; ")));
        attachmentItem->setToolTip(attachmentItem->text());
        row << subjectItem << attachmentItem
            << new QStandardItem(
                   QDateTime::fromSecsSinceEpoch(mail.time).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))
            << new QStandardItem(StateText(Waiting)) << new QStandardItem();
        for (QStandardItem* item : row)
            item->setEditable(false);
        m_model.appendRow(row);
        m_rows.insert(id, QPersistentModelIndex(subjectItem->index()));
        rows.push_back(m_model.rowCount() - 1);
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The given order is kept at either end: A and B put first before a waiting C give A, B,
        // C. A mail already in m_current is not overtaken.
        m_jobs.insert(first ? m_jobs.begin() : m_jobs.end(), std::make_move_iterator(mails.begin()),
                      std::make_move_iterator(mails.end()));
        ++m_changes;
    }
    m_wake.notify_all();
    m_keeperWake.notify_all();
    // Signals go out with no lock held, because a slot may call back into this class and m_mutex
    // cannot be locked twice by one thread.
    for (int row : rows)
        emit SignalEmailCreated(row);
    emit SignalQueueStateChanged();
}

// Gives a file that is both locked and open, or null. With null, held tells the caller whether
// trying again later makes sense.
std::unique_ptr<CMailQueueFile> CEmailManager::TakeFile(const QString& file, bool* held)
{
    auto kept = std::make_unique<CMailQueueFile>(file);
    const QByteArray path = file.toUtf8();
    QString error;
    // Neither waits: a lock file or a queue file that is no file is refused.
    if (!kept->Lock(&error, held)) {
        ORKA_LOG_WARN("EmailManager", "Mails still to send are not kept in %s: %s", path.constData(),
                      error.toUtf8().constData());
        return nullptr;
    }
    if (!kept->Open(&error)) {
        ORKA_LOG_WARN("EmailManager", "Mails still to send are not kept: %s cannot be read (%s)", path.constData(),
                      error.toUtf8().constData());
        return nullptr;
    }
    return kept;
}

bool CEmailManager::KeepMailsIn(const QString& file)
{
    {
        std::lock_guard<std::mutex> keep(m_keepMutex);
        // A repeated call with the same path is answered with true and starts nothing; another
        // path is refused while one is in use or waited for.
        if (m_file)
            return m_file->Path() == file;
        if (!m_waitingFor.isEmpty())
            return false;
    }
    bool held = false;
    std::unique_ptr<CMailQueueFile> kept = TakeFile(file, &held);
    const bool taken = kept != nullptr;
    // Neither taken nor held by another: no keeper starts, and the mails live in memory only.
    if (!taken && !held)
        return false;
    {
        std::lock_guard<std::mutex> keep(m_keepMutex);
        if (taken)
            m_file = std::move(kept);
        else
            m_waitingFor = file; // tried again on the keeper's renewal tick
    }
    // A large file is read off the GUI thread: the window does not wait for it.
    StartKeeper(taken);
    return taken;
}

void CEmailManager::StartKeeper(bool load)
{
    {
        // m_loading is set before the thread starts, so the sender cannot take a waiting mail
        // ahead of the kept ones. Without a file to read nothing is held back.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_keeperStop = false;
        m_loading = load;
        m_loaded.clear();
    }
    // Ticks count from now, when the lock was held or tried.
    const std::int64_t startMs = Base::TimeUtil::SteadyMs();
    m_keeper = std::thread([this, load, startMs] { RunKeeper(load, startMs); });
}

bool CEmailManager::ReadingKept() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_loading;
}

void CEmailManager::RunKeeper(bool load, std::int64_t startMs)
{
    if (load)
        LoadKept();
    const std::int64_t renewEveryMs = CMailQueueFile::kLockRenewSeconds * 1000;
    std::int64_t renewedMs = startMs;
    for (;;) {
        bool changed = false;
        {
            // Waits for a stop, a change or the next tick, whichever comes first. With a period of
            // 10000 ms, a renewal at 5000 and the clock at 12000, 3000 ms are left. The condition
            // is tested before waiting, so a mail queued during the last write is not missed; on a
            // plain tick changed is false.
            std::unique_lock<std::mutex> lock(m_mutex);
            const std::int64_t leftMs =
                std::max<std::int64_t>(0, renewedMs + renewEveryMs - Base::TimeUtil::SteadyMs());
            changed = m_keeperWake.wait_for(lock, std::chrono::milliseconds(leftMs),
                                            [this] { return m_keeperStop || m_changes != m_keptChanges; });
            // Changes not written yet are left to StopKeeping, which writes after this thread has
            // ended.
            if (m_keeperStop)
                return;
        }
        // Checked after a wake by a change too, so a steady flow of new mails cannot put off the
        // renewal.
        if (Base::TimeUtil::SteadyMs() - renewedMs >= renewEveryMs) {
            renewedMs = Base::TimeUtil::SteadyMs();
            if (RenewOrTakeLock())
                LoadKept();
        }
        if (changed)
            KeepNow();
    }
}

bool CEmailManager::RenewOrTakeLock()
{
    std::lock_guard<std::mutex> keep(m_keepMutex);
    if (m_file) {
        // The clients of other computers see the lock is held.
        m_file->RenewLock();
        return false;
    }
    if (m_waitingFor.isEmpty())
        return false;
    bool held = false;
    m_file = TakeFile(m_waitingFor, &held);
    if (!m_file) {
        // Held still: tried again on the next tick; else it cannot be taken.
        if (!held)
            m_waitingFor.clear();
        return false;
    }
    ORKA_LOG_INFO("EmailManager", "Mails still to send are kept in %s from now on: the client that held it let it go",
                  m_waitingFor.toUtf8().constData());
    m_waitingFor.clear();
    // The sender may be running already. A mail on its way is finished, but the next one waits
    // until OnKeptLoaded.
    std::lock_guard<std::mutex> lock(m_mutex);
    // Nothing goes until the mails kept there are queued, first.
    m_loading = true;
    m_loaded.clear();
    return true;
}

// Needs m_file to be set: it is called only right after the file was taken, at the start or on a
// tick.
void CEmailManager::LoadKept()
{
    std::vector<KeptMail> mails;
    QString error;
    QByteArray path;
    bool read = false;
    {
        std::lock_guard<std::mutex> keep(m_keepMutex);
        path = m_file->Path().toUtf8();
        read = m_file->Load(mails, &error);
        // Not replaced: it is let go, and what comes is not kept.
        if (!read)
            m_file.reset();
    }
    if (!read)
        ORKA_LOG_WARN("EmailManager", "Mails still to send are not kept: %s cannot be read (%s)", path.constData(),
                      error.toUtf8().constData());
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_loaded = std::move(mails);
    }
    // Posted after a failed read as well, because OnKeptLoaded is what clears m_loading; without
    // it nothing would be sent.
    QMetaObject::invokeMethod(this, "OnKeptLoaded", Qt::QueuedConnection);
}

void CEmailManager::OnKeptLoaded()
{
    std::vector<KeptMail> mails;
    // Kept ones this queue holds already (a second start of the same run) come once.
    std::set<std::string> queued;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // StopKeeping may have cleared the flag while this call was on its way; the mails then
        // stay in the file and are not queued.
        if (!m_loading)
            return;
        mails.swap(m_loaded);
        if (m_current)
            queued.insert(m_current->id);
        for (const KeptMail& mail : m_jobs)
            queued.insert(mail.id);
    }
    mails.erase(
        std::remove_if(mails.begin(), mails.end(), [&](const KeptMail& mail) { return queued.count(mail.id) != 0; }),
        mails.end());
    if (!mails.empty()) {
        ORKA_LOG_INFO("EmailManager", "%d mail(s) kept by the last run queued", static_cast<int>(mails.size()));
        Queue(std::move(mails), true);
    }
    {
        // Cleared only after Queue has put the kept mails in front. Any earlier, the sender could
        // take a mail that waited behind them.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_loading = false;
        // What waited before the file was taken is kept too.
        ++m_changes;
    }
    m_wake.notify_all();
    m_keeperWake.notify_all();
}

std::vector<KeptMail> CEmailManager::StillToSend(bool* loading) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<KeptMail> mails;
    // The mail on its way was the front of the queue, so it comes first and goes first again after
    // a restart.
    if (m_current)
        mails.push_back(*m_current);
    mails.insert(mails.end(), m_jobs.begin(), m_jobs.end());
    *loading = m_loading;
    return mails;
}

// Brings the file up to the queue: appends what it lacks, rewrites it where that pays, then counts
// what is still missing by asking the file itself rather than trusting the writes.
bool CEmailManager::KeepNow(int* notKept, bool last)
{
    std::lock_guard<std::mutex> keep(m_keepMutex);
    // Read before the mails are copied. If the count is 5 and a mail comes in between, m_changes
    // is 6 while 5 is noted as kept, so the keeper makes one more pass; read afterwards, that mail
    // could be left out unnoticed.
    unsigned long long changes = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        changes = m_changes;
    }
    bool loading = false;
    const std::vector<KeptMail> mails = StillToSend(&loading);
    if (notKept != nullptr)
        *notKept = 0;
    if (!m_file) {
        if (notKept != nullptr)
            *notKept = static_cast<int>(mails.size());
        // Nothing to write: the keeper waits for the next change.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_keptChanges = changes;
        return mails.empty();
    }
    const auto held = [this](const KeptMail& mail) { return m_file->Holds(mail.id); };
    std::vector<KeptMail> added;
    std::copy_if(mails.begin(), mails.end(), std::back_inserter(added),
                 [&](const KeptMail& mail) { return !held(mail); });
    QString error;
    bool written = added.empty() || m_file->Append(added, &error) >= 0;
    // A rewrite drops what is done, once it outweighs what waits, or to make
    // room for what did not fit; never while the mails kept before are not
    // queued yet: it would drop them.
    const bool unfit = written && std::any_of(added.begin(), added.end(), [&](const KeptMail& mail) {
                           return !held(mail) && CMailQueueFile::Unsound(mail).isEmpty();
                       });
    if (!loading && (m_file->OutweighedByDone() || ((unfit || last) && m_file->HoldsDone())))
        written = m_file->Save(mails, &error) >= 0 && written;
    const int missing =
        static_cast<int>(std::count_if(mails.begin(), mails.end(), [&](const KeptMail& mail) { return !held(mail); }));
    {
        // Noted even when the write failed. The keeper would otherwise find the difference at once
        // and try again in a tight loop; so it tries with the next change.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_keptChanges = changes;
    }
    TellKept(written, missing, error);
    if (notKept != nullptr)
        *notKept = missing;
    return written && missing == 0;
}

// Called with m_keepMutex held and m_file set. Only a change is logged: three failed writes in a
// row give one warning, and the first good write says nothing because m_keptAll starts as true.
void CEmailManager::TellKept(bool written, int missing, const QString& error)
{
    const bool all = written && missing == 0;
    bool before = true;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        before = m_keptAll;
        m_keptAll = all;
    }
    const QByteArray path = m_file->Path().toUtf8();
    if (!written && before)
        ORKA_LOG_WARN("EmailManager", "Mails still to send could not be kept in %s: %s", path.constData(),
                      error.toUtf8().constData());
    else if (written && !all && before)
        ORKA_LOG_WARN("EmailManager", "%d of the mails still to send could not be kept in %s (unsound or too large)",
                      missing, path.constData());
    else if (all && !before)
        ORKA_LOG_INFO("EmailManager", "Mails still to send are kept in %s again", path.constData());
}

void CEmailManager::Forget(const std::string& id)
{
    std::lock_guard<std::mutex> keep(m_keepMutex);
    // A rewrite by the keeper may have dropped the mail already, between its leaving m_current and
    // this call.
    if (!m_file || !m_file->Holds(id))
        return;
    bool loading = false;
    const std::vector<KeptMail> mails = StillToSend(&loading);
    QString error;
    // Told by a line, or dropped with what else is done by a rewrite.
    const bool rewrite = !loading && m_file->OutweighedByDone(id);
    // Up to two ways are tried: a rewrite first where it pays, with the done mark if that fails,
    // or else the mark first and then a rewrite. While kept mails are not queued yet only the mark
    // is used, as a rewrite would lose them.
    bool forgotten = rewrite && m_file->Save(mails, &error) >= 0;
    if (!forgotten)
        forgotten = m_file->MarkDone(id, &error);
    if (!forgotten && !rewrite && !loading)
        forgotten = m_file->Save(mails, &error) >= 0;
    if (!forgotten)
        ORKA_LOG_WARN("EmailManager", "A mail done could not be forgotten in %s (%s): the next start sends it again",
                      m_file->Path().toUtf8().constData(), error.toUtf8().constData());
}

// The flag is set under the lock so that the keeper cannot miss it between testing its condition
// and falling asleep. Without a running keeper this does nothing, so the destructor may call it
// again after StopKeeping.
void CEmailManager::StopKeeper()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_keeperStop = true;
    }
    m_keeperWake.notify_all();
    if (m_keeper.joinable())
        m_keeper.join();
}

int CEmailManager::StopKeeping()
{
    // The order matters: the sender first, so that its mail is back in m_jobs, then the keeper, so
    // that the write below has the file to itself.
    StopSending();
    StopKeeper();
    int notKept = 0;
    KeepNow(&notKept, true);
    std::unique_ptr<CMailQueueFile> file;
    {
        std::lock_guard<std::mutex> keep(m_keepMutex);
        file = std::move(m_file);
        m_waitingFor.clear();
    }
    // With 3 mails queued, 2 read but not queued yet and 1 not kept, 4 are reported as kept. The
    // count returned covers queued mails only, since those just read are in the file already.
    int waiting = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Those read and not queued yet stay in the file.
        waiting = static_cast<int>(m_jobs.size() + m_loaded.size());
        m_loading = false;
        m_loaded.clear();
    }
    if (file && waiting > notKept)
        ORKA_LOG_INFO("EmailManager", "%d mail(s) still to send kept for the next start", waiting - notKept);
    if (notKept > 0)
        ORKA_LOG_WARN("EmailManager", "%d mail(s) still to send could not be kept and will not be sent", notKept);
    return notKept;
}

} // namespace UiDataController
