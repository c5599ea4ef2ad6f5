#pragma once

// The mail library: a mail is built into a MailRecord (construct_mail, then
// add_local_file), sent over SMTP with libcurl (send_mail, send_mail_SSL) and
// released (release_attachment). Messages are MIME with the body and the
// subject in the charset given, attachments in Base64.
//
// send_mail takes STARTTLS when the server offers it; send_mail_SSL requires
// TLS: implicit TLS on port 465, STARTTLS on any other port. Certificates
// and host names are always verified, against the CA bundle of the settings
// (the system's by default). No log line or error text holds an account
// or a password.
//
// Results: 0 done, -1 failed. A send on a thread that watches a
// SendMail::CCancel ends as soon as it is cancelled.

#include <atomic>
#include <cstddef>
#include <mutex>
#include <set>
#include <string>

extern "C" {

// One address. Every text holds at most 63 bytes and its terminating zero.
struct MailAddressRecord
{
    char UserName[64]; // the sender's SMTP user name; empty for a receiver
    char Account[64];  // the sender's login account; a receiver's address
    char Address[64];  // the mail address
};

struct MailAttachmentRecord
{
    int Free; // 1 while the entry holds no file
    int Reserved1;
    int Reserved2;
    unsigned char Reserved3[16];
    char FileName[260]; // the name the receiver sees
    char FilePath[260]; // the local file
};

struct MailRecord
{
    MailAddressRecord Sender;
    MailAddressRecord Receivers[3];
    int ReceiverCount;
    char Priority[8];
    char Subject[260]; // as far as it fits; the whole text is kept aside
    MailAttachmentRecord Attachments[97];
    int AttachmentCount;
    int Reserved[97];
    int Authenticate; // 1 when the send logs in
};

int construct_mail(MailRecord* mail, const MailAddressRecord* sender, const MailAddressRecord* receivers, int count,
                   const char* subject, const char* priority, const char* body, const char* charset, int authenticate);
int add_local_file(MailRecord* mail, const char* const* files, int count);
int send_mail(const char* server, int port, const char* account, const char* password, MailRecord* mail);
int send_mail_SSL(const char* server, int port, const char* account, const char* password, MailRecord* mail);
void release_attachment(MailRecord* mail);

} // extern "C"

static_assert(sizeof(MailAddressRecord) == 192, "address record size");
static_assert(offsetof(MailAddressRecord, Account) == 0x40 && offsetof(MailAddressRecord, Address) == 0x80,
              "address record layout");
static_assert(sizeof(MailAttachmentRecord) == 548, "attachment entry size");
static_assert(offsetof(MailAttachmentRecord, FileName) == 0x1C && offsetof(MailAttachmentRecord, FilePath) == 0x120,
              "attachment entry layout");
static_assert(sizeof(MailRecord) == 54592, "mail record size");
static_assert(offsetof(MailRecord, Receivers) == 0x00C0 && offsetof(MailRecord, ReceiverCount) == 0x0300 &&
                  offsetof(MailRecord, Priority) == 0x0304 && offsetof(MailRecord, Subject) == 0x030C &&
                  offsetof(MailRecord, Attachments) == 0x0410 && offsetof(MailRecord, AttachmentCount) == 0xD3B4 &&
                  offsetof(MailRecord, Reserved) == 0xD3B8 && offsetof(MailRecord, Authenticate) == 0xD53C,
              "mail record layout");

namespace SendMail {

// Clears a record to the state the callers hand it over in.
void ClearMailRecord(MailRecord& mail);

// Writes text into a record field of `size` bytes with its terminating zero;
// false, leaving the field empty, when it does not fit.
bool CopyField(char* field, std::size_t size, const std::string& text);

// Gives a built mail the part of its Message-ID before the "@" (16 to 64
// lower-case hexadecimal digits; a new one each send otherwise), so that a
// mail sent again after the sender lost its answer is known as the same
// mail. False, changing nothing, for another text or a record not built.
bool SetMessageId(const MailRecord* mail, const std::string& localPart);
// True when the text can be the part of a Message-ID that SetMessageId takes.
bool IsMessageIdPart(const std::string& text);

struct Settings
{
    // The CA bundle that server certificates are verified against; empty:
    // the system's.
    std::string caBundle;
    // Connecting, and the whole send (a server that stops answering).
    long connectTimeoutMs = 15000;
    long sendTimeoutMs = 60000;
    // The port on which send_mail_SSL speaks TLS from the first byte.
    int implicitTlsPort = 465;
};

void SetSettings(const Settings& settings);
Settings GetSettings();

// The reason the calling thread's last send failed (never a credential).
std::string LastError();

enum class Failure
{
    None,
    // The server took no connection or gave no answer in time.
    NoAnswer,
    // No connection could be made (refused, no such host) or it broke
    // before the server answered.
    Unreachable,
    // The server answered that it cannot take the mail now (a 4xx reply).
    TryLater,
    Cancelled,
    // Refused by the server (its answer in the reason), or not sendable.
    Other,
};
// What kind of failure the calling thread's last send was.
Failure LastFailure();

// Ends sends before their time-outs (a program that closes waits for no mail
// server): once cancelled, the send each watching thread runs fails at once,
// and so does every later one at its start, until Reset. Any thread.
class CCancel
{
public:
    CCancel() = default;
    CCancel(const CCancel&) = delete;
    CCancel& operator=(const CCancel&) = delete;

    void Cancel();
    void Reset();
    bool IsCancelled() const { return m_cancelled.load(); }

private:
    friend class CTransferWatch;
    // False, keeping nothing, once cancelled.
    bool Watch(void* transfer);
    void Unwatch(void* transfer);

    std::atomic<bool> m_cancelled{false};
    std::mutex m_mutex;
    std::set<void*> m_transfers;
};

// While it lives, the sends of the calling thread watch `cancel`.
class CWatchCancel
{
public:
    explicit CWatchCancel(CCancel& cancel);
    ~CWatchCancel();
    CWatchCancel(const CWatchCancel&) = delete;
    CWatchCancel& operator=(const CWatchCancel&) = delete;

private:
    CCancel* m_previous;
};

} // namespace SendMail
