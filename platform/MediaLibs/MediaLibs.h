#pragma once

// The media libraries (libavutil, libswresample, libswscale, libavcodec,
// libavformat) are loaded when a picture or a sound is first decoded,
// encoded or written, not when the program starts: with the libraries they
// need they are nearly half of the client's shared objects, whose mapping,
// relocation and initialisers a start would pay for nothing. Their functions
// are called through MediaLibs::<name> (the libraries' own names and
// arguments); the libraries' headers give the types.
//
// When a library cannot be loaded (the reason is logged once), every call
// fails as the library fails: null for a pointer, AVERROR(ENOSYS) for a
// number. A call that releases (a free, an unref, a close) never loads them:
// before they are loaded nothing of theirs exists to release.

#include <string>
#include <type_traits>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

// X(library, function, kind): every function called, by library; kind is
// Use (loads the libraries) or Release (does nothing before they are loaded).
#define ORKA_MEDIA_FUNCTIONS(X)                                                                                        \
    X(avutil, av_channel_layout_copy, Use)                                                                             \
    X(avutil, av_channel_layout_default, Use)                                                                          \
    X(avutil, av_dict_free, Release)                                                                                   \
    X(avutil, av_dict_get, Use)                                                                                        \
    X(avutil, av_dict_set, Use)                                                                                        \
    X(avutil, av_frame_alloc, Use)                                                                                     \
    X(avutil, av_frame_clone, Use)                                                                                     \
    X(avutil, av_frame_free, Release)                                                                                  \
    X(avutil, av_frame_get_buffer, Use)                                                                                \
    X(avutil, av_frame_make_writable, Use)                                                                             \
    X(avutil, av_frame_unref, Release)                                                                                 \
    X(avutil, av_free, Release)                                                                                        \
    X(avutil, av_log_set_level, Use)                                                                                   \
    X(avutil, av_malloc, Use)                                                                                          \
    X(avutil, av_mallocz, Use)                                                                                         \
    X(avutil, av_opt_set, Use)                                                                                         \
    X(avutil, av_pix_fmt_desc_get, Use)                                                                                \
    X(avutil, av_rescale_q, Use)                                                                                       \
    X(swresample, swr_alloc_set_opts2, Use)                                                                            \
    X(swresample, swr_convert, Use)                                                                                    \
    X(swresample, swr_free, Release)                                                                                   \
    X(swresample, swr_init, Use)                                                                                       \
    X(swscale, sws_freeContext, Release)                                                                               \
    X(swscale, sws_getCachedContext, Use)                                                                              \
    X(swscale, sws_getContext, Use)                                                                                    \
    X(swscale, sws_scale, Use)                                                                                         \
    X(avcodec, av_new_packet, Use)                                                                                     \
    X(avcodec, av_packet_alloc, Use)                                                                                   \
    X(avcodec, av_packet_free, Release)                                                                                \
    X(avcodec, av_packet_ref, Use)                                                                                     \
    X(avcodec, av_packet_rescale_ts, Use)                                                                              \
    X(avcodec, av_packet_unref, Release)                                                                               \
    X(avcodec, avcodec_alloc_context3, Use)                                                                            \
    X(avcodec, avcodec_find_decoder, Use)                                                                              \
    X(avcodec, avcodec_find_encoder, Use)                                                                              \
    X(avcodec, avcodec_find_encoder_by_name, Use)                                                                      \
    X(avcodec, avcodec_flush_buffers, Use)                                                                             \
    X(avcodec, avcodec_free_context, Release)                                                                          \
    X(avcodec, avcodec_open2, Use)                                                                                     \
    X(avcodec, avcodec_parameters_alloc, Use)                                                                          \
    X(avcodec, avcodec_parameters_copy, Use)                                                                           \
    X(avcodec, avcodec_parameters_free, Release)                                                                       \
    X(avcodec, avcodec_parameters_from_context, Use)                                                                   \
    X(avcodec, avcodec_parameters_to_context, Use)                                                                     \
    X(avcodec, avcodec_receive_frame, Use)                                                                             \
    X(avcodec, avcodec_receive_packet, Use)                                                                            \
    X(avcodec, avcodec_send_frame, Use)                                                                                \
    X(avcodec, avcodec_send_packet, Use)                                                                               \
    X(avformat, av_find_best_stream, Use)                                                                              \
    X(avformat, av_interleaved_write_frame, Use)                                                                       \
    X(avformat, av_read_frame, Use)                                                                                    \
    X(avformat, av_seek_frame, Use)                                                                                    \
    X(avformat, av_write_frame, Use)                                                                                   \
    X(avformat, av_write_trailer, Use)                                                                                 \
    X(avformat, avformat_alloc_output_context2, Use)                                                                   \
    X(avformat, avformat_close_input, Release)                                                                         \
    X(avformat, avformat_find_stream_info, Use)                                                                        \
    X(avformat, avformat_free_context, Release)                                                                        \
    X(avformat, avformat_new_stream, Use)                                                                              \
    X(avformat, avformat_open_input, Use)                                                                              \
    X(avformat, avformat_write_header, Use)                                                                            \
    X(avformat, avio_closep, Release)                                                                                  \
    X(avformat, avio_open, Use)

namespace MediaLibs {

// The functions' addresses, all set once the libraries are loaded.
struct Table
{
#define ORKA_MEDIA_SLOT(library, name, kind) decltype(&::name) name = nullptr;
    ORKA_MEDIA_FUNCTIONS(ORKA_MEDIA_SLOT)
#undef ORKA_MEDIA_SLOT
};

// Loads the libraries at the first call (on any thread, once); false when
// one is missing, with the reason in `error` when given.
bool Load(std::string* error = nullptr);
// Whether they are loaded, without loading them.
bool Loaded();
// Whether a load was tried and failed, without trying one: an engine's error
// then names the missing libraries, not the file or stream it worked on.
bool LoadFailed();

namespace detail {

enum class Kind
{
    Use,
    Release,
};

// The loaded table; null when the libraries are missing or, for a release,
// not loaded yet.
const Table* Get(Kind kind);

// What a call answers without the libraries: a release did its nothing; any
// other call fails as the library fails.
template <class R>
R Unavailable(Kind kind)
{
    if constexpr (std::is_void_v<R>)
        return;
    else if constexpr (std::is_pointer_v<R>)
        return nullptr;
    else {
        static_assert(std::is_integral_v<R>, "a media function answers a pointer, a number or nothing");
        return kind == Kind::Release ? R{} : static_cast<R>(AVERROR(ENOSYS));
    }
}

// Calls `function` (null: the libraries are not there) as the kind says.
template <class R, class... P, class... A>
R Call(Kind kind, R (*function)(P...), A&&... args)
{
    if (function == nullptr)
        return Unavailable<R>(kind);
    return function(std::forward<A>(args)...);
}

} // namespace detail

#define ORKA_MEDIA_WRAPPER(library, name, kind)                                                                        \
    template <class... A>                                                                                              \
    decltype(auto) name(A&&... args)                                                                                   \
    {                                                                                                                  \
        const Table* table = detail::Get(detail::Kind::kind);                                                          \
        return detail::Call(detail::Kind::kind, table == nullptr ? nullptr : table->name, std::forward<A>(args)...);   \
    }
ORKA_MEDIA_FUNCTIONS(ORKA_MEDIA_WRAPPER)
#undef ORKA_MEDIA_WRAPPER

} // namespace MediaLibs
