/*
 * Runs OpenSSL against memory instead of a socket: a custom BIO hands it received ciphertext from
 * m_in and collects what it produces in m_out. The header's asynchronous operation calls Perform
 * for a handshake, read or shutdown, writes out m_out, and on NeedsInput reads from TCP into
 * InputRoom before trying the same step again. Written data takes another path: Encrypt has turned
 * it into records before the operation starts. Output buffers circulate through a small pool per
 * thread, so ReserveOutput and ReleaseOutput frame each write.
 */
#include "WebServer/TlsStream.h"

#include <openssl/bio.h>
#include <openssl/err.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace WebServer {

namespace {

// What one read from the socket may bring: a TLS record and its header.
constexpr std::size_t kReadBytes = 17 * 1024;

// The output buffers a thread keeps for its connections' next writes.
constexpr std::size_t kKeptBuffers = 4;

std::vector<std::vector<char>>& FreeOutputs()
{
    thread_local std::vector<std::vector<char>> buffers;
    return buffers;
}

} // namespace

// If OpenSSL cannot allocate, m_ssl stays null and the object still exists; Perform and Encrypt
// then answer bad_descriptor.
CTlsStream::CTlsStream(boost::asio::ip::tcp::socket socket, SSL_CTX* context)
    : m_next(std::move(socket)), m_ssl(SSL_new(context))
{
    if (m_ssl == nullptr)
        return;
    // An idle connection keeps no record buffers.
    SSL_set_mode(m_ssl, SSL_MODE_RELEASE_BUFFERS);
    BIO* bio = BIO_new(BioMethod());
    if (bio == nullptr) {
        SSL_free(m_ssl);
        m_ssl = nullptr;
        return;
    }
    // The BIO keeps this raw pointer for its callbacks, so the stream must stay at one address.
    // OpenSSL refuses reads and writes on a BIO until its init flag is set.
    BIO_set_data(bio, this);
    BIO_set_init(bio, 1);
    SSL_set_bio(m_ssl, bio, bio); // the one reference goes to the connection
    SSL_set_accept_state(m_ssl);
}

CTlsStream::~CTlsStream() { SSL_free(m_ssl); }

BIO_METHOD* CTlsStream::BioMethod()
{
    // One method table serves every connection; initialization of a local static is thread-safe.
    static BIO_METHOD* const method = [] {
        BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "web server connection");
        BIO_meth_set_write(m, &CTlsStream::BioWrite);
        BIO_meth_set_read(m, &CTlsStream::BioRead);
        BIO_meth_set_ctrl(m, &CTlsStream::BioControl);
        return m;
    }();
    return method;
}

int CTlsStream::BioWrite(BIO* bio, const char* data, int size)
{
    auto* self = static_cast<CTlsStream*>(BIO_get_data(bio));
    BIO_clear_retry_flags(bio);
    if (size <= 0)
        return 0;
    // Memory takes everything offered, so OpenSSL is never told to retry a write, and Perform need
    // only wait for input.
    self->ReserveOutput(std::size_t(size));
    self->m_out.insert(self->m_out.end(), data, data + size);
    return size;
}

int CTlsStream::BioRead(BIO* bio, char* data, int size)
{
    auto* self = static_cast<CTlsStream*>(BIO_get_data(bio));
    BIO_clear_retry_flags(bio);
    const std::size_t held = self->m_inEnd - self->m_inBegin;
    if (held == 0) {
        // Empty input means "not yet", not the end: without the retry flag SSL_get_error would not
        // report SSL_ERROR_WANT_READ.
        BIO_set_retry_read(bio);
        return -1;
    }
    const std::size_t taken = std::min<std::size_t>(held, std::size_t(std::max(0, size)));
    std::memcpy(data, self->m_in.data() + self->m_inBegin, taken);
    self->m_inBegin += taken;
    return int(taken);
}

long CTlsStream::BioControl(BIO* bio, int command, long, void*)
{
    auto* self = static_cast<CTlsStream*>(BIO_get_data(bio));
    switch (command) {
    // OpenSSL flushes during the handshake and takes anything but success as a stop.
    case BIO_CTRL_FLUSH:
        return 1;
    case BIO_CTRL_PENDING:
        return self != nullptr ? long(self->m_inEnd - self->m_inBegin) : 0;
    default:
        return 0;
    }
}

void CTlsStream::ReserveOutput(std::size_t plaintext)
{
    if (m_out.capacity() == 0 && !FreeOutputs().empty()) {
        m_out.swap(FreeOutputs().back());
        FreeOutputs().pop_back();
    }
    // A record adds its header, type and tag (under 64 bytes) to at most 16 KiB.
    const std::size_t needed = m_out.size() + plaintext + plaintext / 256 + 64;
    // For 512 KiB of plaintext the allowance is 2048 + 64 bytes: 64 for each of 32 full records,
    // and 64 more for a partial one. Doubling keeps repeated small appends from reallocating each
    // time.
    if (m_out.capacity() < needed)
        m_out.reserve(std::max(needed, 2 * m_out.capacity()));
}

void CTlsStream::ReleaseOutput()
{
    m_out.clear();
    if (m_out.capacity() == 0)
        return;
    if (FreeOutputs().size() < kKeptBuffers)
        FreeOutputs().push_back(std::move(m_out));
    // When the pool is full, this assignment is what frees the memory.
    m_out = std::vector<char>();
}

boost::asio::mutable_buffer CTlsStream::InputRoom()
{
    if (m_inBegin == m_inEnd) {
        m_inBegin = 0;
        m_inEnd = 0;
    } else if (m_inBegin > 0) {
        // Unread bytes slide to the front: with begin 100 and end 300, 200 bytes move to 0 and the
        // room starts at 200.
        std::memmove(m_in.data(), m_in.data() + m_inBegin, m_inEnd - m_inBegin);
        m_inEnd -= m_inBegin;
        m_inBegin = 0;
    }
    if (m_in.size() < m_inEnd + kReadBytes)
        m_in.resize(m_inEnd + kReadBytes);
    return boost::asio::buffer(m_in.data() + m_inEnd, m_in.size() - m_inEnd);
}

boost::beast::error_code CTlsStream::LastError(int result)
{
    // SSL_get_error looks at the error queue, so it must run before the queue is emptied.
    const int error = SSL_get_error(m_ssl, result);
    const unsigned long queued = ERR_get_error();
    ERR_clear_error();
    if (error == SSL_ERROR_ZERO_RETURN)
        return boost::asio::error::eof; // the peer's closing alert
    if (queued != 0)
        return boost::beast::error_code(int(queued), boost::asio::error::get_ssl_category());
    return boost::asio::ssl::error::unexpected_result;
}

bool CTlsStream::Encrypt(const void* data, std::size_t size, boost::beast::error_code& ec)
{
    if (m_ssl == nullptr) {
        ec = boost::asio::error::bad_descriptor;
        return false;
    }
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        // The error queue belongs to the thread, not the connection; a stale entry would make this
        // call's result look like a failure.
        ERR_clear_error();
        const int chunk = int(std::min<std::size_t>(size, INT_MAX));
        const int written = SSL_write(m_ssl, at, chunk);
        if (written <= 0) {
            ec = LastError(written);
            return false;
        }
        at += written;
        size -= std::size_t(written);
    }
    return true;
}

// Output may be waiting in m_out whatever the outcome, so the caller sends it before reading;
// otherwise both sides could wait for each other.
CTlsStream::Outcome CTlsStream::Perform(Step step, void* data, std::size_t size, std::size_t& bytes,
                                        boost::beast::error_code& ec)
{
    bytes = 0;
    if (m_ssl == nullptr) {
        ec = boost::asio::error::bad_descriptor;
        return Outcome::Failed;
    }
    ERR_clear_error();
    int result = 0;
    switch (step) {
    case Step::Handshake:
        result = SSL_do_handshake(m_ssl);
        if (result == 1)
            return Outcome::Done;
        break;
    case Step::Read:
        if (size == 0)
            return Outcome::Done;
        result = SSL_read(m_ssl, data, int(std::min<std::size_t>(size, INT_MAX)));
        if (result > 0) {
            bytes = std::size_t(result);
            return Outcome::Done;
        }
        break;
    case Step::Shutdown:
        result = SSL_shutdown(m_ssl);
        if (result == 1)
            return Outcome::Done;
        if (result == 0)
            return Outcome::NeedsInput; // the alert went out; the peer's is awaited
        break;
    case Step::Write:
        return Outcome::Done;
    }
    const int error = SSL_get_error(m_ssl, result);
    if (error == SSL_ERROR_WANT_READ) {
        ERR_clear_error();
        return Outcome::NeedsInput;
    }
    // The queue is still intact here, as LastError needs it.
    ec = LastError(result);
    return Outcome::Failed;
}

} // namespace WebServer
