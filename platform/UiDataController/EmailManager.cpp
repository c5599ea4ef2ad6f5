#include "EmailManager.h"

#include <algorithm>
#include <chrono>
#include <set>

#include <QDateTime>
#include <QFileInfo>
#include <QMetaObject>

#include "Base/Log.h"
#include "Base/TimeUtil.h"
#include "EmailSender.h"

namespace UiDataController {

namespace {
enum Role
{
    BodyRole = Qt::UserRole + 1,
    SendTypeRole,
    OperTypeRole,
    StateRole,
};
} // namespace

CEmailManager::CEmailManager()
{
    m_model.setColumnCount(ColumnCount);
    m_model.setHorizontalHeaderLabels({tr("Subject"), tr("Attachment"), tr("Time"), tr("State"), tr("Reason")});
}

CEmailManager::~CEmailManager()
{
    StopSending();
    StopKeeper();
}

void CEmailManager::SetAccountSource(AccountSource source)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_accountSource = std::move(source);
}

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
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_thread.joinable())
            return;
        m_stop = true;
    }
    // The mail being sent is not waited for: a silent server would hold the close up.
    m_cancel.Cancel();
    m_wake.notify_all();
    m_thread.join();
    m_cancel.Reset();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_thread = std::thread();
}

bool CEmailManager::IsSending() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_thread.joinable();
}

bool CEmailManager::IsTransient(SendMail::Failure failure)
{
    return failure == SendMail::Failure::NoAnswer || failure == SendMail::Failure::Unreachable ||
           failure == SendMail::Failure::TryLater;
}

void CEmailManager::Run()
{
    const SendMail::CWatchCancel watch(m_cancel);
    for (;;) {
        const Job* job = nullptr;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            for (;;) {
                if (m_stop)
                    return;
                if (m_jobs.empty()) {
                    m_wake.wait(lock);
                    continue;
                }
                const std::int64_t left = m_retryAtMs - Base::TimeUtil::SteadyMs();
                if (left <= 0)
                    break;
                // The clock is read again each second: it may be set (tests).
                m_wake.wait_for(lock, std::chrono::milliseconds(std::min<std::int64_t>(left, 1000)));
            }
            m_current.reset(new Job(std::move(m_jobs.front())));
            m_jobs.pop_front();
            job = m_current.get();
        }
        const int row = job->row;
        // The job goes back to the queue or away before the outcome is logged.
        const std::string subject = job->mail.subject;
        QMetaObject::invokeMethod(this, "OnSendState", Qt::QueuedConnection, Q_ARG(int, row), Q_ARG(int, Sending),
                                  Q_ARG(QString, QString()));
        std::string reason;
        std::string server;
        const auto start = std::chrono::steady_clock::now();
        const SendMail::Failure failure = SendOne(*job, reason, server);
        if (failure == SendMail::Failure::Cancelled) {
            // Abandoned on the way out: first again at the next start.
            QMetaObject::invokeMethod(this, "OnSendState", Qt::QueuedConnection, Q_ARG(int, row), Q_ARG(int, Waiting),
                                      Q_ARG(QString, QString()));
            std::lock_guard<std::mutex> lock(m_mutex);
            m_jobs.push_front(std::move(*m_current));
            m_current.reset();
            continue;
        }
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        const int seconds = static_cast<int>(std::max<long long>(1, (waited.count() + 500) / 1000));
        if (IsTransient(failure)) {
            // Not taken, not refused: first again once the delay, longer at each such try, has passed.
            std::int64_t delay = 0;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                delay = m_retryDelayMs;
                m_retryAtMs = Base::TimeUtil::SteadyMs() + delay;
                m_retryDelayMs = std::min(delay * 2, kMostRetryDelayMs);
                m_jobs.push_front(std::move(*m_current));
                m_current.reset();
            }
            const QString at = QDateTime::fromSecsSinceEpoch(Base::TimeUtil::Now() + (delay + 999) / 1000)
                                   .toString(QStringLiteral("hh:mm:ss"));
            ORKA_LOG_WARN("EmailManager", "Mail \"%s\" not sent yet, tried again at %s: %s", subject.c_str(),
                          at.toUtf8().constData(), reason.c_str());
            QMetaObject::invokeMethod(
                this, "OnSendState", Qt::QueuedConnection, Q_ARG(int, row), Q_ARG(int, Waiting),
                Q_ARG(QString, tr("%1 It is tried again at %2.").arg(QString::fromStdString(reason), at)));
            QMetaObject::invokeMethod(this, "OnServerHeld", Qt::QueuedConnection,
                                      Q_ARG(QString, QString::fromStdString(server)),
                                      Q_ARG(int, static_cast<int>(failure)), Q_ARG(int, seconds), Q_ARG(QString, at));
            continue;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_current.reset();
            ++m_changes;
            m_retryAtMs = 0;
            m_retryDelayMs = kFirstRetryDelayMs;
        }
        // Forgotten before the next goes: only a stop in between sends it again.
        KeepNow();
        if (failure != SendMail::Failure::None)
            ORKA_LOG_WARN("EmailManager", "Mail \"%s\" not sent: %s", subject.c_str(), reason.c_str());
        QMetaObject::invokeMethod(this, "OnSendState", Qt::QueuedConnection, Q_ARG(int, row),
                                  Q_ARG(int, failure == SendMail::Failure::None ? Sent : Failed),
                                  Q_ARG(QString, QString::fromStdString(reason)));
        QMetaObject::invokeMethod(this, "OnServerHeld", Qt::QueuedConnection, Q_ARG(QString, QString()), Q_ARG(int, 0),
                                  Q_ARG(int, 0), Q_ARG(QString, QString()));
    }
}

SendMail::Failure CEmailManager::SendOne(const Job& job, std::string& reason, std::string& server)
{
    AccountSource source;
    {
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
    for (const std::string& file : job.mail.files) {
        const QFileInfo info(QString::fromStdString(file));
        if (!info.isFile() || !info.isReadable()) {
            reason = tr("The attachment %1 cannot be read: the mail was not sent.")
                         .arg(QString::fromStdString(file))
                         .toStdString();
            return SendMail::Failure::Other;
        }
    }
    MailContent content;
    content.subject = job.mail.subject;
    content.body = job.mail.body;
    content.files = job.mail.files;
    content.messageId = job.mail.id;
    const int result = SendMailRecords(sender, receivers, count, content, login, account.EnableSSL, account.SMTPAddr,
                                       account.SMTPPort, login ? account.SMTPPwd : std::string(), &reason);
    if (result == MailSent)
        return SendMail::Failure::None;
    const SendMail::Failure failure = SendMail::LastFailure();
    return failure == SendMail::Failure::None ? SendMail::Failure::Other : failure;
}

void CEmailManager::OnSendState(int row, int state, const QString& reason)
{
    if (row < 0 || row >= m_model.rowCount())
        return;
    const auto pending = [](int s) { return s == Waiting || s == Sending; };
    const int before = m_model.item(row, SubjectColumn)->data(StateRole).toInt();
    m_model.item(row, SubjectColumn)->setData(state, StateRole);
    m_model.item(row, StateColumn)->setText(StateText(state));
    m_model.item(row, ReasonColumn)->setText(reason);
    m_model.item(row, ReasonColumn)->setToolTip(reason);
    emit SignalEmailStateChanged(row, state);
    if (pending(state) != pending(before))
        emit SignalQueueStateChanged();
}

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
    int pending = 0;
    for (int row = 0; row < m_model.rowCount(); ++row) {
        const int state = m_model.item(row, SubjectColumn)->data(StateRole).toInt();
        pending += state == Waiting || state == Sending ? 1 : 0;
    }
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

void CEmailManager::Queue(std::vector<KeptMail> mails, bool first)
{
    std::vector<Job> jobs;
    for (KeptMail& mail : mails) {
        QList<QStandardItem*> row;
        const QString subject = QString::fromStdString(mail.subject);
        auto* subjectItem = new QStandardItem(subject);
        subjectItem->setData(QString::fromStdString(mail.body), BodyRole);
        subjectItem->setData(mail.sendType, SendTypeRole);
        subjectItem->setData(mail.operType, OperTypeRole);
        subjectItem->setData(Waiting, StateRole);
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
        jobs.push_back(Job{m_model.rowCount() - 1, std::move(mail)});
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.insert(first ? m_jobs.begin() : m_jobs.end(), std::make_move_iterator(jobs.begin()),
                      std::make_move_iterator(jobs.end()));
        ++m_changes;
    }
    m_wake.notify_all();
    m_keeperWake.notify_all();
    for (const Job& job : jobs)
        emit SignalEmailCreated(job.row);
    emit SignalQueueStateChanged();
}

bool CEmailManager::KeepMailsIn(const QString& file)
{
    {
        std::lock_guard<std::mutex> keep(m_keepMutex);
        if (m_file)
            return m_file->Path() == file;
    }
    auto kept = std::make_unique<CMailQueueFile>(file);
    const QByteArray path = file.toUtf8();
    QString error;
    if (!kept->Lock(&error)) {
        ORKA_LOG_WARN("EmailManager", "Mails still to send are not kept in %s: %s", path.constData(),
                      error.toUtf8().constData());
        return false;
    }
    std::vector<KeptMail> mails;
    if (!kept->Load(mails, &error)) {
        ORKA_LOG_WARN("EmailManager", "Mails still to send are not kept: %s cannot be read (%s)", path.constData(),
                      error.toUtf8().constData());
        return false;
    }
    const std::vector<KeptMail> loaded = mails;
    // Kept ones this queue holds already (a second start of the same run) come once.
    std::set<std::string> queued;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_current)
            queued.insert(m_current->mail.id);
        for (const Job& job : m_jobs)
            queued.insert(job.mail.id);
    }
    mails.erase(
        std::remove_if(mails.begin(), mails.end(), [&](const KeptMail& mail) { return queued.count(mail.id) != 0; }),
        mails.end());
    if (!mails.empty()) {
        ORKA_LOG_INFO("EmailManager", "%d mail(s) kept by the last run queued", static_cast<int>(mails.size()));
        Queue(std::move(mails), true);
    }
    {
        std::lock_guard<std::mutex> keep(m_keepMutex);
        m_keptIds.clear();
        for (const KeptMail& mail : loaded)
            m_keptIds.insert(mail.id);
        m_file = std::move(kept);
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_keeperStop = false;
        // Written at once: what waited before the file was taken is kept too.
        ++m_changes;
    }
    m_keeper = std::thread([this] { RunKeeper(); });
    return true;
}

void CEmailManager::RunKeeper()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_keeperWake.wait(lock, [this] { return m_keeperStop || m_changes != m_keptChanges; });
            if (m_keeperStop)
                return;
        }
        KeepNow();
    }
}

bool CEmailManager::KeepNow(int* notKept)
{
    std::lock_guard<std::mutex> keep(m_keepMutex);
    std::vector<KeptMail> mails;
    unsigned long long changes = 0;
    bool unchanged = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_current)
            mails.push_back(m_current->mail);
        for (const Job& job : m_jobs)
            mails.push_back(job.mail);
        changes = m_changes;
        unchanged = changes == m_keptChanges && m_keptAll;
    }
    if (notKept != nullptr)
        *notKept = 0;
    if (!m_file) {
        if (notKept != nullptr)
            *notKept = static_cast<int>(mails.size());
        return mails.empty();
    }
    if (unchanged)
        return true;
    QString error;
    std::vector<std::string> ids;
    const int kept = m_file->Save(mails, &error, &ids);
    if (kept >= 0)
        m_keptIds = std::set<std::string>(ids.begin(), ids.end());
    // When the file could not be written, those it held before are still kept there.
    const int missing = static_cast<int>(std::count_if(
        mails.begin(), mails.end(), [this](const KeptMail& mail) { return m_keptIds.count(mail.id) == 0; }));
    const bool all = kept >= 0 && missing == 0;
    bool before = true;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_keptChanges = changes;
        before = m_keptAll;
        m_keptAll = all;
    }
    const QByteArray path = m_file->Path().toUtf8();
    if (kept < 0 && before)
        ORKA_LOG_WARN("EmailManager", "Mails still to send could not be kept in %s: %s", path.constData(),
                      error.toUtf8().constData());
    else if (kept >= 0 && !all && before)
        ORKA_LOG_WARN("EmailManager", "%d of the mails still to send could not be kept in %s (unsound or too large)",
                      missing, path.constData());
    else if (all && !before)
        ORKA_LOG_INFO("EmailManager", "Mails still to send are kept in %s again", path.constData());
    if (notKept != nullptr)
        *notKept = missing;
    return all;
}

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
    StopSending();
    StopKeeper();
    int notKept = 0;
    KeepNow(&notKept);
    std::unique_ptr<CMailQueueFile> file;
    {
        std::lock_guard<std::mutex> keep(m_keepMutex);
        file = std::move(m_file);
    }
    if (file) {
        std::lock_guard<std::mutex> lock(m_mutex);
        const int waiting = static_cast<int>(m_jobs.size());
        if (waiting > notKept)
            ORKA_LOG_INFO("EmailManager", "%d mail(s) still to send kept for the next start", waiting - notKept);
    }
    if (notKept > 0)
        ORKA_LOG_WARN("EmailManager", "%d mail(s) still to send could not be kept and will not be sent", notKept);
    return notKept;
}

} // namespace UiDataController
