/*
 * Puts a SQLite file layer in front of the system's default one and asks the zut fault plan before
 * passing an open, write, sync, shared-memory mapping or delete on. Open stores the real file and
 * its path in each handle, and the other file methods use both to consult the plan and then
 * forward the call. A refusal becomes a SQLite result code plus an errno kept per thread, which
 * SQLite can ask for afterwards. The scope classes at the end plan faults and clear them, and the
 * tables beside them give tests the refusals to run through.
 */
#include "FaultVfs.h"

#include <cerrno>
#include <mutex>

#include <sqlite3.h>
#include <sys/stat.h>

namespace testsupport {

namespace {

// Set once inside the call_once of InstallFaultVfs and only read afterwards, so these two need no
// lock. SQLite keeps the address of g_vfs once it is registered, so it must have static storage.
sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_vfs;
// Guards g_refusedLock, which one thread may replace while another is inside Lock.
std::mutex g_hookMutex;
std::function<void(const std::string&)> g_refusedLock;

// The file as SQLite sees it: the system's file right behind it.
struct File
{
    // Must stay the first member: SQLite hands back a pointer to it, and the casts in Real and
    // PathOf turn that into a File.
    sqlite3_file base;
    sqlite3_file* real;
    // A pointer because SQLite supplies the handle as raw memory and runs no constructor or
    // destructor on it; Open allocates the string and Close deletes it.
    std::string* path; // empty for a temporary file
};

sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real; }
const std::string& PathOf(sqlite3_file* file) { return *reinterpret_cast<File*>(file)->path; }

bool Exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

long long SizeOf(const std::string& path)
{
    struct stat st;
    // A missing file gives -1, which is below any size ShmMap needs, so it counts as one that has
    // to grow.
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// The error of the last refusal on this thread, for SQLite to ask as the
// system's (its own layer reads errno, which later calls may change).
thread_local int t_refused = 0;

void Refuse(int error)
{
    t_refused = error;
    errno = error;
}

// Temporary files have no path to match against the plan, so they are never refused here.
int Planned(const std::string& path, ZUT_FileOp op) { return path.empty() ? 0 : ZUT_PlannedError(path.c_str(), op); }

int Close(sqlite3_file* file)
{
    File* f = reinterpret_cast<File*>(file);
    const int rc = f->real->pMethods != nullptr ? f->real->pMethods->xClose(f->real) : SQLITE_OK;
    // SQLite frees the handle's memory itself, but knows nothing of this string.
    delete f->path;
    f->path = nullptr;
    return rc;
}

int Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    return Real(file)->pMethods->xRead(Real(file), buffer, amount, offset);
}

int Write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset)
{
    sqlite3_file* real = Real(file);
    sqlite3_int64 size = 0;
    if (!PathOf(file).empty() && real->pMethods->xFileSize(real, &size) == SQLITE_OK) {
        // A write that ends past the current size counts as growth. With a file of 4096 bytes,
        // 4096 bytes at offset 0 end at 4096 and ask for ZUT_OP_WRITE; the same amount at offset
        // 4096 ends at 8192 and asks for ZUT_OP_GROW.
        const int error = Planned(PathOf(file), offset + amount > size ? ZUT_OP_GROW : ZUT_OP_WRITE);
        // As the system's layer: the errno stays for SQLite to ask (xGetLastError).
        if (error != 0)
            Refuse(error);
        // SQLite reports a full disk by its own result code, so ENOSPC must not be folded into the
        // general write error below.
        if (error == ENOSPC)
            return SQLITE_FULL;
        if (error != 0)
            return SQLITE_IOERR_WRITE;
    }
    return real->pMethods->xWrite(real, buffer, amount, offset);
}

int Truncate(sqlite3_file* file, sqlite3_int64 size) { return Real(file)->pMethods->xTruncate(Real(file), size); }
int Sync(sqlite3_file* file, int flags)
{
    if (const int error = Planned(PathOf(file), ZUT_OP_SYNC)) {
        Refuse(error);
        return SQLITE_IOERR_FSYNC;
    }
    return Real(file)->pMethods->xSync(Real(file), flags);
}
int FileSize(sqlite3_file* file, sqlite3_int64* size) { return Real(file)->pMethods->xFileSize(Real(file), size); }
int Lock(sqlite3_file* file, int lock)
{
    // The real lock is tried first, and its result is returned whatever the hook does: a hook that
    // releases the other connection's lock helps only a later attempt.
    const int rc = Real(file)->pMethods->xLock(Real(file), lock);
    if (rc == SQLITE_BUSY) {
        std::function<void(const std::string&)> hook;
        {
            std::lock_guard<std::mutex> guard(g_hookMutex);
            // The hook is copied under the mutex and called after its release. A hook that uses
            // another connection may meet a refused lock itself, or may replace the hook; either
            // would lock this non-recursive mutex again on the same thread.
            hook = g_refusedLock;
        }
        if (hook)
            hook(PathOf(file));
    }
    return rc;
}
int Unlock(sqlite3_file* file, int lock) { return Real(file)->pMethods->xUnlock(Real(file), lock); }
int CheckReservedLock(sqlite3_file* file, int* out)
{
    return Real(file)->pMethods->xCheckReservedLock(Real(file), out);
}
int FileControl(sqlite3_file* file, int op, void* arg)
{
    const int rc = Real(file)->pMethods->xFileControl(Real(file), op, arg);
    // The system's layer answers with the errno of the file's last failed
    // call; a refusal of ours never reached it (SQLite asks this when the
    // error came back through a step whose own errno it did not keep).
    if (op == SQLITE_FCNTL_LAST_ERRNO && rc == SQLITE_OK && *static_cast<int*>(arg) == 0)
        *static_cast<int*>(arg) = t_refused;
    return rc;
}
int SectorSize(sqlite3_file* file) { return Real(file)->pMethods->xSectorSize(Real(file)); }
int DeviceCharacteristics(sqlite3_file* file) { return Real(file)->pMethods->xDeviceCharacteristics(Real(file)); }

// The shared memory of a write-ahead log lives in "<file>-shm": made and
// grown as a file is.
int ShmMap(sqlite3_file* file, int region, int regionSize, int extend, void volatile** mapped)
{
    const std::string shm = PathOf(file).empty() ? std::string() : PathOf(file) + "-shm";
    if (!Exists(shm)) {
        if (const int error = Planned(shm, ZUT_OP_CREATE)) {
            Refuse(error);
            *mapped = nullptr;
            return SQLITE_CANTOPEN;
        }
    } else if (const int error = Planned(shm, ZUT_OP_READ)) {
        Refuse(error);
        *mapped = nullptr;
        return SQLITE_CANTOPEN;
    }
    // Regions are numbered from 0, so mapping region 1 with a size of 32768 needs 65536 bytes.
    // Without extend nothing is added to the file, and the plan is not asked about growth.
    if (extend && SizeOf(shm) < static_cast<long long>(region + 1) * regionSize) {
        if (const int error = Planned(shm, ZUT_OP_GROW)) {
            Refuse(error);
            *mapped = nullptr;
            return SQLITE_IOERR_SHMSIZE;
        }
    }
    return Real(file)->pMethods->xShmMap(Real(file), region, regionSize, extend, mapped);
}
int ShmLock(sqlite3_file* file, int offset, int n, int flags)
{
    return Real(file)->pMethods->xShmLock(Real(file), offset, n, flags);
}
void ShmBarrier(sqlite3_file* file) { Real(file)->pMethods->xShmBarrier(Real(file)); }
int ShmUnmap(sqlite3_file* file, int deleteFlag) { return Real(file)->pMethods->xShmUnmap(Real(file), deleteFlag); }
int Fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out)
{
    return Real(file)->pMethods->xFetch(Real(file), offset, amount, out);
}
int Unfetch(sqlite3_file* file, sqlite3_int64 offset, void* page)
{
    return Real(file)->pMethods->xUnfetch(Real(file), offset, page);
}

// Version 3 tells SQLite that the table goes on past the basic methods to the shared-memory ones
// and to Fetch and Unfetch. The order is fixed by sqlite3_io_methods.
const sqlite3_io_methods kMethods = {3,
                                     Close,
                                     Read,
                                     Write,
                                     Truncate,
                                     Sync,
                                     FileSize,
                                     Lock,
                                     Unlock,
                                     CheckReservedLock,
                                     FileControl,
                                     SectorSize,
                                     DeviceCharacteristics,
                                     ShmMap,
                                     ShmLock,
                                     ShmBarrier,
                                     ShmUnmap,
                                     Fetch,
                                     Unfetch};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    File* f = reinterpret_cast<File*>(file);
    // Stays null until the open has succeeded: SQLite calls xClose on a failed open only if the
    // methods are set, and here there would be no path or open real file to close.
    f->base.pMethods = nullptr;
    // The real file lives in the same allocation, directly after File; szOsFile in InstallFaultVfs
    // reserves the room for it.
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    const std::string path = name != nullptr ? name : "";
    if (!path.empty()) {
        const bool exists = Exists(path);
        if (const int error = Planned(path, exists ? ZUT_OP_READ : ZUT_OP_CREATE)) {
            Refuse(error);
            return SQLITE_CANTOPEN;
        }
        if ((flags & SQLITE_OPEN_READWRITE) != 0) {
            // An existing file passes two questions, reading above and writing here. Only an
            // existing main database falls back to read-only; a journal that may not be written
            // fails to open.
            const int error = Planned(path, exists ? ZUT_OP_OPEN_WRITE : ZUT_OP_CREATE);
            // As the system's layer does: a store it may not write is opened to be read.
            if (error != 0 && exists && (flags & SQLITE_OPEN_MAIN_DB) != 0) {
                flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
            } else if (error != 0) {
                Refuse(error);
                return SQLITE_CANTOPEN;
            }
        }
    }
    // Gets the changed flags, so the real file is opened read-only after a fallback and outFlags
    // is filled from that open.
    const int rc = g_real->xOpen(g_real, name, f->real, flags, outFlags);
    if (rc != SQLITE_OK)
        return rc;
    // The path is set before the methods, so every handle SQLite can call into has one, even if it
    // is empty.
    f->path = new std::string(path);
    f->base.pMethods = &kMethods;
    return SQLITE_OK;
}

int Delete(sqlite3_vfs*, const char* name, int syncDir)
{
    if (name != nullptr) {
        if (const int error = Planned(name, ZUT_OP_REMOVE)) {
            Refuse(error);
            return SQLITE_IOERR_DELETE;
        }
    }
    return g_real->xDelete(g_real, name, syncDir);
}

int Access(sqlite3_vfs*, const char* name, int flags, int* out) { return g_real->xAccess(g_real, name, flags, out); }
int FullPathname(sqlite3_vfs*, const char* name, int size, char* out)
{
    return g_real->xFullPathname(g_real, name, size, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) { return g_real->xDlOpen(g_real, name); }
void DlError(sqlite3_vfs*, int size, char* out) { g_real->xDlError(g_real, size, out); }
void (*DlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) { return g_real->xDlSym(g_real, handle, symbol); }
void DlClose(sqlite3_vfs*, void* handle) { g_real->xDlClose(g_real, handle); }
int Randomness(sqlite3_vfs*, int size, char* out) { return g_real->xRandomness(g_real, size, out); }
int Sleep(sqlite3_vfs*, int micros) { return g_real->xSleep(g_real, micros); }
int CurrentTime(sqlite3_vfs*, double* now) { return g_real->xCurrentTime(g_real, now); }
int GetLastError(sqlite3_vfs*, int size, char* out)
{
    // A refusal noted on this thread is answered before the system's layer is asked, and the text
    // buffer is then left as it was.
    if (t_refused != 0)
        return t_refused;
    return g_real->xGetLastError(g_real, size, out);
}
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now) { return g_real->xCurrentTimeInt64(g_real, now); }

} // namespace

void InstallFaultVfs()
{
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_initialize();
        // Must come before the registration below: once g_vfs is the default, this lookup would
        // return it and each call would forward to itself.
        g_real = sqlite3_vfs_find(nullptr);
        g_vfs = sqlite3_vfs();
        // Version 2 is the one that adds xCurrentTimeInt64; the system-call methods of version 3
        // are not offered.
        g_vfs.iVersion = 2;
        g_vfs.szOsFile = static_cast<int>(sizeof(File)) + g_real->szOsFile;
        g_vfs.mxPathname = g_real->mxPathname;
        g_vfs.zName = "orka-refusing-volume";
        g_vfs.xOpen = Open;
        g_vfs.xDelete = Delete;
        g_vfs.xAccess = Access;
        g_vfs.xFullPathname = FullPathname;
        g_vfs.xDlOpen = DlOpen;
        g_vfs.xDlError = DlError;
        g_vfs.xDlSym = DlSym;
        g_vfs.xDlClose = DlClose;
        g_vfs.xRandomness = Randomness;
        g_vfs.xSleep = Sleep;
        g_vfs.xCurrentTime = CurrentTime;
        g_vfs.xGetLastError = GetLastError;
        g_vfs.xCurrentTimeInt64 = CurrentTimeInt64;
        sqlite3_vfs_register(&g_vfs, 1);
    });
}

void SetRefusedLockHook(std::function<void(const std::string& path)> hook)
{
    InstallFaultVfs();
    std::lock_guard<std::mutex> guard(g_hookMutex);
    g_refusedLock = std::move(hook);
}

CRefusingVolume::CRefusingVolume(const std::string& path, ZUT_Fault fault, unsigned long long value)
{
    InstallFaultVfs();
    Add(path, fault, value);
}

// Clears the whole plan, not just this object's faults, so of two objects alive at once the first
// to end also lifts the other's.
CRefusingVolume::~CRefusingVolume() { ZUT_ClearFaults(); }

void CRefusingVolume::Add(const std::string& path, ZUT_Fault fault, unsigned long long value)
{
    ZUT_PlanFault(path.c_str(), fault, value);
}

// The names are joined without a separator, so folder must end in a slash: "/tmp/p/" and "a.db"
// give "/tmp/p/a.db" and, for the rollback journal, "/tmp/p/a.db-journal".
CRefusingStore::CRefusingStore(const std::string& folder, const std::string& store, const Refusal& refusal)
    : CRefusingVolume(folder + store, refusal.fault, refusal.value)
{
    Add(folder + store + "-journal", refusal.fault, refusal.value);
}

const std::vector<Refusal>& StoreWriteRefusals()
{
    static const std::vector<Refusal> refusals = {
        {"full volume", ZUT_FAULT_FULL, 0, ENOSPC},
        {"read-only folder", ZUT_FAULT_READ_ONLY, 0, EROFS},
        {"I/O error at the first write", ZUT_FAULT_IO_ERROR, 1, EIO},
        {"I/O error at the second write", ZUT_FAULT_IO_ERROR, 2, EIO},
    };
    return refusals;
}

// Built anew for each call because the last entry depends on writes: with 3, the I/O error comes
// at the third write.
std::vector<Refusal> WholeFileRefusals(unsigned long long writes)
{
    return {
        {"full volume", ZUT_FAULT_FULL, 0, ENOSPC},
        {"read-only volume", ZUT_FAULT_READ_ONLY, 0, EROFS},
        {"folder not writable", ZUT_FAULT_NOT_WRITABLE, 0, EACCES},
        {"I/O error at the last write", ZUT_FAULT_IO_ERROR, writes, EIO},
    };
}

int RefusedWith(ZUT_Fault fault)
{
    switch (fault) {
    case ZUT_FAULT_FULL:
        return ENOSPC;
    case ZUT_FAULT_READ_ONLY:
        return EROFS;
    case ZUT_FAULT_NOT_WRITABLE:
    case ZUT_FAULT_DENIED:
        return EACCES;
    case ZUT_FAULT_IO_ERROR:
    case ZUT_FAULT_SYNC_ERROR:
        return EIO;
    case ZUT_FAULT_NO_UNNAMED_FILES:
        return EOPNOTSUPP;
    }
    // Reached only for a value that none of the cases lists; 0 then means no error.
    return 0;
}

} // namespace testsupport
