#include "MultimediaComm/LocalFileSim.h"

#include "MediaCore/EngineControl.h"
#include "MediaCore/Notices.h"
#include "MultimediaComm/PlayLocalFileImpl.h"

namespace LocalFileSim {

namespace {
constexpr const char* kEngine = "LocalFile";
}

std::vector<Call> CallLog()
{
    std::vector<Call> out;
    for (const MediaCore::Control::Call& c : MediaCore::Control::CallLog(kEngine))
        out.push_back({c.function, c.arg});
    return out;
}

int CallCount(const std::string& function)
{
    return MediaCore::Control::CallCount(kEngine, function);
}

void FailNext(const std::string& function, int count, int kind, int code)
{
    MediaCore::Control::FailNext(kEngine, function, count, kind, code);
}

void Reset()
{
    MediaCore::Control::Reset();
    MediaCore::Control::UseCountingSoundSink(false);
}

void UseCountingSoundSink(bool on)
{
    MediaCore::Control::UseCountingSoundSink(on);
}

long long SoundSamples()
{
    return MediaCore::Control::SoundSamples();
}

void InjectNotice(MultimediaComm::CPlayLocalFile& player, MultimediaComm::StateType state)
{
    player.GetImpl().Notify(state);
}

void WaitNotices()
{
    MediaCore::WaitNoticesDelivered();
}

long long PicturesShown(const MultimediaComm::CPlayLocalFile& player)
{
    return player.GetImpl().player.Pictures();
}

long long PicturesPainted(const MultimediaComm::CPlayLocalFile& player)
{
    return player.GetImpl().surface.Painted();
}

} // namespace LocalFileSim
