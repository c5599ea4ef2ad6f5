#include "NetworkComm/HttpServer.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <sys/socket.h>
#include <unistd.h>

#include "Base/ConnectionSlots.h"
#include "Base/ForwardHeaders.h"
#include "Base/Log.h"
#include "NetworkComm/Counters.h"
#include "NetworkComm/Sessions.h"
#include "NetworkComm/XmlBody.h"

namespace networkcomm {
namespace details {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

const char kLogger[] = "NetworkComm";
const char kLoginPath[] = "/PSIA/Security/AAA/sessions";

std::chrono::milliseconds Ms(int ms) { return std::chrono::milliseconds(ms > 0 ? ms : 1); }

// Every peer is on loopback here: no cap per address, no reserve.
Base::CConnectionSlots::Limits SlotLimits(const NetworkCommLimits& limits)
{
    Base::CConnectionSlots::Limits slots;
    slots.total = std::max<std::size_t>(limits.maxConnections, 1);
    return slots;
}

// The token of "Authorization: Bearer <token>"; empty when there is none.
std::string BearerToken(beast::string_view value)
{
    static const char kScheme[] = "bearer ";
    const std::size_t n = sizeof kScheme - 1;
    if (value.size() <= n || !beast::iequals(value.substr(0, n), beast::string_view(kScheme, n)))
        return std::string();
    beast::string_view token = value.substr(n);
    while (!token.empty() && token.front() == ' ')
        token.remove_prefix(1);
    while (!token.empty() && token.back() == ' ')
        token.remove_suffix(1);
    return std::string(token);
}

} // namespace

class CConnection;

class CHttpServer::CImpl
{
public:
    CImpl(const NetworkCommLimits& limits, const std::string& forwardKey)
        : m_limits(limits), m_forwardKey(forwardKey), m_slots(SlotLimits(limits)),
          m_ios(MakeContexts(limits.ioThreads)), m_acceptor(*m_ios.front()), m_retry(*m_ios.front()),
          m_readPool(static_cast<std::size_t>(limits.readWorkers > 0 ? limits.readWorkers : 1)),
          m_changePool(static_cast<std::size_t>(limits.changeWorkers > 0 ? limits.changeWorkers : 1)),
          m_loginPool(static_cast<std::size_t>(limits.loginWorkers > 0 ? limits.loginWorkers : 1))
    {}

    bool Listen(int& port)
    {
        beast::error_code ec;
        const tcp::endpoint endpoint(net::ip::make_address("127.0.0.1"), 0);
        // Close-on-exec from its creation, so that no program the client
        // starts (the web server among them) holds the port after it.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            ec.assign(errno, beast::system_category());
        else
            m_acceptor.assign(endpoint.protocol(), fd, ec);
        if (ec && fd >= 0)
            ::close(fd);
        if (!ec)
            m_acceptor.bind(endpoint, ec);
        if (!ec)
            m_acceptor.listen(net::socket_base::max_listen_connections, ec);
        if (ec) {
            ORKA_LOG_ERROR(kLogger, "Cannot listen on the loopback address: %s", ec.message().c_str());
            return false;
        }
        port = m_acceptor.local_endpoint().port();
        for (auto& io : m_ios)
            m_work.push_back(net::make_work_guard(*io));
        Accept();
        for (auto& io : m_ios)
            m_threads.emplace_back([&io = *io] { io.run(); });
        return true;
    }

    void Stop();
    // Set first thing by Stop: no connection is taken and none reads another request.
    bool Stopping() const { return m_stopping.load(); }

    const NetworkCommLimits& Limits() const { return m_limits; }
    // The request comes from the web server, which names its client.
    bool FromWebServer(beast::string_view key) const
    {
        return !m_forwardKey.empty() && SameSecret(std::string(key), m_forwardKey);
    }
    Base::CConnectionSlots& Slots() { return m_slots; }
    // A place in the login queue; false when it is full.
    bool QueueLogin()
    {
        if (m_queuedLogins.fetch_add(1) < m_limits.loginQueue)
            return true;
        --m_queuedLogins;
        return false;
    }
    void LoginTaken() { --m_queuedLogins; }
    std::size_t QueuedLogins() const { return m_queuedLogins; }
    enum Work
    {
        Reads,
        Changes,
        Logins
    };
    net::thread_pool& Pool(Work work)
    {
        return work == Reads ? m_readPool : work == Logins ? m_loginPool : m_changePool;
    }

    void Add(CConnection* connection, const std::weak_ptr<CConnection>& weak)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_connections[connection] = weak;
    }
    void Remove(CConnection* connection)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_connections.erase(connection);
    }
    std::size_t Count() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_connections.size();
    }

private:
    void Accept();
    // A connection as accepted.
    void Take(int fd);

    // One context a thread: a connection stays on its thread, so no strand
    // and no lock shared by every operation of every connection.
    static std::vector<std::unique_ptr<net::io_context>> MakeContexts(int threads)
    {
        std::vector<std::unique_ptr<net::io_context>> ios;
        for (int i = 0; i < std::max(1, threads); ++i)
            ios.push_back(std::make_unique<net::io_context>(1));
        return ios;
    }

    NetworkCommLimits m_limits;
    const std::string m_forwardKey;
    Base::CConnectionSlots m_slots;
    std::atomic<std::size_t> m_queuedLogins{0};
    std::atomic<bool> m_stopping{false};
    // Before the io contexts: connections their destruction drops leave this map.
    mutable std::mutex m_mutex;
    std::unordered_map<CConnection*, std::weak_ptr<CConnection>> m_connections;
    std::vector<std::unique_ptr<net::io_context>> m_ios;
    std::vector<net::executor_work_guard<net::io_context::executor_type>> m_work;
    std::size_t m_nextContext = 0;
    tcp::acceptor m_acceptor;
    net::steady_timer m_retry; // on the acceptor's context
    net::thread_pool m_readPool;
    net::thread_pool m_changePool;
    net::thread_pool m_loginPool;
    std::vector<std::thread> m_threads;
};

// One peer connection: reads a request, has it handled on a worker, writes
// the answer, and waits for the next one while the peer keeps it alive.
class CConnection : public std::enable_shared_from_this<CConnection>
{
public:
    CConnection(tcp::socket&& socket, CHttpServer::CImpl& server) : m_stream(std::move(socket)), m_server(server) {}
    ~CConnection()
    {
        m_server.Slots().Release(m_slot);
        m_server.Remove(this);
    }

    void Run(std::uint64_t slot)
    {
        m_slot = slot;
        m_server.Add(this, weak_from_this());
        net::dispatch(m_stream.get_executor(), [self = shared_from_this()] { self->ReadHeader(); });
    }

    // Answers 503 at once and closes: the server holds as many as it may.
    void RunRefused()
    {
        m_server.Add(this, weak_from_this());
        net::dispatch(m_stream.get_executor(), [self = shared_from_this()] {
            self->Refuse(503, kTooManyConnectionsCode, "too many connections");
        });
    }

    void Close()
    {
        net::post(m_stream.get_executor(), [self = shared_from_this()] { self->Shutdown(); });
    }

    // Closed to make room, unless its request came in meanwhile.
    void Evict()
    {
        net::post(m_stream.get_executor(), [self = shared_from_this()] {
            if (!self->m_working)
                self->Shutdown();
        });
    }

private:
    void ReadHeader()
    {
        // A connection the stop did not find (taken just before it) must not
        // keep the workers busy with one request after another.
        if (m_server.Stopping()) {
            Shutdown();
            return;
        }
        m_working = false;
        m_server.Slots().Waiting(m_slot);
        m_parser.emplace();
        m_parser->header_limit(static_cast<std::uint32_t>(m_server.Limits().maxHeaderBytes));
        m_parser->body_limit(m_server.Limits().maxBodyBytes);
        const int wait = m_requests == 0 ? m_server.Limits().firstRequestTimeoutMs : m_server.Limits().idleTimeoutMs;
        m_stream.expires_after(m_server.Slots().Scaled(Ms(wait)));
        http::async_read_header(m_stream, m_buffer, *m_parser,
                                [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnHeader(ec); });
    }

    void OnHeader(beast::error_code ec)
    {
        if (ec) {
            OnReadError(ec);
            return;
        }
        m_stream.expires_after(Ms(m_server.Limits().readTimeoutMs));
        if (beast::iequals(m_parser->get()[http::field::expect], "100-continue")) {
            auto go = std::make_shared<http::response<http::empty_body>>(http::status::continue_, 11);
            http::async_write(m_stream, *go, [self = shared_from_this(), go](beast::error_code ec2, std::size_t) {
                if (ec2)
                    self->OnReadError(ec2);
                else
                    self->ReadBody();
            });
            return;
        }
        ReadBody();
    }

    void ReadBody()
    {
        http::async_read(m_stream, m_buffer, *m_parser, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec)
                self->OnReadError(ec);
            else
                self->Handle();
        });
    }

    void OnReadError(beast::error_code ec)
    {
        if (ec == http::error::end_of_stream || ec == net::error::operation_aborted || ec == net::error::eof) {
            Shutdown();
        } else if (ec == beast::error::timeout) {
            CountTimedOut();
            Shutdown();
        } else if (ec == http::error::header_limit) {
            Refuse(431, kTooLargeCode, "header too large");
        } else if (ec == http::error::body_limit) {
            Refuse(413, kTooLargeCode, "body too large");
        } else if (ec.category() == beast::error_code(http::error::bad_method).category()) {
            Refuse(400, kBadRequestCode, "malformed request");
        } else {
            Shutdown();
        }
    }

    void Handle()
    {
        ++m_requests;
        m_working = true;
        m_server.Slots().Working(m_slot);
        http::request<http::string_body> request = m_parser->release();
        const bool keepAlive = request.keep_alive();
        auto call = std::make_shared<HttpRequest>();
        call->method = std::string(request.method_string());
        call->target = std::string(request.target());
        call->token = BearerToken(request[http::field::authorization]);
        call->ifNoneMatch = std::string(request[http::field::if_none_match]);
        // The web server names its client; any other local program is its own
        // client, whatever it claims (the login delays are kept by address).
        const beast::string_view forwardedFor = request["X-Forwarded-For"];
        if (!forwardedFor.empty() && m_server.FromWebServer(request[Base::kForwardKeyHeader])) {
            call->clientAddress = std::string(forwardedFor);
        } else {
            beast::error_code ignored;
            call->clientAddress = m_stream.socket().remote_endpoint(ignored).address().to_string();
        }
        call->body = std::move(request.body());
        // Logins wait out the throttle of a name tried too often: they must not
        // hold the workers of changes or reads.
        CHttpServer::CImpl::Work work = CHttpServer::CImpl::Changes;
        if (request.method() == http::verb::get)
            work = CHttpServer::CImpl::Reads;
        else if (request.method() == http::verb::post && call->target.rfind(kLoginPath, 0) == 0)
            work = CHttpServer::CImpl::Logins;
        // A flood of logins waits in a short queue, not in an endless one.
        if (work == CHttpServer::CImpl::Logins && !m_server.QueueLogin()) {
            CountTooManyRequests();
            Refuse(503, kTooManyRequestsCode, "too many logins waiting", kTooManyRequestsCategory, 1);
            return;
        }
        // No read of the next request until this one is answered: one
        // worker call per connection at most.
        m_stream.expires_never();
        net::post(m_server.Pool(work), [self = shared_from_this(), call, keepAlive, work] {
            if (work == CHttpServer::CImpl::Logins)
                self->m_server.LoginTaken();
            // A login or read whose client has gone is not worked on; a change may still be.
            if (work != CHttpServer::CImpl::Changes && self->PeerGone()) {
                net::post(self->m_stream.get_executor(), [self] { self->Shutdown(); });
                return;
            }
            auto answer = std::make_shared<HttpAnswer>(Dispatch(*call));
            net::post(self->m_stream.get_executor(), [self, answer, keepAlive] { self->Write(*answer, keepAlive); });
        });
    }

    // Whether the peer closed its side (or the connection was closed here).
    // Called on a worker while the connection's thread reads nothing.
    bool PeerGone()
    {
        std::lock_guard<std::mutex> lock(m_socketMutex);
        if (m_closed)
            return true;
        char byte;
        const ssize_t n = ::recv(m_stream.socket().native_handle(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }

    void Refuse(int status, int code, const std::string& reason, int category = kBadRequestCategory,
                int retryAfterSeconds = 0)
    {
        if (category == kBadRequestCategory)
            CountAnswer(status);
        xmlbody::Status doc;
        doc.httpStatus = status;
        doc.text = reason;
        doc.category = category;
        doc.code = code;
        ORKA_LOG_DEBUG(kLogger, "Refused a connection's request: %d %s", status, reason.c_str());
        HttpAnswer answer;
        answer.status = status;
        answer.body = xmlbody::WriteStatus(doc);
        answer.retryAfterSeconds = retryAfterSeconds;
        Write(answer, false);
    }

    // A kept document goes out as it is, without a copy: the answer holds it
    // until written.
    void Write(HttpAnswer& answer, bool keepAlive)
    {
        if (!answer.sharedBody) {
            auto response =
                std::make_shared<http::response<http::string_body>>(static_cast<http::status>(answer.status), 11);
            response->body() = std::move(answer.body);
            Send(response, nullptr, answer.tag, keepAlive, answer.retryAfterSeconds);
            return;
        }
        typedef http::span_body<const char> Shared;
        auto response = std::make_shared<http::response<Shared>>(static_cast<http::status>(answer.status), 11);
        response->body() = Shared::value_type(answer.sharedBody->data(), answer.sharedBody->size());
        Send(response, answer.sharedBody, answer.tag, keepAlive, answer.retryAfterSeconds);
    }

    template <class Body>
    void Send(const std::shared_ptr<http::response<Body>>& response, std::shared_ptr<const std::string> kept,
              const std::string& tag, bool keepAlive, int retryAfterSeconds)
    {
        response->set(http::field::content_type, "application/xml; charset=UTF-8");
        if (!tag.empty())
            response->set(http::field::etag, tag);
        if (retryAfterSeconds > 0)
            response->set(http::field::retry_after, std::to_string(retryAfterSeconds));
        response->keep_alive(keepAlive);
        // A 304 carries no body and no length.
        if (response->result() != http::status::not_modified)
            response->prepare_payload();
        m_stream.expires_after(Ms(m_server.Limits().readTimeoutMs));
        http::async_write(m_stream, *response,
                          [self = shared_from_this(), response, kept, keepAlive](beast::error_code ec, std::size_t) {
                              if (ec == beast::error::timeout)
                                  CountTimedOut();
                              if (ec || !keepAlive)
                                  self->Shutdown();
                              else
                                  self->ReadHeader();
                          });
    }

    void Shutdown()
    {
        std::lock_guard<std::mutex> lock(m_socketMutex);
        m_closed = true;
        beast::error_code ec;
        m_stream.socket().shutdown(tcp::socket::shutdown_both, ec);
        m_stream.close();
    }

    // Shutdown closes the socket under it, PeerGone looks at it under it.
    std::mutex m_socketMutex;
    bool m_closed = false;
    std::uint64_t m_slot = 0;
    std::uint64_t m_requests = 0;
    bool m_working = false; // a request read and not yet answered (this connection's thread)
    beast::tcp_stream m_stream;
    beast::flat_buffer m_buffer;
    std::optional<http::request_parser<http::string_body>> m_parser;
    CHttpServer::CImpl& m_server;
};

void CHttpServer::CImpl::Accept()
{
    if (m_stopping || !m_acceptor.is_open())
        return;
    // Every waiting connection is taken before the next wait, which reports
    // only those that come after it begins; the acceptor's context runs on
    // one thread, so none comes unseen in between.
    for (;;) {
        // Close-on-exec as it is accepted (accept4): no program the client
        // starts, on any thread at any moment, holds one of its connections.
        const int fd = ::accept4(m_acceptor.native_handle(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) {
            Take(fd);
            continue;
        }
        const int error = errno;
        if (error == EAGAIN || error == EWOULDBLOCK)
            break;
        if (error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM) {
            // The connection waits in the backlog until a descriptor is free.
            m_retry.expires_after(std::chrono::milliseconds(100));
            m_retry.async_wait([this](beast::error_code ec) {
                if (!ec)
                    Accept();
            });
            return;
        }
        if (error == EBADF || error == EINVAL || error == ENOTSOCK) {
            ORKA_LOG_ERROR(kLogger, "No connection can be accepted: %s", std::strerror(error));
            return;
        }
        // Otherwise that one connection failed (gone before it was taken): the next is taken.
    }
    m_acceptor.async_wait(tcp::acceptor::wait_read, [this](beast::error_code ec) {
        if (ec != net::error::operation_aborted)
            Accept();
    });
}

void CHttpServer::CImpl::Take(int fd)
{
    tcp::socket socket(*m_ios[m_nextContext++ % m_ios.size()]);
    beast::error_code assigned;
    socket.assign(tcp::v4(), fd, assigned);
    if (assigned) {
        ::close(fd);
        return;
    }
    // A short answer's last segment must not wait for the peer's delayed acknowledgement.
    beast::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    auto connection = std::make_shared<CConnection>(std::move(socket), *this);
    const std::weak_ptr<CConnection> weak = connection;
    const std::uint64_t evicted = m_slots.Evicted();
    const std::uint64_t slot = m_slots.Admit("127.0.0.1", true, [weak] {
        if (auto idle = weak.lock())
            idle->Evict();
    });
    if (m_slots.Evicted() != evicted)
        CountEvicted();
    if (slot == 0) {
        CountTooManyConnections();
        connection->RunRefused();
    } else {
        connection->Run(slot);
    }
}

void CHttpServer::CImpl::Stop()
{
    m_stopping = true;
    net::post(m_acceptor.get_executor(), [this] {
        beast::error_code ec;
        m_acceptor.close(ec);
        m_retry.cancel();
    });
    std::vector<std::shared_ptr<CConnection>> open;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& entry : m_connections)
            if (auto connection = entry.second.lock())
                open.push_back(connection);
    }
    for (auto& connection : open)
        connection->Close();
    open.clear();
    // Handler calls end soon: Dispatch answers at once while stopped, and a
    // change waiting for the GUI thread gives up.
    m_readPool.join();
    m_changePool.join();
    m_loginPool.join();
    m_work.clear();
    for (auto& io : m_ios)
        io->stop();
    for (std::thread& thread : m_threads)
        thread.join();
    m_threads.clear();
}

CHttpServer::CHttpServer() = default;

CHttpServer::~CHttpServer() { Stop(); }

bool CHttpServer::Start(const NetworkCommLimits& limits, const std::string& forwardKey, int& port)
{
    if (m_impl)
        return false;
    m_impl.reset(new CImpl(limits, forwardKey));
    if (!m_impl->Listen(port)) {
        m_impl.reset();
        return false;
    }
    return true;
}

void CHttpServer::Stop()
{
    if (!m_impl)
        return;
    m_impl->Stop();
    // Destroying the io context drops what was still queued for the
    // connections, and with it the connections.
    m_impl.reset();
}

std::size_t CHttpServer::OpenConnections() const { return m_impl ? m_impl->Count() : 0; }

std::size_t CHttpServer::ConnectionsAtWork() const { return m_impl ? m_impl->Slots().AtWork() : 0; }

std::size_t CHttpServer::QueuedLogins() const { return m_impl ? m_impl->QueuedLogins() : 0; }

} // namespace details
} // namespace networkcomm
