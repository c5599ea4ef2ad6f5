#pragma once

// The web server: answers its status page on the web port. Connections are
// served asynchronously on a few threads, so a slow client holds no thread;
// limits bound what one client may take, and every refusal is counted.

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
    int connections = 512;
    // A request from its first byte to its last.
    std::chrono::milliseconds readTimeout{10000};
    // Waiting for the first or the next request on a connection.
    std::chrono::milliseconds idleTimeout{30000};
    std::chrono::milliseconds writeTimeout{10000};
    int threads = 4;
};

struct Options
{
    std::string address = "127.0.0.1";
    // 0 picks a free port (tests).
    unsigned short port = 0;
    Limits limits;
};

// Refusals by cause.
struct Counters
{
    std::atomic<std::uint64_t> connectionCap{0};
    std::atomic<std::uint64_t> headerTooLarge{0};
    std::atomic<std::uint64_t> bodyTooLarge{0};
    std::atomic<std::uint64_t> badRequest{0};
    std::atomic<std::uint64_t> timedOut{0};

    std::uint64_t Refused() const { return connectionCap + headerTooLarge + bodyTooLarge + badRequest + timedOut; }
};

class CServer
{
public:
    explicit CServer(Options options);
    ~CServer();
    CServer(const CServer&) = delete;
    CServer& operator=(const CServer&) = delete;

    // Binds and starts serving; false with a reason when the port cannot be had.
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
