// The alarm preview window over the demo recorder: a motion alarm's camera
// live, its address and type below the video, "previous" enabled (an older
// previewable alarm) and "Next" not.

#include <QDateTime>
#include <QLabel>

#include <functional>
#include <memory>

#include "ScreenRegistry.h"
#include "ScreenSessions.h"
#include "screens/LiveWindow.h"

#include "OrkaGUIToolkit/GuiUtil.h"
#include "OrkaPlayWindow/LiveView/StreamPlayWindow.h"
#include "PreviewLogical/PreviewSim.h"
#include "UiDataController/Models/GroupMgr.h"
#include "UiDataController/PublicClientController.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "logical/Alarm/AlarmType.h"
#include "ui/MainWindow/Title/AlarmEvent/AlarmEvent.h"
#include "ui/MainWindow/Title/AlarmEvent/AlarmPreview.h"
#include "ui/MainWindow/Title/AlarmEvent/Model/AlarmModel.h"

using OrkaScreens::CControllerSession;
using OrkaScreens::DemoCamera;

// Returns a label holding a picture of the preview, not the preview itself: the live window needs
// the session, and that ends with this function.
ORKA_SCREEN("alarm-preview")
{
    CControllerSession session(nullptr);
    UiDataController::CInformationMgr::Instance();
    // Made after the session, whose constructor creates the controller instance. Locals are
    // destroyed in reverse, so the group model also goes before the session.
    CGroupMgr groups(CPublicClientController::Instance());
    auto panel = std::make_unique<Orka6300::CAlarmEvent>();
    const std::int64_t base = QDateTime(QDate(2026, 12, 13), QTime(18, 2, 11)).toSecsSinceEpoch();
    struct Row
    {
        unsigned alarmID;
        int channel;
        const char* detail;
    };
    int i = 0;
    // The older alarm comes first. The preview below opens on the second, so there is one to go
    // back to and none ahead.
    for (const Row& row : {Row{1, 2, "Camera 02"}, Row{2, 1, "Camera 01"}}) {
        UiDataController::ClientAlarmValues alarm;
        alarm.objectType = orka6300::AlarmObjectTypes::ChannelObject;
        alarm.alarmID = int(row.alarmID);
        alarm.alarmType = orka6300::Alarm::MotionDetection;
        alarm.deviceCategory = 0;
        alarm.detail = row.detail;
        // The two alarms are stamped 18:02:11 and 18:02:56.
        alarm.time = base + 45 * i++;
        alarm.sourceName = QStringLiteral("Recorder-8CH");
        alarm.linkage = ClientLinkageFlags(false, false, false, true, false, DemoCamera(row.channel));
        panel->GetAlarmModel()->OnAlarmInfoEvent(alarm);
    }
    // The 2 is the alarmID of the second row, so that alarm must be in the model by now.
    auto* preview = new CAlarmPreview(2, panel->GetAlarmModel(), panel.get());
    preview->move(80, 80);
    preview->show();
    CStreamPlayWindow* window = preview->GetPlayWindow();
    // Up to 200 rounds of 50 ms, about 10 s. It ends early once the window is in preview and at
    // least six frames are painted; otherwise the picture is taken as things stand.
    for (int waited = 0; waited < 10000; waited += 50) {
        if (window->IsPreview() && PreviewSim::FramesPainted(*window->GetLiveViewController()->GetPreviewEngine()) > 5)
            break;
        OrkaGUIToolkit::qWait(50);
    }
    OrkaGUIToolkit::qWait(500);
    auto* shot = new QLabel;
    // The pixmap is a copy of its own, so it outlasts the preview window.
    shot->setPixmap(preview->grab());
    // The panel goes while the group model and the session still exist.
    panel.reset();
    return shot;
}
