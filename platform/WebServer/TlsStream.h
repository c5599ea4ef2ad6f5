#pragma once

// The TLS layer of a web server connection: OpenSSL over the connection's TCP
// stream, through buffers of the connection's own. What is written is
// encrypted whole into one buffer and leaves in one write: an answer's bytes
// (a kept answer shared by every read that sends it) are only read by the
// encryption, and a long answer costs one system call and a few wake-ups of
// the peer instead of one of each a TLS record (16 KiB). Time-outs are the
// TCP stream's (expires_after on next_layer()).

#include <boost/asio/buffer.hpp>
#include <boost/asio/compose.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/tcp_stream.hpp>

#include <openssl/ssl.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace WebServer {

class CTlsStream
{
public:
    using next_layer_type = boost::beast::tcp_stream;
    using executor_type = next_layer_type::executor_type;

    // Plaintext taken by one write at most: bounds the buffer a connection keeps.
    static constexpr std::size_t kWriteBytes = 512 * 1024;

    // The server side of a connection, with the context's settings.
    CTlsStream(boost::asio::ip::tcp::socket socket, SSL_CTX* context);
    ~CTlsStream();
    CTlsStream(const CTlsStream&) = delete;
    CTlsStream& operator=(const CTlsStream&) = delete;

    executor_type get_executor() noexcept { return m_next.get_executor(); }
    next_layer_type& next_layer() noexcept { return m_next; }

    template <class Handler>
    auto async_handshake(Handler&& handler)
    {
        return Run(Step::Handshake, nullptr, 0, std::forward<Handler>(handler));
    }

    template <class MutableBuffers, class Handler>
    auto async_read_some(const MutableBuffers& buffers, Handler&& handler)
    {
        const boost::asio::mutable_buffer first =
            boost::asio::buffer_sequence_begin(buffers) == boost::asio::buffer_sequence_end(buffers)
                ? boost::asio::mutable_buffer()
                : boost::asio::mutable_buffer(*boost::asio::buffer_sequence_begin(buffers));
        return Run(Step::Read, first.data(), first.size(), std::forward<Handler>(handler));
    }

    // Encrypts all of `buffers` (up to kWriteBytes) and writes it out.
    template <class ConstBuffers, class Handler>
    auto async_write_some(const ConstBuffers& buffers, Handler&& handler)
    {
        std::size_t total = 0;
        for (auto it = boost::asio::buffer_sequence_begin(buffers); it != boost::asio::buffer_sequence_end(buffers);
             ++it)
            total += boost::asio::const_buffer(*it).size();
        ReserveOutput(std::min(total, kWriteBytes));
        std::size_t taken = 0;
        boost::beast::error_code ec;
        for (auto it = boost::asio::buffer_sequence_begin(buffers);
             it != boost::asio::buffer_sequence_end(buffers) && taken < kWriteBytes && !ec; ++it) {
            const boost::asio::const_buffer piece(*it);
            const std::size_t size = std::min(piece.size(), kWriteBytes - taken);
            if (size > 0 && Encrypt(piece.data(), size, ec))
                taken += size;
        }
        return Run(Step::Write, nullptr, taken, std::forward<Handler>(handler), ec);
    }

    // Sends the closing alert and waits for the peer's (or its end).
    template <class Handler>
    auto async_shutdown(Handler&& handler)
    {
        return Run(Step::Shutdown, nullptr, 0, std::forward<Handler>(handler));
    }

private:
    enum class Step
    {
        Handshake,
        Read,
        Write,
        Shutdown
    };
    enum class Outcome
    {
        Done,       // `bytes` (a read's) or the step finished
        NeedsInput, // more from the peer first
        Failed,     // `ec` says why
    };

    // One go of OpenSSL for the step; what is to be written meanwhile waits in m_out.
    Outcome Perform(Step step, void* data, std::size_t size, std::size_t& bytes, boost::beast::error_code& ec);
    bool Encrypt(const void* data, std::size_t size, boost::beast::error_code& ec);
    boost::beast::error_code LastError(int result);
    // Room for a read from the socket, after the input not yet taken.
    boost::asio::mutable_buffer InputRoom();
    // Room in the output buffer for this much plaintext encrypted, so that
    // it does not grow record by record.
    void ReserveOutput(std::size_t plaintext);
    // The output buffer goes back to its thread's few once written: the
    // connections of a thread write one at a time, so that a thousand idle
    // connections keep no answer-sized buffers.
    void ReleaseOutput();
    void InputCame(std::size_t bytes) { m_inEnd += bytes; }

    static int BioWrite(BIO* bio, const char* data, int size);
    static int BioRead(BIO* bio, char* data, int size);
    static long BioControl(BIO* bio, int command, long number, void* pointer);
    static BIO_METHOD* BioMethod();

    template <class Handler>
    auto Run(Step step, void* data, std::size_t size, Handler&& handler, boost::beast::error_code early = {})
    {
        return boost::asio::async_compose<Handler, void(boost::beast::error_code, std::size_t)>(
            Op(*this, step, data, size, early), handler, *this);
    }

    struct Op
    {
        Op(CTlsStream& stream, Step what, void* buffer, std::size_t bytesOrRoom, boost::beast::error_code failed)
            : s(stream), step(what), data(buffer), size(bytesOrRoom), early(failed)
        {}

        CTlsStream& s;
        Step step;
        void* data;
        std::size_t size; // a read's room; a write's plaintext bytes, already encrypted
        boost::beast::error_code early;
        enum class State
        {
            Start,
            Flushed,
            ReadIn,
            Complete
        } state = State::Start;
        bool suspended = false; // a step finished inside the call that started it completes later
        bool finished = false;  // the step is done; the output left is being written
        std::size_t bytes = 0;
        boost::beast::error_code result;

        template <class Self>
        void operator()(Self& self, boost::beast::error_code ec = {}, std::size_t n = 0)
        {
            switch (state) {
            case State::Start:
                if (early) {
                    s.ReleaseOutput();
                    return Finish(self, early, 0);
                }
                break;
            case State::Flushed:
                suspended = true;
                s.ReleaseOutput();
                if (ec)
                    return self.complete(ec, 0);
                if (finished)
                    return self.complete(result, bytes);
                break;
            case State::ReadIn:
                suspended = true;
                if (ec) {
                    // The connection ended in the middle of a record or without the closing alert.
                    if (ec == boost::asio::error::eof)
                        ec = boost::asio::ssl::error::stream_truncated;
                    return self.complete(ec, 0);
                }
                s.InputCame(n);
                break;
            case State::Complete:
                return self.complete(result, bytes);
            }
            for (;;) {
                if (step == Step::Write) {
                    finished = true;
                    bytes = size;
                } else {
                    boost::beast::error_code stepError;
                    const Outcome outcome = s.Perform(step, data, size, bytes, stepError);
                    if (outcome == Outcome::Failed) {
                        s.ReleaseOutput(); // an alert does not matter to a peer that is dropped
                        return Finish(self, stepError, 0);
                    }
                    finished = outcome == Outcome::Done;
                }
                if (!s.m_out.empty()) {
                    state = State::Flushed;
                    boost::asio::async_write(s.m_next, boost::asio::buffer(s.m_out), std::move(self));
                    return;
                }
                if (finished)
                    return Finish(self, {}, bytes);
                state = State::ReadIn;
                s.m_next.async_read_some(s.InputRoom(), std::move(self));
                return;
            }
        }

        template <class Self>
        void Finish(Self& self, boost::beast::error_code ec, std::size_t n)
        {
            if (suspended)
                return self.complete(ec, n);
            // Never inside the call that started it.
            result = ec;
            bytes = n;
            state = State::Complete;
            boost::asio::post(s.get_executor(), std::move(self));
        }
    };

    next_layer_type m_next;
    SSL* m_ssl = nullptr;
    // Received and not yet taken by OpenSSL: [m_inBegin, m_inEnd) of m_in.
    std::vector<char> m_in;
    std::size_t m_inBegin = 0;
    std::size_t m_inEnd = 0;
    // Made by OpenSSL, to be written; taken from the thread's buffers when needed.
    std::vector<char> m_out;
};

} // namespace WebServer
