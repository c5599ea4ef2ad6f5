#include "tests/support/RecordedClip.h"

#include "Base/TimeUtil.h"
#include "MediaCore/EngineControl.h"
#include "PreviewLogical/BasePreview.h"
#include "PreviewLogical/PreviewSim.h"
#include "VexNetSDK/VexSim.h"
#include "tests/support/FakeCamera.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace TestSupport {

CRecordedClip::CRecordedClip(bool withSound, int milliseconds)
{
    VexSim::Reset();
    VEX_Init();
    VexSim::Device d;
    d.name = "Cam";
    d.address = "127.0.0.72";
    d.password = "Sim.Pass1";
    d.serial = "SER-LOCAL";
    d.channels = 1;
    d.audioChannels = withSound ? 1 : 0;
    d.subWidth = 320;
    d.subHeight = 240;
    VexSim::AddDevice(d);
    VEX_DEVICEINFO_V30 info{};
    const int login = VEX_Login_V30("127.0.0.72", 8000, "admin", "Sim.Pass1", &info);
    MediaCore::Control::SetSavedPaths(folder.path().toStdString(), folder.path().toStdString());
    CFakeCamera camera(5, login, 1);
    struct Finished : PreviewLogical::CPreviewObserver
    {
        std::mutex mutex;
        std::string path;
        void Update(const PreviewLogical::PreviewStateInfo& info) override
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (info.state == 4)
                path = info.text;
        }
    } finished;
    PreviewLogical::CPreviewICamera preview;
    preview.RegisterObserver(&finished);
    preview.SetParam(&camera);
    preview.StartPreview(0, 1);
    begin = Base::TimeUtil::Now();
    preview.StartRecord();
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    preview.StopRecord();
    end = Base::TimeUtil::Now();
    preview.StopPreview();
    PreviewSim::WaitNotices();
    preview.SyncUnregisterObserver(&finished);
    path = finished.path;
    VexSim::Reset();
    PreviewSim::Reset();
}

} // namespace TestSupport
