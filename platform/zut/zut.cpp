/*
 * Wraps Linux calls for time, addresses, files and shared libraries; a failure shows in the return
 * value, usually -1, and leaves its code in a per-thread last error. File operations ask a
 * process-wide list of planned faults, so a full, read-only or failing volume can be played
 * without having one, and tell an optional watch what they do. Whole-file writes go to a part
 * beside the target, which is synced, named and then renamed into place, so readers meet the old
 * content or the new. The writer runs Open, Write, then Commit or CommitNew; its first error
 * sticks until the next Open.
 */
#include "zut/zut.h"

#include <arpa/inet.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <signal.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A success does not reset this, so it means something only right after a call that failed.
thread_local int t_lastError = 0;
thread_local std::string t_dsoError;

// Returns -1 so that callers can end with it directly. The code is an errno, or an EAI_ value from
// the address lookup.
int Fail(int code)
{
    t_lastError = code;
    return -1;
}

// One list entry with its host socket address right behind it.
struct Node
{
    // Must stay the first member: ZUT_FreeAddressInfo casts the list pointer back to its Node.
    ZUT_AddrInfo info;
    // info.ai_addr points in here, so a copied Node would still refer to the storage of the first
    // one.
    sockaddr_storage storage;
};

} // namespace

// ---- Time, debug output, last error -------------------------------------------

void ZUT_Sleep(unsigned int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Reads the steady clock, so setting the wall clock does not move it; only the difference of two
// values has a meaning.
unsigned long long ZUT_GetTickCount()
{
    return static_cast<unsigned long long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

void ZUT_OutputDebug(const char* format, ...)
{
    if (format == nullptr)
        return;
    va_list args;
    va_start(args, format);
    // The measuring pass uses up a va_list, so it gets a copy and args stays fresh for the real
    // formatting.
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n >= 0) {
        // One byte more than the text, for the terminator vsnprintf writes; the resize drops it
        // again. For "ab", n is 2, the buffer 3 bytes and the output 2.
        std::string text(static_cast<std::size_t>(n) + 1, '\0');
        std::vsnprintf(&text[0], text.size(), format, args);
        text.resize(static_cast<std::size_t>(n));
        // One write call so that lines of several threads do not interleave.
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fflush(stderr);
    }
    va_end(args);
}

int ZUT_GetLastError() { return t_lastError; }

void ZUT_SetLastError(int code) { t_lastError = code; }

// ---- Addresses ----------------------------------------------------------------

int ZUT_InetPton(int family, const char* text, void* dst)
{
    if (text == nullptr || dst == nullptr)
        return Fail(EINVAL);
    // The library's family constants are mapped to the host's, and the host's own AF_INET6 is
    // taken as well. dst needs 4 bytes for IPv4 and 16 for IPv6.
    int hostFamily;
    if (family == ZUT_AF_INET)
        hostFamily = AF_INET;
    else if (family == ZUT_AF_INET6 || family == AF_INET6)
        hostFamily = AF_INET6;
    else
        return Fail(EAFNOSUPPORT);
    const int rc = inet_pton(hostFamily, text, dst);
    if (rc == 1)
        return 1;
    // inet_pton answers 0 for text that is no address and sets no errno then, so that case gets
    // EINVAL.
    return Fail(rc == 0 ? EINVAL : errno);
}

// Rebuilds the answer of getaddrinfo as a list of Nodes in the same order, keeping the IPv4 and
// IPv6 entries. Once result itself is known to be non-null, a failure leaves *result null. A
// returned list belongs to the caller, who gives it back to ZUT_FreeAddressInfo.
int ZUT_GetAddressInfo(const char* node, const char* service, const ZUT_AddrInfo* hints, ZUT_AddrInfo** result)
{
    if (result == nullptr)
        return Fail(EINVAL);
    *result = nullptr;
    if (node == nullptr && service == nullptr)
        return Fail(EAI_NONAME);

    addrinfo h;
    std::memset(&h, 0, sizeof h);
    h.ai_family = AF_UNSPEC;
    h.ai_socktype = SOCK_STREAM;
    if (hints != nullptr) {
        if (hints->ai_family == ZUT_AF_INET)
            h.ai_family = AF_INET;
        else if (hints->ai_family == ZUT_AF_INET6)
            h.ai_family = AF_INET6;
        // With hints, the caller's socket type replaces the stream default even when it is 0,
        // which getaddrinfo takes as any type. A family other than the two above stays AF_UNSPEC.
        h.ai_socktype = hints->ai_socktype;
        h.ai_flags = hints->ai_flags;
    }

    addrinfo* list = nullptr;
    const int rc = getaddrinfo(node, service, &h, &list);
    if (rc != 0)
        return Fail(rc == EAI_SYSTEM ? errno : rc);

    ZUT_AddrInfo* head = nullptr;
    // Points at the link to fill next: first head, then ai_next of the latest entry. Appending so
    // needs no walk and no special first case.
    ZUT_AddrInfo** tail = &head;
    for (addrinfo* a = list; a != nullptr; a = a->ai_next) {
        if (a->ai_addr == nullptr || (a->ai_family != AF_INET && a->ai_family != AF_INET6))
            continue;
        Node* n = new Node;
        // Nulls ai_next and ai_canonname, so the last entry ends the list and an entry without a
        // canonical name can be freed like the others.
        std::memset(n, 0, sizeof *n);
        ZUT_AddrInfo& info = n->info;
        info.ai_flags = a->ai_flags;
        info.ai_socktype = a->ai_socktype;
        info.ai_protocol = a->ai_protocol;
        if (a->ai_family == AF_INET) {
            // ai_address holds the bare address in network byte order; the whole socket address,
            // with its port, goes into storage further down.
            info.ai_family = ZUT_AF_INET;
            info.ai_addrlen = 4;
            std::memcpy(info.ai_address, &reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr, 4);
        } else {
            info.ai_family = ZUT_AF_INET6;
            info.ai_addrlen = 16;
            std::memcpy(info.ai_address, &reinterpret_cast<sockaddr_in6*>(a->ai_addr)->sin6_addr, 16);
        }
        const std::size_t len = std::min<std::size_t>(a->ai_addrlen, sizeof n->storage);
        std::memcpy(&n->storage, a->ai_addr, len);
        info.ai_addr = reinterpret_cast<sockaddr*>(&n->storage);
        info.ai_sockaddrlen = len;
        // Needs a copy of its own, as freeaddrinfo releases the original; ZUT_FreeAddressInfo
        // returns it with free(), which matches strdup.
        if (a->ai_canonname != nullptr)
            info.ai_canonname = strdup(a->ai_canonname);
        *tail = &info;
        tail = &info.ai_next;
    }
    freeaddrinfo(list);
    // Nothing of the two families came back, which is reported like a name that was not found.
    if (head == nullptr)
        return Fail(EAI_NONAME);
    *result = head;
    return 0;
}

void ZUT_FreeAddressInfo(ZUT_AddrInfo* list)
{
    while (list != nullptr) {
        // Read before the delete, which takes the link away with its Node.
        ZUT_AddrInfo* next = list->ai_next;
        std::free(list->ai_canonname);
        // info is the first member of its Node.
        delete reinterpret_cast<Node*>(list);
        list = next;
    }
}

// ---- Refusing volumes ---------------------------------------------------------

namespace {

// A fault played for one path and what lies below it. For ZUT_FAULT_FULL, value is the free byte
// count to report; for the I/O and sync errors it is the number of the call that fails.
struct PlannedFault
{
    std::string path;     // as planned
    std::string resolved; // with its links resolved, as SQLite names its files
    ZUT_Fault fault;
    unsigned long long value;
    unsigned long long writes; // or flushes, for a flush error
};

std::mutex g_planMutex;
std::vector<PlannedFault> g_plan;
// Lets file operations skip the lock and the path work while nothing is planned. It changes only
// with g_planMutex held, together with g_plan.
std::atomic<bool> g_planned{false};
std::mutex g_watchMutex;
// Shared, so that a caller can copy the pointer under the lock and still run the function after
// another watch has taken its place.
std::shared_ptr<const std::function<void(ZUT_FileOp, const std::string&)>> g_watch;
std::atomic<bool> g_watched{false};

std::string WithoutTrailingSlash(std::string path)
{
    // Stops at one character so that the root stays "/".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The path with the links of its folder resolved (the file itself may not be there).
std::string Resolved(const std::string& path)
{
    char* whole = realpath(path.c_str(), nullptr);
    if (whole == nullptr) {
        // The file may not exist yet, so its folder is resolved and the name put back. With /link
        // leading to /data, "/link/new.db" splits at 5 and becomes "/data" + "/new.db". A bare
        // name, or a missing entry right below the root, comes back unchanged.
        const std::size_t slash = path.rfind('/');
        if (slash != std::string::npos && slash > 0)
            whole = realpath(path.substr(0, slash).c_str(), nullptr);
        if (whole == nullptr)
            return path;
        const std::string joined = std::string(whole) + path.substr(slash);
        std::free(whole);
        return joined;
    }
    const std::string result(whole);
    std::free(whole);
    return result;
}

bool Covers(const std::string& planned, const std::string& path)
{
    // The slash test keeps apart names that merely begin alike: "/a/db" covers "/a/db" and
    // "/a/db/x" but not "/a/dbx".
    return path.compare(0, planned.size(), planned) == 0 &&
           (path.size() == planned.size() || path[planned.size()] == '/');
}

// below: the path is an entry below the planned one, not the planned path itself.
int ErrorOf(PlannedFault& planned, bool below, ZUT_FileOp op)
{
    // Needs g_planMutex held, because the two counting faults advance planned.writes here.
    switch (planned.fault) {
    case ZUT_FAULT_FULL:
        return op == ZUT_OP_GROW ? ENOSPC : 0;
    case ZUT_FAULT_READ_ONLY:
        return op == ZUT_OP_READ || op == ZUT_OP_SYNC ? 0 : EROFS;
    case ZUT_FAULT_NOT_WRITABLE:
        // The entries of the folder, not the folder itself.
        return (op == ZUT_OP_CREATE || op == ZUT_OP_REMOVE) && below ? EACCES : 0;
    case ZUT_FAULT_DENIED:
        return op == ZUT_OP_READ || op == ZUT_OP_OPEN_WRITE ? EACCES : 0;
    case ZUT_FAULT_IO_ERROR:
        // Counts matching operations only and fails exactly one of them: with value 3, writes 1
        // and 2 pass, the third gets EIO and the fourth passes again.
        return (op == ZUT_OP_WRITE || op == ZUT_OP_GROW) && ++planned.writes == planned.value ? EIO : 0;
    case ZUT_FAULT_SYNC_ERROR:
        return op == ZUT_OP_SYNC && ++planned.writes == planned.value ? EIO : 0;
    case ZUT_FAULT_NO_UNNAMED_FILES:
        return op == ZUT_OP_CREATE_UNNAMED ? EOPNOTSUPP : 0;
    }
    return 0;
}

// The folder a path lies in ("." for a bare name).
std::string FolderOf(const std::string& path)
{
    const std::string whole = WithoutTrailingSlash(path);
    const std::size_t slash = whole.rfind('/');
    // "a/b/" gives "a", "/x" gives "/" and "x" gives ".".
    return slash == std::string::npos ? "." : slash == 0 ? "/" : whole.substr(0, slash);
}

bool Exists(const char* path)
{
    // lstat does not follow a link, so a link whose target is gone still counts as there.
    struct stat st;
    return lstat(path, &st) == 0;
}

// access() for the effective user, or the plan's answer: 0, or the errno.
int Access(const std::string& path, int mode, bool folder)
{
    if (g_planned.load(std::memory_order_acquire)) {
        int error = 0;
        // For a folder the plan is asked about a made-up entry inside it: ZUT_FAULT_NOT_WRITABLE
        // refuses new entries below the planned path, not the path itself. Without a planned error
        // the real permissions decide.
        if (mode == R_OK)
            error = ZUT_PlannedError(path.c_str(), ZUT_OP_READ);
        else if (folder)
            error = ZUT_PlannedError((WithoutTrailingSlash(path) + "/.probe").c_str(), ZUT_OP_CREATE);
        else
            error = ZUT_PlannedError(path.c_str(), ZUT_OP_OPEN_WRITE);
        if (error != 0)
            return error;
    }
    return faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0 ? 0 : errno;
}

} // namespace

void ZUT_PlanFault(const char* path, ZUT_Fault fault, unsigned long long value)
{
    if (path == nullptr)
        return;
    const std::string planned = WithoutTrailingSlash(path);
    std::lock_guard<std::mutex> lock(g_planMutex);
    // Both spellings are kept because the place may be reached through a link or by its real path.
    // Planning the same path again adds a second entry instead of changing the first.
    g_plan.push_back({planned, WithoutTrailingSlash(Resolved(planned)), fault, value, 0});
    g_planned.store(true, std::memory_order_release);
}

void ZUT_ClearFaults()
{
    std::lock_guard<std::mutex> lock(g_planMutex);
    g_plan.clear();
    g_planned.store(false, std::memory_order_release);
}

unsigned long long ZUT_PlannedWrites()
{
    // An I/O or sync fault planned with value 0 does not fire but still counts, so this can tell
    // how many writes or flushes an operation makes. The result is the highest single count, not a
    // sum.
    std::lock_guard<std::mutex> lock(g_planMutex);
    unsigned long long most = 0;
    for (const PlannedFault& planned : g_plan)
        most = std::max(most, planned.writes);
    return most;
}

void ZUT_WatchFileOps(std::function<void(ZUT_FileOp op, const std::string& path)> watch)
{
    std::lock_guard<std::mutex> lock(g_watchMutex);
    g_watch =
        watch ? std::make_shared<const std::function<void(ZUT_FileOp, const std::string&)>>(std::move(watch)) : nullptr;
    g_watched.store(g_watch != nullptr, std::memory_order_release);
}

int ZUT_PlannedError(const char* path, ZUT_FileOp op)
{
    // The watch hears of an operation before the faults are looked up, so it also sees those a
    // fault then refuses.
    if (path != nullptr && g_watched.load(std::memory_order_acquire)) {
        std::shared_ptr<const std::function<void(ZUT_FileOp, const std::string&)>> watch;
        {
            std::lock_guard<std::mutex> lock(g_watchMutex);
            watch = g_watch;
        }
        // Runs without g_watchMutex, so the watch may replace or remove itself without a deadlock.
        if (watch)
            (*watch)(op, path);
    }
    if (path == nullptr || !g_planned.load(std::memory_order_acquire))
        return 0;
    // Links are resolved before the lock is taken, which keeps this disk work out of it.
    const std::string given = WithoutTrailingSlash(path);
    const std::string resolved = Resolved(given);
    std::lock_guard<std::mutex> lock(g_planMutex);
    for (PlannedFault& planned : g_plan) {
        // The path as given is compared first, then the resolved pair; below is measured against
        // the pair that matched, as their lengths can differ.
        bool below;
        if (Covers(planned.path, given))
            below = given.size() > planned.path.size();
        else if (Covers(planned.resolved, resolved))
            below = resolved.size() > planned.resolved.size();
        else
            continue;
        const int error = ErrorOf(planned, below, op);
        // The first fault with an error answers. Later entries are not asked, so their counters
        // stand still for this operation.
        if (error != 0)
            return error;
    }
    return 0;
}

int ZUT_GetFreeBytes(const char* path, unsigned long long* bytes)
{
    if (path == nullptr || bytes == nullptr)
        return Fail(EINVAL);
    if (g_planned.load(std::memory_order_acquire)) {
        const std::string given = WithoutTrailingSlash(path);
        const std::string resolved = Resolved(given);
        std::lock_guard<std::mutex> lock(g_planMutex);
        for (const PlannedFault& planned : g_plan) {
            // A planned full volume reports its value as the free space, so the figure can agree
            // with the ENOSPC that growing writes get.
            if (planned.fault == ZUT_FAULT_FULL &&
                (Covers(planned.path, given) || Covers(planned.resolved, resolved))) {
                *bytes = planned.value;
                return 0;
            }
        }
    }
    struct statvfs vfs;
    // A file not made yet cannot be asked, so its folder answers for the volume. The result is the
    // blocks open to ordinary users times the block unit: 1000 blocks of 4096 give 4096000 bytes.
    if (statvfs(path, &vfs) != 0 && statvfs(FolderOf(path).c_str(), &vfs) != 0)
        return Fail(errno);
    *bytes = static_cast<unsigned long long>(vfs.f_bavail) * vfs.f_frsize;
    return 0;
}

// Looks for what would stop a write to path, from the narrowest cause to the widest: the file's
// own permissions, its folder's, then the free space. The first hit is returned. *freeBytes is set
// in each case and is 0 when the amount could not be found.
ZUT_FileProblem ZUT_FindFileProblem(const char* path, unsigned long long* freeBytes)
{
    unsigned long long free = 0;
    const bool known = path != nullptr && ZUT_GetFreeBytes(path, &free) == 0;
    if (freeBytes != nullptr)
        *freeBytes = free;
    if (path == nullptr)
        return ZUT_FILE_OK;
    if (Exists(path)) {
        if (Access(path, R_OK, false) == EACCES)
            return ZUT_FILE_NOT_READABLE;
        const int error = Access(path, W_OK, false);
        if (error == EROFS)
            return ZUT_FILE_READ_ONLY_VOLUME;
        if (error == EACCES || error == EPERM)
            return ZUT_FILE_NOT_WRITABLE;
    }
    // Asked even when the file itself is writable, because replacing a file whole makes a new
    // entry in its folder.
    const int error = Access(FolderOf(path), W_OK, true);
    if (error == EROFS)
        return ZUT_FILE_READ_ONLY_VOLUME;
    if (error == EACCES || error == EPERM)
        return ZUT_FILE_FOLDER_NOT_WRITABLE;
    // An amount that could not be read is not taken for a full volume.
    return known && free < ZUT_MIN_FREE_BYTES ? ZUT_FILE_VOLUME_FULL : ZUT_FILE_OK;
}

// ---- Files --------------------------------------------------------------------

namespace {

// Flushes fd to the disk: 0, or the errno.
int SyncFd(int fd, const char* planPath)
{
    // A planned error stands in for the flush: fsync is then not called.
    if (const int planned = ZUT_PlannedError(planPath, ZUT_OP_SYNC))
        return planned;
    return fsync(fd) == 0 ? 0 : errno;
}

} // namespace

// Opens path only when it is a regular file, so that a FIFO cannot hold the caller up. The type is
// checked by name before the open and on the descriptor after it, since the name may lead
// elsewhere by then. Failures are reported in errno, not in the last error; callers pass it on.
int ZUT_OpenRegularFile(const char* path, int flags, int mode)
{
    if (path == nullptr) {
        errno = EINVAL;
        return -1;
    }
    struct stat st;
    const bool exists = stat(path, &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    // A watch alone is reason enough to go in here, since it is told through ZUT_PlannedError.
    if (g_planned.load(std::memory_order_acquire) || g_watched.load(std::memory_order_acquire)) {
        // O_TRUNC changes the file whatever the access mode, so it counts as writing.
        const bool writes = (flags & O_ACCMODE) != O_RDONLY || (flags & O_TRUNC) != 0;
        // A missing file without O_CREAT gets no planned error; open() then answers ENOENT itself.
        const int planned = !exists  ? ((flags & O_CREAT) != 0 ? ZUT_PlannedError(path, ZUT_OP_CREATE) : 0)
                            : writes ? ZUT_PlannedError(path, ZUT_OP_OPEN_WRITE)
                                     : ZUT_PlannedError(path, ZUT_OP_READ);
        if (planned != 0) {
            errno = planned;
            return -1;
        }
    }
    // Without waiting, should it have become something else since.
    const int fd = open(path, flags | O_CLOEXEC | O_NONBLOCK, static_cast<mode_t>(mode));
    if (fd < 0)
        return -1;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // Chosen before close(), which may change errno.
        const int e = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        close(fd);
        errno = e;
        return -1;
    }
    return fd;
}

// Streams src into a ZUT_WholeFileWriter, so dst is not touched until all bytes have been read and
// written. The first error ends the loop and skips the commit.
int ZUT_CopyFile(const char* src, const char* dst, int failIfExists, int mode)
{
    if (src == nullptr || dst == nullptr)
        return Fail(EINVAL);
    const int in = ZUT_OpenRegularFile(src, O_RDONLY, 0);
    if (in < 0)
        return Fail(errno);
    struct stat st;
    if (fstat(in, &st) != 0) {
        const int e = errno;
        close(in);
        return Fail(e);
    }
    struct stat there;
    const bool exists = lstat(dst, &there) == 0;
    // A new dst takes the permission bits of src. For an existing one the value is passed on, and
    // the writer's Open uses the bits dst has.
    if (mode == ZUT_MODE_OF_FILE && !exists)
        mode = static_cast<int>(st.st_mode & 0777);
    // An early refusal that spares the copying. A dst that appears during the copy is still caught
    // by CommitNew, which does not replace.
    int error = failIfExists && exists ? EEXIST : 0;
    ZUT_WholeFileWriter writer;
    if (error == 0 && writer.Open(dst, mode) != 0)
        error = writer.Error();
    char buf[65536];
    while (error == 0) {
        const ssize_t n = read(in, buf, sizeof buf);
        if (n == 0)
            break;
        // A read broken off by a signal is repeated; another error ends the loop through its
        // condition.
        if (n < 0) {
            if (errno != EINTR)
                error = errno;
            continue;
        }
        if (writer.Write(buf, static_cast<std::size_t>(n)) != 0)
            error = writer.Error();
    }
    close(in);
    if (error == 0 && (failIfExists ? writer.CommitNew() : writer.Commit()) != 0)
        error = writer.Error();
    return error == 0 ? 0 : Fail(error);
}

int ZUT_DeleteFile(const char* path)
{
    if (path == nullptr)
        return Fail(EINVAL);
    if (const int planned = ZUT_PlannedError(path, ZUT_OP_REMOVE))
        return Fail(planned);
    if (unlink(path) != 0)
        return Fail(errno);
    return 0;
}

namespace {

// A rename takes an entry out of one place and puts one in another, so the plan is asked for both,
// the source first.
int PlannedRenameError(const char* src, const char* dst)
{
    if (const int planned = ZUT_PlannedError(src, ZUT_OP_REMOVE))
        return planned;
    return ZUT_PlannedError(dst, ZUT_OP_CREATE);
}

} // namespace

// An existing dst is replaced in one step, with no moment at which the name is missing. Both paths
// must lie on one file system, or rename() fails with EXDEV.
int ZUT_RenameFile(const char* src, const char* dst)
{
    if (src == nullptr || dst == nullptr)
        return Fail(EINVAL);
    if (const int planned = PlannedRenameError(src, dst))
        return Fail(planned);
    if (rename(src, dst) != 0)
        return Fail(errno);
    return 0;
}

int ZUT_RenameFileNoReplace(const char* src, const char* dst)
{
    if (src == nullptr || dst == nullptr)
        return Fail(EINVAL);
    if (const int planned = PlannedRenameError(src, dst))
        return Fail(planned);
    if (renameat2(AT_FDCWD, src, AT_FDCWD, dst, RENAME_NOREPLACE) == 0)
        return 0;
    // Only these two codes can mean that the flag is not supported. The rest, EEXIST for a dst
    // that is there among them, are final.
    if (errno != EINVAL && errno != ENOSYS)
        return Fail(errno);
    // A file system without the no-replace rename: a hard link claims dst
    // atomically (it fails on an existing one), then src goes.
    if (link(src, dst) != 0)
        return Fail(errno);
    // Both names exist at this point. When src cannot go, the new dst is taken back, so that the
    // failure leaves one name as before.
    if (unlink(src) != 0) {
        const int error = errno;
        unlink(dst);
        return Fail(error);
    }
    return 0;
}

int ZUT_SyncFile(const char* path)
{
    if (path == nullptr)
        return Fail(EINVAL);
    // fsync works on a read-only descriptor, so the file need not be writable.
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return Fail(errno);
    int error = SyncFd(fd, path);
    // An error from close() counts only when the flush had none, so the first cause is the one
    // reported.
    if (close(fd) != 0 && error == 0)
        error = errno;
    return error == 0 ? 0 : Fail(error);
}

// Runs the writer's whole sequence in one call; || stops at the first step that fails. Null data
// is accepted with size 0 and makes an empty file.
int ZUT_WriteFileWhole(const char* path, const void* data, std::size_t size, int mode)
{
    if (path == nullptr || (data == nullptr && size > 0))
        return Fail(EINVAL);
    ZUT_WholeFileWriter writer;
    if (writer.Open(path, mode) != 0 || writer.Write(data, size) != 0 || writer.Commit() != 0)
        return Fail(writer.Error());
    return 0;
}

namespace {

std::atomic<unsigned> g_partCount{0};

// A name for a writer's part beside path that no other writer of this or
// another process picks (one taken meanwhile is met by an exclusive make).
std::string NewPartName(const std::string& path)
{
    // The first part of process 123 for "data.db" is "data.db.123-1.part". WriterOfPart reads this
    // form back, so the two must change together.
    return path + "." + std::to_string(getpid()) + "-" + std::to_string(++g_partCount) + ".part";
}

// The writer's process id in the name of a part of path's ("<name of
// path>.<pid>-<n>.part"), or 0 when name is none.
pid_t WriterOfPart(const std::string& pathName, const char* name)
{
    // For pathName "data.db" and name "data.db.123-4.part", length is 18, at starts at 8 and end
    // is 13. The digits give 123, then come the dash and the count 4, and 123 is returned. A
    // missing number on either side of the dash gives 0.
    const std::size_t length = std::strlen(name);
    if (length <= pathName.size() + 1 || pathName.compare(0, std::string::npos, name, pathName.size()) != 0 ||
        name[pathName.size()] != '.' || length < 5 || std::strcmp(name + length - 5, ".part") != 0)
        return 0;
    const char* at = name + pathName.size() + 1;
    const char* const end = name + length - 5;
    long long pid = 0;
    const char* const pidStart = at;
    for (; at < end && *at >= '0' && *at <= '9'; ++at) {
        pid = pid * 10 + (*at - '0');
        // Tested after each digit, so a long run of digits is refused before pid can overflow.
        if (pid > std::numeric_limits<pid_t>::max())
            return 0;
    }
    if (at == pidStart || at == end || *at != '-' || ++at == end)
        return 0;
    for (; at < end; ++at)
        if (*at < '0' || *at > '9')
            return 0;
    return static_cast<pid_t>(pid);
}

// Removes the parts of path that a writer killed before its commit left (on
// a volume without unnamed files): those whose process is gone. Another live
// process's part stays, and so does one of this process (a writer of its
// own, or of an earlier process that had its id, which cannot be told apart).
void RemoveDeadParts(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::string folder = FolderOf(path);
    const std::string pathName = slash == std::string::npos ? path : path.substr(slash + 1);
    // Clearing up is a side task: a folder that cannot be read ends it without an error.
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return;
    const pid_t self = getpid();
    while (const dirent* entry = readdir(dir)) {
        // Signal 0 sends nothing and only asks whether the process exists; ESRCH alone proves it
        // gone. The test for writer <= 0 comes first because kill() takes such ids as groups of
        // processes.
        const pid_t writer = WriterOfPart(pathName, entry->d_name);
        // A process of another user answers EPERM: it is there.
        if (writer <= 0 || writer == self || kill(writer, 0) == 0 || errno != ESRCH)
            continue;
        // A folder or a link that happens to bear such a name is left alone.
        struct stat st;
        if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        const std::string part = folder + "/" + entry->d_name;
        if (ZUT_PlannedError(part.c_str(), ZUT_OP_REMOVE) == 0)
            unlinkat(dirfd(dir), entry->d_name, 0);
    }
    closedir(dir);
}

// Makes a part of the caller's own beside path, named in part: its
// descriptor, or -1 with errno.
int OpenNewPart(const std::string& path, int mode, std::string& part)
{
    int fd = -1;
    // Only a name already taken is worth another try, each with a new count; after 100 of them the
    // caller gets EEXIST.
    for (int tries = 0; fd < 0 && tries < 100; ++tries) {
        part = NewPartName(path);
        fd = ZUT_OpenRegularFile(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    return fd;
}

// Writes all of data to fd: 0, or the errno of the write that failed. In
// pieces, each asking the plan for planPath, so a fault may meet the bytes
// midway as a filling volume does.
int WriteAll(int fd, const char* planPath, const void* data, std::size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
        // Asked once for each piece of up to 65536 bytes: 150000 bytes go as 65536, 65536 and
        // 18928 when each write takes its full piece. An I/O fault with value 2 then strikes with
        // 65536 bytes already written.
        if (const int planned = ZUT_PlannedError(planPath, ZUT_OP_GROW))
            return planned;
        const ssize_t n = write(fd, bytes + done, std::min<std::size_t>(size - done, 1 << 16));
        if (n < 0 && errno == EINTR)
            continue;
        // A write that takes nothing would keep the loop going without end, so it counts as EIO.
        if (n <= 0)
            return n < 0 ? errno : EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

} // namespace

// Makes an empty part that the caller fills and then renames or deletes. Its name carries this
// process's id, so it is kept while the process lives; once that has ended, the next writer of the
// same path may remove it as a dead part. An empty string means failure, with the code in the last
// error.
std::string ZUT_MakePartFile(const char* path, int mode)
{
    if (path == nullptr || *path == '\0') {
        Fail(EINVAL);
        return std::string();
    }
    RemoveDeadParts(path);
    std::string part;
    const int fd = OpenNewPart(path, mode, part);
    if (fd < 0) {
        Fail(errno);
        return std::string();
    }
    close(fd);
    return part;
}

// Keeps the first error, so later calls on the writer repeat the original cause, and discards the
// part at once. A code of 0 becomes EIO, since 0 in m_error stands for no error.
int ZUT_WholeFileWriter::Fail(int error)
{
    if (m_error == 0)
        m_error = error != 0 ? error : EIO;
    Abort();
    t_lastError = m_error;
    return -1;
}

// Returns the errno itself, or 0, and leaves the last error alone. A path where nothing exists yet
// passes; whether its folder allows a new entry shows when the part is made.
int ZUT_CheckReplaceable(const char* path)
{
    if (path == nullptr || *path == '\0')
        return EINVAL;
    const std::string whole(path);
    struct stat st;
    const bool exists = stat(path, &st) == 0;
    // A folder is no file to replace: the rename would fail only at the end.
    if (whole.back() == '/' || (exists && S_ISDIR(st.st_mode)))
        return EISDIR;
    // Nor is a FIFO, a device or a socket.
    if (exists && !S_ISREG(st.st_mode))
        return EINVAL;
    // The rename needs only the folder's permission: the file's own is
    // asked here, as writing it in place would.
    if (exists) {
        // Other codes, such as ENOENT for a file that went away just now, do not refuse the
        // replacement.
        const int denied = Access(whole, W_OK, false);
        if (denied == EACCES || denied == EPERM || denied == EROFS)
            return denied;
    }
    return 0;
}

// Prepares an empty part in the target's folder, as a rename works only within one file system. A
// write still under way on this object is dropped first. With ZUT_MODE_OF_FILE an existing file's
// permissions are carried over exactly, while a new file gets 0666 less the umask.
int ZUT_WholeFileWriter::Open(const char* path, int mode)
{
    Abort();
    m_error = 0;
    if (const int refused = ZUT_CheckReplaceable(path))
        return Fail(refused);
    m_path = path;
    struct stat st;
    const bool exists = stat(path, &st) == 0;
    bool exact = mode != ZUT_MODE_OF_FILE && (mode & ZUT_MODE_EXACT) != 0;
    if (mode == ZUT_MODE_OF_FILE) {
        exact = exists;
        mode = exists ? static_cast<int>(st.st_mode & 07777) : 0666;
    }
    // Only permission, set-id and sticky bits go on to open() and fchmod().
    mode &= 07777;
    RemoveDeadParts(m_path);
    m_part = NewPartName(m_path);
    // The plan is asked under the part's name, although no such entry may exist yet, so faults set
    // on the folder also reach unnamed parts.
    if (const int planned = ZUT_PlannedError(m_part.c_str(), ZUT_OP_CREATE))
        return Fail(planned);
    // Unnamed until whole: a writer killed on the way leaves nothing.
    if (const int planned = ZUT_PlannedError(m_part.c_str(), ZUT_OP_CREATE_UNNAMED)) {
        m_fd = -1;
        errno = planned;
    } else {
        m_fd = open(FolderOf(m_path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, static_cast<mode_t>(mode));
    }
    // EISDIR is how a kernel that does not know O_TMPFILE answers, since it sees a folder opened
    // for writing. Other errors, EACCES for one, would meet a named part too and are reported.
    if (m_fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) {
        // A volume without unnamed files: a name nothing has, made exclusively.
        m_fd = OpenNewPart(m_path, mode, m_part);
        m_named = m_fd >= 0;
    }
    if (m_fd < 0)
        return Fail(errno);
    // open() leaves out what the umask takes.
    if (exact && fchmod(m_fd, static_cast<mode_t>(mode)) != 0)
        return Fail(errno);
    return 0;
}

int ZUT_WholeFileWriter::Write(const void* data, std::size_t size)
{
    if (m_error != 0)
        return Fail(m_error);
    // No descriptor means that Open has not run or the file is already committed.
    if (m_fd < 0 || (data == nullptr && size > 0))
        return Fail(EINVAL);
    if (const int error = WriteAll(m_fd, m_part.c_str(), data, size))
        return Fail(error);
    return 0;
}

int ZUT_WholeFileWriter::Commit() { return Finish(true); }

int ZUT_WholeFileWriter::CommitNew() { return Finish(false); }

// Gives an unnamed part its entry in the folder, which the rename in Finish needs; a part made
// with a name has it already. Returns 0 or an errno.
int ZUT_WholeFileWriter::NamePart()
{
    if (m_named)
        return 0;
    const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
    for (int tries = 0; tries < 100; ++tries) {
        // Without /proc, the descriptor itself (which needs a capability).
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, m_part.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
            (errno == ENOENT && linkat(m_fd, "", AT_FDCWD, m_part.c_str(), AT_EMPTY_PATH) == 0)) {
            m_named = true;
            return 0;
        }
        if (errno != EEXIST)
            return errno;
        // linkat does not replace an existing entry, so a taken name only costs another round with
        // a fresh one.
        m_part = NewPartName(m_path);
    }
    return EEXIST;
}

// The order carries the promise: the bytes are flushed before the part is named, and the part is
// renamed only after that, so the target's name does not come to stand for unflushed content.
int ZUT_WholeFileWriter::Finish(bool replace)
{
    if (m_error != 0)
        return Fail(m_error);
    if (m_fd < 0)
        return Fail(EINVAL);
    if (const int error = SyncFd(m_fd, m_part.c_str()))
        return Fail(error);
    if (const int error = NamePart())
        return Fail(error);
    const int fd = m_fd;
    // Cleared before close(), so that the Abort inside Fail cannot close the same number a second
    // time.
    m_fd = -1;
    if (close(fd) != 0) {
        const int error = errno;
        unlink(m_part.c_str());
        m_named = false;
        return Fail(error);
    }
    const int renamed = replace ? ZUT_RenameFile(m_part.c_str(), m_path.c_str())
                                : ZUT_RenameFileNoReplace(m_part.c_str(), m_path.c_str());
    // Whatever came of the rename, Abort must no longer delete by the part's name: after a success
    // it is gone, and after a failure it is removed right here.
    m_named = false;
    if (renamed != 0) {
        const int error = t_lastError;
        unlink(m_part.c_str());
        return Fail(error);
    }
    // The rename itself reaches the disk with its folder.
    const int dir = open(FolderOf(m_path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The file already stands under its name, so a folder that cannot be opened or flushed does
    // not turn the commit into a failure.
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    m_path.clear();
    return 0;
}

// May run at any time and more than once. An unnamed part vanishes with its descriptor; a named
// one must be unlinked. m_error is left as it is, since Fail calls this after setting it.
void ZUT_WholeFileWriter::Abort()
{
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    // Only the part this writer made.
    if (m_named)
        unlink(m_part.c_str());
    m_named = false;
}

// Adds data at the end and flushes it, or puts the file back as it was found: an old file is cut
// to its former length, a new one is removed. O_NOFOLLOW refuses a path that is itself a link.
int ZUT_AppendFileSynced(const char* path, const void* data, std::size_t size, int mode)
{
    if (path == nullptr || (data == nullptr && size > 0))
        return Fail(EINVAL);
    struct stat st;
    const bool existed = lstat(path, &st) == 0;
    const int fd = ZUT_OpenRegularFile(path, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW, mode);
    if (fd < 0)
        return Fail(errno);
    int error = fstat(fd, &st) == 0 ? 0 : errno;
    // The length to return to. If the file has 100 bytes and the write fails after 40 of 60, it is
    // cut from 140 back to 100.
    const off_t before = st.st_size;
    if (error == 0)
        error = WriteAll(fd, path, data, size);
    if (error == 0)
        error = SyncFd(fd, path);
    // A part of the bytes would be read as the start of the next ones.
    if (error != 0 && existed && ftruncate(fd, before) == 0)
        fsync(fd);
    if (close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        if (!existed)
            unlink(path);
        return Fail(error);
    }
    return 0;
}

// ---- Dynamic libraries --------------------------------------------------------

ZUT_DSO_HANDLE ZUT_LoadDSo(const char* path)
{
    if (path == nullptr) {
        t_dsoError = "no path";
        Fail(EINVAL);
        return nullptr;
    }
    // RTLD_NOW makes unresolved functions fail here and not at their first call; RTLD_LOCAL keeps
    // the library's symbols from serving libraries loaded later.
    void* h = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (h == nullptr) {
        const char* e = dlerror();
        t_dsoError = e ? e : "dlopen failed";
        Fail(ENOENT);
        return nullptr;
    }
    t_dsoError.clear();
    return h;
}

int ZUT_UnloadDSo(ZUT_DSO_HANDLE handle)
{
    if (handle == nullptr)
        return Fail(EINVAL);
    if (dlclose(handle) != 0) {
        const char* e = dlerror();
        t_dsoError = e ? e : "dlclose failed";
        return Fail(EINVAL);
    }
    return 0;
}

void* ZUT_GetDSoSym(ZUT_DSO_HANDLE handle, const char* name)
{
    if (handle == nullptr || name == nullptr) {
        Fail(EINVAL);
        return nullptr;
    }
    // Drops an older message, so that what dlerror() gives below belongs to this lookup.
    dlerror();
    void* p = dlsym(handle, name);
    // A symbol whose address is null is reported as not found too.
    if (p == nullptr) {
        const char* e = dlerror();
        t_dsoError = e ? e : "symbol not found";
        Fail(ENOENT);
    }
    return p;
}

// The text belongs to the calling thread, and the pointer holds until that thread's next library
// call changes it. A successful load empties it; a successful lookup or unload leaves the older
// text.
const char* ZUT_DSoError() { return t_dsoError.c_str(); }
