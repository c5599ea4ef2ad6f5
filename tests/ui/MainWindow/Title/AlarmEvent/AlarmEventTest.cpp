// The alarm panel on the demo installation: a motion alarm fired on the
// simulated recorder for a camera whose client linkage was stored through the
// plug-in (and survived a restart) becomes a red start row that plays its
// sound, carries its preview mark and queues its e-mail; the stop row shares
// its number; a notation reaches the Comment of the AlarmLog row in Local.

#include <cstring>
#include <vector>

#include <QAbstractButton>
#include <QLineEdit>
#include <QTableView>
#include <QSortFilterProxyModel>
#include <QTest>
#include <gtest/gtest.h>

#include "Base/TimeUtil.h"
#include "OrkaGUIToolkit/Views.h"
#include "UiDataController/EmailManager.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "VexNetSDK/VexNetSDK.h"
#include "VexNetSDK/VexSim.h"
#include "logical/Alarm/AlarmType.h"
#include "logical/Entity/GroupManager.h"
#include "logical/Local/LocalData.h"
#include "logical/Local/LocalLog.h"
#include "logical/Server/LinkageFlags.h"
#include "tests/support/ClientControllerFixture.h"
#include "ui/MainWindow/Title/AlarmEvent/AlarmEvent.h"
#include "ui/MainWindow/Title/AlarmEvent/Model/RowColours.h"
#include "ui/MainWindow/Title/AlarmEvent/Model/AlarmModel.h"
#include "ui/MainWindow/Title/AlarmEvent/Model/AlarmReactor.h"

using namespace orka6300;

namespace {

// Follows one motion alarm from the simulated recorder to the panel's model, the sound player, the
// e-mail queue and the local database. The fixture logs in and waits for the cameras, since alarms
// and linkage both need a known camera ID. The test stores the linkage, restarts the session,
// builds the panel and only then starts listening and fires. Sounds are caught in a list instead
// of being played, and a test clock ends the alarm without a real wait.
const char kRecorderAddress[] = "127.0.0.11";

// A child of the panel by its object name; a tab button also under its
// unselected name.
template <class T>
T* Child(QWidget* panel, const char* name)
{
    T* child = panel->findChild<T*>(QString::fromLatin1(name));
    return child != nullptr ? child : panel->findChild<T*>(QString::fromLatin1(name) + QStringLiteral("UnSel"));
}

class AlarmEventTest : public ClientControllerFixture
{
protected:
    void SetUp() override
    {
        // A fatal failure in the base only returns from the base, so it is passed on here before
        // the login is tried.
        ASSERT_NO_FATAL_FAILURE(ClientControllerFixture::SetUp());
        EnsureUser("super", "Super.Pass1", 0);
        ASSERT_TRUE(Users()->Login("super", "Super.Pass1"));
        // The cameras are there only some time after the login; a lookup before all 11 are loaded
        // could miss the recorder.
        ASSERT_TRUE(assembly::WaitFor([] { return GetGroupManager()->GetCameraCount() == 11; }, 15000));
        CAlarmReactor::SetSoundPlayer([this](const QString& path) { played << path; });
    }
    void TearDown() override
    {
        // The player's lambda holds this fixture's pointer, so it is taken out before the fixture
        // goes away.
        CAlarmReactor::SetSoundPlayer(nullptr);
        ClientControllerFixture::TearDown();
    }

    // The recorder's first channel's camera.
    int FirstRecorderCamera()
    {
        // IDs are not assumed to be fixed: the camera is found by group name and channel number,
        // and -1 means that either was not found.
        CGroupManager::GroupRef recorder = GetGroupManager()->FindGroupByName("Recorder-8CH");
        if (!recorder)
            return -1;
        std::vector<CGroup::CameraRef> cameras;
        recorder->GetCameraList(cameras);
        for (const auto& camera : cameras)
            if (camera->GetChannelNo() == 1)
                return camera->GetID();
        return -1;
    }

    static bool FireMotion(int channel)
    {
        VEX_ALARMINFO_V30 record;
        // The record is sent as raw bytes, so each field not set below has to be zero.
        std::memset(&record, 0, sizeof record);
        record.dwAlarmType = Alarm::MotionDetection;
        record.byChannel[0] = static_cast<unsigned char>(channel);
        return VexSim::FireAlarm(kRecorderAddress, 8000, VEX_COMM_ALARM_V30, &record, sizeof record) == 1;
    }

    QStringList played;
};

TEST_F(AlarmEventTest, AlarmWithStoredLinkageBecomesAnActedOnRowAndItsNotationIsStored)
{
    int cameraID = FirstRecorderCamera();
    ASSERT_NE(-1, cameraID);
    {
        ICamera* camera = m_controller->GetICameraByID(cameraID);
        ASSERT_NE(nullptr, camera);
        // After the restart the three true flags are expected as AudioWarning, EmailLinkage and
        // AlarmAutoPreview, the two false ones as EMapAlarm and WarningOnMonitor. The last
        // argument links the camera to itself.
        ClientLinkageFlags linkage(true, true, false, true, false, cameraID);
        ASSERT_TRUE(camera->SetChannelParam(&linkage, 11));
        ClientLinkageFlags other;
        EXPECT_FALSE(camera->SetChannelParam(&other, 20)) << "a channel keeps no device kinds";
    }
    // The record survives a restart of the logic layer and its plug-in.
    m_session.Stop();
    m_session.Start();
    // The restart leaves the fixture's pointer on the old controller, so it is taken again, and
    // the login, the camera wait and the lookups are repeated with the new one.
    m_controller = m_session.m_controller;
    ASSERT_TRUE(Users()->Login("super", "Super.Pass1"));
    ASSERT_TRUE(assembly::WaitFor([] { return GetGroupManager()->GetCameraCount() == 11; }, 15000));
    cameraID = FirstRecorderCamera();
    ICamera* camera = m_controller->GetICameraByID(cameraID);
    ASSERT_NE(nullptr, camera);
    ClientLinkageFlags stored;
    ASSERT_TRUE(camera->GetChannelParam(&stored, 11));
    EXPECT_TRUE(stored.AudioWarning && stored.EmailLinkage && stored.AlarmAutoPreview);
    EXPECT_FALSE(stored.EMapAlarm || stored.WarningOnMonitor);
    EXPECT_EQ(cameraID, stored.LinkCameraID);
    // Nothing was stored under 10: the read still succeeds and gives the defaults, which shows
    // that 11 did not spill over to another kind.
    ClientLinkageFlags unset;
    ASSERT_TRUE(camera->GetChannelParam(&unset, 10));
    EXPECT_FALSE(unset.AudioWarning);
    EXPECT_EQ(-1, unset.LinkCameraID);

    UiDataController::CEmailManager::Instance()->Init();
    // The e-mail manager is shared, so later checks count from this number and do not expect an
    // empty queue.
    const int mailsBefore = UiDataController::CEmailManager::Instance()->GetModel()->rowCount();
    Orka6300::CAlarmEvent panel;
    panel.resize(1000, 400);
    panel.show();
    QTest::mouseClick(Child<QAbstractButton>(&panel, "m_pVoiceBtn"), Qt::LeftButton);
    // The list has to be unfolded, because the notation is typed later by clicking at a cell's
    // position.
    QTest::mouseClick(Child<QAbstractButton>(&panel, "m_pBtnShowHideContent"), Qt::LeftButton);
    CAlarmModel* model = panel.GetAlarmModel();

    Base::TimeUtil::CTestClock clock(4102444800); // 2100-01-01: past 2038
    m_controller->StartListenAlarm();
    ASSERT_TRUE(FireMotion(1));
    ASSERT_TRUE(assembly::WaitFor([&] { return model->rowCount() == 1; }, 8000));
    // Reads the source model, not the filtered view, so row 0 is the newest alarm whatever the
    // view's order.
    auto data = [&](int row, int column, int role = Qt::DisplayRole) { return model->index(row, column).data(role); };
    EXPECT_EQ(QStringLiteral("1"), data(0, 0).toString());
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(4102444800).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
              data(0, 1).toString());
    EXPECT_EQ(QStringLiteral("Encode Device:Recorder-8CH"), data(0, 2).toString());
    EXPECT_EQ(QStringLiteral("Motion Detection Alarm Start"), data(0, 4).toString());
    EXPECT_EQ(UnreadRowColour(), data(0, 4, Qt::ForegroundRole).value<QColor>());
    EXPECT_TRUE(data(0, 5, CAlarmModel::FlagRole).toBool());
    EXPECT_FALSE(data(0, 5, CAlarmModel::ActionIconRole).value<QPixmap>().isNull());
    EXPECT_EQ(4102444800LL, data(0, 5, CAlarmModel::AlarmTimeRole).toLongLong());
    // Exactly one sound for the start; the stop adds the second, checked further down.
    ASSERT_EQ(1, played.size());
    EXPECT_TRUE(played[0].endsWith(QStringLiteral("/motion.wav")));
    EXPECT_TRUE(QFile::exists(played[0])) << played[0].toStdString();
    // The mail is queued some time after the row appears; as the new entry is the last one, its
    // index equals the old count.
    ASSERT_TRUE(assembly::WaitFor(
        [&] { return UiDataController::CEmailManager::Instance()->GetModel()->rowCount() == mailsBefore + 1; }));
    EXPECT_EQ(QStringLiteral("Motion Detection Alarm Start"),
              UiDataController::CEmailManager::Instance()->GetModel()->index(mailsBefore, 0).data().toString());

    // A notation typed on the start row, before the stop.
    QAbstractItemView* view = Child<QTableView>(&panel, "m_pAlarmView");
    // The view shows the proxy, so the source index is mapped before its rectangle is asked for.
    const QModelIndex cell = panel.GetAlarmProxy()->mapFromSource(model->index(0, CAlarmModel::NotationColumn));
    const QPoint at = view->visualRect(cell).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    auto* editor = view->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(nullptr, editor);
    // Quotes, a dash beyond ASCII and SQL words must all come back unchanged from the database, as
    // plain text and not as part of a statement.
    const QString note = QStringLiteral("It's the 'yard' \u2013 ok; DROP TABLE AlarmLog");
    editor->insert(note); // typed text beyond ASCII
    QTest::keyClick(editor, Qt::Key_Return);
    // The view commits a Return one event-loop turn later.
    QTRY_COMPARE(data(0, CAlarmModel::NotationColumn).toString(), note);

    clock.AdvanceMs(11000); // past the alarm's life without a repeat
    ASSERT_TRUE(assembly::WaitFor([&] { return model->rowCount() == 2; }, 8000));
    // The stop row is put in at row 0 and moves the start row to 1; it carries number 1 as well,
    // not 2.
    EXPECT_EQ(QStringLiteral("1"), data(0, 0).toString());
    EXPECT_EQ(QStringLiteral("Motion Detection Alarm Stop"), data(0, 4).toString());
    // The text was typed on the start row, so finding it here shows that the stop row took it
    // over.
    EXPECT_EQ(note, data(0, CAlarmModel::NotationColumn).toString());
    EXPECT_EQ(2, played.size());
    EXPECT_FALSE(panel.IsBlinking());

    // The AlarmLog row of the alarm carries the notation as its Comment.
    const std::string sql = "SELECT group_concat(LogType || ' ' || OccurTime || ' ' || DeviceID || ' ' || "
                            "DeviceCategory || ' ' || ElementType || ' ' || ElementID || ' ' || Comment, '\n') "
                            "FROM AlarmLog";
    // Declared outside the lambda so that a failure prints the rows of the last query.
    std::string rows;
    EXPECT_TRUE(assembly::WaitFor(
        [&] {
            // The notation may reach the database after the model shows it, so the query is
            // repeated until the note is found or 8 seconds pass.
            rows = assembly::QueryLocal(sql);
            return rows.find(note.toStdString()) != std::string::npos;
        },
        8000))
        << rows;
    m_controller->UninitAlarmListener();
}

} // namespace
