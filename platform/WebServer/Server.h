#pragma once

// The web server: the one public door of the client. It speaks only TLS on
// its port, answers its status page, and passes the protocol paths
// (/PSIA/...) on to the protocol service on loopback. Connections are
// served asynchronously on a few threads, so a slow client holds no thread;
// limits bound what one client may take (a peer holding idle connections
// loses its longest idle one to a newcomer), and every refusal is counted.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace WebServer {

struct Limits
{
    std::size_t headerBytes = 8 * 1024;
    std::size_t bodyBytes = 1024 * 1024;
    // What the protocol service may answer with.
    std::size_t responseBytes = 64 * 1024 * 1024;
    // As many as the protocol service takes: each may hold one connection there.
    int connections = 256;
    // Of these, one peer address may hold this many, and peers not on
    // loopback all but the last few.
    int connectionsPerAddress = 32;
    int loopbackReserve = 8;
    // The TLS handshake, and the first request after it; both shrink as the
    // connections fill the cap (to a tenth when it is reached).
    std::chrono::milliseconds handshakeTimeout{5000};
    std::chrono::milliseconds firstRequestTimeout{5000};
    // A request from its first byte to its last.
    std::chrono::milliseconds readTimeout{10000};
    // Waiting for the next request on a kept connection (shrinks the same way).
    std::chrono::milliseconds idleTimeout{30000};
    std::chrono::milliseconds writeTimeout{10000};
    // The protocol service may hold a change up to 30 s for the GUI thread.
    std::chrono::milliseconds backendTimeout{35000};
    int threads = 4;
};

struct Options
{
    // Where to listen: "::" is every interface (IPv4 too).
    std::string address = "::";
    // 0 picks a free port (tests).
    unsigned short port = 0;
    // The protocol service's loopback port; -1 when there is none.
    int protocolPort = -1;
    // The protocol service's forwarding key, sent with each request passed
    // on so that the service takes its "X-Forwarded-For"; empty when the
    // launcher gave none (the service then sees every client as this server).
    std::string forwardKey;
    // PEM files of the certificate (with its chain) and its key.
    std::string certificateFile;
    std::string keyFile;
    Limits limits;
};

// Refusals by cause, and the protocol service's failures.
struct Counters
{
    std::atomic<std::uint64_t> connectionCap{0};
    // Connections waiting for a request, closed to make room for new ones.
    std::atomic<std::uint64_t> evicted{0};
    std::atomic<std::uint64_t> handshakeFailed{0};
    std::atomic<std::uint64_t> headerTooLarge{0};
    std::atomic<std::uint64_t> bodyTooLarge{0};
    std::atomic<std::uint64_t> badRequest{0};
    std::atomic<std::uint64_t> timedOut{0};
    std::atomic<std::uint64_t> backendFailed{0};

    std::uint64_t Refused() const
    {
        return connectionCap + evicted + handshakeFailed + headerTooLarge + bodyTooLarge + badRequest + timedOut;
    }
};

class CServer
{
public:
    explicit CServer(Options options);
    ~CServer();
    CServer(const CServer&) = delete;
    CServer& operator=(const CServer&) = delete;

    // Loads the certificate, binds and starts serving; false with a reason.
    bool Start(std::string& error);
    // Closes the port and every connection; returns when no thread runs.
    void Stop();

    unsigned short Port() const;
    const Counters& GetCounters() const;
    int ActiveConnections() const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace WebServer
