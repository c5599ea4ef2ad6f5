#pragma once

// The stop channel between a running web server and "-s stop": an abstract
// local socket named after the program's own path, so that each program
// folder has its own server. Only processes of the same user may stop it.
// The running server keeps the stopper's connection open until it exits,
// so "-s stop" returns once the web port is free again.

#include <boost/asio/io_context.hpp>
#include <boost/asio/local/stream_protocol.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace WebServer {

// The socket name for a program path (with the leading zero byte).
std::string ControlName(const std::string& programPath);

class CControl
{
public:
    // onStop runs on the control thread at the first stop request.
    CControl(boost::asio::io_context& io, std::function<void()> onStop);
    // False when another server of this program holds the name.
    bool Listen(const std::string& name, std::string& error);

private:
    void Accept();

    boost::asio::io_context& m_io;
    boost::asio::local::stream_protocol::acceptor m_acceptor;
    std::function<void()> m_onStop;
    // Stoppers wait on these until the process exits.
    std::vector<std::shared_ptr<boost::asio::local::stream_protocol::socket>> m_stoppers;
};

// Asks the server holding the name to stop and waits up to timeoutMs for it
// to exit. True when it exited or none was running.
bool RequestStop(const std::string& name, int timeoutMs, std::string& error);

} // namespace WebServer
