/*
 * Packs a list of files into a new zip and unpacks a zip into a folder, over libzip and the zut
 * file layer. Packing hands libzip a ZipTarget as the place to write to, and the bytes reach it
 * only when zip_close drives it through begin, write and commit. Unpacking walks the entries
 * twice: the first pass only checks names, kinds and declared sizes, then the free space is
 * measured, and only then does the second pass make folders and files. Both return 1 on success;
 * on 0, Fail or Refuse has left the reason in the object.
 */
#include "DatabaseUpdate/ZipAndUnzip.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include "zut/zut.h"

namespace DatabaseUpdate {

namespace {

// Drops an archive without writing it, so every early return leaves the disk as it was. zip_close
// takes the handle itself, which is why the packing releases the pointer before calling it.
struct ZipCloser
{
    void operator()(zip_t* z) const { zip_discard(z); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

// "/a/b.db" gives "b.db"; a path without a slash comes back whole.
std::string BaseName(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// An entry name that stays inside the destination: relative, forward
// slashes only, no empty, "." or ".." part.
bool IsSafeEntryName(std::string name)
{
    // Only one slash is taken off: "a//" becomes "a/", whose last part is empty and is refused
    // below.
    if (!name.empty() && name.back() == '/')
        name.pop_back(); // a folder entry
    // The colon test catches drive letters, as in "C:x". A name that was only "/" is empty by now
    // and is refused here too.
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos || (name.size() > 1 && name[1] == ':'))
        return false;
    std::size_t pos = 0;
    // Takes the name apart at each slash. "a/../b" yields "a", then "..", and is refused; "a/b"
    // yields "a", then "b" with no slash after it, and passes.
    while (true) {
        const std::size_t end = name.find('/', pos);
        const std::string part = name.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        if (part.empty() || part == "." || part == "..")
            return false;
        if (end == std::string::npos)
            return true;
        pos = end + 1;
    }
}

// True for an entry that must not be unpacked: a link, a device or other special file, or one
// whose attributes cannot be read.
bool IsLinkEntry(zip_t* archive, zip_uint64_t index)
{
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &opsys, &attributes) != 0)
        return true;
    // Only entries made on Unix carry a file mode in the upper 16 bits; for other systems those
    // bits mean nothing here.
    if (opsys != ZIP_OPSYS_UNIX)
        return false;
    // Attributes 0xA1FF0000 give mode 0120777, a symbolic link. A mode without type bits passes,
    // since it says nothing against a plain file.
    const mode_t mode = static_cast<mode_t>(attributes >> 16);
    return S_ISLNK(mode) || ((mode & S_IFMT) != 0 && !S_ISREG(mode) && !S_ISDIR(mode));
}

// Creates each missing folder from the top down, mode 0700. For "/a/b" the parts are "/a" and then
// "/a/b"; starting at position 1 steps over the root slash.
bool MakeDirs(const std::string& dir)
{
    std::size_t pos = 1;
    while (pos <= dir.size()) {
        std::size_t end = dir.find('/', pos);
        if (end == std::string::npos)
            end = dir.size();
        const std::string part = dir.substr(0, end);
        pos = end + 1;
        struct stat st;
        if (part.empty() || ::lstat(part.c_str(), &st) == 0)
            continue;
        if (const int planned = ZUT_PlannedError(part.c_str(), ZUT_OP_CREATE)) {
            errno = planned;
            return false;
        }
        // EEXIST is no failure: another process may have made the folder since the lstat above.
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st;
    // The loop skips whatever already exists, of any kind, so this decides: the last part must be
    // a real folder. lstat does not follow a link, so a link to a folder fails.
    return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Free bytes for us on the volume of path, or of its nearest existing parent
// (path becomes that folder).
bool FreeSpace(std::string& path, std::uint64_t& available)
{
    struct stat st;
    // Climbs one level for each missing folder: with only "/a" present, "/a/b/c" becomes "/a/b"
    // and then "/a". A relative name without a slash falls back to ".".
    while (::stat(path.c_str(), &st) != 0) {
        // Errors other than a missing path end the search, and a missing "." must end it too, as
        // it would otherwise be tried forever.
        if (errno != ENOENT || path == ".")
            return false;
        const std::size_t slash = path.find_last_of('/');
        if (slash == std::string::npos)
            path = ".";
        else
            path = slash == 0 ? "/" : path.substr(0, slash);
    }
    // A variable of the exact type the call writes through; std::uint64_t can be a different type
    // of the same width.
    unsigned long long bytes = 0;
    if (ZUT_GetFreeBytes(path.c_str(), &bytes) != 0)
        return false;
    available = bytes;
    return true;
}

// The system's text for the error number.
std::string Why(int error) { return std::string(": ") + std::strerror(error); }

// The file a new archive is written into, as libzip's source: made anew
// (never over an existing file), owner-only, each write asked of the file
// layer's plan of faults first, and synced to the disk at the commit. A
// write that fails, or a rollback, removes it.
class ZipTarget
{
public:
    // Touches no file yet: the file is made when libzip asks for ZIP_SOURCE_BEGIN_WRITE.
    explicit ZipTarget(std::string path) : m_path(std::move(path)) { zip_error_init(&m_error); }
    ~ZipTarget()
    {
        // Closes the descriptor but removes nothing, since after a commit the file is the finished
        // archive.
        Close();
        zip_error_fini(&m_error);
    }
    // Not copyable: libzip holds the address of this object, and the descriptor has one owner.
    ZipTarget(const ZipTarget&) = delete;
    ZipTarget& operator=(const ZipTarget&) = delete;

    // The system's error number of the last failure (0: none).
    int LastError() const { return m_errno; }

    static zip_int64_t Call(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        return static_cast<ZipTarget*>(state)->Run(data, length, command);
    }

private:
    // Answers libzip's commands. A failure returns -1 with the reason in m_error, which libzip
    // then fetches with ZIP_SOURCE_ERROR.
    zip_int64_t Run(void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        switch (command) {
        case ZIP_SOURCE_SUPPORTS:
            // The -1 ends the variable argument list. A command newly handled in the switch has to
            // be named here as well, or libzip will not count on it.
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                                                  ZIP_SOURCE_SUPPORTS, ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_COMMIT_WRITE,
                                                  ZIP_SOURCE_ROLLBACK_WRITE, ZIP_SOURCE_WRITE, ZIP_SOURCE_SEEK_WRITE,
                                                  ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_REMOVE, -1);
        // A read error with ENOENT is how libzip recognises that no archive exists yet, which
        // ZIP_CREATE then accepts. Another pair of codes would make the opening fail.
        case ZIP_SOURCE_STAT:
            // A new archive: nothing to read.
            return Refuse(ZIP_ER_READ, ENOENT);
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&m_error, data, length);
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_BEGIN_WRITE: {
            // O_EXCL makes an existing file an error. m_made is then still false, so the clean-up
            // cannot delete a file that was there before.
            m_fd = ZUT_OpenRegularFile(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
            if (m_fd < 0)
                return Refuse(ZIP_ER_OPEN, errno);
            m_made = true;
            m_offset = m_size = 0;
            return 0;
        }
        case ZIP_SOURCE_WRITE:
            return Write(static_cast<const char*>(data), length);
        case ZIP_SOURCE_SEEK_WRITE: {
            zip_source_args_seek_t* args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, &m_error);
            if (args == nullptr)
                return -1;
            // libzip goes back to fill in headers after the data. m_offset has to follow the
            // descriptor, since Write uses it to tell rewriting from growing.
            const off_t offset = ::lseek(m_fd, static_cast<off_t>(args->offset), args->whence);
            if (offset < 0)
                return Refuse(ZIP_ER_SEEK, errno);
            m_offset = static_cast<zip_uint64_t>(offset);
            return 0;
        }
        case ZIP_SOURCE_TELL_WRITE:
            return static_cast<zip_int64_t>(m_offset);
        case ZIP_SOURCE_COMMIT_WRITE: {
            // The file is closed even when the sync failed, and the sync's error is the one
            // reported, being the first. The file is removed before the failure is returned.
            int error = ZUT_PlannedError(m_path.c_str(), ZUT_OP_SYNC);
            if (error == 0 && ::fsync(m_fd) != 0)
                error = errno;
            const int closed = Close();
            if (error != 0 || closed != 0) {
                Remove();
                return Refuse(ZIP_ER_WRITE, error != 0 ? error : closed);
            }
            return 0;
        }
        case ZIP_SOURCE_ROLLBACK_WRITE:
        // Close comes first, then the unlink. Both reset their state, so a rollback after a failed
        // commit does nothing more.
        case ZIP_SOURCE_REMOVE:
            Close();
            Remove();
            return 0;
        default:
            return Refuse(ZIP_ER_OPNOTSUPP, 0);
        }
    }

    zip_int64_t Write(const char* bytes, zip_uint64_t length)
    {
        // With 120 bytes in the file, 50 bytes at offset 100 end at 150 and grow it, while 30
        // bytes at offset 0 only rewrite.
        const bool grows = m_offset + length > m_size;
        if (const int planned = ZUT_PlannedError(m_path.c_str(), grows ? ZUT_OP_GROW : ZUT_OP_WRITE))
            return Refuse(ZIP_ER_WRITE, planned);
        zip_uint64_t done = 0;
        while (done < length) {
            const ssize_t n = ::write(m_fd, bytes + done, static_cast<std::size_t>(length - done));
            // An interrupted write is repeated; one that took only some of the bytes goes on from
            // there.
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return Refuse(ZIP_ER_WRITE, n < 0 ? errno : ENOSPC); // a short write: the volume took no more
            done += static_cast<zip_uint64_t>(n);
        }
        m_offset += length;
        // Filling in an earlier header must not shrink the known size, hence the larger of the
        // two.
        m_size = std::max(m_size, m_offset);
        return static_cast<zip_int64_t>(length);
    }

    // 0, or the error number closing gave.
    int Close()
    {
        // May be called again at any time. The descriptor is forgotten even when closing fails,
        // because its number may already belong to another file.
        if (m_fd < 0)
            return 0;
        const int error = ::close(m_fd) == 0 ? 0 : errno;
        m_fd = -1;
        return error;
    }

    void Remove()
    {
        // Unlinks only a file this object made, and only once, so a file created later under the
        // same name is left alone.
        if (m_made)
            ::unlink(m_path.c_str());
        m_made = false;
    }

    zip_int64_t Refuse(int zipError, int systemError)
    {
        zip_error_set(&m_error, zipError, systemError);
        // The ZIP_ER_READ answer to ZIP_SOURCE_STAT is part of making any new archive, so it is
        // kept out of LastError.
        if (systemError != 0 && zipError != ZIP_ER_READ)
            m_errno = systemError;
        return -1;
    }

    const std::string m_path;
    zip_error_t m_error;
    int m_fd = -1;
    int m_errno = 0;
    bool m_made = false;
    zip_uint64_t m_offset = 0;
    zip_uint64_t m_size = 0;
};

} // namespace

// The listed files are read while zip_close runs, not when they are added, so they must stay in
// place and unchanged until this returns.
int CZipAndUnzip::CompressFromFilesToZip(const std::string& zipPath, const std::vector<std::string>& files, int level,
                                         const std::string& password)
{
    if (!password.empty())
        return Fail("encrypted archives are not supported");
    if (files.empty()) {
        // libzip writes no file for an empty archive: the bare end record.
        static const unsigned char kEmptyZip[22] = {0x50, 0x4b, 0x05, 0x06};
        // Keeps the rule of the normal path that an existing zipPath is refused. lstat also finds
        // a link that points nowhere.
        struct stat st;
        if (::lstat(zipPath.c_str(), &st) == 0)
            return Fail("cannot create " + zipPath + Why(EEXIST), EEXIST);
        if (ZUT_WriteFileWhole(zipPath.c_str(), kEmptyZip, sizeof kEmptyZip, 0600) != 0)
            return Fail("cannot write " + zipPath + Why(ZUT_GetLastError()), ZUT_GetLastError());
        return 1;
    }
    // Declared before the archive so that it is destroyed after it: discarding the archive can
    // still call into this object.
    ZipTarget target(zipPath);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* output = zip_source_function_create(&ZipTarget::Call, &target, &error);
    if (!output) {
        zip_error_fini(&error);
        return Fail("cannot create " + zipPath);
    }
    ZipPtr archive(zip_open_from_source(output, ZIP_CREATE | ZIP_TRUNCATE, &error));
    if (!archive) {
        // The source passes to the archive only when the opening succeeds, so here it is still
        // ours to free. The reason is copied out before the error holding it is released.
        zip_source_free(output);
        const std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        return Fail("cannot create " + zipPath + ": " + reason);
    }
    zip_error_fini(&error);
    for (const std::string& file : files) {
        zip_source_t* source = zip_source_file(archive.get(), file.c_str(), 0, -1);
        if (!source)
            return Fail("cannot read " + file + ": " + zip_strerror(archive.get()));
        // Two files with the same last name share one entry: of "/a/x.db" and "/b/x.db" the second
        // replaces the first. Once added, the source belongs to the archive; only a failed add
        // leaves it to be freed here.
        const zip_int64_t index =
            zip_file_add(archive.get(), BaseName(file).c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            return Fail("cannot add " + file + ": " + zip_strerror(archive.get()));
        }
        // A level outside 1 to 9, such as -1, becomes 0, libzip's own default.
        zip_set_file_compression(archive.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                                 level < 1 || level > 9 ? 0 : static_cast<zip_uint32_t>(level));
    }
    // The archive is written into zipPath itself, through ZipTarget: no
    // temporary file of libzip's; a failure removes what was written.
    zip_t* raw = archive.release();
    // On success zip_close frees the handle; on failure it stays open and has to be discarded,
    // after its message has been copied.
    if (zip_close(raw) != 0) {
        const std::string reason = zip_strerror(raw);
        zip_discard(raw);
        return Fail("cannot write " + zipPath + ": " + reason, target.LastError());
    }
    return 1;
}

int CZipAndUnzip::UnCompressFromZipToFiles(const std::string& zipPath, const std::string& destDir,
                                           const std::string& password)
{
    if (!password.empty())
        return Fail("encrypted archives are not supported");
    int zipError = 0;
    ZipPtr archive(zip_open(zipPath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &zipError));
    // Only an absent file counts as Missing; every other failure to open, an unreadable file
    // included, is reported as NotAZip.
    if (!archive)
        return Refuse(zipError == ZIP_ER_NOENT ? Refusal::Missing : Refusal::NotAZip,
                      "cannot open " + zipPath + " as a zip file");
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    // Tested before the cast below, which would turn a negative count into a huge one.
    if (count < 0)
        return Refuse(Refusal::NotAZip, "cannot read the entries of " + zipPath);
    if (static_cast<std::uint64_t>(count) > kMaxEntries)
        return Refuse(Refusal::TooManyEntries,
                      "too many entries: " + std::to_string(count) + " (at most " + std::to_string(kMaxEntries) + ")",
                      std::string(), static_cast<std::uint64_t>(count), kMaxEntries);

    // Check every entry before writing anything.
    std::uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const zip_uint64_t index = static_cast<zip_uint64_t>(i);
        // An entry without a name becomes "" and is refused by the next check. The second pass
        // must ask with the same flag, so that the name checked is the name written.
        const char* raw = zip_get_name(archive.get(), index, ZIP_FL_ENC_GUESS);
        const std::string name = raw ? raw : "";
        if (!IsSafeEntryName(name))
            return Refuse(Refusal::EntryOutside, "refused entry outside the destination: " + name, name);
        if (IsLinkEntry(archive.get(), index))
            return Refuse(Refusal::LinkEntry, "refused link entry: " + name, name);
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive.get(), index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            return Refuse(Refusal::NotAZip, "cannot read entry " + name, name);
        if (st.size > kMaxEntrySize)
            return Refuse(Refusal::EntryTooLarge,
                          "entry too large: " + name + ", " + std::to_string(st.size) + " bytes (at most " +
                              std::to_string(kMaxEntrySize) + ")",
                          name, st.size, kMaxEntrySize);
        // Cannot overflow, as each size is bounded above and the sum is tested at each step. Three
        // entries of 200 MiB are refused at the third: 600 against 512.
        total += st.size;
        if (total > kMaxTotalSize)
            return Refuse(Refusal::TooLarge,
                          "archive too large: more than " + std::to_string(kMaxTotalSize) + " bytes unpacked",
                          std::string(), total, kMaxTotalSize);
    }

    std::string dest = destDir;
    while (dest.size() > 1 && dest.back() == '/')
        dest.pop_back();
    std::uint64_t available = 0;
    // A copy, because FreeSpace shortens its argument to the nearest existing folder while dest
    // must keep the full path.
    std::string measured = dest;
    if (!FreeSpace(measured, available))
        return Fail("cannot read the free space of " + dest);
    // An archive of 10 MiB needs 74 MiB free, the reserve of 64 included.
    if (total + kFreeSpaceReserve > available) {
        // Whole MiB that never contradict the refusal: the free space rounded
        // down, what is needed rounded up.
        const std::uint64_t mib = 1ull << 20;
        Fail(std::to_string(available / mib) + " MiB free on the volume of " + measured + ": the zip needs " +
             std::to_string((total + mib - 1) / mib) + " MiB and " + std::to_string(kFreeSpaceReserve / mib) +
             " MiB are kept free");
        // Set after Fail, which clears it.
        m_lacksRoom = true;
        return 0;
    }
    if (!MakeDirs(dest)) {
        // Saved before the message is built, since building it may change errno.
        const int error = errno;
        return Fail("cannot create " + dest + Why(error), error);
    }

    std::vector<char> buffer(64 * 1024);
    // The second pass writes. Files of earlier entries stay in dest when a later one fails.
    for (zip_int64_t i = 0; i < count; ++i) {
        const zip_uint64_t index = static_cast<zip_uint64_t>(i);
        const std::string name = zip_get_name(archive.get(), index, ZIP_FL_ENC_GUESS);
        const std::string path = dest + "/" + name;
        if (name.back() == '/') {
            // Without its last slash the path is checked as the name itself; with the slash, lstat
            // would follow a link of that name.
            if (!MakeDirs(path.substr(0, path.size() - 1))) {
                const int error = errno;
                return Fail("cannot create " + path + Why(error), error);
            }
            continue;
        }
        const std::size_t slash = path.find_last_of('/');
        // A zip need not list its folders, so the parent is made for each file.
        if (!MakeDirs(path.substr(0, slash))) {
            const int error = errno;
            return Fail("cannot create folder for " + path + Why(error), error);
        }

        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive.get(), index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            return Fail("cannot read entry " + name);
        zip_file_t* in = zip_fopen_index(archive.get(), index, 0);
        if (!in)
            return Fail("cannot read entry " + name + ": " + zip_strerror(archive.get()));
        // Through the whole-file writer: a part of its own, never a name
        // another may have made beside the entry.
        ZUT_WholeFileWriter writer;
        if (writer.Open(path.c_str(), 0600) != 0) {
            zip_fclose(in);
            return Fail("cannot write " + path + Why(writer.Error()), writer.Error());
        }
        zip_uint64_t written = 0;
        bool ok = true;
        zip_int64_t n;
        // The size is tested before the chunk is written, so nothing beyond the declared size
        // reaches the writer.
        while ((n = zip_fread(in, buffer.data(), buffer.size())) > 0) {
            written += static_cast<zip_uint64_t>(n);
            if (written > st.size || writer.Write(buffer.data(), static_cast<std::size_t>(n)) != 0) {
                ok = false;
                break;
            }
        }
        // A negative n is a read or checksum failure, and a smaller count an entry that ended
        // early; neither may be committed.
        ok = ok && n == 0 && written == st.size;
        zip_fclose(in);
        if (ok && writer.Commit() != 0)
            ok = false;
        if (!ok) {
            // An error number of 0 means the entry's data was at fault and not the volume, and
            // GetLastWriteError then says so.
            writer.Abort();
            const int error = writer.Error(); // the system's, when a write failed
            return Fail("entry " + name + " did not arrive whole" + (error != 0 ? Why(error) : std::string()), error);
        }
    }
    return 1;
}

} // namespace DatabaseUpdate
