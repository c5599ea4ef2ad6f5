/*
 * Wraps one blocking IPv4 socket, whose descriptor every method shares through m_fd, with -1
 * meaning none. Connect must come before sending or reading, and it may be called again to start
 * over. The two reading methods wait in poll before each recv, so a silent peer cannot hold them
 * past their deadline. Exchange runs the whole sequence once on a client of its own.
 */
#include "RawClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace WebServerTests {

CRawClient::~CRawClient() { Close(); }

bool CRawClient::Connect(unsigned short port, const char* from)
{
    Close();
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd >= 0 && from != nullptr) {
        sockaddr_in source{};
        source.sin_family = AF_INET;
        // The source port stays zero, so the kernel picks a free one. On failure the descriptor
        // stays in m_fd until Close runs.
        if (::inet_pton(AF_INET, from, &source.sin_addr) != 1 ||
            ::bind(m_fd, reinterpret_cast<sockaddr*>(&source), sizeof(source)) != 0)
            return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return m_fd >= 0 && ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
}

bool CRawClient::Send(const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
        // would end the test process.
        const ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += std::size_t(n);
    }
    return true;
}

std::string CRawClient::ReadAll(int timeoutMs)
{
    std::string text;
    // Fixed once, so arriving bytes don't extend it: with 5000 ms, data after 2000 leaves 3000 for
    // the next poll.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd fd{m_fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&fd, 1, int(left.count())) <= 0)
            return text;
        char buffer[4096];
        const ssize_t n = ::recv(m_fd, buffer, sizeof(buffer), 0);
        if (n <= 0)
            return text;
        text.append(buffer, std::size_t(n));
    }
}

bool CRawClient::ClosedWithin(int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd fd{m_fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&fd, 1, int(left.count())) <= 0)
            return false;
        char buffer[4096];
        // Bytes that arrive first are dropped; only end of stream or an error counts as closed.
        if (::recv(m_fd, buffer, sizeof(buffer), 0) <= 0)
            return true;
    }
}

void CRawClient::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

std::string Exchange(unsigned short port, const std::string& request, int timeoutMs)
{
    CRawClient client;
    if (!client.Connect(port) || !client.Send(request))
        return std::string();
    return client.ReadAll(timeoutMs);
}

} // namespace WebServerTests
