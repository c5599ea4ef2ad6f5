#include "SendMail/SendMail.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <random>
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
};

std::mutex g_mutex;
std::map<const MailRecord*, MailText> g_texts;
SendMail::Settings g_settings;
thread_local std::string t_lastError;

void Fail(const std::string& reason)
{
    t_lastError = reason;
    ORKA_LOG_ERROR(kLogger, "%s", reason.c_str());
}

// A terminated text within its field.
bool FieldText(const char* field, std::size_t size, std::string& out)
{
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
    return "=?" + charset + "?B?" + Base64(text) + "?=";
}

std::string DateHeader()
{
    char buffer[64];
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    std::strftime(buffer, sizeof buffer, "%a, %d %b %Y %H:%M:%S +0000", &tm);
    return buffer;
}

std::string MessageId(const std::string& from)
{
    std::random_device random;
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%08x%08x", random(), random());
    const std::size_t at = from.find('@');
    return "<" + std::string(buffer) + (at == std::string::npos ? std::string("@localhost") : from.substr(at)) + ">";
}

void InitCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The SMTP dialogue at debug level: the server's answers and the verbs of the
// commands only, so that no credential reaches the log.
int DebugLine(CURL*, curl_infotype type, char* data, size_t size, void*)
{
    if (type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT)
        return 0;
    std::string line(data, size);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    if (type == CURLINFO_HEADER_OUT) {
        // Only a known command verb: the lines that answer a 334 challenge
        // (AUTH LOGIN's user name and password) are bare Base64.
        static const char* const kVerbs[] = {"EHLO", "HELO", "STARTTLS", "AUTH", "MAIL",
                                             "RCPT", "DATA", "QUIT",     "RSET", "NOOP"};
        const std::string verb = line.substr(0, line.find(' '));
        const bool known = std::any_of(std::begin(kVerbs), std::end(kVerbs), [&](const char* v) { return verb == v; });
        line = known ? "> " + verb : "> (hidden)";
    } else {
        if (line.compare(0, 3, "334") == 0)
            line = "334";
        line = "< " + line;
    }
    ORKA_LOG_DEBUG(kLogger, "%s", line.c_str());
    return 0;
}

// Ends the transfer, the wait for any answer of the server included, once
// the send time-out has passed (checked at least once a second).
int PastDeadline(void* deadline, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return std::chrono::steady_clock::now() >= *static_cast<std::chrono::steady_clock::time_point*>(deadline) ? 1 : 0;
}

// The texts kept for the record since it was built, and the settings now.
bool TakeMailText(const MailRecord* mail, MailText& text, SendMail::Settings& settings)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto found = g_texts.find(mail);
    if (found == g_texts.end())
        return false;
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
void SetTransfer(CURL* curl, const SendMail::Settings& settings, bool requireTls, char* errorText,
                 std::chrono::steady_clock::time_point* deadline)
{
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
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
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, PastDeadline);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, deadline);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, DebugLine);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
}

// The envelope's receivers (at most three, each a plain address); `toHeader`
// lists them for the header.
curl_slist* Recipients(const MailRecord& mail, std::string& toHeader)
{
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
    headers = curl_slist_append(headers, ("Message-ID: " + MessageId(from)).c_str());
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
        if (entry.Free != 0 || !FieldText(entry.FilePath, sizeof entry.FilePath, path) ||
            !FieldText(entry.FileName, sizeof entry.FileName, name))
            continue;
        curl_mimepart* file = curl_mime_addpart(mime);
        curl_mime_filedata(file, path.c_str());
        curl_mime_filename(file, HeaderText(name, text.charset).c_str());
        curl_mime_type(file, "application/octet-stream");
        curl_mime_encoder(file, "base64");
    }
    return mime;
}

int Send(const char* server, int port, const char* account, const char* password, MailRecord* mail, bool requireTls)
{
    t_lastError.clear();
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
    const std::string url = SmtpUrl(server, port, requireTls && port == settings.implicitTlsPort);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    char errorText[CURL_ERROR_SIZE] = {0};
    std::chrono::steady_clock::time_point deadline;
    SetTransfer(curl, settings, requireTls, errorText, &deadline);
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

    deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(settings.sendTimeoutMs);
    const CURLcode code = curl_easy_perform(curl);
    curl_mime_free(mime);
    curl_slist_free_all(headers);
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    if (code != CURLE_OK) {
        // curl's texts name the server and the failure, never the login.
        Fail("Sending mail to " + std::string(server) + ":" + std::to_string(port) +
             " failed: " + (errorText[0] != '\0' ? std::string(errorText) : std::string(curl_easy_strerror(code))));
        return -1;
    }
    ORKA_LOG_INFO(kLogger, "Mail sent through %s:%d to %d receiver(s).", server, port, mail->ReceiverCount);
    return 0;
}

} // namespace

extern "C" {

int construct_mail(MailRecord* mail, const MailAddressRecord* sender, const MailAddressRecord* receivers, int count,
                   const char* subject, const char* priority, const char* body, const char* charset, int authenticate)
{
    t_lastError.clear();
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
    SendMail::CopyField(mail->Priority, sizeof mail->Priority, priority != nullptr ? priority : "");
    const std::string subjectText = subject != nullptr ? subject : "";
    // The field shows the subject as far as it fits; the whole is kept aside.
    std::strncpy(mail->Subject, subjectText.c_str(), sizeof mail->Subject - 1);
    mail->Subject[sizeof mail->Subject - 1] = '\0';
    mail->Authenticate = authenticate != 0 ? 1 : 0;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_texts[mail] = MailText{subjectText, body != nullptr ? body : "", charsetText};
    return 0;
}

int add_local_file(MailRecord* mail, const char* const* files, int count)
{
    if (mail == nullptr || count < 0 || (count > 0 && files == nullptr)) {
        Fail("No attachment list.");
        return -1;
    }
    for (int i = 0; i < count; ++i) {
        const std::string path = files[i] != nullptr ? files[i] : "";
        struct stat info;
        if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
            Fail("An attachment is not a readable file.");
            return -1;
        }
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
    for (MailAttachmentRecord& entry : mail.Attachments)
        entry.Free = 1;
}

bool CopyField(char* field, std::size_t size, const std::string& text)
{
    if (size == 0)
        return false;
    if (text.size() >= size || text.find('\0') != std::string::npos) {
        field[0] = '\0';
        return false;
    }
    std::memcpy(field, text.c_str(), text.size() + 1);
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

} // namespace SendMail
