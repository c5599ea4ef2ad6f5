// The media libraries load at their first use, not with the program; a
// release before that loads nothing, and without them every call fails as
// the library would.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "Base/Error.h"
#include "MediaCore/MediaError.h"
#include "MediaCore/MediaFile.h"
#include "MediaLibs/MediaLibs.h"
#include "tests/support/DamagedMediaLibrary.h"

namespace {

// Whether the process maps a file whose name starts with `library`.
bool Mapped(const std::string& library)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("/" + library) != std::string::npos)
            return true;
    return false;
}

TEST(MediaLibsTest, LoadedAtTheFirstUseNotBySomethingReleased)
{
    ASSERT_FALSE(MediaLibs::Loaded());
    ASSERT_FALSE(Mapped("libavutil.so"));
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    AVCodecContext* context = nullptr;
    MediaLibs::av_frame_free(&frame);
    MediaLibs::av_packet_free(&packet);
    MediaLibs::avcodec_free_context(&context);
    MediaLibs::sws_freeContext(nullptr);
    MediaLibs::av_free(nullptr);
    EXPECT_FALSE(MediaLibs::Loaded());
    EXPECT_FALSE(Mapped("libavutil.so"));
    EXPECT_FALSE(Mapped("libavcodec.so"));

    frame = MediaLibs::av_frame_alloc();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(MediaLibs::Loaded());
    for (const char* library : {"libavutil.so", "libswresample.so", "libswscale.so", "libavcodec.so", "libavformat.so"})
        EXPECT_TRUE(Mapped(library)) << library;
    MediaLibs::av_frame_free(&frame);
    EXPECT_EQ(frame, nullptr);
    const AVCodec* h264 = MediaLibs::avcodec_find_decoder(AV_CODEC_ID_H264);
    ASSERT_NE(h264, nullptr);
    context = MediaLibs::avcodec_alloc_context3(h264);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(MediaLibs::avcodec_open2(context, h264, nullptr), 0);
    MediaLibs::avcodec_free_context(&context);
    EXPECT_EQ(context, nullptr);
}

// A damaged libavcodec first on the search path: the load fails naming it,
// every call answers as a failure and a release does nothing; a file the
// engines cannot open is told as the libraries' fault, not the file's.
TEST(MediaLibsTest, WithoutALibraryEveryCallFails)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string name = "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR);
    const TestSupport::CDamagedMediaLibrary damaged(dir.path(), name);
    ASSERT_TRUE(damaged.Written());
    const std::string file = damaged.Path();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::string error;
            const bool untried = !MediaLibs::LoadFailed();
            const bool loaded = MediaLibs::Load(&error);
            AVPacket* packet = nullptr;
            MediaLibs::av_packet_free(&packet);
            const bool failed = !loaded && error.rfind(name + " could not be loaded: ", 0) == 0 &&
                                MediaLibs::av_frame_alloc() == nullptr &&
                                MediaLibs::avcodec_find_decoder(AV_CODEC_ID_H264) == nullptr &&
                                MediaLibs::av_new_packet(nullptr, 16) == AVERROR(ENOSYS) &&
                                MediaLibs::avio_closep(nullptr) == 0 && !MediaLibs::Loaded() && untried &&
                                MediaLibs::LoadFailed();
            MediaCore::CMediaFile media;
            const bool opened = media.Open(file);
            const Base::Error::ErrorCode told = Base::Error::GetLastError();
            std::fprintf(stderr, "loaded %d, error: %s; the file opened %d, told %d/%d\n", loaded, error.c_str(),
                         opened, told.kind, told.code);
            const bool toldRight =
                !opened && told.kind == MediaCore::kMediaErrorKind && told.code == MediaCore::kErrMediaLibs;
            // The child's exit unwinds nothing: its own folder goes here.
            dir.remove();
            std::exit(failed && toldRight ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "could not be loaded");
}

} // namespace
