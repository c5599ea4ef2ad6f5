/*
 * Serves HTTPS to web clients: answers "/" and "/status" itself and passes "/PSIA" requests on to
 * the protocol service at the loopback address. Accept hands a new connection to Admit, which
 * claims a slot, registers a Session and starts it. A session then loops on one thread: handshake,
 * wait, read header and body, Handle, Send, and back to waiting, with Forward and Answer between
 * Handle and Send for protocol requests. Sessions share the answer cache, the slots, the counters
 * and the session map of CServer::Impl. Start must succeed before Stop has anything to do, and
 * Stop closes the sessions before it joins the threads.
 */
#include "WebServer/Server.h"

#include "WebServer/TlsStream.h"

#include "Base/ConnectionSlots.h"
#include "Base/ForwardHeaders.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <openssl/ssl.h>

#include <algorithm>
#include <cctype>
#include <list>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <unordered_map>
#include <vector>

#include <sys/socket.h>

namespace WebServer {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

namespace {

class Session;

constexpr std::uint32_t kBackendHeaderBytes = 64 * 1024;
constexpr std::size_t kBackendReadBytes = 64 * 1024;

// The last answer of each protocol read the service tags (ETag), kept to be
// sent again while the service confirms it (304 to the tag sent as
// If-None-Match). The service still checks every read's session and rights;
// an unchanged answer then crosses from it as a short confirmation, and
// every client that reads it is sent the one kept copy.
class CAnswerCache
{
public:
    // An entry is never changed once kept, only replaced. A session may therefore go on using one
    // it found after the cache has dropped it, without holding the lock.
    struct Entry
    {
        std::string target;
        std::string tag;
        std::string type; // its Content-Type, which a confirmation may leave out
        std::shared_ptr<const std::string> body;
    };

    // A plain search is enough for at most 16 entries. A hit moves to the front, so the entry at
    // the back is the one unused for longest. The target is compared whole, query included.
    std::shared_ptr<const Entry> Find(const std::string& target)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if ((*it)->target != target)
                continue;
            // Relinks the node inside the same list: no entry is copied and no iterator becomes
            // invalid.
            m_entries.splice(m_entries.begin(), m_entries, it);
            return m_entries.front();
        }
        return nullptr;
    }

    // Replaces what is kept for the target, then drops entries from the back until both limits
    // hold. The body is shared with the answer being sent, so keeping it costs no copy.
    void Keep(std::string target, std::string tag, std::string type, std::shared_ptr<const std::string> body)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Comes before the size check: when the new answer is too large to keep, the old one must
        // still go, since its tag no longer matches what the service sends.
        RemoveLocked(target);
        if (body->size() > kEntryBytes)
            return;
        m_bytes += body->size();
        m_entries.push_front(
            std::make_shared<const Entry>(Entry{std::move(target), std::move(tag), std::move(type), std::move(body)}));
        // Four bodies of 16 MiB fill the 64 MiB exactly; a fifth makes 80 and the last used
        // longest ago goes. The loop cannot reach the new entry at the front, as one entry is at
        // most 16 MiB.
        while (m_entries.size() > kEntries || m_bytes > kBytes) {
            m_bytes -= m_entries.back()->body->size();
            m_entries.pop_back();
        }
    }

    // Does nothing when the target is not kept, for instance because another session has dropped
    // it already.
    void Drop(const std::string& target)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        RemoveLocked(target);
    }

private:
    static constexpr std::size_t kEntries = 16;
    static constexpr std::size_t kEntryBytes = 16 * 1024 * 1024;
    // Counts bodies only; targets, tags and types are left out of the sum.
    static constexpr std::size_t kBytes = 64 * 1024 * 1024;

    // The caller holds m_mutex, which must not be locked twice by one thread. Stopping at the
    // first match is right because Keep removes the old entry before adding one, so a target
    // occurs once at most.
    void RemoveLocked(const std::string& target)
    {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if ((*it)->target == target) {
                m_bytes -= (*it)->body->size();
                m_entries.erase(it);
                return;
            }
        }
    }

    std::mutex m_mutex;
    // Most recently used first.
    std::list<std::shared_ptr<const Entry>> m_entries;
    // The sum of the body sizes in m_entries; each insertion and removal must adjust it, or the
    // limit in Keep drifts.
    std::size_t m_bytes = 0;
};

} // namespace

// The order of the members matters, since they are destroyed from the last to the first. Handlers
// still queued in ios may hold the last reference to a session, and ~Session uses slots, sessions,
// mutex and active, so those must be declared above ios. The constructor likewise needs options
// declared before slots.
struct CServer::Impl
{
    explicit Impl(Options o) : options(std::move(o)), slots(SlotLimits(options.limits))
    {
        // One context a thread: a connection stays on its thread, so no strand
        // and no lock shared by every operation of every connection.
        for (int i = 0; i < std::max(1, options.limits.threads); ++i)
            ios.push_back(std::make_unique<asio::io_context>(1));
    }

    // Negative settings are raised before the cast, because -1 as a size_t would be an enormous
    // limit. The total is at least 1, so a setting of 0 still leaves one slot.
    static Base::CConnectionSlots::Limits SlotLimits(const Limits& limits)
    {
        Base::CConnectionSlots::Limits slotLimits;
        slotLimits.total = std::size_t(std::max(1, limits.connections));
        slotLimits.perAddress = std::size_t(std::max(0, limits.connectionsPerAddress));
        slotLimits.loopbackReserve = std::size_t(std::max(0, limits.loopbackReserve));
        return slotLimits;
    }

    void Accept();
    void Admit(tcp::socket socket);
    // False once the server stops: the session is not kept.
    bool Register(const std::shared_ptr<Session>& session);
    void Unregister(Session* session);
    std::string StatusPage() const;
    // A context counts as stopped once its run() has returned for want of work, which cannot
    // happen while its work guard exists.
    bool AllStopped() const
    {
        return std::all_of(ios.begin(), ios.end(), [](const auto& io) { return io->stopped(); });
    }

    Options options;
    Counters counters;
    // Counts Session objects in existence, including those still in the handshake or about to be
    // refused.
    std::atomic<int> active{0};
    // Set under mutex so that Register and Stop agree on which sessions are known; the other
    // readers look at it without the lock.
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    // Weak, so the map keeps no session alive: the pending handlers do that, and ~Session takes
    // its own entry out.
    std::unordered_map<Session*, std::weak_ptr<Session>> sessions;
    Base::CConnectionSlots slots;
    CAnswerCache answers;
    ssl::context tls{ssl::context::tls_server};
    // Below: go first, with the handlers that still hold sessions.
    std::vector<std::unique_ptr<asio::io_context>> ios;
    // Keep run() from returning on a thread that has no connection at the moment.
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> work;
    std::optional<tcp::acceptor> acceptor;
    // Used only by Accept, which has one accept pending at a time, so it needs no lock.
    std::size_t nextContext = 0;
    std::vector<std::thread> threads;
    unsigned short port = 0;
};

namespace {

using Request = http::request<http::string_body>;
// An answer refers to its body's bytes, which it holds: a kept answer's are
// shared by every read that sends them, never copied for one.
using ResponseMessage = http::response<http::span_body<const char>>;
// The message's body is a pointer and a length into *bytes. Moving a Response leaves the string
// where it is, so the pointer stays good; bytes must not be replaced without SetBody. It is null
// when no body is sent, as for HEAD.
struct Response
{
    ResponseMessage message;
    std::shared_ptr<const std::string> bytes;

    // Takes a non-null body. It does not set Content-Length; the caller does that afterwards.
    void SetBody(std::shared_ptr<const std::string> body)
    {
        bytes = std::move(body);
        message.body() = http::span_body<const char>::value_type(bytes->data(), bytes->size());
    }
};

// A string body whose reader appends the bytes as they come: the plain
// string body's reader first sizes the string, zero-filling a long answer
// only to write over it.
struct AppendedStringBody : http::string_body
{
    class reader
    {
    public:
        template <bool isRequest, class Fields>
        reader(http::header<isRequest, Fields>&, value_type& body) : m_body(body)
        {}

        // The announced length is reserved at once, so the appends in put need no further growth.
        // A chunked answer announces none, and its string grows as the pieces arrive.
        void init(const boost::optional<std::uint64_t>& length, beast::error_code& ec)
        {
            ec = {};
            if (!length)
                return;
            if (*length > m_body.max_size()) {
                ec = http::error::buffer_overflow;
                return;
            }
            m_body.reserve(static_cast<std::size_t>(*length));
        }

        template <class ConstBufferSequence>
        std::size_t put(const ConstBufferSequence& buffers, beast::error_code& ec)
        {
            const std::size_t extra = beast::buffer_bytes(buffers);
            // Compared by subtraction because the sum of both sizes could overflow.
            if (extra > m_body.max_size() - m_body.size()) {
                ec = http::error::buffer_overflow;
                return 0;
            }
            for (const auto buffer : beast::buffers_range_ref(buffers))
                m_body.append(static_cast<const char*>(buffer.data()), buffer.size());
            ec = {};
            // Returning the whole count tells the parser that these bytes are used up; a smaller
            // one would make it offer the rest again.
            return extra;
        }

        void finish(beast::error_code& ec) { ec = {}; }

    private:
        value_type& m_body;
    };
};
using BackendResponse = http::response<AppendedStringBody>;

// With head set, the body is left out but Content-Length still gives its size: a page of 500 bytes
// answers HEAD with a length of 500 and nothing after the header.
Response MakeResponse(http::status status, unsigned version, bool keepAlive, const std::string& type, std::string body,
                      bool head = false)
{
    Response response{ResponseMessage{status, version}, nullptr};
    response.message.set(http::field::server, "Orka-6300 Web");
    response.message.set(http::field::content_type, type);
    response.message.keep_alive(keepAlive);
    // Read before the body is moved into the response.
    const std::size_t size = body.size();
    if (!head)
        response.SetBody(std::make_shared<const std::string>(std::move(body)));
    response.message.content_length(size);
    return response;
}

// The reason phrase serves as the text: 404 sends "Not Found" and a newline, a length of 10.
Response Plain(http::status status, unsigned version, bool keepAlive)
{
    return MakeResponse(status, version, keepAlive, "text/plain; charset=utf-8",
                        std::string(http::obsolete_reason(status)) + "\n");
}

std::string Lower(beast::string_view text)
{
    std::string lower(text);
    // The parameter is an unsigned char because std::tolower is undefined for negative values,
    // which bytes from 0x80 up can be as plain char.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return lower;
}

// The fields that belong to one connection, not to the message.
template <class Fields>
std::set<std::string> HopByHop(const Fields& fields)
{
    std::set<std::string> names = {"connection",
                                   "keep-alive",
                                   "proxy-connection",
                                   "proxy-authenticate",
                                   "proxy-authorization",
                                   "te",
                                   "trailer",
                                   "transfer-encoding",
                                   "upgrade",
                                   "expect"};
    // The Connection field can name further fields for this hop: "close, X-Trace" adds "close" and
    // "x-trace". Names are kept in lower case, as CopyEndToEnd looks them up that way.
    for (const auto& token : http::token_list(fields[http::field::connection]))
        names.insert(Lower(token));
    return names;
}

// Uses insert, not set, so a field that occurs several times, such as Set-Cookie, is copied each
// time. Content-Length is copied too, and callers that send a body set the framing again
// afterwards.
template <class From, class To>
void CopyEndToEnd(const From& from, To& to)
{
    const std::set<std::string> skip = HopByHop(from);
    for (const auto& field : from)
        if (skip.count(Lower(field.name_string())) == 0)
            to.insert(field.name_string(), field.value());
}

// Matches "/PSIA" and "/PSIA/x" but not "/PSIAx", and is case-sensitive. The query must be cut off
// first, as Handle does.
bool IsProtocolPath(beast::string_view path) { return path == "/PSIA" || path.starts_with("/PSIA/"); }

bool SafeToRepeat(http::verb method) { return method == http::verb::get || method == http::verb::head; }

// The client went away; not a refusal.
bool ClientLeft(const beast::error_code& ec)
{
    // operation_aborted comes from this side's own close, stream_truncated from a peer that closed
    // without the TLS goodbye. BackendError applies the same test to the service's connection.
    return ec == asio::error::eof || ec == asio::error::connection_reset || ec == asio::error::operation_aborted ||
           ec == ssl::error::stream_truncated || ec == http::error::end_of_stream;
}

// Lives as long as a handler holds it: each asynchronous step captures shared_from_this(), and a
// step that starts no other lets the session end. Its steps run on the thread of its stream's
// executor, so its members need no lock; calls from other threads go through Run, Close or Evict.
class Session : public std::enable_shared_from_this<Session>
{
public:
    // The buffer may grow to the largest header plus 16 KiB of what follows it. Filling it is
    // reported as buffer_overflow, which OnReadError treats like a header that is too large.
    Session(tcp::socket socket, CServer::Impl& server)
        : m_stream(std::move(socket), server.tls.native_handle()),
          m_buffer(server.options.limits.headerBytes + 16 * 1024), m_server(server)
    {
        ++m_server.active;
    }
    // Also runs for connections refused by Admit, whose slot is still 0 and which were never
    // registered. Unregister locks the server's mutex, so the last reference to a session must not
    // be released while that mutex is held.
    ~Session()
    {
        m_server.slots.Release(m_slot);
        m_server.Unregister(this);
        --m_server.active;
    }

    void SetSlot(std::uint64_t slot) { m_slot = slot; }
    void SetClientAddress(std::string address) { m_clientAddress = std::move(address); }

    void Run()
    {
        // Admit runs on the acceptor's thread; this moves the session to its own before the stream
        // is used.
        asio::dispatch(m_stream.get_executor(), [self = shared_from_this()] { self->Handshake(); });
    }

    void Close()
    {
        asio::post(m_stream.get_executor(), [self = shared_from_this()] { self->CloseAll(); });
    }

    // Closed to make room, unless its request came in meanwhile.
    void Evict()
    {
        // m_working changes only on this thread, so the test cannot race with a request being
        // read: one that completes before this handler runs keeps the connection open.
        asio::post(m_stream.get_executor(), [self = shared_from_this()] {
            if (!self->m_working)
                self->CloseAll();
        });
    }

private:
    const Limits& limits() const { return m_server.options.limits; }
    beast::tcp_stream& Lowest() { return beast::get_lowest_layer(m_stream); }

    // Closing ends the pending operations with an error, and their handlers then let go of the
    // session. The service's stream is closed but not destroyed, as an operation pending on it
    // still refers to it.
    void CloseAll()
    {
        Lowest().close();
        if (m_backend)
            m_backend->close();
    }

    void Handshake()
    {
        Lowest().expires_after(m_server.slots.Scaled(limits().handshakeTimeout));
        m_stream.async_handshake([self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) {
                if (ec == beast::error::timeout)
                    ++self->m_server.counters.timedOut;
                else if (!ClientLeft(ec))
                    ++self->m_server.counters.handshakeFailed; // plain HTTP among them
                self->CloseAll();
                return;
            }
            self->WaitForRequest();
        });
    }

    // Each request starts here, after the handshake and after each answer sent on a kept
    // connection. Returning at once while the server stops starts no new operation, so the session
    // ends.
    void WaitForRequest()
    {
        if (m_server.stopping)
            return;
        m_working = false;
        m_server.slots.Waiting(m_slot);
        // A client may send its next request before the last answer. Those bytes are already here,
        // and waiting for more could last until the idle timeout.
        if (m_buffer.size() > 0) {
            ReadHeader();
            return;
        }
        Lowest().expires_after(
            m_server.slots.Scaled(m_requests == 0 ? limits().firstRequestTimeout : limits().idleTimeout));
        // Waits for the first bytes separately, so that idle time has its own limit and
        // readTimeout starts only when a request begins to arrive.
        m_stream.async_read_some(m_buffer.prepare(4096),
                                 [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                     if (ec) {
                                         // A client that never sends its first request holds a slot for nothing.
                                         if (ec == beast::error::timeout && self->m_requests == 0)
                                             ++self->m_server.counters.timedOut;
                                         self->CloseAll();
                                         return;
                                     }
                                     self->m_buffer.commit(n);
                                     self->ReadHeader();
                                 });
    }

    // A parser serves one message, so a new one is made each time. Bytes that arrive beyond the
    // header stay in m_buffer for ReadRest or the next request.
    void ReadHeader()
    {
        m_parser.emplace();
        m_parser->header_limit(std::uint32_t(limits().headerBytes));
        m_parser->body_limit(limits().bodyBytes);
        Lowest().expires_after(limits().readTimeout);
        http::async_read_header(m_stream, m_buffer, *m_parser,
                                [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                    if (ec) {
                                        self->OnReadError(ec);
                                        return;
                                    }
                                    self->ReadBody();
                                });
    }

    void ReadBody()
    {
        // The deadline set for the header covers the body too.
        const auto& header = m_parser->get();
        // Such a client holds its body back until it is told to go on; without this the read would
        // run into its deadline. A request already complete has no body to wait for.
        if (beast::iequals(header[http::field::expect], "100-continue") && !m_parser->is_done()) {
            // A member, because the write uses the bytes after this method has returned.
            m_continue = std::make_shared<std::string>("HTTP/1.1 100 Continue\r\n\r\n");
            asio::async_write(m_stream, asio::buffer(*m_continue),
                              [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                  if (ec) {
                                      self->CloseAll();
                                      return;
                                  }
                                  self->ReadRest();
                              });
            return;
        }
        ReadRest();
    }

    void ReadRest()
    {
        http::async_read(m_stream, m_buffer, *m_parser, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) {
                self->OnReadError(ec);
                return;
            }
            // Counted only when the body is complete too. From here until WaitForRequest the
            // connection is at work: Evict spares it, and the slot is marked to match.
            ++self->m_requests;
            self->m_working = true;
            self->m_server.slots.Working(self->m_slot);
            self->Handle(self->m_parser->release());
        });
    }

    // The answers sent here close the connection, since after a failed read nobody knows where the
    // next request would begin. They use version 11 because the request's own may not have been
    // read. A timeout gets no answer: it has already closed the stream.
    void OnReadError(beast::error_code ec)
    {
        Counters& counters = m_server.counters;
        if (ec == http::error::header_limit || ec == http::error::buffer_overflow) {
            ++counters.headerTooLarge;
            Send(Plain(http::status::request_header_fields_too_large, 11, false));
        } else if (ec == http::error::body_limit) {
            ++counters.bodyTooLarge;
            Send(Plain(http::status::payload_too_large, 11, false));
        } else if (ec == beast::error::timeout) {
            ++counters.timedOut;
            CloseAll();
        } else if (ClientLeft(ec)) {
            CloseAll();
        } else {
            ++counters.badRequest;
            Send(Plain(http::status::bad_request, 11, false));
        }
    }

    // The path is checked before the method: POST to an unknown path gets 404, POST to "/status"
    // gets 405. The query is cut off for the choice, so "/status?x=1" shows the page; without a
    // '?' find gives npos and the path is the whole target.
    void Handle(Request request)
    {
        const bool keep = request.keep_alive();
        const unsigned version = request.version();
        const beast::string_view target = request.target();
        const beast::string_view path = target.substr(0, target.find('?'));
        if (IsProtocolPath(path)) {
            Forward(std::move(request));
            return;
        }
        if (path != "/" && path != "/status") {
            Send(Plain(http::status::not_found, version, keep));
            return;
        }
        if (request.method() != http::verb::get && request.method() != http::verb::head) {
            Response response = Plain(http::status::method_not_allowed, version, keep);
            response.message.set(http::field::allow, "GET, HEAD");
            Send(std::move(response));
            return;
        }
        Send(MakeResponse(http::status::ok, version, keep, "text/html; charset=utf-8", m_server.StatusPage(),
                          request.method() == http::verb::head));
    }

    // The protocol service: one kept connection per client connection.
    void Forward(Request request)
    {
        // What Answer and FailForward need later is copied now, since the request is moved from
        // and gone by then.
        m_clientKeep = request.keep_alive();
        m_clientVersion = request.version();
        m_method = request.method();
        m_target = std::string(request.target());
        // Without this, a 304 meant for the client could be taken as confirming the previous
        // request's kept answer.
        m_kept.reset();
        const int port = m_server.options.protocolPort;
        // Checked before ConnectBackend casts it to 16 bits, where 65536 would become 0.
        if (port <= 0 || port > 65535) {
            FailForward(http::status::service_unavailable);
            return;
        }
        Request forward{request.method(), request.target(), 11};
        // Comes before the fields set below, so that these replace what the client sent under the
        // same names.
        CopyEndToEnd(request, forward);
        forward.set(http::field::host, "127.0.0.1:" + std::to_string(port));
        // The service keys its login delays by it; one a client sent is
        // replaced. The key tells the service it comes from here.
        forward.set("X-Forwarded-For", m_clientAddress);
        // Erased even when there is no key to set, so a client's own value is never passed on.
        forward.erase(Base::kForwardKeyHeader);
        if (!m_server.options.forwardKey.empty())
            forward.set(Base::kForwardKeyHeader, m_server.options.forwardKey);
        forward.keep_alive(true);
        // A read whose last answer is kept asks the service whether it still
        // stands; a client that sent its own tags gets the service's answer.
        if (m_method == http::verb::get && request[http::field::if_none_match].empty()) {
            m_kept = m_server.answers.Find(m_target);
            if (m_kept)
                forward.set(http::field::if_none_match, m_kept->tag);
        }
        forward.body() = std::move(request.body());
        // The client's Transfer-Encoding was not copied, so the framing is set anew from the body,
        // which has been read whole.
        forward.prepare_payload();
        // Held in the session because the write refers to it until it ends, and because a retry
        // sends it again.
        m_forward = std::move(forward);
        m_retried = false;
        // Finds a connection closed while idle before anything is sent on it. The service can
        // still close it just after this test; BackendError deals with that.
        if (m_backend && BackendClosed())
            DropBackend();
        if (m_backend)
            WriteBackend();
        else
            ConnectBackend();
    }

    // The service closed a kept connection while it lay idle.
    bool BackendClosed()
    {
        char byte;
        // Peeks without waiting and without taking the byte: 0 means the service has closed,
        // EAGAIN that the connection is open and quiet, another error that it is broken.
        const ssize_t n = ::recv(m_backend->socket().native_handle(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }

    void DropBackend()
    {
        if (m_backend)
            m_backend->close();
        m_backend.reset();
    }

    void ConnectBackend()
    {
        // Built on the client stream's executor, so its handlers run on the session's own thread.
        m_backend.emplace(m_stream.get_executor());
        // True until an answer has been read on this connection. A failure before that is no sign
        // of a connection that went stale while idle, so BackendError does not retry it.
        m_backendFresh = true;
        m_backend->expires_after(limits().backendTimeout);
        const tcp::endpoint endpoint(asio::ip::address_v4::loopback(),
                                     static_cast<unsigned short>(m_server.options.protocolPort));
        m_backend->async_connect(endpoint, [self = shared_from_this()](beast::error_code ec) {
            if (ec) {
                self->DropBackend();
                self->FailForward(http::status::bad_gateway);
                return;
            }
            beast::error_code ignored;
            self->m_backend->socket().set_option(tcp::no_delay(true), ignored);
            self->WriteBackend();
        });
    }

    void WriteBackend()
    {
        m_backend->expires_after(limits().backendTimeout);
        http::async_write(*m_backend, m_forward, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) {
                self->BackendError(ec, true);
                return;
            }
            self->ReadBackend();
        });
    }

    void ReadBackend()
    {
        // Replaced for each answer, so that got_some() in BackendError speaks of this answer and
        // not of an earlier one.
        m_backendParser.emplace();
        m_backendParser->header_limit(kBackendHeaderBytes);
        m_backendParser->body_limit(limits().responseBytes);
        // An answer to HEAD may give a Content-Length with no body after it; without skip the
        // parser would wait for those bytes until the timeout.
        if (m_method == http::verb::head)
            m_backendParser->skip(true);
        m_backendBuffer.clear();
        // A read takes at most the buffer's free room (512 bytes when it is
        // new): room for large reads keeps a long answer from costing one
        // read operation per half kilobyte.
        m_backendBuffer.reserve(kBackendReadBytes);
        m_backend->expires_after(limits().backendTimeout);
        http::async_read(*m_backend, m_backendBuffer, *m_backendParser,
                         [self = shared_from_this()](beast::error_code ec, std::size_t) {
                             if (ec) {
                                 self->BackendError(ec, false);
                                 return;
                             }
                             self->m_backendFresh = false;
                             self->Answer(self->m_backendParser->release());
                         });
    }

    // Decides between one retry and an error. On a kept connection, a GET that meets its end
    // before any answer byte is sent again, while a POST in the same place gets 502; a failed
    // write is repeated for either. On a new connection nothing is repeated. A timeout that is not
    // retried gives 504.
    void BackendError(beast::error_code ec, bool writing)
    {
        // Meaningful only for a failed read: during a write the parser is still the previous
        // answer's, or absent.
        const bool nothingCame = !m_backendParser || !m_backendParser->got_some();
        const bool stale = !m_backendFresh && (writing || (nothingCame && ClientLeft(ec)));
        DropBackend();
        // A kept connection the service had closed: once more on a new one,
        // when the request cannot have taken effect or may be repeated.
        if (stale && !m_retried && (writing || SafeToRepeat(m_method))) {
            m_retried = true;
            ConnectBackend();
            return;
        }
        FailForward(ec == beast::error::timeout ? http::status::gateway_timeout : http::status::bad_gateway);
    }

    // Ends only the forwarding: the client's connection stays open if it asked for that.
    void FailForward(http::status status)
    {
        ++m_server.counters.backendFailed;
        Send(Plain(status, m_clientVersion, m_clientKeep));
    }

    void Answer(BackendResponse answer)
    {
        // Done first, so that the repeated request below sees whether it needs a new connection.
        if (!answer.keep_alive())
            DropBackend();
        std::shared_ptr<const std::string> body;
        http::status status = answer.result();
        // With nothing kept, a 304 answers the client's own tag and is passed on as it is.
        const bool confirmed = m_kept && status == http::status::not_modified;
        if (confirmed) {
            if (answer[http::field::etag] != m_kept->tag) {
                // Not the kept answer's confirmation: asked once more, plainly.
                m_server.answers.Drop(m_target);
                // Keeps this from looping: with m_kept null and the tag erased, the next answer is
                // taken as it comes.
                m_kept.reset();
                m_forward.erase(http::field::if_none_match);
                if (m_backend)
                    WriteBackend();
                else
                    ConnectBackend();
                return;
            }
            // The client sent no tag and knows nothing of the question asked on its behalf, so it
            // gets a full 200 with the kept body.
            status = http::status::ok;
            body = m_kept->body;
        } else {
            body = std::make_shared<const std::string>(std::move(answer.body()));
            // Only a tagged 200 to a GET is kept, since later reads of the target are answered
            // with it. The body is shared by the cache and this response.
            if (m_method == http::verb::get && status == http::status::ok && answer.count(http::field::etag) != 0)
                m_server.answers.Keep(m_target, std::string(answer[http::field::etag]),
                                      std::string(answer[http::field::content_type]), body);
        }
        Response response{ResponseMessage{status, m_clientVersion}, nullptr};
        CopyEndToEnd(answer, response.message);
        if (confirmed && !m_kept->type.empty())
            response.message.set(http::field::content_type, m_kept->type);
        if (m_method == http::verb::head) {
            // Passes on the length the service gave, as there is no body here to measure.
            if (answer.has_content_length())
                response.message.set(http::field::content_length, answer[http::field::content_length]);
        } else {
            response.SetBody(std::move(body));
            // Replaces the copied Content-Length with that of the body really sent, which for a
            // confirmed answer is the kept one's and not the 304's.
            response.message.prepare_payload();
        }
        // Follows what the client asked for; whether the service keeps its own connection was
        // settled above.
        response.message.keep_alive(m_clientKeep);
        Send(std::move(response));
    }

    void Send(Response response)
    {
        // Held in the session until the write ends, because the write refers to the message and
        // the message to the bytes.
        m_response = std::move(response);
        Lowest().expires_after(limits().writeTimeout);
        http::async_write(m_stream, m_response.message, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) {
                self->CloseAll();
                return;
            }
            if (!self->m_response.message.keep_alive()) {
                self->Shutdown();
                return;
            }
            self->WaitForRequest();
        });
    }

    // Sends the TLS goodbye and closes whatever comes of it. The deadline bounds the wait for a
    // client that never answers it.
    void Shutdown()
    {
        Lowest().expires_after(limits().writeTimeout);
        m_stream.async_shutdown([self = shared_from_this()](beast::error_code, std::size_t) { self->CloseAll(); });
    }

    CTlsStream m_stream;
    beast::flat_buffer m_buffer;
    std::optional<http::request_parser<http::string_body>> m_parser;
    std::shared_ptr<std::string> m_continue;
    Response m_response;
    CServer::Impl& m_server;
    // 0 until Admit has been given a slot for the connection.
    std::uint64_t m_slot = 0;
    std::string m_clientAddress;
    std::uint64_t m_requests = 0;
    bool m_working = false; // a request read and not yet answered (this connection's thread)

    std::optional<beast::tcp_stream> m_backend;
    bool m_backendFresh = false;
    bool m_retried = false;
    Request m_forward;
    beast::flat_buffer m_backendBuffer;
    std::optional<http::response_parser<AppendedStringBody>> m_backendParser;
    bool m_clientKeep = false;
    unsigned m_clientVersion = 11;
    http::verb m_method = http::verb::get;
    std::string m_target;
    // The kept answer the request asked the service to confirm; null when none.
    std::shared_ptr<const CAnswerCache::Entry> m_kept;
};

} // namespace

std::string CServer::Impl::StatusPage() const
{
    const auto row = [](const char* name, std::uint64_t value) {
        return std::string("<tr><td>") + name + "</td><td>" + std::to_string(value) + "</td></tr>\n";
    };
    // Said where an administrator looks: every web client then shares one address's login delay.
    const std::string keyless = options.forwardKey.empty()
                                    ? "<p>Started without the forward key: the protocol service counts every web "
                                      "client as this server's own address.</p>\n"
                                    : std::string();
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Orka-6300 Web</title></head>\n"
           "<body><h1>Orka-6300 Web</h1>\n<p>Running.</p>\n" +
           keyless + "<table>\n" + row("Connections", std::uint64_t(std::max(0, active.load()))) +
           row("Refused", counters.Refused()) + row("Protocol service failures", counters.backendFailed) +
           "</table></body></html>\n";
}

// Keeps one accept pending and starts the next from its handler. The handler runs on the
// acceptor's context, the first one, while the new socket belongs to the target: with 4 threads,
// successive calls use contexts 0, 1, 2, 3, 0. A failed accept is passed over, and accepting goes
// on until the server stops.
void CServer::Impl::Accept()
{
    asio::io_context& target = *ios[nextContext++ % ios.size()];
    acceptor->async_accept(target, [this](beast::error_code ec, tcp::socket socket) {
        if (stopping || ec == asio::error::operation_aborted || !acceptor->is_open())
            return;
        if (!ec)
            Admit(std::move(socket));
        Accept();
    });
}

void CServer::Impl::Admit(tcp::socket socket)
{
    beast::error_code ignored;
    // If the client has already gone, this gives the unspecified IPv4 address rather than an
    // error; the session then fails at its handshake.
    asio::ip::address address = socket.remote_endpoint(ignored).address();
    // A listener for both families reports IPv4 clients as mapped IPv6 addresses. Unmapped, a
    // client has one spelling for the limit per address, and the IPv4 loopback is recognised as
    // loopback.
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        address = asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
    // An answer's last TLS record must not wait for the peer's delayed acknowledgement.
    socket.set_option(tcp::no_delay(true), ignored);
    auto session = std::make_shared<Session>(std::move(socket), *this);
    const std::weak_ptr<Session> weak = session;
    // The callback holds a weak reference, so the slots do not keep a finished session alive;
    // evicting one that is gone does nothing.
    const std::uint64_t slot = slots.Admit(address.to_string(), address.is_loopback(), [weak] {
        if (auto evicted = weak.lock())
            evicted->Evict();
    });
    counters.evicted = slots.Evicted();
    if (slot == 0) {
        // Every slot it may take is at work: closed with the session.
        ++counters.connectionCap;
        return;
    }
    // Both must be set before Run, after which the session belongs to its own thread.
    session->SetSlot(slot);
    session->SetClientAddress(address.to_string());
    // Admitted as the server stops: Stop has already closed the sessions it
    // knows, so this one is closed here, as it goes.
    if (!Register(session))
        return;
    session->Run();
}

// Testing stopping under the same lock as the insertion leaves no gap in which Stop could miss a
// session.
bool CServer::Impl::Register(const std::shared_ptr<Session>& session)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (stopping)
        return false;
    sessions.emplace(session.get(), session);
    return true;
}

// Does nothing for a session that was never registered, such as a refused one.
void CServer::Impl::Unregister(Session* session)
{
    std::lock_guard<std::mutex> lock(mutex);
    sessions.erase(session);
}

CServer::CServer(Options options) : m_impl(new Impl(std::move(options))) {}

CServer::~CServer() { Stop(); }

// Loads the certificate and key, binds the port, and only then starts the threads, so a failure
// returns false with the reason in error and leaves no thread running.
bool CServer::Start(std::string& error)
{
    Impl& d = *m_impl;
    beast::error_code ec;
    d.tls.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                      ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 | ssl::context::single_dh_use);
    SSL_CTX_set_min_proto_version(d.tls.native_handle(), TLS1_2_VERSION);
    // TLS 1.2 with forward secrecy and authenticated encryption only; TLS 1.3 keeps its own suites.
    SSL_CTX_set_cipher_list(d.tls.native_handle(), "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:"
                                                   "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384:"
                                                   "ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305");
    d.tls.use_certificate_chain_file(d.options.certificateFile, ec);
    if (!ec)
        d.tls.use_private_key_file(d.options.keyFile, ssl::context::pem, ec);
    // Each file can load well and the two still not belong together. OpenSSL reports that apart
    // from ec, so an error is put there to reach the common message below.
    if (!ec && SSL_CTX_check_private_key(d.tls.native_handle()) != 1)
        ec = asio::error::invalid_argument;
    if (ec) {
        error = "the certificate " + d.options.certificateFile + " and key " + d.options.keyFile +
                " cannot be used: " + ec.message();
        return false;
    }

    const auto address = asio::ip::make_address(d.options.address, ec);
    if (ec) {
        error = "bad address " + d.options.address;
        return false;
    }
    d.acceptor.emplace(*d.ios.front());
    tcp::acceptor& acceptor = *d.acceptor;
    // Closes first, so it can be called again for a second address. Each step runs only if those
    // before it succeeded, which leaves the first failure in ec.
    const auto listen = [&acceptor](const tcp::endpoint& endpoint, beast::error_code& ec) {
        beast::error_code ignored;
        acceptor.close(ignored);
        acceptor.open(endpoint.protocol(), ec);
        // Must be set before bind. It lets a socket bound to every IPv6 interface take IPv4
        // clients as well.
        if (!ec && endpoint.protocol() == tcp::v6())
            acceptor.set_option(asio::ip::v6_only(false), ec);
        // Lets the server bind again soon after a restart, while old connections on the port are
        // still winding down.
        if (!ec)
            acceptor.set_option(asio::socket_base::reuse_address(true), ec);
        if (!ec)
            acceptor.bind(endpoint, ec);
        if (!ec)
            acceptor.listen(asio::socket_base::max_listen_connections, ec);
    };
    listen(tcp::endpoint(address, d.options.port), ec);
    // Every interface on a machine without IPv6: every IPv4 one.
    if (ec == asio::error::address_family_not_supported && address.is_v6() && address.to_v6().is_unspecified())
        listen(tcp::endpoint(asio::ip::address_v4::any(), d.options.port), ec);
    if (ec) {
        error = ec.message();
        beast::error_code ignored;
        acceptor.close(ignored);
        return false;
    }
    // Asked of the socket, because with port 0 in the options the system picks one.
    d.port = acceptor.local_endpoint().port();
    for (auto& io : d.ios) {
        io->restart();
        // Must exist before run() is called: a context without work would return at once and leave
        // its connections unserved.
        d.work.push_back(asio::make_work_guard(*io));
    }
    // The first accept is started before the threads exist, so nothing else touches the acceptor
    // or nextContext yet.
    d.Accept();
    for (auto& io : d.ios)
        d.threads.emplace_back([&io = *io] { io.run(); });
    return true;
}

// Must not be called from one of the server's own threads, as it joins them. It does nothing when
// the server was not started or has already been stopped.
void CServer::Stop()
{
    Impl& d = *m_impl;
    if (d.threads.empty())
        return;
    {
        // Under the lock Register takes: a session is either closed below or never registered.
        std::lock_guard<std::mutex> lock(d.mutex);
        d.stopping = true;
    }
    // Closed on its own thread, where the accept handler uses it; closing it here could run
    // alongside that handler.
    asio::post(d.acceptor->get_executor(), [&d] {
        beast::error_code ignored;
        d.acceptor->close(ignored);
    });
    std::vector<std::shared_ptr<Session>> open;
    {
        std::lock_guard<std::mutex> lock(d.mutex);
        for (auto& entry : d.sessions)
            if (auto session = entry.second.lock())
                open.push_back(std::move(session));
    }
    // Released outside the lock: the last release unregisters.
    for (auto& session : open)
        session->Close();
    open.clear();
    // From here a context's run() returns as soon as its last operation has ended.
    d.work.clear();
    // Closed connections end their operations; give them a moment, then cut.
    for (int i = 0; i < 200 && !d.AllStopped(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (auto& io : d.ios)
        io->stop();
    for (std::thread& thread : d.threads)
        thread.join();
    // An empty list is how the next call, such as the destructor's, knows there is nothing left to
    // stop.
    d.threads.clear();
}

// 0 until Start has bound the port.
unsigned short CServer::Port() const { return m_impl->port; }

const Counters& CServer::GetCounters() const { return m_impl->counters; }

int CServer::ActiveConnections() const { return m_impl->active.load(); }

} // namespace WebServer
