#pragma once

// zut: the small portable runtime (files, dynamic libraries, debug output,
// last error, sleep, address resolution, mutexes).
//
// Results: functions returning int give 0 (or a documented positive value) on
// success and -1 on failure; a failure leaves a code for ZUT_GetLastError on
// the calling thread (errno values; EAI_* resolver codes for ZUT_GetAddressInfo).

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>

// ---- Mutexes ------------------------------------------------------------

// A mutex; the thread that holds it may lock it again (recursive).
class ZUT_Mutex
{
public:
    ZUT_Mutex() = default;
    ZUT_Mutex(const ZUT_Mutex&) = delete;
    ZUT_Mutex& operator=(const ZUT_Mutex&) = delete;

    void Lock() { m_mutex.lock(); }
    void Unlock() { m_mutex.unlock(); }
    bool TryLock() { return m_mutex.try_lock(); }

    // Same operations under other usual names (std::lock_guard works too).
    void Acquire() { Lock(); }
    void Release() { Unlock(); }
    void lock() { Lock(); }
    void unlock() { Unlock(); }
    bool try_lock() { return TryLock(); }

private:
    std::recursive_mutex m_mutex;
};

// Holds a ZUT_Mutex for its scope.
class ZUT_Guard
{
public:
    explicit ZUT_Guard(ZUT_Mutex& mutex) : m_mutex(&mutex), m_locked(true) { m_mutex->Lock(); }
    ZUT_Guard(ZUT_Mutex* mutex) : m_mutex(mutex), m_locked(mutex != nullptr)
    {
        if (m_mutex)
            m_mutex->Lock();
    }
    ~ZUT_Guard() { Release(); }

    // Releases early (the destructor then does nothing).
    void Release()
    {
        if (m_locked) {
            m_locked = false;
            m_mutex->Unlock();
        }
    }

    ZUT_Guard(const ZUT_Guard&) = delete;
    ZUT_Guard& operator=(const ZUT_Guard&) = delete;

private:
    ZUT_Mutex* m_mutex;
    bool m_locked;
};

// ---- Time, debug output, last error ---------------------------------------

// Sleeps for ms milliseconds.
void ZUT_Sleep(unsigned int ms);

// Milliseconds of a steady clock (only differences mean anything).
unsigned long long ZUT_GetTickCount();

// printf-style text to the debug output (standard error), written whole.
void ZUT_OutputDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The calling thread's last zut error code (0: none).
int ZUT_GetLastError();
void ZUT_SetLastError(int code);

// ---- Addresses ------------------------------------------------------------

// Address families as the callers know them, whatever the host's values.
enum
{
    ZUT_AF_UNSPEC = 0,
    ZUT_AF_INET = 2,
    ZUT_AF_INET6 = 23
};

// Numeric address text to binary (network byte order): family ZUT_AF_INET
// (dotted IPv4 into 4 bytes) or ZUT_AF_INET6 (into 16 bytes). Returns 1 on
// success, -1 when the text is not such an address or the family is unknown.
int ZUT_InetPton(int family, const char* text, void* dst);

// One resolved address. ai_family is ZUT_AF_INET (2) or ZUT_AF_INET6 (23);
// ai_address holds its 4 or 16 bytes in network order (ai_addrlen of them);
// ai_addr points at a sockaddr_in / sockaddr_in6 of the host for socket calls
// (ai_sockaddrlen bytes).
struct ZUT_AddrInfo
{
    int ai_flags;
    int ai_family;
    int ai_socktype;
    int ai_protocol;
    std::size_t ai_addrlen;
    unsigned char ai_address[16];
    struct sockaddr* ai_addr;
    std::size_t ai_sockaddrlen;
    char* ai_canonname;
    ZUT_AddrInfo* ai_next;
};

// Resolves a host name (or numeric address) over getaddrinfo. service may be
// null; hints may be null (then: any family, stream sockets; of a given hints
// only ai_family (ZUT_AF_*), ai_socktype and ai_flags are used). On success
// returns 0 and *result holds a list (IPv4 and IPv6 entries only) to be freed
// with ZUT_FreeAddressInfo; on failure returns -1, *result is null, and
// ZUT_GetLastError gives the resolver's code.
int ZUT_GetAddressInfo(const char* node, const char* service, const ZUT_AddrInfo* hints, ZUT_AddrInfo** result);
void ZUT_FreeAddressInfo(ZUT_AddrInfo* list);

// ---- Files ----------------------------------------------------------------

// Opens a regular file (open flags and mode as for open): the descriptor, or
// -1 with errno. A FIFO, a device or a folder is refused without being waited
// on (opening a FIFO waits until its other end is opened).
int ZUT_OpenRegularFile(const char* path, int flags, int mode);
// Deletes a file: 0 on success, -1 on failure.
int ZUT_DeleteFile(const char* path);
// Renames (moves) a file, replacing an existing dst: 0 on success, -1 on failure.
int ZUT_RenameFile(const char* src, const char* dst);
// The same, but never over an existing dst: -1 with EEXIST when dst is taken.
int ZUT_RenameFileNoReplace(const char* src, const char* dst);

// Flushes what was written to the file or folder at path to the disk (a
// folder: the names made, renamed or removed in it): 0 on success, -1 on
// failure.
int ZUT_SyncFile(const char* path);

// Writes size bytes to path whole or not at all: into a part of this
// writer's own (mode as for open, or as below), flushed to the disk, then
// renamed over path; every write, the flush and the rename are checked. A
// path its user may not write is refused (EACCES), as writing it in place
// would be. 0 on success; -1 on failure, with path as it was and no part left.
int ZUT_WriteFileWhole(const char* path, const void* data, std::size_t size, int mode);
// Appends size bytes to the end of path (made with mode when absent) whole or
// not at all: every write and the flush to the disk are checked, and a
// failure cuts the file back to the size it had (a file it made goes). Never
// through a link (ELOOP); a FIFO, a device or a folder is refused without
// being waited on. 0 on success; -1 on failure.
int ZUT_AppendFileSynced(const char* path, const void* data, std::size_t size, int mode);

// A mode for the writers: the permissions of the file at path, kept whatever
// the umask, or 0666 (less the umask) for a new one.
constexpr int ZUT_MODE_OF_FILE = -1;
// Added to a mode: the file gets exactly that mode, whatever the umask.
constexpr int ZUT_MODE_EXACT = 0x10000;

// Copies src to dst through the whole-file writer below: dst is replaced only
// by the whole copy, and stays as it was when the copy fails. With
// failIfExists non-zero an existing dst is a failure (EEXIST), also one made
// while the copy ran. mode as for the writers; ZUT_MODE_OF_FILE: dst's own
// when it is there, else src's (less the umask). Both must be regular files
// (or dst absent): a FIFO or a device is refused without being waited on.
// 0 on success, -1 on failure.
int ZUT_CopyFile(const char* src, const char* dst, int failIfExists, int mode = ZUT_MODE_OF_FILE);

// The same in pieces, for content too large to hold at once: Open makes a
// part of this writer's own in path's folder (unnamed where the volume
// allows, else "<path>.<pid>-<n>.part" made exclusively: two writers of one
// path never share one, and a file of another's is never removed; such parts
// whose writer process is gone are removed first), Write
// adds to it, Commit flushes it to the disk and renames it over path. Every
// write, the flush, the close and the rename are checked; the first failure
// sticks (later calls return -1, Error() gives its errno) and path stays as
// it was. Ended without a Commit, the part goes. A path that names a folder
// (or ends with "/") is refused at Open with EISDIR, one that names a FIFO,
// a device or a socket with EINVAL, a file its user may not write with
// EACCES (EROFS on a read-only volume). Neither the part nor path is written
// through a link: a link at path is replaced.
class ZUT_WholeFileWriter
{
public:
    ZUT_WholeFileWriter() = default;
    ~ZUT_WholeFileWriter() { Abort(); }
    ZUT_WholeFileWriter(const ZUT_WholeFileWriter&) = delete;
    ZUT_WholeFileWriter& operator=(const ZUT_WholeFileWriter&) = delete;

    int Open(const char* path, int mode);
    int Write(const void* data, std::size_t size);
    int Commit();
    // The same, but never over a file at path (one made since Open too):
    // -1 with EEXIST then, and the part goes.
    int CommitNew();
    // Removes the part; path stays as it was.
    void Abort();
    int Error() const { return m_error; }

private:
    int Fail(int error);
    int Finish(bool replace);
    // Gives the unnamed part its name beside path: 0, or the errno.
    int NamePart();

    std::string m_path;
    std::string m_part; // the part's name (on the disk once m_named)
    int m_fd = -1;
    int m_error = 0;
    bool m_named = false;
};

// What the whole-file writers answer before they write anything to replace
// (or make) path: 0 when they may, else the errno they refuse it with at Open
// (EISDIR a folder, EINVAL a FIFO, a device or a socket, EACCES or EPERM a
// file its user may not write, EROFS a read-only volume). For content a
// library writes under a name of its own beside path and renames over it.
int ZUT_CheckReplaceable(const char* path);

// For content a library writes itself under a name it is given: makes an
// empty file of the caller's own beside path ("<path>.<pid>-<n>.part",
// exclusively: never one another made; those of writers gone are removed
// first), to be renamed over path once whole
// or removed. Its name, or "" on failure (ZUT_GetLastError).
std::string ZUT_MakePartFile(const char* path, int mode);

// ---- What keeps a file from being read or written --------------------------

enum ZUT_FileProblem
{
    ZUT_FILE_OK = 0,
    ZUT_FILE_VOLUME_FULL,         // fewer than ZUT_MIN_FREE_BYTES free on its volume
    ZUT_FILE_READ_ONLY_VOLUME,    // its volume is mounted read-only
    ZUT_FILE_FOLDER_NOT_WRITABLE, // no right to make or remove files in its folder
    ZUT_FILE_NOT_READABLE,        // no right to read it
    ZUT_FILE_NOT_WRITABLE,        // no right to write it
};
// Room a store needs to take a write: its journal and the log beside it.
constexpr unsigned long long ZUT_MIN_FREE_BYTES = 1ull << 20;
// What keeps the file at path (there, or to be made) from being read and
// written now, as the system (or the plan of faults below) tells it; the
// first of: read permission, a read-only volume, write permission on the
// file, then on its folder, a full volume. freeBytes (may be null) gets the
// free bytes of the volume.
ZUT_FileProblem ZUT_FindFileProblem(const char* path, unsigned long long* freeBytes);
// The free bytes of the volume holding path (the plan's for a full one);
// -1 on failure.
int ZUT_GetFreeBytes(const char* path, unsigned long long* bytes);

// ---- Refusing volumes ------------------------------------------------------
// The seam through which a test runs a flow on a volume that refuses: the
// file functions above ask the plan before they touch the disk, and so does
// the tests' SQLite file layer (tests/support/FaultVfs.h). A fault covers the
// path planned and everything below it. Nothing is planned in the program.

enum ZUT_Fault
{
    ZUT_FAULT_FULL,             // writes that add bytes fail (ENOSPC); the volume has `value` bytes free
    ZUT_FAULT_READ_ONLY,        // a read-only volume: writing, making, removing and renaming fail (EROFS)
    ZUT_FAULT_NOT_WRITABLE,     // a folder without write permission: making, removing, renaming fail (EACCES)
    ZUT_FAULT_DENIED,           // files without permission: opening them fails (EACCES)
    ZUT_FAULT_IO_ERROR,         // the value-th write from now (1: the next) fails (EIO); the others do not
    ZUT_FAULT_SYNC_ERROR,       // the value-th flush to the disk from now (1: the next) fails (EIO)
    ZUT_FAULT_NO_UNNAMED_FILES, // a volume without unnamed files (O_TMPFILE): making one fails (EOPNOTSUPP)
};
// What a file operation does, as the plan tells them apart.
enum ZUT_FileOp
{
    ZUT_OP_READ,           // opening to read, reading
    ZUT_OP_OPEN_WRITE,     // opening an existing file to write
    ZUT_OP_CREATE,         // making a file or folder
    ZUT_OP_WRITE,          // writing over bytes the file has
    ZUT_OP_GROW,           // writing that adds bytes
    ZUT_OP_REMOVE,         // removing (or renaming away) a file
    ZUT_OP_SYNC,           // flushing a file to the disk
    ZUT_OP_CREATE_UNNAMED, // making a file without a name, named once whole
};
void ZUT_PlanFault(const char* path, ZUT_Fault fault, unsigned long long value = 0);
// Back to the disk's own answers.
void ZUT_ClearFaults();
// The most writes (flushes) one I/O (flush) error fault planned now has
// counted, met or not: planned past the end, it tells how many a flow makes.
unsigned long long ZUT_PlannedWrites();
// The error (an errno value) the plan gives op on path; 0: none, the disk answers.
int ZUT_PlannedError(const char* path, ZUT_FileOp op);
// Calls watch with each operation asked of the plan, in their order, before
// it is done, whatever is planned (on the calling thread, with no lock of
// the plan held); an empty one: no more calls. For a test that checks the
// order of a flow's operations, or stops the flow at one.
void ZUT_WatchFileOps(std::function<void(ZUT_FileOp op, const std::string& path)> watch);

// ---- Dynamic libraries ----------------------------------------------------

typedef void* ZUT_DSO_HANDLE;

// Loads a dynamic library (dlopen); null on failure (ZUT_DSoError tells why).
ZUT_DSO_HANDLE ZUT_LoadDSo(const char* path);
// Unloads it: 0 on success, -1 on failure.
int ZUT_UnloadDSo(ZUT_DSO_HANDLE handle);
// Address of a symbol; null when absent.
void* ZUT_GetDSoSym(ZUT_DSO_HANDLE handle, const char* name);
// Text of the calling thread's last dynamic-library error ("" when none).
const char* ZUT_DSoError();
