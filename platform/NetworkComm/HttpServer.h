#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "NetworkComm/NetworkCommSvr.h"

namespace networkcomm {
namespace details {

// The HTTP/1.1 side of the protocol server: sockets on a few threads, each
// request handed to Dispatch on a worker (reads and changes apart, so that
// changes waiting for the GUI thread leave the reads going).
class CHttpServer
{
public:
    CHttpServer();
    ~CHttpServer();

    CHttpServer(const CHttpServer&) = delete;
    CHttpServer& operator=(const CHttpServer&) = delete;

    // Listens on 127.0.0.1 at a free port. A request's "X-Forwarded-For"
    // counts only when it carries forwardKey (the web server's).
    bool Start(const NetworkCommLimits& limits, const std::string& forwardKey, int& port);
    // Closes every connection; returns when no request is being handled.
    void Stop();
    std::size_t OpenConnections() const;
    // Connections whose request is read and not yet answered.
    std::size_t ConnectionsAtWork() const;
    // Logins read and waiting for a login worker.
    std::size_t QueuedLogins() const;

    class CImpl;

private:
    std::unique_ptr<CImpl> m_impl;
};

} // namespace details
} // namespace networkcomm
