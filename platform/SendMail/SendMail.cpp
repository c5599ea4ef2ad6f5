/*
 * Builds mails in fixed-size records and sends them over SMTP with libcurl. construct_mail checks
 * the addresses and keeps the full texts in a map keyed by the record's address; add_local_file
 * adds attachments; Send joins both into one curl transfer; release_attachment drops the texts.
 * CTransferWatch drives the transfer until it ends, its deadline passes or a CCancel wakes it. The
 * reason for a failure and the cancel in force belong to the calling thread, while the texts and
 * settings are shared under one mutex.
 */
#include "SendMail/SendMail.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <vector>

#include <curl/curl.h>

#include "Base/Encrypt.h"
#include "Base/Log.h"

namespace {

const char kLogger[] = "SendMail";

// What a record carries beyond its fixed fields, kept until release_attachment.
struct MailText
{
    std::string subject;
    std::string body;
    std::string charset;
    // Empty: a new one for each send.
    std::string messageId;
};

// Guards g_texts and g_settings. It is held just for copying or changing them, not during a
// transfer.
std::mutex g_mutex;
// The key is the record's address, so a record copied or moved elsewhere after construct_mail
// counts as not built.
std::map<const MailRecord*, MailText> g_texts;
SendMail::Settings g_settings;
// Each thread has its own reason and kind of failure: LastError and LastFailure must be called on
// the thread whose call failed.
thread_local std::string t_lastError;
thread_local SendMail::Failure t_lastFailure = SendMail::Failure::None;
thread_local SendMail::CCancel* t_cancel = nullptr;

void Fail(const std::string& reason, SendMail::Failure kind = SendMail::Failure::Other)
{
    t_lastError = reason;
    t_lastFailure = kind;
    if (kind == SendMail::Failure::Cancelled)
        ORKA_LOG_INFO(kLogger, "%s", reason.c_str());
    else
        ORKA_LOG_ERROR(kLogger, "%s", reason.c_str());
}

void ClearFailure()
{
    t_lastError.clear();
    t_lastFailure = SendMail::Failure::None;
}

// A terminated text within its field.
bool FieldText(const char* field, std::size_t size, std::string& out)
{
    // The search stops at the field's size, so a field filled without a terminator is refused and
    // not read beyond its end.
    const void* end = std::memchr(field, '\0', size);
    if (end == nullptr)
        return false;
    out.assign(field, static_cast<const char*>(end) - field);
    return true;
}

// An address that cannot break out of its header or command.
bool IsPlainAddress(const std::string& address)
{
    if (address.empty())
        return false;
    for (unsigned char c : address)
        if (c < 0x21 || c == 0x7F || c == '<' || c == '>' || c == ',' || c == ';' || c == '"')
            return false;
    return address.find('@') != std::string::npos;
}

// Checks names that go into headers unquoted: the charset and the priority. An empty text is no
// token, which is how a mail without a priority gets no X-Priority header.
bool IsToken(const std::string& text)
{
    if (text.empty())
        return false;
    for (unsigned char c : text)
        if (!(std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == ':'))
            return false;
    return true;
}

bool IsAscii(const std::string& text)
{
    for (unsigned char c : text)
        if (c >= 0x80 || c < 0x20)
            return false;
    return true;
}

std::string Base64(const std::string& in)
{
    std::string out;
    Base::Encrypt::Base64Encode(out, in);
    return out;
}

// An encoded word for a header (RFC 2047) unless the text is plain.
std::string HeaderText(const std::string& text, const std::string& charset)
{
    if (IsAscii(text))
        return text;
    // With charset UTF-8 the two bytes of "é" (C3 A9) give "=?UTF-8?B?w6k=?=".
    return "=?" + charset + "?B?" + Base64(text) + "?=";
}

std::string DateHeader()
{
    char buffer[64];
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    // The time is broken down in UTC, which the fixed "+0000" in the format relies on.
    gmtime_r(&now, &tm);
    std::strftime(buffer, sizeof buffer, "%a, %d %b %Y %H:%M:%S +0000", &tm);
    return buffer;
}

std::string MessageId(const std::string& from, const std::string& localPart)
{
    std::string left = localPart;
    if (left.empty()) {
        std::random_device random;
        char buffer[40];
        // Two values of eight hex digits each make 16 characters, the shortest part
        // IsMessageIdPart would accept.
        std::snprintf(buffer, sizeof buffer, "%08x%08x", random(), random());
        left = buffer;
    }
    const std::size_t at = from.find('@');
    // The part after the left side is the sender's own domain, cut from the "@" on.
    return "<" + left + (at == std::string::npos ? std::string("@localhost") : from.substr(at)) + ">";
}

void InitCurlOnce()
{
    static std::once_flag once;
    // Concurrent first sends wait here until the one global set-up is done; later calls pass
    // straight through.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What ends a transfer early: its deadline, or its cancel.
struct TransferEnd
{
    // Send sets this just before the transfer starts. The steady clock keeps a change of the
    // system time from moving it.
    std::chrono::steady_clock::time_point deadline;
    SendMail::CCancel* cancel = nullptr;
    // The transfer's open sockets (its thread only).
    std::set<curl_socket_t> sockets;
    // The server's last refusal (4xx or 5xx), its lines joined; whether the
    // last line read was not its answer's last.
    std::string refusal;
    bool replyGoesOn = false;

    bool Late() const { return std::chrono::steady_clock::now() >= deadline; }
    bool Cancelled() const { return cancel != nullptr && cancel->IsCancelled(); }
};

// Keeps the lines of the server's last refusal (a 4xx or 5xx answer; those
// after it, to QUIT, do not replace it), as far as they are printable, for
// the reason.
void KeepRefusal(TransferEnd& end, const std::string& line)
{
    const bool coded = line.size() >= 3 && std::isdigit(static_cast<unsigned char>(line[0])) &&
                       std::isdigit(static_cast<unsigned char>(line[1])) &&
                       std::isdigit(static_cast<unsigned char>(line[2]));
    const bool continued = end.replyGoesOn;
    // Every line of a reply but its last has a "-" after the code.
    end.replyGoesOn = coded && line.size() > 3 && line[3] == '-';
    // Only refusals go further; a 2xx or 3xx answer updates replyGoesOn and leaves the kept text
    // alone.
    if (!coded || (line[0] != '4' && line[0] != '5'))
        return;
    std::string text = line.size() > 4 ? line.substr(4) : std::string();
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
            c = '?';
    // The first line of a refusal starts the text afresh and later lines add to it: "550-No such
    // user" and then "550 Try elsewhere" give "550 No such user Try elsewhere".
    if (!continued)
        end.refusal = line.substr(0, 3);
    if (!text.empty())
        end.refusal += " " + text;
    const std::size_t kMost = 300;
    if (end.refusal.size() > kMost)
        end.refusal.resize(kMost);
}

// The SMTP dialogue at debug level: the server's answers and the verbs of the
// commands only, so that no credential reaches the log.
int DebugLine(CURL*, curl_infotype type, char* data, size_t size, void* end)
{
    if (type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT)
        return 0;
    std::string line(data, size);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    if (type == CURLINFO_HEADER_IN)
        KeepRefusal(*static_cast<TransferEnd*>(end), line);
    if (type == CURLINFO_HEADER_OUT) {
        // Only a known command verb: the lines that answer a 334 challenge
        // (AUTH LOGIN's user name and password) are bare Base64.
        static const char* const kVerbs[] = {"EHLO", "HELO", "STARTTLS", "AUTH", "MAIL",
                                             "RCPT", "DATA", "QUIT",     "RSET", "NOOP"};
        // What follows the first space is dropped: an AUTH command is logged as "> AUTH" without
        // its initial response, and MAIL without its address.
        const std::string verb = line.substr(0, line.find(' '));
        const bool known = std::any_of(std::begin(kVerbs), std::end(kVerbs), [&](const char* v) { return verb == v; });
        line = known ? "> " + verb : "> (hidden)";
    } else {
        // The text after 334 is the server's challenge, part of the login exchange, so only the
        // code is logged.
        if (line.compare(0, 3, "334") == 0)
            line = "334";
        line = "< " + line;
    }
    ORKA_LOG_DEBUG(kLogger, "%s", line.c_str());
    return 0;
}

curl_socket_t OpenSocket(void* end, curlsocktype, curl_sockaddr* address)
{
    // Close-on-exec keeps a child program started meanwhile from inheriting the connection and
    // holding it open.
    const curl_socket_t socket = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (socket != CURL_SOCKET_BAD)
        static_cast<TransferEnd*>(end)->sockets.insert(socket);
    return socket;
}

int CloseSocket(void* end, curl_socket_t socket)
{
    // The number leaves the set before it is closed. The system may give it out again at once, and
    // Drop must not shut down someone else's descriptor.
    static_cast<TransferEnd*>(end)->sockets.erase(socket);
    return ::close(socket);
}

// Ends the transfer, the wait for any answer of the server included, once
// the send time-out has passed or the send is cancelled; curl asks at least
// once a second, also where it blocks (the answer to QUIT).
int TransferEnds(void* end, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* e = static_cast<const TransferEnd*>(end);
    // A 1 makes curl give up with CURLE_ABORTED_BY_CALLBACK, which CTransferWatch::Run turns into
    // Cancelled or Late.
    return e->Late() || e->Cancelled() ? 1 : 0;
}

// The texts kept for the record since it was built, and the settings now.
bool TakeMailText(const MailRecord* mail, MailText& text, SendMail::Settings& settings)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto found = g_texts.find(mail);
    if (found == g_texts.end())
        return false;
    // Both are copied, so a send works on its own snapshot without the lock; SetSettings meanwhile
    // affects later sends only.
    text = found->second;
    settings = g_settings;
    return true;
}

std::string SmtpUrl(const char* server, int port, bool implicitTls)
{
    // An IPv6 address goes in brackets.
    const std::string host =
        std::strchr(server, ':') != nullptr && server[0] != '[' ? "[" + std::string(server) + "]" : std::string(server);
    return std::string(implicitTls ? "smtps://" : "smtp://") + host + ":" + std::to_string(port);
}

// TLS, the time-outs and the debug log of one transfer.
void SetTransfer(CURL* curl, const SendMail::Settings& settings, bool requireTls, char* errorText, TransferEnd* end)
{
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    // Time-outs must not use signals, since sends may run on several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // With CURLUSESSL_ALL the transfer fails if the server offers no TLS; with CURLUSESSL_TRY it
    // goes on unencrypted. The certificate checks below hold for both whenever TLS is used.
    curl_easy_setopt(curl, CURLOPT_USE_SSL,
                     requireTls ? static_cast<long>(CURLUSESSL_ALL) : static_cast<long>(CURLUSESSL_TRY));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.caBundle.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, settings.caBundle.c_str());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, settings.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, settings.sendTimeoutMs);
    // Each answer of the server is awaited up to the send time-out too, not
    // curl's 120 s; and the connection is closed (QUIT and its answer) by
    // this transfer, under its deadline, not later by the connection cache.
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, std::max(1L, (settings.sendTimeoutMs + 999) / 1000));
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    // curl calls the progress function only while progress is switched on.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, TransferEnds);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, end);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, OpenSocket);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, end);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, CloseSocket);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, end);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, DebugLine);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, end);
    // Needed at every log level: without it curl does not call DebugLine, and no refusal is kept
    // for the reason.
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
}

// The envelope's receivers (at most three, each a plain address); `toHeader`
// lists them for the header.
curl_slist* Recipients(const MailRecord& mail, std::string& toHeader)
{
    // The caller frees the list, after the transfer, since curl keeps only the pointer to it.
    curl_slist* recipients = nullptr;
    for (int i = 0; i < mail.ReceiverCount && i < 3; ++i) {
        std::string to;
        if (!FieldText(mail.Receivers[i].Address, sizeof mail.Receivers[i].Address, to) || !IsPlainAddress(to))
            continue;
        recipients = curl_slist_append(recipients, ("<" + to + ">").c_str());
        toHeader += (toHeader.empty() ? "" : ", ") + to;
    }
    return recipients;
}

curl_slist* Headers(const MailRecord& mail, const std::string& from, const std::string& toHeader, const MailText& text)
{
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, ("Date: " + DateHeader()).c_str());
    headers = curl_slist_append(headers, ("From: " + from).c_str());
    headers = curl_slist_append(headers, ("To: " + toHeader).c_str());
    headers = curl_slist_append(headers, ("Subject: " + HeaderText(text.subject, text.charset)).c_str());
    // An empty kept id makes a fresh one for this send; one set through SetMessageId is repeated
    // by each send of the record.
    headers = curl_slist_append(headers, ("Message-ID: " + MessageId(from, text.messageId)).c_str());
    std::string priority;
    if (FieldText(mail.Priority, sizeof mail.Priority, priority) && IsToken(priority))
        headers = curl_slist_append(headers, ("X-Priority: " + priority).c_str());
    return headers;
}

// The text and the attachments in use (at most 97), each in Base64.
curl_mime* Body(CURL* curl, const MailRecord& mail, const MailText& text)
{
    curl_mime* mime = curl_mime_init(curl);
    curl_mimepart* part = curl_mime_addpart(mime);
    curl_mime_data(part, text.body.data(), text.body.size());
    curl_mime_type(part, ("text/plain; charset=" + text.charset).c_str());
    curl_mime_encoder(part, "base64");
    for (int i = 0; i < mail.AttachmentCount && i < 97; ++i) {
        const MailAttachmentRecord& entry = mail.Attachments[i];
        std::string path, name;
        // Entries marked free, or with a path or name that has no terminator, are left out and the
        // mail goes on without them.
        if (entry.Free != 0 || !FieldText(entry.FilePath, sizeof entry.FilePath, path) ||
            !FieldText(entry.FileName, sizeof entry.FileName, name))
            continue;
        curl_mimepart* file = curl_mime_addpart(mime);
        // curl reads the file while the transfer runs, so it has to stay in place until the send
        // returns.
        curl_mime_filedata(file, path.c_str());
        curl_mime_filename(file, HeaderText(name, text.charset).c_str());
        curl_mime_type(file, "application/octet-stream");
        curl_mime_encoder(file, "base64");
    }
    return mime;
}

} // namespace

namespace SendMail {

// Runs one transfer to its end, its deadline or its cancel: a cancel wakes
// the wait at once.
class CTransferWatch
{
public:
    CTransferWatch(CURL* curl, TransferEnd& end) : m_curl(curl), m_multi(curl_multi_init()), m_end(end)
    {
        if (m_multi != nullptr)
            curl_multi_add_handle(m_multi, m_curl);
        // Without a cancel there is nothing to register and the transfer counts as watched. If the
        // cancel came first, Watch refuses and Run ends before any connection is made.
        m_watched = m_end.cancel == nullptr || m_end.cancel->Watch(m_multi);
    }
    ~CTransferWatch()
    {
        // Unregistered before the multi handle is destroyed, because Cancel, on another thread,
        // wakes the handles still in its set.
        if (m_end.cancel != nullptr && m_watched)
            m_end.cancel->Unwatch(m_multi);
        if (m_multi != nullptr) {
            curl_multi_remove_handle(m_multi, m_curl);
            curl_multi_cleanup(m_multi);
        }
    }

    enum Outcome
    {
        Done,
        Late,
        Cancelled,
    };
    // Alternates between letting curl work and waiting for socket activity. The result goes to
    // code only when curl finished by itself; for Late and Cancelled the outcome is what counts.
    Outcome Run(CURLcode& code)
    {
        // Returning Done without a result from curl must read as a failure, so the code starts as
        // one.
        code = CURLE_FAILED_INIT;
        if (m_multi == nullptr)
            return Done;
        for (;;) {
            if (!m_watched || m_end.Cancelled())
                return Drop(Cancelled);
            int running = 0;
            if (curl_multi_perform(m_multi, &running) != CURLM_OK)
                return Done;
            if (running == 0) {
                int left = 0;
                while (CURLMsg* message = curl_multi_info_read(m_multi, &left))
                    if (message->msg == CURLMSG_DONE)
                        code = message->data.result;
                // The progress function stops a transfer for two reasons only; if it was not the
                // cancel, it was the deadline.
                if (code == CURLE_ABORTED_BY_CALLBACK)
                    return Drop(m_end.Cancelled() ? Cancelled : Late);
                return Done;
            }
            // Asked again after curl's work, so that a cancel which came during it is not followed
            // by another wait.
            if (m_end.Cancelled())
                return Drop(Cancelled);
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_end.deadline -
                                                                                    std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return Drop(Late);
            // Waits for the time left but no longer than 1000 ms: 200 ms left waits 200, 5000 left
            // waits 1000. A wake-up sent before the wait begins is not lost; curl then returns
            // from it at once.
            curl_multi_poll(m_multi, nullptr, 0, static_cast<int>(std::min<long long>(left.count(), 1000)), nullptr);
        }
    }

private:
    // Cut off, so that closing waits for no answer either (curl would say QUIT and wait for its answer).
    Outcome Drop(Outcome outcome)
    {
        // Shut down but not closed: the descriptors are still curl's, and it closes them through
        // CloseSocket when the handles are cleaned up.
        for (curl_socket_t socket : m_end.sockets)
            ::shutdown(socket, SHUT_RDWR);
        return outcome;
    }

    CURL* m_curl;
    CURLM* m_multi;
    TransferEnd& m_end;
    bool m_watched = true;
};

} // namespace SendMail

namespace {

// A 4xx reply asks to try again later; a connection that could not be made,
// or broke before the server refused anything, may be made later.
SendMail::Failure FailureOf(CURLcode code, long reply)
{
    // The reply is judged before curl's code: 451 gives TryLater and 550 gives Other whatever the
    // code is. Only a reply under 400, or 0 for none, reaches the switch.
    if (reply >= 400 && reply < 500)
        return SendMail::Failure::TryLater;
    if (reply >= 500)
        return SendMail::Failure::Other;
    switch (code) {
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        return SendMail::Failure::Unreachable;
    default:
        return SendMail::Failure::Other;
    }
}

// Checks the record, sets up one curl handle, runs it and turns the result into 0, or -1 with the
// reason kept for this thread. The argument checks come before the handle exists, so their early
// returns have nothing to free.
int Send(const char* server, int port, const char* account, const char* password, MailRecord* mail, bool requireTls)
{
    ClearFailure();
    if (mail == nullptr || server == nullptr || *server == '\0' || port < 1 || port > 65535) {
        Fail("The mail, the server or the port is missing.");
        return -1;
    }
    MailText text;
    SendMail::Settings settings;
    if (!TakeMailText(mail, text, settings)) {
        Fail("The mail was not built.");
        return -1;
    }
    std::string from;
    if (!FieldText(mail->Sender.Address, sizeof mail->Sender.Address, from) || !IsPlainAddress(from)) {
        Fail("The sender address is not valid.");
        return -1;
    }
    InitCurlOnce();
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        Fail("The mail transfer could not be set up.");
        return -1;
    }
    // TLS from the first byte needs both the SSL entry point and the configured port; on any other
    // port send_mail_SSL relies on STARTTLS.
    const std::string url = SmtpUrl(server, port, requireTls && port == settings.implicitTlsPort);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // curl writes here and calls back with the address of end, so both are declared to outlive the
    // handle's cleanup.
    char errorText[CURL_ERROR_SIZE] = {0};
    TransferEnd end;
    // Taken from the calling thread: a CWatchCancel must be alive on this same thread for the send
    // to be cancellable.
    end.cancel = t_cancel;
    SetTransfer(curl, settings, requireTls, errorText, &end);
    // No login is set unless the record asks for it and an account is given; a missing password is
    // sent as an empty one.
    if (mail->Authenticate != 0 && account != nullptr && *account != '\0') {
        curl_easy_setopt(curl, CURLOPT_USERNAME, account);
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password != nullptr ? password : "");
    }
    const std::string mailFrom = "<" + from + ">";
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, mailFrom.c_str());
    std::string toHeader;
    curl_slist* recipients = Recipients(*mail, toHeader);
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_slist* headers = Headers(*mail, from, toHeader, text);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_mime* mime = Body(curl, *mail, text);
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);

    const auto start = std::chrono::steady_clock::now();
    end.deadline = start + std::chrono::milliseconds(settings.sendTimeoutMs);
    CURLcode code = CURLE_OK;
    SendMail::CTransferWatch::Outcome outcome;
    {
        SendMail::CTransferWatch transfer(curl, end);
        outcome = transfer.Run(code);
    }
    long reply = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply);
    // These stay allocated until here because curl uses them in place during the transfer.
    curl_mime_free(mime);
    curl_slist_free_all(headers);
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    const std::string to = "Sending mail to " + std::string(server) + ":" + std::to_string(port);
    // Rounded to the nearest second, at least 1: 1400 ms gives 1900 / 1000 = 1, 1600 ms gives 2,
    // and 200 ms gives 1 instead of 0.
    const long long waited = std::max<long long>(
        1, (std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count() +
            500) /
               1000);
    if (outcome == SendMail::CTransferWatch::Cancelled) {
        Fail(to + " was cancelled.", SendMail::Failure::Cancelled);
        return -1;
    }
    // Late is the deadline kept by Run; the code covers curl's own connect, send and response
    // time-outs. Whichever fires first, the caller gets the same kind of failure.
    if (outcome == SendMail::CTransferWatch::Late || code == CURLE_OPERATION_TIMEDOUT) {
        Fail(to + " failed: the server gave no answer in " + std::to_string(waited) + " s.",
             SendMail::Failure::NoAnswer);
        return -1;
    }
    if (code != CURLE_OK) {
        // curl's texts name the server and the failure, never the login.
        std::string reason =
            to + " failed: " + (errorText[0] != '\0' ? std::string(errorText) : std::string(curl_easy_strerror(code)));
        if (reply >= 400 && !end.refusal.empty())
            reason += " (the server answered \"" + end.refusal + "\")";
        Fail(reason, FailureOf(code, reply));
        return -1;
    }
    ORKA_LOG_INFO(kLogger, "Mail sent through %s:%d to %d receiver(s).", server, port, mail->ReceiverCount);
    return 0;
}

} // namespace

extern "C" {

// Checks all addresses and the charset before writing anything, so a refused call leaves the
// record as it was. The attachments are not touched; a new record needs ClearMailRecord first, for
// its count and its free marks.
int construct_mail(MailRecord* mail, const MailAddressRecord* sender, const MailAddressRecord* receivers, int count,
                   const char* subject, const char* priority, const char* body, const char* charset, int authenticate)
{
    ClearFailure();
    if (mail == nullptr || sender == nullptr || (count > 0 && receivers == nullptr)) {
        Fail("The mail has no record or no sender.");
        return -1;
    }
    if (count < 1 || count > 3) {
        Fail("A mail needs one to three receivers.");
        return -1;
    }
    std::string from;
    if (!FieldText(sender->Address, sizeof sender->Address, from) || !IsPlainAddress(from)) {
        Fail("The sender address is not valid.");
        return -1;
    }
    for (int i = 0; i < count; ++i) {
        std::string to;
        if (!FieldText(receivers[i].Address, sizeof receivers[i].Address, to) || !IsPlainAddress(to)) {
            Fail("A receiver address is not valid.");
            return -1;
        }
    }
    const std::string charsetText = charset != nullptr ? charset : "";
    if (!IsToken(charsetText)) {
        Fail("The charset name is not valid.");
        return -1;
    }
    std::memcpy(&mail->Sender, sender, sizeof *sender);
    for (int i = 0; i < count; ++i)
        std::memcpy(&mail->Receivers[i], &receivers[i], sizeof receivers[i]);
    mail->ReceiverCount = count;
    // A priority too long for the field leaves it empty, and the mail then goes without an
    // X-Priority header.
    SendMail::CopyField(mail->Priority, sizeof mail->Priority, priority != nullptr ? priority : "");
    const std::string subjectText = subject != nullptr ? subject : "";
    // The field shows the subject as far as it fits; the whole is kept aside.
    std::strncpy(mail->Subject, subjectText.c_str(), sizeof mail->Subject - 1);
    mail->Subject[sizeof mail->Subject - 1] = '\0';
    mail->Authenticate = authenticate != 0 ? 1 : 0;
    std::lock_guard<std::mutex> lock(g_mutex);
    // Building a record again replaces its texts and clears an id set earlier, so SetMessageId has
    // to come after this call.
    g_texts[mail] = MailText{subjectText, body != nullptr ? body : "", charsetText, std::string()};
    return 0;
}

// Adds the files one by one; when one is refused, those before it stay attached.
int add_local_file(MailRecord* mail, const char* const* files, int count)
{
    if (mail == nullptr || count < 0 || (count > 0 && files == nullptr)) {
        Fail("No attachment list.");
        return -1;
    }
    for (int i = 0; i < count; ++i) {
        const std::string path = files[i] != nullptr ? files[i] : "";
        struct stat info;
        // stat follows links, so a link to a regular file passes, while a folder or a device does
        // not.
        if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
            Fail("An attachment is not a readable file.");
            return -1;
        }
        // The count also comes from the caller's record, so it is checked at both ends before it
        // serves as an index.
        if (mail->AttachmentCount < 0 || mail->AttachmentCount >= 97) {
            Fail("Too many attachments.");
            return -1;
        }
        MailAttachmentRecord& entry = mail->Attachments[mail->AttachmentCount];
        const std::size_t slash = path.find_last_of('/');
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        if (!SendMail::CopyField(entry.FilePath, sizeof entry.FilePath, path) ||
            !SendMail::CopyField(entry.FileName, sizeof entry.FileName, name)) {
            Fail("An attachment's path is too long.");
            return -1;
        }
        entry.Free = 0;
        // Counted only once both names are in place, so a failed copy leaves the slot outside the
        // count.
        ++mail->AttachmentCount;
    }
    return 0;
}

int send_mail(const char* server, int port, const char* account, const char* password, MailRecord* mail)
{
    return Send(server, port, account, password, mail, false);
}

int send_mail_SSL(const char* server, int port, const char* account, const char* password, MailRecord* mail)
{
    return Send(server, port, account, password, mail, true);
}

// Ends the use of a built record: its texts are forgotten and its slots freed. Sending it again
// fails until construct_mail has run once more; the sender and receivers stay in the record.
void release_attachment(MailRecord* mail)
{
    if (mail == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_texts.erase(mail);
    }
    for (MailAttachmentRecord& entry : mail->Attachments) {
        entry.Free = 1;
        entry.FileName[0] = '\0';
        entry.FilePath[0] = '\0';
    }
    mail->AttachmentCount = 0;
}

} // extern "C"

namespace SendMail {

void ClearMailRecord(MailRecord& mail)
{
    std::memset(&mail, 0, sizeof mail);
    // Zero in Free means in use, so clearing the memory alone would mark each slot as taken.
    for (MailAttachmentRecord& entry : mail.Attachments)
        entry.Free = 1;
}

bool CopyField(char* field, std::size_t size, const std::string& text)
{
    if (size == 0)
        return false;
    // One byte is for the terminator: a field of 256 holds 255 characters. A text that does not
    // fit is not cut but leaves the field empty, so no shortened path can name another file.
    if (text.size() >= size || text.find('\0') != std::string::npos) {
        field[0] = '\0';
        return false;
    }
    std::memcpy(field, text.c_str(), text.size() + 1);
    return true;
}

bool IsMessageIdPart(const std::string& text)
{
    // Lower-case hex digits only, 16 to 64 of them, so the part can go into the header as it is.
    if (text.size() < 16 || text.size() > 64)
        return false;
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool SetMessageId(const MailRecord* mail, const std::string& localPart)
{
    if (!IsMessageIdPart(localPart))
        return false;
    std::lock_guard<std::mutex> lock(g_mutex);
    auto found = g_texts.find(mail);
    if (found == g_texts.end())
        return false;
    found->second.messageId = localPart;
    return true;
}

void SetSettings(const Settings& settings)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_settings = settings;
}

Settings GetSettings()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_settings;
}

std::string LastError() { return t_lastError; }

Failure LastFailure() { return t_lastFailure; }

void CCancel::Cancel()
{
    // One lock covers the flag and the wake-ups: a transfer is either found in the set and woken,
    // or comes later and is refused by Watch.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cancelled = true;
    for (void* transfer : m_transfers)
        curl_multi_wakeup(static_cast<CURLM*>(transfer));
}

// Until this is called the cancel holds, and each later send that watches it ends as cancelled.
void CCancel::Reset() { m_cancelled = false; }

bool CCancel::Watch(void* transfer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_cancelled)
        return false;
    m_transfers.insert(transfer);
    return true;
}

void CCancel::Unwatch(void* transfer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_transfers.erase(transfer);
}

// The cancel before it is kept and put back at the end, so watches can be nested. They must end in
// reverse order, on the thread that made them, and the cancel must outlive its watch.
CWatchCancel::CWatchCancel(CCancel& cancel) : m_previous(t_cancel) { t_cancel = &cancel; }

CWatchCancel::~CWatchCancel() { t_cancel = m_previous; }

} // namespace SendMail
