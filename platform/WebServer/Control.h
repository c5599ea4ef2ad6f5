#pragma once

// The stop channel between a running web server and "-s stop": a local
// socket named after the program's own path (so each program folder has its
// own server), in a folder only its user may enter: the user's runtime
// folder ($XDG_RUNTIME_DIR), else a folder "orka6300-<uid>-XXXXXX" that the
// server makes in the temporary folder with a random part (mkdtemp), so that
// no other user can make it first. Its name is kept in the file
// "stop-channel" beside the program, where "-s stop" reads it; a kept folder
// that is not this user's alone is reported and passed over for a new one.
// A socket path longer than a socket address holds is reached through the
// folder opened (/proc/self/fd/<n>/<name>), so any folder's length serves.
// Both ends check who the other is (SO_PEERCRED): the server stops only for
// its own user, and "-s stop" reports a stop only when a server of its user
// answered and has exited. Wherever it listens, a server holds the lock file
// of the record beside the program ("stop-channel.lock"), by which a stop of
// another user finds it in the kernel's table of locks and fails; it writes
// its socket's path in that file, where a stop of its own user run with
// another runtime or temporary folder reaches it. The running
// server keeps the stopper's connection open until it exits, so "-s stop"
// returns once the web port is free again.

#include <boost/asio/io_context.hpp>
#include <boost/asio/local/stream_protocol.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace WebServer {

// Where the server of a program listens: its candidates in order, the first
// usable one taken.
struct ControlPlace
{
    std::string folder;
    std::string socket; // the socket's path in that folder
    // folder is a template ending in "XXXXXX": a new folder is made from it
    // and its name written to record (the runtime folder is the system's to make).
    bool create = false;
    std::string record;
};
std::vector<ControlPlace> ControlPlaces(const std::string& programPath);

class CControl
{
public:
    // onStop runs on the control thread at the first stop request.
    CControl(boost::asio::io_context& io, std::function<void()> onStop);
    ~CControl();
    // Takes the first usable place: false when a server of this program runs
    // already or no place can be had. notes: places passed over, and why.
    bool Listen(const std::vector<ControlPlace>& places, std::string& error, std::vector<std::string>& notes);
    // Removes the socket and its lock file (the server is about to exit).
    void Remove();

private:
    // Listens at the place's socket; false with why in note (tooLong when
    // it is the path's length).
    bool Bind(const ControlPlace& place, std::string& note, bool& tooLong);
    // Serves at the place taken, holding its lock and, for a place no
    // record names, the program's lock file (programLock) when it can.
    void Keep(const ControlPlace& place, int lock, const std::string& programLock);
    void Accept();

    boost::asio::local::stream_protocol::acceptor m_acceptor;
    std::function<void()> m_onStop;
    int m_lock = -1;
    int m_programLock = -1;
    std::string m_socket;
    // The folder this server made and the file that names it; removed with the socket.
    std::string m_madeFolder;
    std::string m_record;
    // Stoppers wait on these until the process exits.
    std::vector<std::shared_ptr<boost::asio::local::stream_protocol::socket>> m_stoppers;
};

// Asks the server of these places to stop and waits up to timeoutMs for it to
// exit. True when it exited or none was running; false when it did not exit
// in time, a process of another user answered, a server of another user
// holds the program's lock file, or one of this user holds it and cannot be
// reached.
bool RequestStop(const std::vector<ControlPlace>& places, int timeoutMs, std::string& error);

} // namespace WebServer
