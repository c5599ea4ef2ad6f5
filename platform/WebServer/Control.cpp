#include "WebServer/Control.h"

#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include "zut/zut.h"

namespace WebServer {

namespace asio = boost::asio;
using local = asio::local::stream_protocol;

namespace {

constexpr char kStopRequest[] = "stop\n";

enum class Folder
{
    Missing,
    Ours,    // a folder of this user that no one else may enter
    Foreign, // another user's
    Open,    // ours, but not a folder or open to others
};

Folder Judge(const struct stat& st, uid_t& owner)
{
    owner = st.st_uid;
    if (st.st_uid != ::geteuid())
        return Folder::Foreign;
    if (!S_ISDIR(st.st_mode) || (st.st_mode & 077) != 0)
        return Folder::Open;
    return Folder::Ours;
}

Folder Inspect(const std::string& path, uid_t& owner)
{
    struct stat st
    {};
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT ? Folder::Missing : Folder::Open;
    return Judge(st, owner);
}

// An open file locked for this process alone; -1 with busy when another holds
// it, -1 with a note when it cannot be opened.
int LockFile(const std::string& path, bool& busy, std::string& note)
{
    busy = false;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        note = "cannot open " + path + ": " + std::strerror(errno);
        return -1;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        busy = true;
        return -1;
    }
    // What an earlier holder wrote there names a channel that has gone.
    if (::ftruncate(fd, 0) != 0) {
        note = "cannot empty " + path + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

// Writes text to path whole or not at all, readable by this user alone;
// false with the cause in error.
bool WriteRecord(const std::string& path, const std::string& text, int& error)
{
    if (ZUT_WriteFileWhole(path.c_str(), text.data(), text.size(), 0600 | ZUT_MODE_EXACT) == 0)
        return true;
    error = ZUT_GetLastError();
    return false;
}

// Whether the place's folder is ours, made when it may be (the place then
// names the made folder); why not in note.
bool Usable(ControlPlace& place, bool make, std::string& note)
{
    if (place.create) {
        if (!make)
            return false;
        std::vector<char> folder(place.folder.begin(), place.folder.end());
        folder.push_back('\0');
        if (::mkdtemp(folder.data()) == nullptr) {
            note = "cannot make " + place.folder + ": " + std::strerror(errno);
            return false;
        }
        const std::string name = place.socket.substr(place.folder.size());
        place.folder = folder.data();
        place.socket = place.folder + name;
        place.create = false;
        int error = 0;
        if (!WriteRecord(place.record, place.folder, error)) {
            note = "cannot write " + place.record + ": " + std::strerror(error);
            ::rmdir(place.folder.c_str());
            return false;
        }
    }
    uid_t owner = 0;
    const Folder state = Inspect(place.folder, owner);
    switch (state) {
    case Folder::Ours:
        return true;
    case Folder::Foreign:
        note = place.folder + " belongs to another user (uid " + std::to_string(owner) + ")";
        return false;
    case Folder::Open:
        note = place.folder + " is not a folder of this user's alone";
        return false;
    case Folder::Missing:
        break;
    }
    return false;
}

// The address a socket of the place is bound or reached by. A path of the
// folder's length may not fit a socket address (107 bytes), so a long one
// goes through the folder opened here (/proc/self/fd/<folder>/<name>), which
// the caller closes once bound or connected. The folder opened is checked as
// Inspect checks its path, so that it cannot be swapped in between. False
// with the reason in note (and tooLong set when it is the length) otherwise.
bool AddressOf(const ControlPlace& place, local::endpoint& address, int& folderFd, std::string& note, bool& tooLong)
{
    folderFd = -1;
    tooLong = false;
    if (place.socket.size() < sizeof(sockaddr_un::sun_path)) {
        address = local::endpoint(place.socket);
        return true;
    }
    const std::string name = place.socket.substr(place.socket.rfind('/'));
    const int fd = ::open(place.folder.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st
    {};
    uid_t owner = 0;
    if (fd < 0 || ::fstat(fd, &st) != 0 || Judge(st, owner) != Folder::Ours) {
        note = place.folder + " is not a folder of this user's alone";
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    const std::string opened = "/proc/self/fd/" + std::to_string(fd);
    const std::string viaFolder = opened + name;
    if (viaFolder.size() >= sizeof(sockaddr_un::sun_path) || ::access(opened.c_str(), X_OK) != 0) {
        ::close(fd);
        note = place.socket + " is too long a socket path";
        tooLong = true;
        return false;
    }
    address = local::endpoint(viaFolder);
    folderFd = fd;
    return true;
}

bool PeerOf(int fd, ucred& peer)
{
    socklen_t size = sizeof(peer);
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0;
}

bool SameUser(local::socket& socket)
{
    ucred peer{};
    return PeerOf(socket.native_handle(), peer) && peer.uid == ::geteuid();
}

// A connection to the socket of a place; -1 when nothing listens there.
int Connect(const ControlPlace& place)
{
    local::endpoint address;
    int folder = -1;
    std::string note;
    bool tooLong = false;
    if (!AddressOf(place, address, folder, note, tooLong))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool connected = fd >= 0 && ::connect(fd, address.data(), address.size()) == 0;
    if (folder >= 0)
        ::close(folder);
    if (!connected && fd >= 0)
        ::close(fd);
    return connected ? fd : -1;
}

// A connection to what listens at the first of the places in a folder of
// ours, and who that is; -1 when nothing does.
int ConnectToRunning(const std::vector<ControlPlace>& places, ControlPlace& where, ucred& peer)
{
    for (ControlPlace place : places) {
        std::string note;
        if (!Usable(place, false, note))
            continue;
        const int fd = Connect(place);
        if (fd < 0)
            continue;
        if (!PeerOf(fd, peer)) {
            ::close(fd);
            continue;
        }
        where = place;
        return fd;
    }
    return -1;
}

// The lock file beside the program that a running server of it holds,
// whichever place it listens at; empty when the places name no record.
std::string ProgramLockOf(const std::vector<ControlPlace>& places)
{
    for (const ControlPlace& place : places)
        if (!place.record.empty())
            return place.record + ".lock";
    return std::string();
}

// The process that holds the lock file at path, and its user, read from the
// kernel's table of locks: another user may not open the file, and a lock
// taken to test it would keep its server from starting.
bool LockHolder(const std::string& path, pid_t& pid, uid_t& uid)
{
    struct stat file
    {};
    if (path.empty() || ::stat(path.c_str(), &file) != 0)
        return false;
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        // "1: FLOCK  ADVISORY  WRITE 1234 fe:00:5563352 0 EOF"; a waiter's has "->" before FLOCK.
        std::istringstream fields(line);
        std::string number, kind, mode, access, where;
        long holder = 0;
        if (!(fields >> number >> kind >> mode >> access >> holder >> where) || kind != "FLOCK" || holder <= 0)
            continue;
        unsigned int devMajor = 0, devMinor = 0;
        unsigned long long inode = 0;
        if (std::sscanf(where.c_str(), "%x:%x:%llu", &devMajor, &devMinor, &inode) != 3 ||
            devMajor != major(file.st_dev) || devMinor != minor(file.st_dev) || inode != file.st_ino)
            continue;
        pid = pid_t(holder);
        struct stat process
        {};
        uid = ::stat(("/proc/" + std::to_string(holder)).c_str(), &process) == 0 ? process.st_uid : file.st_uid;
        return true;
    }
    return false;
}

// The place of the socket a server holding the program's lock file wrote
// there, when it is this program's socket (named as the places' own);
// false when the file names none.
bool WrittenPlace(const std::string& lockPath, const std::vector<ControlPlace>& places, ControlPlace& place)
{
    std::ifstream file(lockPath);
    std::string socket;
    if (places.empty() || !std::getline(file, socket))
        return false;
    const std::string& own = places.front().socket;
    const std::string name = own.substr(own.rfind('/'));
    const std::size_t slash = socket.rfind('/');
    if (socket.empty() || socket[0] != '/' || slash == 0 || slash == std::string::npos || socket.substr(slash) != name)
        return false;
    place = {socket.substr(0, slash), socket, false, std::string()};
    return true;
}

// Gone, or a zombie its parent has yet to reap.
bool Exited(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text))
        return true;
    const std::size_t end = text.rfind(')');
    const char state = end != std::string::npos && end + 2 < text.size() ? text[end + 2] : '?';
    return state == 'Z' || state == 'X';
}

// Whether a server of this user answers at one of the places.
bool OwnServerAnswers(const std::vector<ControlPlace>& places)
{
    ControlPlace running;
    ucred peer{};
    const int probe = ConnectToRunning(places, running, peer);
    if (probe < 0)
        return false;
    ::close(probe);
    return peer.uid == ::geteuid();
}

// Usable (made when it may be), with why not added to notes.
bool UsableNoting(ControlPlace& place, std::vector<std::string>& notes)
{
    std::string note;
    if (Usable(place, true, note))
        return true;
    if (!note.empty())
        notes.push_back(note);
    return false;
}

// The lock of a place, held for this process: the record's, taken once for
// all the places a record names (recordLock), or the place's own lock file in
// its folder. -1 with busy when a server holds it, with a note when it cannot
// be had.
int PlaceLock(const ControlPlace& place, int& recordLock, bool& busy, std::vector<std::string>& notes)
{
    busy = false;
    const bool recorded = !place.record.empty();
    if (recorded && recordLock >= 0)
        return recordLock;
    std::string note;
    const int lock = LockFile((recorded ? place.record : place.socket) + ".lock", busy, note);
    if (lock < 0 && !busy)
        notes.push_back(note);
    if (recorded)
        recordLock = lock;
    return lock;
}

// A place that cannot serve: its own lock goes, and a folder made for this
// start (making) goes again with the record that names it.
void PassOver(const ControlPlace& place, int lock, bool making)
{
    if (place.record.empty())
        ::close(lock);
    else if (making) {
        ::unlink(place.record.c_str());
        ::rmdir(place.folder.c_str());
    }
}

} // namespace

std::vector<ControlPlace> ControlPlaces(const std::string& programPath)
{
    // FNV-1a: stable for the same path across runs of the same program.
    std::uint64_t hash = 1469598103934665603ULL;
    for (unsigned char c : programPath) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    char text[17];
    std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(hash));
    const std::string name = std::string("/webserver-") + text + ".sock";

    std::vector<ControlPlace> places;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/')
        places.push_back({runtime, runtime + name, false, std::string()});
    const std::string record = programPath.substr(0, programPath.rfind('/') + 1) + "stop-channel";
    const char* tmp = std::getenv("TMPDIR");
    const std::string prefix =
        std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/orka6300-" + std::to_string(::geteuid()) + "-";
    // The folder an earlier start made, when the record names one of that form.
    std::ifstream kept(record);
    std::string folder;
    if (std::getline(kept, folder) && folder.size() == prefix.size() + 6 &&
        folder.compare(0, prefix.size(), prefix) == 0 && folder.find('/', prefix.size()) == std::string::npos)
        places.push_back({folder, folder + name, false, record});
    places.push_back({prefix + "XXXXXX", prefix + "XXXXXX" + name, true, record});
    return places;
}

CControl::CControl(asio::io_context& io, std::function<void()> onStop) : m_acceptor(io), m_onStop(std::move(onStop)) {}

CControl::~CControl()
{
    Remove();
    if (m_lock >= 0)
        ::close(m_lock);
    if (m_programLock >= 0)
        ::close(m_programLock);
}

bool CControl::Listen(const std::vector<ControlPlace>& places, std::string& error, std::vector<std::string>& notes)
{
    if (OwnServerAnswers(places)) {
        error = "already running";
        return false;
    }
    // The folders named by a record share the record's lock: two starts at
    // once, one gets the place, the other finds it held.
    int recordLock = -1;
    bool tooLong = false;
    for (ControlPlace place : places) {
        const bool recorded = !place.record.empty();
        // A record's lock comes before the folder it names is made or taken;
        // a place's own lock file lies in its folder, checked first.
        if (!recorded && !UsableNoting(place, notes))
            continue;
        bool busy = false;
        const int lock = PlaceLock(place, recordLock, busy, notes);
        if (busy) {
            error = "already running";
            return false;
        }
        if (lock < 0)
            continue;
        const bool making = place.create;
        if (recorded && !UsableNoting(place, notes))
            continue;
        std::string note;
        bool longPath = false;
        if (!Bind(place, note, longPath)) {
            tooLong = tooLong || longPath;
            notes.push_back(note);
            PassOver(place, lock, making);
            continue;
        }
        Keep(place, lock, ProgramLockOf(places));
        return true;
    }
    if (recordLock >= 0)
        ::close(recordLock);
    error = "no folder for the stop channel";
    if (tooLong)
        error += ": its socket's path is too long; set XDG_RUNTIME_DIR or TMPDIR to a folder with a shorter path";
    return false;
}

bool CControl::Bind(const ControlPlace& place, std::string& note, bool& tooLong)
{
    local::endpoint address;
    int folder = -1;
    if (!AddressOf(place, address, folder, note, tooLong))
        return false;
    // What is left there is of a server that has gone.
    ::unlink(place.socket.c_str());
    boost::system::error_code ec;
    m_acceptor.open(local(), ec);
    if (!ec)
        m_acceptor.bind(address, ec);
    if (!ec)
        m_acceptor.listen(4, ec);
    if (folder >= 0)
        ::close(folder);
    if (ec) {
        boost::system::error_code ignored;
        m_acceptor.close(ignored);
        note = "cannot listen on " + place.socket + ": " + ec.message();
        return false;
    }
    return true;
}

void CControl::Keep(const ControlPlace& place, int lock, const std::string& programLock)
{
    m_lock = lock;
    m_socket = place.socket;
    if (!place.record.empty()) {
        m_record = place.record;
        m_madeFolder = place.folder;
    } else if (!programLock.empty()) {
        // The places a record names hold it as theirs. Without it (a program
        // folder this user may not write) the server runs all the same.
        bool busy = false;
        std::string note;
        m_programLock = LockFile(programLock, busy, note);
    }
    // A stop of this user run with another runtime or temporary folder finds
    // the channel here, through the lock's holder.
    const int held = place.record.empty() ? m_programLock : m_lock;
    const std::string line = m_socket + '\n';
    if (held >= 0 && ::pwrite(held, line.data(), line.size(), 0) != ssize_t(line.size()))
        (void)::ftruncate(held, 0);
    Accept();
}

void CControl::Remove()
{
    if (m_lock < 0)
        return;
    ::unlink(m_socket.c_str());
    if (m_madeFolder.empty()) {
        ::unlink((m_socket + ".lock").c_str());
        return;
    }
    // The record's lock file stays: it is held until this process ends.
    ::unlink(m_record.c_str());
    ::rmdir(m_madeFolder.c_str());
    m_madeFolder.clear();
}

void CControl::Accept()
{
    m_acceptor.async_accept([this](const boost::system::error_code& ec, local::socket socket) {
        if (ec)
            return;
        auto peer = std::make_shared<local::socket>(std::move(socket));
        if (SameUser(*peer)) {
            auto buffer = std::make_shared<asio::streambuf>(64);
            asio::async_read_until(
                *peer, *buffer, '\n', [this, peer, buffer](const boost::system::error_code& readError, std::size_t) {
                    std::string line(asio::buffers_begin(buffer->data()), asio::buffers_end(buffer->data()));
                    if (readError || line != kStopRequest)
                        return;
                    m_stoppers.push_back(peer);
                    if (m_onStop) {
                        auto onStop = std::move(m_onStop);
                        m_onStop = nullptr;
                        onStop();
                    }
                });
        }
        Accept();
    });
}

bool RequestStop(const std::vector<ControlPlace>& places, int timeoutMs, std::string& error)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const auto left = [&deadline] {
        return int(std::max<std::int64_t>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                   .count()));
    };
    ControlPlace place;
    ucred peer{};
    int fd = ConnectToRunning(places, place, peer);
    if (fd < 0) {
        // Nothing answers at this environment's places: the holder of the
        // program's lock is the server wherever it listens.
        const std::string lockPath = ProgramLockOf(places);
        pid_t holder = 0;
        uid_t owner = 0;
        if (!LockHolder(lockPath, holder, owner))
            return true; // nothing running
        if (owner != ::geteuid()) {
            error = "the server of this program runs as another user (uid " + std::to_string(owner) + ", pid " +
                    std::to_string(holder) + "): only that user can stop it";
            return false;
        }
        ControlPlace written;
        if (WrittenPlace(lockPath, places, written))
            fd = ConnectToRunning({written}, place, peer);
        if (fd >= 0 && peer.pid != holder) {
            ::close(fd);
            fd = -1;
        }
        if (fd < 0) {
            error = "the server of this program runs (uid " + std::to_string(owner) + ", pid " +
                    std::to_string(holder) +
                    ") but cannot be reached from here: stop it with the XDG_RUNTIME_DIR and TMPDIR it started with";
            return false;
        }
    }
    if (peer.uid != ::geteuid()) {
        ::close(fd);
        error = place.socket + " is held by another user (uid " + std::to_string(peer.uid) + ")";
        return false;
    }
    const bool sent =
        ::send(fd, kStopRequest, sizeof(kStopRequest) - 1, MSG_NOSIGNAL) == ssize_t(sizeof(kStopRequest) - 1);
    // The server closes the connection by exiting.
    bool closed = false;
    pollfd wait{fd, POLLIN, 0};
    char byte;
    while (sent && !closed && ::poll(&wait, 1, left()) > 0)
        closed = ::read(fd, &byte, 1) <= 0;
    ::close(fd);
    if (!sent) {
        error = "the server did not take the stop";
        return false;
    }
    while (closed && !Exited(peer.pid) && left() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!closed || !Exited(peer.pid)) {
        error = "the server did not exit in time";
        return false;
    }
    return true;
}

} // namespace WebServer
