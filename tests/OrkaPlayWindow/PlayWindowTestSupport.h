#pragma once

// What the play windows' tests share on the demo installation: the suite's
// session, the camera source, the demo recorder's cameras, a full playback
// menu, waiting for notices, the engines' PTZ calls and the notices shown.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QList>
#include <QWidget>
#include <QStringList>

#include <string>
#include <tuple>
#include <vector>

#include "MediaCore/EngineControl.h"
#include "OrkaPlayWindow/LiveViewPlugin.h"
#include "OrkaPlayWindow/Playback/PlaybackMenuManager.h"
#include "PreviewLogical/PreviewSim.h"
#include "UiDataController/PublicClientController.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "tests/support/AssemblyEnvironment.h"
#include "tests/support/MediaWait.h"
#include "tests/support/ClientControllerFixture.h"

namespace PlayWindowTest {

constexpr char kRecorder[] = "127.0.0.11";
constexpr unsigned short kPort = 8000;

// A suite's demo installation: the session with the notice window, that super
// user, and the demo's eleven cameras in their groups.
inline void StartDemoSession(CClientControllerSession*& session, const char* superUser, bool applicationPlugins = true)
{
    session = new CClientControllerSession;
    session->applicationPlugins = applicationPlugins;
    session->Start();
    UiDataController::CInformationMgr::Instance();
    ASSERT_NE(EnsureClientUser(superUser, "Super.Pass1", 0), nullptr);
    ASSERT_TRUE(assembly::WaitFor([] { return orka6300::GetGroupManager()->GetCameraCount() == 11; }, 10000));
}

inline void StopDemoSession(CClientControllerSession*& session)
{
    session->Stop();
    delete session;
    session = nullptr;
}

// A playback menu on the window offering every type.
inline OrkaPlayWindow::CPlaybackMenuManager* FullPlaybackMenu(QWidget* window)
{
    auto* menu = new OrkaPlayWindow::CPlaybackMenuManager(window);
    QList<int> all;
    for (int type = 1; type <= 32; ++type)
        all << type;
    menu->BuildMenu(all);
    return menu;
}

// Cameras by id from the data controller.
class CCameraSource : public CLiveViewControllerPlugin
{
public:
    orka6300::ICamera* GetCamera(int cameraID) override
    {
        CPublicClientController* controller = CPublicClientController::Instance();
        return controller == nullptr ? nullptr : controller->GetICameraByID(cameraID);
    }
};

// The id of the demo recorder's camera on that channel.
inline int RecorderCamera(int channelNo) { return CameraInGroup("Recorder-8CH", channelNo); }

inline orka6300::ICamera* Camera(int id) { return CPublicClientController::Instance()->GetICameraByID(id); }

inline void RunEvents(int ms) { TestSupport::RunEventsFor(ms); }

// For tests that give a stream's losses themselves (injected notices): a real
// one, the machine's load holding a stream up past its lost time, never mixes
// in. After each PreviewSim::Reset, which brings back the real timing.
inline void OnlyInjectedStreamLosses() { PreviewSim::SetReconnectTiming(1 << 30, 1 << 30); }

// PTZ commands the preview engine's PTZ stream received: (code, stop).
inline std::vector<std::pair<long long, long long>> PtzCommands()
{
    std::vector<std::pair<long long, long long>> commands;
    for (const MediaCore::Control::Call& call : MediaCore::Control::CallLog(PreviewSim::kEngine))
        if (call.function == "PtzControl")
            commands.emplace_back(call.arg, call.arg2);
    return commands;
}

inline QString Notice()
{
    UiDataController::CNoticeWidget* notice = UiDataController::CInformationMgr::Instance()->GetNoticeWidget();
    return notice == nullptr ? QString() : notice->GetText();
}

// Puts a marker into the notice window, so that a later notice shows.
inline void MarkNotice()
{
    UiDataController::CInformationMgr::Instance()->ShowInformationAtScreenRightBottom(QStringLiteral("marker"));
}

} // namespace PlayWindowTest
