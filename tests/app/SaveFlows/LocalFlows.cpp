// The saves into the local store beside the log thread's writes: an alarm's
// notation typed in the alarm panel (kept while the store refuses it and
// written once it takes it), and a snapshot's index row while the log thread
// writes a burst of rows on the same connection.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "Base/TimeUtil.h"
#include "OrkaPlayWindow/LiveView/LiveViewMenuMgr.h"
#include "OrkaPlayWindow/LiveView/StreamPlayWindow.h"
#include "OrkaPlayWindow/controller/LiveView/LiveViewController.h"
#include "PreviewLogical/PreviewSim.h"
#include "SaveFlowTable.h"
#include "UiDataController/PublicClientController.h"
#include "VexNetSDK/VexNetSDK.h"
#include "VexNetSDK/VexSim.h"
#include "logical/Alarm/AlarmCenter.h"
#include "logical/Alarm/AlarmType.h"
#include "logical/Common/BaseDBConn.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/SystemConfig.h"
#include "logical/Entity/GroupManager.h"
#include "logical/Local/LocalData.h"
#include "logical/Local/LocalLog.h"
#include "tests/OrkaPlayWindow/PlayWindowTestSupport.h"
#include "tests/support/AssemblyEnvironment.h"
#include "tests/support/Slowdown.h"
#include "ui/MainWindow/Title/AlarmEvent/AlarmEvent.h"
#include "ui/MainWindow/Title/AlarmEvent/Model/AlarmModel.h"

namespace saveflows {

namespace {

orka6300::CLocalLog* LocalLog() { return orka6300::GetLocalDataHolder()->GetLocalLog(); }

// The Local store runs with a write-ahead log: its files are the store and that log.
std::vector<std::string> LocalFiles()
{
    const std::string path = assembly::ProgramDir() + "Local";
    return {path, path + "-wal"};
}

// ---- An alarm's notation ---------------------------------------------------

const char kRecorderAddress[] = "127.0.0.11";
const char kNotation[] = "seen by the guard";
// Each run's alarm a minute after the last one, past 2038.
const std::int64_t kFirstAlarmTime = 4102617600; // 2100-01-03

// The panel and its alarm live from the row's arrange until its clean-up:
// the alarm reaches only a panel that is there when it fires.
struct AlarmPanel
{
    std::unique_ptr<Base::TimeUtil::CTestClock> clock;
    std::unique_ptr<Orka6300::CAlarmEvent> panel;
    std::int64_t alarmTime = 0;
};

AlarmPanel& Current()
{
    static AlarmPanel alarm;
    return alarm;
}

// The panel gone and its alarm ended (the alarm center outlives the
// controller); the clocks run again.
void EndAlarm()
{
    AlarmPanel& alarm = Current();
    alarm.panel.reset();
    orka6300::CAlarmCenter::Instance().ClearActiveAlarms();
    QCoreApplication::processEvents();
    alarm.clock.reset();
}

std::string AlarmRow() { return "OccurTime = '" + Base::TimeUtil::TimeT2StrDatetime(Current().alarmTime) + "'"; }

// The run's alarm row in the store: how many there are and their notations.
std::string NotationKept()
{
    LocalLog()->Flush();
    return assembly::QueryLocal("SELECT count(*) || ': ' || IFNULL(group_concat(Comment, ' | '), '') FROM AlarmLog "
                                "WHERE " +
                                AlarmRow());
}

// The panel's start row of the run's alarm, in the view's terms.
QModelIndex NotationCell()
{
    Orka6300::CAlarmEvent* panel = Current().panel.get();
    CAlarmModel* model = panel->GetAlarmModel();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex keys = model->index(row, CAlarmModel::PreviewColumn);
        if (keys.data(CAlarmModel::AlarmTimeRole).toLongLong() == Current().alarmTime &&
            keys.data(CAlarmModel::StartRole).toBool())
            return panel->GetAlarmProxy()->mapFromSource(model->index(row, CAlarmModel::NotationColumn));
    }
    return QModelIndex();
}

// A fresh panel with a motion alarm of the recorder's first channel, its
// row stored without a notation; the write-ahead log emptied, so that the
// notation's write grows it.
void FireAlarm()
{
    ASSERT_TRUE(assembly::WaitFor([] { return orka6300::GetGroupManager()->GetCameraCount() >= 11; }, 15000));
    EndAlarm();
    AlarmPanel& alarm = Current();
    alarm.alarmTime = alarm.alarmTime == 0 ? kFirstAlarmTime : alarm.alarmTime + 60;
    alarm.clock = std::make_unique<Base::TimeUtil::CTestClock>(alarm.alarmTime);
    CPublicClientController::Instance()->StartListenAlarm();
    alarm.panel = std::make_unique<Orka6300::CAlarmEvent>();
    alarm.panel->resize(1000, 400);
    alarm.panel->show();
    auto* content = alarm.panel->findChild<QAbstractButton*>("m_pBtnShowHideContent");
    if (content == nullptr)
        content = alarm.panel->findChild<QAbstractButton*>("m_pBtnShowHideContentUnSel");
    ASSERT_NE(content, nullptr);
    QTest::mouseClick(content, Qt::LeftButton);

    VEX_ALARMINFO_V30 record;
    std::memset(&record, 0, sizeof record);
    record.dwAlarmType = orka6300::Alarm::MotionDetection;
    record.byChannel[0] = 1;
    ASSERT_EQ(VexSim::FireAlarm(kRecorderAddress, 8000, VEX_COMM_ALARM_V30, &record, sizeof record), 1);
    ASSERT_TRUE(assembly::WaitFor([] { return NotationCell().isValid(); }, 8000)) << "no panel row for the alarm";
    ASSERT_TRUE(assembly::WaitFor([] { return NotationKept() == "1: "; }, 8000)) << NotationKept();
    assembly::QueryLocal("PRAGMA wal_checkpoint(TRUNCATE)");
}

// Typed into the row's "Alarm Notation" cell as the operator does; the
// panel keeps showing it whether stored or not.
QString TypeNotation()
{
    CTold told;
    auto* view = Current().panel->findChild<QTableView*>("m_pAlarmView");
    const QPoint at = view->visualRect(NotationCell()).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    auto* editor = view->viewport()->findChild<QLineEdit*>();
    EXPECT_NE(editor, nullptr);
    if (editor == nullptr)
        return told.Text();
    editor->insert(kNotation);
    QTest::keyClick(editor, Qt::Key_Return);
    // The view commits a Return one event-loop turn later.
    EXPECT_TRUE(assembly::WaitFor([] { return NotationCell().data().toString() == kNotation; }));
    // The log thread's answer reaches the operator as a notice.
    LocalLog()->Flush();
    QCoreApplication::processEvents();
    return told.Text();
}

// ---- A snapshot beside a log burst -----------------------------------------

// Alarm rows posted from a thread of their own from before the snapshot to
// after it: the log thread writes them in slices, one transaction each, and
// the ones a volume refuses it keeps and tries again in slices. The thread
// is held inside its first slice (its commit refused on a refusing volume)
// until the snapshot's index write waits for the store: the write comes
// while a slice is open, whatever the machine's timing.
constexpr int kBurstRows = 20000;
constexpr int kRowsBefore = 2000;

// The pictures go to a sound volume of their own: the row is the index's.
std::string PictureFolder() { return QDir::homePath().toStdString() + "/saveflows-pictures/"; }

int SnapshotCamera() { return PlayWindowTest::RecorderCamera(1); }

// The camera's pictures in the index, and how many of them are on disk.
std::string PicturesKept()
{
    LocalLog()->Flush();
    const std::string paths = assembly::QueryLocal("SELECT group_concat(FilePath, '\n') FROM PictureFile WHERE "
                                                   "CameraID = " +
                                                   std::to_string(SnapshotCamera()));
    const QStringList listed = QString::fromStdString(paths).split('\n', Qt::SkipEmptyParts);
    int onDisk = 0;
    for (const QString& path : listed)
        onDisk += QFileInfo::exists(path) ? 1 : 0;
    return std::to_string(listed.size()) + " listed, " + std::to_string(onDisk) + " on disk";
}

void NoPictures()
{
    ASSERT_TRUE(assembly::WaitFor([] { return orka6300::GetGroupManager()->GetCameraCount() >= 11; }, 15000));
    ASSERT_NE(SnapshotCamera(), -1);
    orka6300::CSystemConfig* system = GetConfigManager()->GetSystemConfig();
    if (system->GetPictureSavedPath() != PictureFolder()) {
        ASSERT_TRUE(system->SetPictureSavedPath(PictureFolder()));
    }
    // The burst of the run before, kept while the volume refused it, stored.
    ASSERT_EQ(LocalLog()->StoreKeptAlarms(nullptr), 0);
    assembly::QueryLocal("DELETE FROM PictureFile WHERE CameraID = " + std::to_string(SnapshotCamera()));
    ASSERT_TRUE(QDir(QString::fromStdString(PictureFolder())).removeRecursively());
    ASSERT_EQ(PicturesKept(), "0 listed, 0 on disk");
    // The write-ahead log emptied: the burst's first slice grows it, which a full volume refuses.
    assembly::QueryLocal("PRAGMA wal_checkpoint(TRUNCATE)");
}

// Posts alarm rows until stopped, at most kBurstRows.
class CLogBurst
{
public:
    CLogBurst()
        : m_thread([this] {
              for (int i = 0; i < kBurstRows && !m_stop; ++i) {
                  if (!LocalLog()->InsertAlarmLog(CAlarmLogRecord(-1, 3, Base::TimeUtil::Now(), "NVR", 4, 0, "G", "Cam",
                                                                  0, 7, "super", 1, "", "", "")))
                      ++m_refused;
                  ++m_posted;
              }
          })
    {}
    ~CLogBurst()
    {
        m_stop = true;
        m_thread.join();
        EXPECT_EQ(m_refused, 0) << "the log took no post";
    }
    CLogBurst(const CLogBurst&) = delete;
    CLogBurst& operator=(const CLogBurst&) = delete;
    int Posted() const { return m_posted; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_posted{0};
    std::atomic<int> m_refused{0};
    std::thread m_thread;
};

// Holds the log thread inside its first slice from now on, until the
// snapshot comes and another thread waits for the store, or Release.
class CHeldSlice
{
public:
    CHeldSlice()
    {
        orka6300::CLocalLog::SetSliceHook([this] { Hold(); });
    }
    ~CHeldSlice()
    {
        Release();
        orka6300::CLocalLog::SetSliceHook(nullptr);
    }
    CHeldSlice(const CHeldSlice&) = delete;
    CHeldSlice& operator=(const CHeldSlice&) = delete;

    bool WaitHeld()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return TestSupport::WaitOn(m_changed, lock, std::chrono::seconds(10), [this] { return m_held; });
    }
    // A store write of another thread from now on is the snapshot's.
    void SnapshotComes()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_snapshot = true;
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    void Hold()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_held || m_released)
            return;
        m_held = true;
        m_changed.notify_all();
        // The snapshot's write waiting for the store is seen, not told.
        while (!m_released && !(m_snapshot && orka6300::GetLocalDBConn()->Wanted()))
            m_changed.wait_for(lock, std::chrono::milliseconds(1));
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false;
    bool m_snapshot = false;
    bool m_released = false;
};

// The log's own notices of the burst: not the snapshot's answer.
bool BurstNotice(const QString& line)
{
    return line.startsWith("Alarms are not being stored") || line == "Alarms are being stored again." ||
           line.startsWith("Log entries the local log could not store");
}

// The operator's snapshot on a previewed camera, with log rows posted around
// it; told: what the operator hears of the picture (the burst's refused
// rows are the log's notices), a name in place of the picture's path.
QString TakeSnapshot()
{
    CTold told;
    PreviewSim::Reset();
    PlayWindowTest::OnlyInjectedStreamLosses();
    PlayWindowTest::CCameraSource cameras;
    CStreamPlayWindow window({2, 3, 4, 5}, {}, &cameras, nullptr, nullptr, 1);
    window.resize(402, 302);
    window.show();
    CLiveViewController* live = window.GetLiveViewController();
    OrkaGUIToolkit::CAction* snapshot =
        window.GetLiveViewMenuMgr()->GetAction(CLiveViewMenuMgr::LIVEVIEW_ACTION_SNAPSHOT);
    EXPECT_TRUE(window.StartPreview(SnapshotCamera(), 1));
    EXPECT_TRUE(assembly::WaitFor([&] { return snapshot->isEnabled(); }));
    EXPECT_TRUE(assembly::WaitFor([&] { return PreviewSim::FramesDecoded(*live->GetPreviewEngine()) > 3; }, 10000));
    QString answer;
    {
        CHeldSlice held;
        CLogBurst burst;
        EXPECT_TRUE(assembly::WaitFor([&] { return burst.Posted() >= kRowsBefore; }));
        EXPECT_TRUE(held.WaitHeld()) << "the log thread opened no slice";
        held.SnapshotComes();
        snapshot->trigger();
        held.Release();
        // The snapshot's own answer: told at once, before the log's notices
        // of the burst reach the GUI thread.
        answer = told.Text();
    }
    LocalLog()->Flush();
    QCoreApplication::processEvents();
    const QString picture = QString::fromStdString(live->GetPreviewEngine()->GetLastSnapshotPath());
    window.StopPreview(false);
    PreviewSim::WaitNotices();
    QCoreApplication::processEvents();
    QStringList lines = answer.split('\n');
    lines.erase(std::remove_if(lines.begin(), lines.end(), BurstNotice), lines.end());
    QString text = lines.join('\n');
    if (!picture.isEmpty())
        text.replace(picture, "<picture>");
    return text;
}

} // namespace

std::vector<SaveFlow> LocalFlows()
{
    SaveFlow notation;
    notation.name = "Alarm notation typed in the alarm panel";
    notation.files = LocalFiles;
    notation.arrange = FireAlarm;
    notation.save = TypeNotation;
    notation.kept = NotationKept;
    notation.storeKept = [] {
        orka6300::StoreFailure refusal;
        EXPECT_EQ(LocalLog()->StoreKeptAlarms(&refusal), 0) << "the volume takes writes again";
    };
    notation.cleanup = EndAlarm;
    // The panel shows the alarms of the run alone: the row is read as the
    // log search's page reads it, from the store.
    notation.reopened = NotationKept;

    SaveFlow snapshot;
    snapshot.name = "Snapshot indexed beside a log burst";
    snapshot.files = LocalFiles;
    snapshot.arrange = NoPictures;
    snapshot.save = TakeSnapshot;
    snapshot.kept = PicturesKept;
    snapshot.reopened = PicturesKept;
    return {notation, snapshot};
}

} // namespace saveflows
