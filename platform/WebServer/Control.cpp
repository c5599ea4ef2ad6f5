#include "WebServer/Control.h"

#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>

#include <cstdint>
#include <cstdio>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace WebServer {

namespace asio = boost::asio;
using local = asio::local::stream_protocol;

namespace {

constexpr char kStopRequest[] = "stop\n";

bool SameUser(local::socket& socket)
{
    ucred peer{};
    socklen_t size = sizeof(peer);
    return getsockopt(socket.native_handle(), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == geteuid();
}

} // namespace

std::string ControlName(const std::string& programPath)
{
    // FNV-1a: stable for the same path across runs of the same program.
    std::uint64_t hash = 1469598103934665603ULL;
    for (unsigned char c : programPath) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    char text[17];
    std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(hash));
    return std::string(1, '\0') + "orka6300-webserver-" + text;
}

CControl::CControl(asio::io_context& io, std::function<void()> onStop)
    : m_io(io), m_acceptor(io), m_onStop(std::move(onStop))
{}

bool CControl::Listen(const std::string& name, std::string& error)
{
    boost::system::error_code ec;
    m_acceptor.open(local(), ec);
    if (!ec)
        m_acceptor.bind(local::endpoint(name), ec);
    if (!ec)
        m_acceptor.listen(4, ec);
    if (ec) {
        error = ec == asio::error::address_in_use ? "already running" : ec.message();
        return false;
    }
    Accept();
    return true;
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

bool RequestStop(const std::string& name, int timeoutMs, std::string& error)
{
    asio::io_context io;
    local::socket socket(io);
    boost::system::error_code ec;
    socket.connect(local::endpoint(name), ec);
    if (ec)
        return true; // nothing running
    asio::write(socket, asio::buffer(kStopRequest, sizeof(kStopRequest) - 1), ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    // The server closes the connection by exiting.
    pollfd fd{socket.native_handle(), POLLIN, 0};
    char byte;
    for (;;) {
        const int ready = poll(&fd, 1, timeoutMs);
        if (ready <= 0) {
            error = "the server did not exit in time";
            return false;
        }
        const ssize_t n = ::read(fd.fd, &byte, 1);
        if (n <= 0)
            return true;
    }
}

} // namespace WebServer
