#pragma once

// A stream layer under TLS that keeps what is written until the stream reads,
// is flushed, or holds a fair amount. TLS writes one record (16 KiB) at a
// time; a long answer then leaves in a few large writes instead of one system
// call, and one wake-up of the peer, per record.

#include <boost/asio/async_result.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/compose.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/error.hpp>

#include <cstddef>
#include <utility>
#include <vector>

namespace WebServer {

template <class Next>
class CWriteBuffer
{
public:
    using next_layer_type = Next;
    using lowest_layer_type = typename Next::socket_type;
    using executor_type = typename Next::executor_type;

    // Written out once this much is held.
    static constexpr std::size_t kFlushBytes = 512 * 1024;
    // Room for what one write adds past kFlushBytes: a TLS record and more.
    static constexpr std::size_t kOverBytes = 32 * 1024;

    template <class... Args>
    explicit CWriteBuffer(Args&&... args) : m_next(std::forward<Args>(args)...)
    {}

    executor_type get_executor() noexcept { return m_next.get_executor(); }
    Next& next_layer() noexcept { return m_next; }
    lowest_layer_type& lowest_layer() noexcept { return m_next.socket(); }
    const lowest_layer_type& lowest_layer() const noexcept { return m_next.socket(); }

    // Takes all of buffers; writes out when the held bytes reach kFlushBytes.
    template <class ConstBuffers, class Handler>
    auto async_write_some(const ConstBuffers& buffers, Handler&& handler)
    {
        return boost::asio::async_compose<Handler, void(boost::beast::error_code, std::size_t)>(
            WriteOp<ConstBuffers>{*this, buffers}, handler, *this);
    }

    // Writes out what is held first: the peer may wait for it before it sends.
    template <class MutableBuffers, class Handler>
    auto async_read_some(const MutableBuffers& buffers, Handler&& handler)
    {
        return boost::asio::async_compose<Handler, void(boost::beast::error_code, std::size_t)>(
            ReadOp<MutableBuffers>{*this, buffers}, handler, *this);
    }

    template <class Handler>
    auto async_flush(Handler&& handler)
    {
        return boost::asio::async_compose<Handler, void(boost::beast::error_code)>(FlushOp{*this}, handler, *this);
    }

private:
    enum class Step
    {
        Start,
        Flushed,
        Done
    };

    template <class ConstBuffers>
    struct WriteOp
    {
        CWriteBuffer& s;
        ConstBuffers buffers;
        std::size_t size = 0;
        Step step = Step::Start;

        template <class Self>
        void operator()(Self& self, boost::beast::error_code ec = {}, std::size_t = 0)
        {
            switch (step) {
            case Step::Start: {
                // Made once and kept for the connection's later answers: a new
                // buffer each time costs a copy at each growth and fresh pages.
                if (s.m_held.capacity() < kFlushBytes + kOverBytes)
                    s.m_held.reserve(kFlushBytes + kOverBytes);
                for (auto it = boost::asio::buffer_sequence_begin(buffers);
                     it != boost::asio::buffer_sequence_end(buffers); ++it) {
                    const boost::asio::const_buffer piece(*it);
                    const char* data = static_cast<const char*>(piece.data());
                    s.m_held.insert(s.m_held.end(), data, data + piece.size());
                    size += piece.size();
                }
                if (s.m_held.size() >= kFlushBytes) {
                    step = Step::Flushed;
                    boost::asio::async_write(s.m_next, boost::asio::buffer(s.m_held), std::move(self));
                    return;
                }
                // Completes later, never inside the call that started it.
                step = Step::Done;
                boost::asio::post(s.get_executor(), std::move(self));
                return;
            }
            case Step::Flushed:
                s.m_held.clear();
                self.complete(ec, ec ? 0 : size);
                return;
            case Step::Done:
                self.complete({}, size);
                return;
            }
        }
    };

    template <class MutableBuffers>
    struct ReadOp
    {
        CWriteBuffer& s;
        MutableBuffers buffers;
        Step step = Step::Start;

        template <class Self>
        void operator()(Self& self, boost::beast::error_code ec = {}, std::size_t n = 0)
        {
            switch (step) {
            case Step::Start:
                if (!s.m_held.empty()) {
                    step = Step::Flushed;
                    boost::asio::async_write(s.m_next, boost::asio::buffer(s.m_held), std::move(self));
                    return;
                }
                step = Step::Done;
                s.m_next.async_read_some(buffers, std::move(self));
                return;
            case Step::Flushed:
                s.m_held.clear();
                if (ec) {
                    self.complete(ec, 0);
                    return;
                }
                step = Step::Done;
                s.m_next.async_read_some(buffers, std::move(self));
                return;
            case Step::Done:
                self.complete(ec, n);
                return;
            }
        }
    };

    struct FlushOp
    {
        CWriteBuffer& s;
        Step step = Step::Start;

        template <class Self>
        void operator()(Self& self, boost::beast::error_code ec = {}, std::size_t = 0)
        {
            switch (step) {
            case Step::Start:
                step = Step::Done;
                if (s.m_held.empty()) {
                    boost::asio::post(s.get_executor(), std::move(self));
                    return;
                }
                boost::asio::async_write(s.m_next, boost::asio::buffer(s.m_held), std::move(self));
                return;
            case Step::Flushed:
            case Step::Done:
                s.m_held.clear();
                self.complete(ec);
                return;
            }
        }
    };

    Next m_next;
    std::vector<char> m_held;
};

} // namespace WebServer
