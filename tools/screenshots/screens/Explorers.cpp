// The snapshot and clip explorers on the demo installation with pictures
// and clips of its cameras entered through the data controller, searched
// over today; and the capture print dialog with two pictures.

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPushButton>

#include "Base/FileUtil.h"
#include "Base/TimeUtil.h"
#include "OrkaGUIToolkit/PicLabelList.h"
#include "OrkaGUIToolkit/Widgets.h"
#include "ScreenRegistry.h"
#include "ScreenSessions.h"
#include "UiDataController/GroupModels.h"
#include "UiDataController/Models/GroupMgr.h"
#include "UiDataController/PublicClientController.h"
#include "logical/Delegate/GroupInterfaces.h"
#include "logical/Entity/Camera.h"
#include "logical/Entity/GroupManager.h"
#include "ui/MainWindow/Common/GroupTree/TreeViewWidget.h"
#include "ui/MainWindow/Title/DisplayWnd/BaseDisplayCtrl.h"
#include "ui/MainWindow/Title/DisplayWnd/Explorer.h"
#include "ui/MainWindow/Title/DisplayWnd/MutiPrintDialog.h"

namespace {

// A stand-in camera picture: a scene in the camera's colour with its name
// and time stamped as the devices' overlay does.
QString DrawPicture(const QString& path, const QString& camera, const QDateTime& time, int hue)
{
    // An RGB32 image starts with undefined pixels, so the gradient has to fill the whole rectangle
    // before anything else is drawn.
    QImage image(704, 576, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 576);
    sky.setColorAt(0, QColor::fromHsv(hue, 60, 230));
    sky.setColorAt(1, QColor::fromHsv(hue, 90, 120));
    painter.fillRect(image.rect(), sky);
    // The hue must stay within 0 to 359: a sky of 333 gives a ground of 373 % 360 = 13.
    painter.fillRect(QRect(0, 380, 704, 196), QColor::fromHsv((hue + 40) % 360, 70, 90));
    painter.setBrush(QColor(70, 70, 80));
    // The box shifts with the hue so that pictures differ in more than colour. Hue 333 puts its
    // left edge at 120 + 133 = 253; the furthest edge possible is 319, which still leaves the 220
    // wide box inside the picture.
    painter.drawRect(QRect(120 + hue % 200, 220, 220, 180));
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(26);
    painter.setFont(font);
    painter.drawText(QPoint(16, 36), time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    painter.drawText(QPoint(16, 556), camera);
    painter.end();
    image.save(path, "JPG", 85);
    return path;
}

// The demo's files: pictures of every camera of the recorder's group and
// three clips, entered as live view and playback enter them.
void EnterDemoFiles(bool clips)
{
    CPublicClientController* controller = CPublicClientController::Instance();
    // The folder name is joined on directly, so the program folder's path has to end with a
    // separator.
    const QString folder = QString::fromStdString(Base::FileUtil::GetCurExeDirUtf8()) + QStringLiteral("capture");
    QDir().mkpath(folder);
    std::vector<orka6300::CGroupManager::GroupRef> groups;
    orka6300::GetGroupManager()->GetGroupList(groups);
    const std::int64_t now = Base::TimeUtil::Now();
    // Counts the cameras handled across all groups and drives both the time and the colour. The
    // first is stamped now, the fourth (n = 3) 1800 seconds earlier with hue 111. A camera skipped
    // for want of an interface does not advance it.
    int n = 0;
    for (const auto& group : groups) {
        std::vector<orka6300::CGroup::CameraRef> cameras;
        group->GetCameraList(cameras);
        for (const auto& camera : cameras) {
            orka6300::ICamera* icamera = controller->GetICameraByID(camera->GetID());
            if (icamera == nullptr)
                continue;
            const QString name = QString::fromStdString(camera->GetName());
            const QDateTime time = QDateTime::fromSecsSinceEpoch(now - 600 * n);
            const QString base = QStringLiteral("%1/%2_%3")
                                     .arg(folder)
                                     .arg(camera->GetID())
                                     .arg(time.toString(QStringLiteral("yyyyMMddhhmmss")));
            // Drawn in clip mode too, beside the clip's name; no .mp4 file is written here, just
            // its row.
            DrawPicture(base + QStringLiteral(".jpg"), name, time, (n * 37) % 360);
            // A row the index refuses is missing from the screen (logged).
            orka6300::StoreResult listed;
            if (clips) {
                // Cameras with n from 0 to 4 get a clip row. Each clip lasts 30 seconds and ends
                // at the camera's stamped time: for n = 2 it runs from now - 1230 to now - 1200.
                if (n < 5)
                    listed = controller->WriteVideoLog(808, now - 600 * n, icamera->GetCameraInfo(),
                                                       (base + QStringLiteral(".mp4")).toStdString(), std::string(),
                                                       now - 600 * n - 30, now - 600 * n);
            } else {
                // Unlike the clip's call this one is given no time; the stamped time is in the
                // file name and the overlay alone.
                listed = controller->WriteSnapshotLog(204, icamera->GetCameraInfo(),
                                                      (base + QStringLiteral(".jpg")).toStdString());
            }
            if (!listed)
                qWarning("The index of local files refused %s: %s", qPrintable(base), listed.Failure().message.c_str());
            ++n;
        }
    }
}

// Serves both explorers, so the class given must have the child widgets looked up by name below
// and a display control with a picture list. The files are entered before the explorer is made and
// searched.
template <class Explorer>
QWidget* ExplorerScreen(bool clips, const char* group)
{
    auto* session = new OrkaScreens::CControllerSession(nullptr);
    EnterDemoFiles(clips);
    auto* explorer = new Explorer;
    // The signal comes from the QObject destructor, when the explorer's own destructor has already
    // run. The group manager goes before the session, which has no parent and is freed here.
    QObject::connect(explorer, &QObject::destroyed, [session] {
        CGroupMgr::DeleteInstance();
        delete session;
    });
    UiDataController::CIGroupManagerModel* model = GetGroupMgr()->GetEncodeGroupMgrModel();
    auto found = orka6300::GetGroupManager()->FindGroupByName(group);
    auto* tree = explorer->template findChild<CTreeViewWidget*>(QStringLiteral("m_pGroupTreeViewWidget"));
    // Without the group or the model the tree keeps its own choice and the search still runs.
    if (found && model != nullptr)
        tree->SetCurrentIndex(model->GetGroupIndexByGroupID(found->GetID()));
    const QDateTime now = QDateTime::fromSecsSinceEpoch(Base::TimeUtil::Now());
    // The range opens at midnight of the day before, because the stamps reach back from now: in a
    // run at 00:15 the file with n = 2 is stamped 23:55 yesterday.
    explorer->template findChild<QDateTimeEdit*>(QStringLiteral("m_pEditStartDateTime"))
        ->setDateTime(QDateTime(now.date(), QTime(0, 0)).addDays(-1));
    explorer->template findChild<QPushButton*>(QStringLiteral("m_pSearchBtn"))->click();
    OrkaGUIToolkit::CPicLabelList* list = explorer->GetDisplayCtrl()->GetPicList();
    // Two labels chosen, as the operator does before an action.
    OrkaScreens::ShootWhen(explorer, [list] {
        const QList<unsigned> shown = list->GetShownPics();
        // The check may run more than once; testing the first label keeps a later call from
        // choosing again.
        if (shown.size() >= 2 && !list->IsPicSelected(shown[0])) {
            list->SetPicSelected(shown[0]);
            // With three or more pictures this is the third one; with exactly two the index wraps
            // to 0 and stays in range.
            list->SetPicSelected(shown[2 % shown.size()]);
        }
        // An empty list means not ready yet. A single picture counts as ready, with nothing
        // chosen.
        return !shown.isEmpty();
    });
    return explorer;
}

} // namespace

ORKA_SCREEN("explorer-snapshots") { return ExplorerScreen<CSnapShotExplorer>(false, "Recorder-8CH"); }

ORKA_SCREEN("explorer-clips") { return ExplorerScreen<CVedioExplorer>(true, "Recorder-8CH"); }

ORKA_SCREEN("print-capture-two")
{
    const QString folder = QString::fromStdString(Base::FileUtil::GetCurExeDirUtf8()) + QStringLiteral("capture");
    QDir().mkpath(folder);
    // A fixed time keeps the stamps the same in each run; the second picture, 95 seconds later,
    // reads 08:10:45. No controller session is opened, as the pictures are drawn here.
    const QDateTime time(QDate(2026, 3, 5), QTime(8, 9, 10));
    auto* dialog = new CMutiPrintDialog;
    dialog->SetPrintItems(
        {{QStringLiteral("Camera 01"), time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
          DrawPicture(folder + QStringLiteral("/print1.jpg"), QStringLiteral("Camera 01"), time, 200)},
         {QStringLiteral("IPCam-Entrance"), time.addSecs(95).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
          DrawPicture(folder + QStringLiteral("/print2.jpg"), QStringLiteral("IPCam-Entrance"), time.addSecs(95),
                      30)}});
    dialog->BuildDocument();
    return dialog;
}
