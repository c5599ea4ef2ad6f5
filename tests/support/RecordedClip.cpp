/*
 * Produces MP4 files for tests by running the real engine calls against a simulated device; all
 * the work happens in the two constructors, which return when the file is named or a wait has run
 * out. Both log in to a fresh one-channel device, point the saved paths into their temporary
 * folder and register a CSavedPath observer that catches the file's path from a notice. One
 * records a live preview, the other searches a prepared timeline, plays it and cuts a clip. Both
 * stop the engine, wait for outstanding notices and unregister the observer before its local
 * object goes away.
 */
#include "tests/support/RecordedClip.h"

#include "Base/TimeUtil.h"
#include "MediaCore/EngineControl.h"
#include "PreviewLogical/BasePreview.h"
#include "PlaybackLogical/BasePlayback.h"
#include "PlaybackLogical/PlaybackSim.h"
#include "PlaybackLogical/SearchFile.h"
#include "PreviewLogical/PreviewSim.h"
#include "VexNetSDK/VexSim.h"
#include "tests/support/FakeCamera.h"
#include "tests/support/MediaWait.h"
#include "tests/support/SimDeviceSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace TestSupport {

namespace {

// A fresh simulated network with one device of one channel, logged in.
int LoginOneChannelDevice(const char* address, const char* serial, bool withSound,
                          const std::vector<VexSim::RecordSegment>& records = {})
{
    // Wipes the simulated network, so devices added earlier are gone after this call.
    VexSim::Reset();
    VEX_Init();
    VexSim::Device d = SimDevice("Cam", address, 1);
    d.serial = serial;
    d.audioChannels = withSound ? 1 : 0;
    d.mainWidth = d.subWidth = 320;
    d.mainHeight = d.subHeight = 240;
    const int login = AddAndLogin(d);
    // The timeline is given by address, port and channel 1, after the device has been added.
    // Without records the device is left with none set here.
    if (!records.empty())
        VexSim::SetTimeline(address, d.port, 1, records);
    return login;
}

// An engine observer that keeps the path its notices name when `take` finds one.
template <class Observer, class Notice>
class CSavedPath : public Observer
{
public:
    // take returns a pointer into the notice, or null to ignore it.
    explicit CSavedPath(std::function<const std::string*(const Notice&)> take) : m_take(std::move(take)) {}
    void Update(const Notice& notice) override
    {
        if (const std::string* path = m_take(notice)) {
            // Lets a notice arrive on one thread while Path is polled on another. The text is
            // copied, since the pointer is good only as long as the notice.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_path = *path;
        }
    }
    std::string Path()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_path;
    }

private:
    std::function<const std::string*(const Notice&)> m_take;
    std::mutex m_mutex;
    std::string m_path;
};

} // namespace

CRecordedClip::CRecordedClip(bool withSound, int milliseconds)
{
    const int login = LoginOneChannelDevice("127.0.0.72", "SER-LOCAL", withSound);
    MediaCore::Control::SetSavedPaths(folder.path().toStdString(), folder.path().toStdString());
    CFakeCamera camera(5, login, 1);
    // A notice with state 4 carries the path in its text; other states give null and leave the
    // path empty, which the wait below reads as not finished.
    CSavedPath<PreviewLogical::CPreviewObserver, PreviewLogical::PreviewStateInfo> finished(
        [](const PreviewLogical::PreviewStateInfo& info) { return info.state == 4 ? &info.text : nullptr; });
    PreviewLogical::CPreviewICamera preview;
    preview.RegisterObserver(&finished);
    preview.SetParam(&camera);
    preview.StartPreview(0, 1);
    begin = Base::TimeUtil::Now();
    preview.StartRecord();
    // The file opens at the first key frame the preview delivers (later on a
    // loaded machine): the clip's time counts from there.
    const auto fileOpened = [this] {
        // An iterator runs through the folder once, so each poll makes a new one. Subdirectories
        // are searched too, and a file of size 0 doesn't count as opened yet.
        QDirIterator files(folder.path(), {"*.mp4"}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext())
            if (QFileInfo(files.next()).size() > 0)
                return true;
        return false;
    };
    WaitFor(fileOpened, 60000);
    opened = Base::TimeUtil::Now();
    // Counted from the opened file, so a slow first key frame doesn't shorten the clip: 4200 gives
    // about 4.2 seconds of recording.
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    preview.StopRecord();
    end = Base::TimeUtil::Now();
    // Finished once the file is closed and named in the preview's notice.
    WaitFor([&finished] { return !finished.Path().empty(); }, 60000);
    preview.StopPreview();
    // Notices still on their way must be delivered before the observer is unregistered and the
    // path is read.
    PreviewSim::WaitNotices();
    preview.SyncUnregisterObserver(&finished);
    path = finished.Path();
    VexSim::Reset();
    PreviewSim::Reset();
}

CPlaybackClip::CPlaybackClip(bool withSound, int seconds)
{
    // The record lies an hour in the past and is 4 seconds longer than the clip: for 3 seconds it
    // runs from begin to begin + 7, which leaves room for a cut that starts late.
    const long long begin = Base::TimeUtil::Now() - 3600;
    const int login = LoginOneChannelDevice("127.0.0.74", "SER-CLIP", withSound,
                                            {{begin, begin + seconds + 4, VEX_RECORD_TIMED, -1}});
    VexSim::SetRecordCache((folder.path() + "/cache").toStdString(), 256ULL << 20);
    MediaCore::Control::SetSavedPaths((folder.path() + "/video").toStdString(),
                                      (folder.path() + "/picture").toStdString());
    CFakeCamera camera(41, login, 1);

    struct Found : PlaybackLogical::CSearchObserver
    {
        // -1 means the search is still running. Atomic, as the notice may come on another thread
        // than the one waiting.
        std::atomic<int> end{-1};
        void Update(const PlaybackLogical::SearchNotice& n) override
        {
            if (n.state != 0)
                end = n.state;
        }
    } found;
    CSavedPath<PlaybackLogical::CPlaybackObserver, PlaybackLogical::PlaybackNotice> saved(
        [](const PlaybackLogical::PlaybackNotice& n) { return n.type == 21 ? &n.fileName : nullptr; });
    PlaybackLogical::CSearchFileCamera search;
    search.RegisterObserver(&found);
    std::vector<PlaybackLogical::CPlaybackFile*> files;
    // The search reaches 10 seconds past the clip's range on both sides. If it doesn't start or
    // doesn't end within 20 seconds, files stays empty and the playback below is skipped.
    if (search.SearchRecordFiles(&camera, begin - 10, begin + seconds + 10, 255, PlaybackLogical::LockedType::ALL,
                                 false, std::string()) &&
        WaitFor([&] { return found.end >= 0; }, 20000))
        search.GetFiles(files);
    PlaybackSim::WaitNotices();
    search.SyncUnregisterObserver(&found);
    {
        // The block destroys the playback object before the path is read and the simulated network
        // is reset.
        PlaybackLogical::CPlaybackCamera playback;
        playback.RegisterObserver(&saved);
        // Each step runs only if the one before it succeeded. Cutting starts once the playback
        // time has reached begin, so playback is then inside the record.
        if (!files.empty() && playback.SetParams(0, &camera, files) && playback.StartSequencePlayback(begin, false) &&
            WaitFor([&] { return playback.GetOSDTime() >= begin; }, 20000) && playback.StartClips()) {
            // The length is measured in playback time, not on the clock: starting at begin + 1, a
            // 3-second clip is stopped once begin + 4 is reached, however slowly the machine
            // plays.
            const long long from = playback.GetOSDTime();
            WaitFor([&] { return playback.GetOSDTime() >= from + seconds; }, 20000);
            playback.StopClips();
        }
        // Also runs when a step above failed. The wait after it lets the type 21 notice with the
        // file name arrive while the observer is still registered.
        playback.StopPlayback(false);
        PlaybackSim::WaitNotices();
        playback.SyncUnregisterObserver(&saved);
    }
    path = saved.Path();
    VexSim::Reset();
}

} // namespace TestSupport
