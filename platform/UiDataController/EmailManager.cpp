#include "EmailManager.h"

#include <algorithm>
#include <chrono>

#include <QDateTime>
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

CEmailManager::~CEmailManager() { StopSending(); }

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

void CEmailManager::Run()
{
    const SendMail::CWatchCancel watch(m_cancel);
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
            if (m_stop)
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        QMetaObject::invokeMethod(this, "OnSendState", Qt::QueuedConnection, Q_ARG(int, job.row), Q_ARG(int, Sending),
                                  Q_ARG(QString, QString()));
        std::string reason;
        std::string server;
        const auto start = std::chrono::steady_clock::now();
        const SendMail::Failure failure = SendOne(job, reason, server);
        if (failure == SendMail::Failure::Cancelled) {
            // Abandoned on the way out: first again at the next start.
            QMetaObject::invokeMethod(this, "OnSendState", Qt::QueuedConnection, Q_ARG(int, job.row),
                                      Q_ARG(int, Waiting), Q_ARG(QString, QString()));
            std::lock_guard<std::mutex> lock(m_mutex);
            m_jobs.push_front(std::move(job));
            continue;
        }
        const bool silent = failure == SendMail::Failure::NoAnswer;
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        const int seconds = static_cast<int>(std::max<long long>(1, (waited.count() + 500) / 1000));
        QMetaObject::invokeMethod(this, "OnSendState", Qt::QueuedConnection, Q_ARG(int, job.row),
                                  Q_ARG(int, failure == SendMail::Failure::None ? Sent : Failed),
                                  Q_ARG(QString, QString::fromStdString(reason)));
        QMetaObject::invokeMethod(this, "OnServerSilence", Qt::QueuedConnection,
                                  Q_ARG(QString, silent ? QString::fromStdString(server) : QString()),
                                  Q_ARG(int, seconds));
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
    MailContent content;
    content.subject = job.subject;
    content.body = job.body;
    content.files = job.files;
    const int result = SendMailRecords(sender, receivers, count, content, login, account.EnableSSL, account.SMTPAddr,
                                       account.SMTPPort, login ? account.SMTPPwd : std::string(), &reason);
    if (result == MailSent)
        return SendMail::Failure::None;
    const SendMail::Failure failure = SendMail::LastFailure();
    if (failure == SendMail::Failure::Cancelled)
        return failure;
    ORKA_LOG_WARN("EmailManager", "Mail \"%s\" not sent: %s", job.subject.c_str(), reason.c_str());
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

void CEmailManager::OnServerSilence(const QString& server, int seconds)
{
    if (server == m_silentServer && (server.isEmpty() || seconds == m_silentSeconds))
        return;
    m_silentServer = server;
    m_silentSeconds = seconds;
    emit SignalQueueStateChanged();
}

QString CEmailManager::QueueStateText() const
{
    if (m_silentServer.isEmpty())
        return QString();
    int pending = 0;
    for (int row = 0; row < m_model.rowCount(); ++row) {
        const int state = m_model.item(row, SubjectColumn)->data(StateRole).toInt();
        pending += state == Waiting || state == Sending ? 1 : 0;
    }
    return tr("The mail server %1 is not answering: the last mail waited %2 s for it and failed. Mails still to "
              "send: %3.")
        .arg(m_silentServer)
        .arg(m_silentSeconds)
        .arg(pending);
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
    QList<QStandardItem*> row;
    auto* subjectItem = new QStandardItem(subject);
    subjectItem->setData(body, BodyRole);
    subjectItem->setData(sendType, SendTypeRole);
    subjectItem->setData(operType, OperTypeRole);
    subjectItem->setData(Waiting, StateRole);
    subjectItem->setToolTip(subject);
    auto* attachmentItem = new QStandardItem(attachments.join(QStringLiteral("; ")));
    attachmentItem->setToolTip(attachmentItem->text());
    row << subjectItem << attachmentItem
        << new QStandardItem(
               QDateTime::fromSecsSinceEpoch(Base::TimeUtil::Now()).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))
        << new QStandardItem(StateText(Waiting)) << new QStandardItem();
    for (QStandardItem* item : row)
        item->setEditable(false);
    m_model.appendRow(row);
    const int index = m_model.rowCount() - 1;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Job job{index, subject.toStdString(), body.toStdString(), {}};
        for (const QString& file : attachments)
            job.files.push_back(file.toStdString());
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_all();
    emit SignalEmailCreated(index);
    emit SignalQueueStateChanged();
}

} // namespace UiDataController
