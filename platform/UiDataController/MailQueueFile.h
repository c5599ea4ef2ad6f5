#pragma once

// The mails still to send, kept in a file of the program folder so that a
// stop (or a crash) loses none: one JSON object a line, oldest first, with
// what a mail needs and nothing of the account it goes out with (the e-mail
// settings give server, login and receivers when it is sent). The file is
// its owner's only, replaced whole at each change (write, sync, rename; a
// step that fails leaves it as it was), never read or written through a
// symbolic link, and taken by one process at a time. A line that is no sound
// mail is skipped with a log line; nothing of it is sent.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QString>

class QLockFile;

namespace UiDataController {

struct KeptMail
{
    // Lower-case hexadecimal: the mail's Message-ID before the "@", the same
    // each time it is sent.
    std::string id;
    // When it was queued, in seconds since 1970 (shown).
    std::int64_t time = 0;
    std::string subject; // UTF-8, no control characters but tabs
    std::string body;    // UTF-8, no control characters but tabs and line ends
    // Absolute paths, each to fit a mail record's attachment entry.
    std::vector<std::string> files;
    int sendType = 0;
    int operType = 0;
};

class CMailQueueFile
{
public:
    // A line longer than this, and what lies beyond the file's bound, is
    // neither written nor read.
    static constexpr int kMaxLineBytes = 1 << 20;
    static constexpr int kMaxFileBytes = 16 << 20;

    explicit CMailQueueFile(const QString& path);
    ~CMailQueueFile();
    CMailQueueFile(const CMailQueueFile&) = delete;
    CMailQueueFile& operator=(const CMailQueueFile&) = delete;

    QString Path() const { return m_path; }

    // Takes the file for this process until the object goes (a lock file
    // beside it; one whose process has died is taken over). False, with why,
    // while another process holds it or when the lock cannot be made.
    bool Lock(QString* error = nullptr);
    // The mails kept, in order, the bad lines skipped (and logged). False
    // when the file is there but cannot be read (a link is not read): it
    // must not be replaced.
    bool Load(std::vector<KeptMail>& mails, QString* error = nullptr);
    // Replaces the file with these mails (removes it for none), as far as
    // they are sound and fit; the number kept, with their IDs, or -1 with
    // why when they could not be written whole (the file is then as it was).
    int Save(const std::vector<KeptMail>& mails, QString* error = nullptr, std::vector<std::string>* keptIds = nullptr);

    // Empty when the mail can be kept, else why not.
    static QString Unsound(const KeptMail& mail);
    // A new mail ID.
    static std::string NewId();

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace UiDataController
