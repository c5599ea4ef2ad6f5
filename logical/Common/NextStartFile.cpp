/*
 * Keeps separate parts of data from one run to the next in a single file of the user's runtime
 * folder. Each change reads the file, replaces or removes one part and writes the whole again, so
 * the other part survives. Pack and Unpack define the format and must change together. A file that
 * fails a check is renamed aside and counts as empty. The public functions that touch the file
 * take g_mutex first, and the helpers ending in Locked rely on that.
 */
#include "logical/Common/NextStartFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>

#include <QCryptographicHash>
#include <QStandardPaths>

#include "Base/FileUtil.h"
#include "Base/Log.h"
#include "zut/zut.h"

namespace orka6300 {
namespace NextStartFile {

namespace {

const char kLogger[] = "jw";
const char kMagic[] = "Orka-6300 held for the next start\n";
const std::uint32_t kVersion = 1;
const std::size_t kDigestBytes = 32;

// One process writes the file at a time; its holders call from several threads.
std::mutex g_mutex;

using Parts = std::map<std::uint32_t, std::string>;

// fromRawData copies nothing; the bytes need to live only until the hash is returned.
QByteArray Digest(const char* data, std::size_t size)
{
    return QCryptographicHash::hash(QByteArray::fromRawData(data, static_cast<int>(size)), QCryptographicHash::Sha256);
}

std::string Folder() { return Base::FileUtil::GetCurExeDirUtf8(); }

// The digest goes last and covers every byte before it. The map yields its parts by ascending ID,
// so equal parts give equal bytes.
std::string Pack(const Parts& parts)
{
    std::string out(kMagic);
    Put<std::uint32_t>(out, kVersion);
    const std::string folder = Folder();
    Put<std::uint32_t>(out, static_cast<std::uint32_t>(folder.size()));
    out += folder;
    Put<std::uint32_t>(out, static_cast<std::uint32_t>(parts.size()));
    for (const auto& part : parts) {
        Put<std::uint32_t>(out, part.first);
        Put<std::uint64_t>(out, part.second.size());
        out += part.second;
    }
    const QByteArray digest = Digest(out.data(), out.size());
    out.append(digest.constData(), static_cast<std::size_t>(digest.size()));
    return out;
}

// The parts of a file's bytes; false, with why, when they are not a whole
// file of this format and program folder.
bool Unpack(const std::string& data, Parts& parts, std::string& why)
{
    // Leaves out the closing zero, which Pack does not write either.
    const std::size_t magic = sizeof kMagic - 1;
    if (data.size() < magic + kDigestBytes || data.compare(0, magic, kMagic) != 0) {
        why = "not a file of this format";
        return false;
    }
    const char* at = data.data() + magic;
    // The parts end where the digest begins, so no length read below can reach into it. The size
    // test above keeps this from falling before the first field.
    const char* const end = data.data() + data.size() - kDigestBytes;
    if (Digest(data.data(), data.size() - kDigestBytes) != QByteArray::fromRawData(end, kDigestBytes)) {
        why = "damaged (cut short or changed)";
        return false;
    }
    std::uint32_t version = 0, folderBytes = 0, count = 0;
    if (!Take(at, end, version) || version != kVersion) {
        why = "of another version";
        return false;
    }
    // The length is compared with the bytes left before the string is built from it; the other
    // order could read past the buffer.
    if (!Take(at, end, folderBytes) || folderBytes > static_cast<std::size_t>(end - at) ||
        std::string(at, folderBytes) != Folder()) {
        why = "of another program folder";
        return false;
    }
    at += folderBytes;
    if (!Take(at, end, count)) {
        why = "damaged (no part list)";
        return false;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t id = 0;
        std::uint64_t bytes = 0;
        // With 10 bytes left, a length of 11 is refused. An unknown or repeated ID refuses the
        // whole file, so a new kind of part has to be added here too.
        if (!Take(at, end, id) || !Take(at, end, bytes) || bytes > static_cast<std::uint64_t>(end - at) ||
            (id != AlarmRows && id != LoginCounts) || parts.count(id) != 0) {
            why = "damaged (a part that is not whole)";
            return false;
        }
        parts[id].assign(at, static_cast<std::size_t>(bytes));
        at += bytes;
    }
    if (at != end) {
        why = "damaged (bytes after its parts)";
        return false;
    }
    return true;
}

// Needs g_mutex held. After the rename the next read finds no file; if the rename fails, the file
// stays and is checked again next time.
void SetAsideLocked(const std::string& path, const std::string& why)
{
    const std::string aside = path + ".set-aside";
    if (ZUT_RenameFile(path.c_str(), aside.c_str()) == 0)
        ORKA_LOG_ERROR(kLogger, "What the last stop kept for this start (%s) is not trusted, set aside as %s: %s",
                       path.c_str(), aside.c_str(), why.c_str());
    else
        ORKA_LOG_ERROR(kLogger,
                       "What the last stop kept for this start (%s) is not trusted and not read: %s; it "
                       "could not be set aside: %s",
                       path.c_str(), why.c_str(), std::strerror(ZUT_GetLastError()));
}

// The parts the file holds now; a file that cannot be trusted is set aside
// and holds none.
Parts ReadLocked(const std::string& path)
{
    Parts parts;
    if (path.empty())
        return parts;
    // Never through a link, nor waiting on a FIFO.
    const int fd = ZUT_OpenRegularFile(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0);
    if (fd < 0) {
        // Copied at once, since later calls may overwrite errno.
        const int number = errno;
        // No file simply means nothing was kept, so nothing is logged.
        if (number != ENOENT)
            SetAsideLocked(path, number == ELOOP                        ? "it is a symbolic link"
                                 : number == EINVAL || number == EISDIR ? "it is no regular file"
                                                                        : std::strerror(number));
        return parts;
    }
    struct stat info;
    std::string why;
    std::string data;
    // Asks the open descriptor, not the path, so the file checked is the one read even if the path
    // is replaced meanwhile.
    if (::fstat(fd, &info) != 0) {
        why = std::strerror(errno);
    } else if (info.st_uid != ::geteuid()) {
        // Any group or other bit refuses the file: 0600 & 077 is 0, but 0640 & 077 is 040.
        why = "it belongs to another user (" + std::to_string(info.st_uid) + ")";
    } else if ((info.st_mode & 077) != 0) {
        why = "others may read or write it";
    } else if (static_cast<std::uint64_t>(info.st_size) > kMaxBytes) {
        why = "larger than " + std::to_string(kMaxBytes) + " bytes";
    } else {
        data.resize(static_cast<std::size_t>(info.st_size));
        std::size_t got = 0;
        // A read may return fewer bytes than asked for, so it goes on until the size is reached,
        // the file ends or an error comes.
        while (got < data.size()) {
            const ssize_t n = ::read(fd, &data[got], data.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        data.resize(got);
        // The result can be ignored: why is filled exactly when Unpack fails.
        Unpack(data, parts, why);
    }
    ::close(fd);
    if (!why.empty()) {
        // Unpack may have stored some parts before it failed.
        parts.clear();
        SetAsideLocked(path, why);
    }
    return parts;
}

} // namespace

// Sixteen hex digits of the folder's hash give each program folder its own file name. Empty when
// the user has no runtime folder.
std::string Path()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        return std::string();
    const QByteArray hash =
        QCryptographicHash::hash(QByteArray::fromStdString(Folder()), QCryptographicHash::Sha256).toHex().left(16);
    return folder.toStdString() + "/orka6300-" + hash.toStdString() + ".held";
}

std::string SetAsidePath()
{
    const std::string path = Path();
    return path.empty() ? path : path + ".set-aside";
}

// A missing part reads as an empty string. Reading does not use the part up; it stays until Keep
// is called with empty bytes.
std::string Read(Part part)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Parts parts = ReadLocked(Path());
    return std::move(parts[part]);
}

// Empty bytes remove the part. The text in why is written only on failure, and why may be null.
bool Keep(Part part, const std::string& bytes, std::string* why)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    const std::string path = Path();
    const auto fail = [why](const std::string& text) {
        if (why != nullptr)
            *why = text;
        return false;
    };
    if (path.empty())
        return bytes.empty() || fail("the user has no runtime folder");
    Parts parts = ReadLocked(path);
    // erase runs only for empty bytes; when it finds no such part, the file is left untouched.
    if (bytes.empty() && parts.erase(part) == 0)
        return true;
    if (!bytes.empty())
        parts[part] = bytes;
    if (parts.empty()) {
        if (ZUT_DeleteFile(path.c_str()) != 0 && ZUT_GetLastError() != ENOENT)
            return fail(path + ": " + std::strerror(ZUT_GetLastError()));
        return true;
    }
    const std::string data = Pack(parts);
    // The same limit as in ReadLocked, which would refuse a larger file at the next start.
    if (data.size() > kMaxBytes)
        return fail(path + ": larger than " + std::to_string(kMaxBytes) + " bytes");
    // ReadLocked refuses a file with wider rights than 0600.
    if (ZUT_WriteFileWhole(path.c_str(), data.data(), data.size(), 0600 | ZUT_MODE_EXACT) != 0)
        return fail(path + ": " + std::strerror(ZUT_GetLastError()));
    return true;
}

// Moves the whole file, so both parts are gone for later reads. lstat looks at a link itself, so
// even a dangling one is moved.
void SetAside(const std::string& why)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    const std::string path = Path();
    struct stat there;
    if (!path.empty() && ::lstat(path.c_str(), &there) == 0)
        SetAsideLocked(path, why);
}

} // namespace NextStartFile
} // namespace orka6300
