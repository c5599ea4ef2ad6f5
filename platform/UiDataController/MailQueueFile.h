#pragma once

// The mails still to send, kept in a file of the program folder so that a
// stop (or a crash) loses none: one JSON object a line, oldest first, with
// what a mail needs and nothing of the account it goes out with (the e-mail
// settings give server, login and receivers when it is sent). A new mail is
// appended (one checked write and flush of its line), a mail done (sent or
// failed) is told by a line naming its ID, and the file is replaced whole
// (write, sync, rename; a step that fails leaves it as it was) only to drop
// what is done once it outweighs what waits. It is its owner's only, never
// read or written through a symbolic link, and taken by one process at a
// time. A line that is no sound mail is skipped (counted, one log line);
// nothing of it is sent.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <QString>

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
    // The holder renews its lock file's time this often; a lock of another
    // computer not renewed for the stale age (or dated that far ahead) is
    // left over, by a client that ended without letting it go or with the
    // folder copied or restored, and is taken.
    static constexpr std::int64_t kLockRenewSeconds = 60;
    static constexpr std::int64_t kForeignLockStaleSeconds = 10 * 60;

    explicit CMailQueueFile(const QString& path);
    ~CMailQueueFile();
    CMailQueueFile(const CMailQueueFile&) = delete;
    CMailQueueFile& operator=(const CMailQueueFile&) = delete;

    QString Path() const { return m_path; }

    // Takes the file for this process until the object goes: a lock file
    // beside it, held by a lock of the system (which a process that died
    // leaves to the next) and naming the process and its computer. Nothing
    // here waits: a lock file that is no regular file (a FIFO, a device, a
    // folder, a link) is refused. False, with why, while another process
    // holds it, while another computer's lock is not stale (heldByAnother:
    // true for these two, which may end), or when the lock cannot be made.
    bool Lock(QString* error = nullptr, bool* heldByAnother = nullptr);
    // Marks the lock as renewed (its time), for the clients of other
    // computers.
    void RenewLock();
    // Opens the file for a later Load without waiting on it: false, with
    // why, when it is there but cannot be read (a link, no regular file, no
    // right); true when it is not there.
    bool Open(QString* error = nullptr);
    // The mails kept and not done, in order; the lines that are no sound
    // mail are skipped and told in one log line with their count and the
    // first of them. False when the file is there but cannot be read (a link
    // is not read): it must not be replaced.
    bool Load(std::vector<KeptMail>& mails, QString* error = nullptr);
    // Adds these mails at the end, as far as they are sound and fit, in one
    // write flushed to the disk; the number kept, with their IDs, or -1 with
    // why when they could not be written whole (the file is then as it was).
    int Append(const std::vector<KeptMail>& mails, QString* error = nullptr,
               std::vector<std::string>* keptIds = nullptr);
    // Tells that the mail of this ID is done (a line appended and flushed);
    // false with why when it could not be written (the file is then as it
    // was). Nothing is written for a mail the file does not hold.
    bool MarkDone(const std::string& id, QString* error = nullptr);
    // Replaces the file with these mails (removes it for none), as far as
    // they are sound and fit; the number kept, with their IDs, or -1 with
    // why when they could not be written whole (the file is then as it was).
    int Save(const std::vector<KeptMail>& mails, QString* error = nullptr, std::vector<std::string>* keptIds = nullptr);

    // Whether the file holds the mail as still to send.
    bool Holds(const std::string& id) const { return m_waiting.count(id) != 0; }
    // True when the file holds anything besides the mails still to send.
    bool HoldsDone() const { return m_bytes > m_waitingBytes; }
    // True when what the file holds besides the mails still to send (those
    // done, damaged lines) outweighs them, with the mail of `leaving` taken
    // as done.
    bool OutweighedByDone(const std::string& leaving = std::string()) const;

    // Empty when the mail can be kept, else why not.
    static QString Unsound(const KeptMail& mail);
    // A new mail ID.
    static std::string NewId();

private:
    // Reads the file opened (none: no data) up to its bound, a line the
    // bound cuts left out; false with why when it cannot be read.
    bool ReadBounded(QByteArray& data, QString* error);
    // Appends whole lines, after a line end for a last line cut short.
    bool AppendLines(const QByteArray& lines, QString* error);

    QString m_path;
    int m_lockFd = -1;
    int m_readFd = -1;
    // What the file holds, as this object last read or wrote it: its size,
    // the bytes of each mail still to send and their sum, and whether it
    // ends with a line end.
    std::int64_t m_bytes = 0;
    std::map<std::string, std::int64_t> m_waiting;
    std::int64_t m_waitingBytes = 0;
    bool m_endsWithLine = true;
};

} // namespace UiDataController
