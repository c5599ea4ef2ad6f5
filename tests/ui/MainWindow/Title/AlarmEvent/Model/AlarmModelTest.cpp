// The alarm list: rows and their roles, pairing and numbering, the cap; the
// reactions to a row's linkage (automatic preview, e-mail, sound); the
// listener's alarms worked off in order; the event list with notices from
// another thread.

#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "Base/TimeUtil.h"
#include "UiDataController/ClientAlarmEvent.h"
#include "ui/MainWindow/Title/AlarmEvent/Model/AlarmEventAlarmListener.h"
#include "ui/MainWindow/Title/AlarmEvent/Model/RowColours.h"
#include "ui/MainWindow/Title/AlarmEvent/Model/AlarmModel.h"
#include "ui/MainWindow/Title/AlarmEvent/Model/AlarmReactor.h"
#include "ui/MainWindow/Title/AlarmEvent/Model/EventModel.h"

namespace {

using UiDataController::ClientAlarmValues;

// The object id 4 and the camera id 12 differ on purpose of the checks, so a row that took the
// wrong one shows up. Start or stop, linkage and source name are left to the caller.
ClientAlarmValues Info(int alarmID, int type, std::int64_t time = 1700000000)
{
    ClientAlarmValues alarm;
    alarm.objectType = orka6300::AlarmObjectTypes::ChannelObject;
    alarm.objectID = 4;
    alarm.cameraID = 12;
    alarm.alarmID = alarmID;
    alarm.alarmType = type;
    alarm.deviceID = 3;
    alarm.deviceCategory = 0;
    alarm.detail = "Camera 01";
    alarm.time = time;
    return alarm;
}

// Add() hands an alarm straight to the model, which inserts a row at the top and tells the
// reactor. The reactor answers with its preview and mail signals or with a call to the sound
// player, which is replaced here by one that notes the path. All of this happens within Add(), so
// the tests read rows, signal spies and played files right after it. Both switches of the reactor
// start off.
class AlarmModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The player is static and serves all reactors. This one holds a pointer to the fixture,
        // so TearDown() has to remove it before the fixture goes.
        CAlarmReactor::SetSoundPlayer([this](const QString& path) { played.push_back(path); });
    }
    void TearDown() override { CAlarmReactor::SetSoundPlayer(nullptr); }

    // Works on its own copy and overwrites start, linkage and source name, so setting these on the
    // alarm beforehand has no effect.
    void Add(ClientAlarmValues alarm, bool stop, const ClientLinkageFlags& linkage = ClientLinkageFlags(),
             const QString& name = QStringLiteral("Recorder"))
    {
        alarm.start = !stop;
        alarm.linkage = linkage;
        alarm.sourceName = name;
        model.OnAlarmInfoEvent(alarm);
    }
    QVariant Data(int row, int column, int role = Qt::DisplayRole) const { return model.index(row, column).data(role); }

    CAlarmModel model;
    // Must come after the model, which its initialiser uses. The model is its parent and deletes
    // it.
    CAlarmReactor* reactor = new CAlarmReactor(&model, &model);
    std::vector<QString> played;
};

TEST_F(AlarmModelTest, StartRowWithItsTextsRolesAndReactions)
{
    // Asks for sound, mail and automatic preview, with camera 12 linked. The sound and the preview
    // also need their switch on the reactor, the mail does not.
    ClientLinkageFlags linkage(true, true, false, true, false, 12);
    reactor->SetSoundEnabled(true);
    reactor->SetAutoPreviewEnabled(true);
    QSignalSpy update(&model, &CAlarmModel::SignalUpdateAlarm);
    QSignalSpy preview(reactor, &CAlarmReactor::SignalAutoPreview);
    QSignalSpy email(reactor, &CAlarmReactor::SignalAutoEmail);
    // A time past 2038 is shown as it is.
    const std::int64_t time = QDateTime(QDate(2040, 5, 6), QTime(7, 8, 9)).toSecsSinceEpoch();
    Add(Info(41, 3, time), false, linkage);

    ASSERT_EQ(1, model.rowCount());
    EXPECT_EQ(QStringLiteral("1"), Data(0, 0).toString());
    // The sort value is a number beside the shown text "1". The stop of the same alarm gets the
    // same value, so sorting keeps the pair together.
    EXPECT_EQ(1001, Data(0, 0, CAlarmModel::SortRole).toInt());
    EXPECT_EQ(QStringLiteral("2040-05-06 07:08:09"), Data(0, 1).toString());
    EXPECT_EQ(QStringLiteral("Encode Device:Recorder"), Data(0, 2).toString());
    EXPECT_EQ(QStringLiteral("Camera 01"), Data(0, 3).toString());
    EXPECT_EQ(QStringLiteral("Motion Detection Alarm Start"), Data(0, 4).toString());
    // FlagRole means something different from column to column: a filter name made from the alarm
    // type here, the preview mark in column 5, and a date in column 1 of a stop row.
    EXPECT_EQ(QStringLiteral("Filter003"), Data(0, 4, CAlarmModel::FlagRole).toString());
    EXPECT_EQ(time, Data(0, 5, CAlarmModel::AlarmTimeRole).toLongLong());
    EXPECT_EQ(41u, Data(0, 5, CAlarmModel::AlarmIDRole).toUInt());
    EXPECT_EQ(3u, Data(0, 5, CAlarmModel::DeviceIDRole).toUInt());
    // A channel alarm's object is its camera, not the plug-in's channel.
    EXPECT_EQ(12u, Data(0, 5, CAlarmModel::ObjectIDRole).toUInt());
    EXPECT_EQ(12u, Data(0, 5, CAlarmModel::LinkCameraRole).toUInt());
    EXPECT_TRUE(Data(0, 5, CAlarmModel::FlagRole).toBool());
    EXPECT_TRUE(Data(0, 5, CAlarmModel::StartRole).toBool());
    for (int column : {5, 6, 7})
        EXPECT_FALSE(Data(0, column, CAlarmModel::ActionIconRole).value<QPixmap>().isNull()) << column;
    EXPECT_EQ(UnreadRowColour(), Data(0, 2, Qt::ForegroundRole).value<QColor>());
    EXPECT_FALSE(model.item(0, 2)->isEditable());
    // Column 8 takes the user's notation and can be edited, unlike the source text in column 2.
    EXPECT_TRUE(model.item(0, 8)->isEditable());
    EXPECT_EQ(64, Data(0, 8, CAlarmModel::EditSettingRole).toInt());

    EXPECT_EQ(1, update.count());
    EXPECT_EQ(1, preview.count());
    ASSERT_EQ(1, email.count());
    EXPECT_EQ(QStringLiteral("Motion Detection Alarm Start"), email[0][0].toString());
    EXPECT_EQ(QStringLiteral("Alarm Time: 2040-05-06 07:08:09\nAlarm Source: Encode Device:Recorder\n"
                             "Alarm Detail: Camera 01"),
              email[0][1].toString());
    ASSERT_EQ(1u, played.size());
    EXPECT_TRUE(played[0].endsWith(QStringLiteral("/motion.wav"))) << played[0].toStdString();
    EXPECT_EQ(1, model.GetPreviewAlarms().size());
}

// Alarm 7 gets number 1 and alarm 8 number 2. The stop of 7 comes in as a new row 0, finds its
// start by the alarm id and takes over number 1 and the notation.
TEST_F(AlarmModelTest, StopSharesItsStartsNumberAndNotation)
{
    reactor->SetSoundEnabled(true);
    reactor->SetAutoPreviewEnabled(true);
    const ClientLinkageFlags sound(true, true, false, true, false, 12);
    Add(Info(7, 0), false, sound);
    Add(Info(8, 2), false);
    // Alarm 8 has pushed the start of 7 down to row 1, so the notation goes to alarm 7.
    model.setData(model.index(1, 8), QStringLiteral("door checked"));
    // The spies are set up after the two starts, so they count what the stop row causes and
    // nothing else. The list of played sounds runs from the beginning.
    QSignalSpy email(reactor, &CAlarmReactor::SignalAutoEmail);
    QSignalSpy preview(reactor, &CAlarmReactor::SignalAutoPreview);
    QSignalSpy update(&model, &CAlarmModel::SignalUpdateAlarm);
    Add(Info(7, 0), true, sound);
    EXPECT_EQ(QStringLiteral("1"), Data(0, 0).toString());
    EXPECT_EQ(1001u, Data(0, 0, CAlarmModel::SortRole).toUInt());
    EXPECT_EQ(QStringLiteral("door checked"), Data(0, 8).toString());
    EXPECT_EQ(QStringLiteral("Sensor Alarm Stop"), Data(0, 4).toString());
    EXPECT_TRUE(Data(0, 1, CAlarmModel::FlagRole).toDateTime().isValid());
    // No icons, no preview mark, no e-mail on a stop row; the sound plays.
    for (int column : {5, 6, 7})
        EXPECT_TRUE(Data(0, column, CAlarmModel::ActionIconRole).isNull()) << column;
    EXPECT_FALSE(Data(0, 5, CAlarmModel::FlagRole).toBool());
    EXPECT_EQ(0, email.count());
    EXPECT_EQ(0, update.count());
    EXPECT_EQ(0, preview.count());
    // One sound for the start of 7 and one for its stop. Alarm 8 did not ask for any.
    EXPECT_EQ(2u, played.size());
    // The counter did not move: the next alarm is number 3.
    Add(Info(9, 1), false);
    EXPECT_EQ(QStringLiteral("3"), Data(0, 0).toString());

    // After clearing, numbers start at 1 again and a stop without its start gets a new one.
    model.ClearAlarms();
    EXPECT_TRUE(model.GetPreviewAlarms().isEmpty());
    // The start of 9 went with the cleared rows, so this stop is numbered like a new alarm and its
    // notation is empty. It also moves the counter, which is why alarm 10 becomes number 2.
    Add(Info(9, 1), true);
    EXPECT_EQ(QStringLiteral("1"), Data(0, 0).toString());
    EXPECT_EQ(QString(), Data(0, 8).toString());
    Add(Info(10, 1), false);
    EXPECT_EQ(QStringLiteral("2"), Data(0, 0).toString());
}

TEST_F(AlarmModelTest, LinkageDecidesMarksAndSound)
{
    // A linked camera without automatic preview: TV wall icon, no preview mark.
    Add(Info(1, 3), false, ClientLinkageFlags(false, false, false, false, false, 5));
    EXPECT_EQ(5u, Data(0, 5, CAlarmModel::LinkCameraRole).toUInt());
    EXPECT_FALSE(Data(0, 5, CAlarmModel::FlagRole).toBool());
    EXPECT_FALSE(Data(0, 7, CAlarmModel::ActionIconRole).isNull());
    EXPECT_TRUE(Data(0, 5, CAlarmModel::ActionIconRole).isNull());
    EXPECT_TRUE(model.GetPreviewAlarms().isEmpty());
    // Sound switched off, or a type without sound: nothing plays.
    Add(Info(2, 3), false, ClientLinkageFlags(true, false, false, false, false, -1));
    reactor->SetSoundEnabled(true);
    Add(Info(3, 13), false, ClientLinkageFlags(true, false, false, false, false, -1));
    EXPECT_TRUE(played.empty());
    // Unknown types and categories: empty texts, the row still added.
    ClientAlarmValues odd = Info(4, 999);
    odd.deviceCategory = 3;
    Add(odd, false, ClientLinkageFlags(), QString());
    EXPECT_EQ(QStringLiteral(" Start"), Data(0, 4).toString());
    EXPECT_EQ(QStringLiteral(":"), Data(0, 2).toString());
    Add(Info(5, 11), true);
    EXPECT_EQ(QStringLiteral(" Stop"), Data(0, 4).toString());
    // The preview list runs oldest first.
    Add(Info(6, 3), false, ClientLinkageFlags(false, false, false, true, false, 5));
    Add(Info(7, 3), false, ClientLinkageFlags(false, false, false, true, false, 6));
    // The rows run the other way: alarm 7 is at row 0 and alarm 6 at row 1, while this list has to
    // give 6 before 7.
    const QModelIndexList previews = model.GetPreviewAlarms();
    ASSERT_EQ(2, previews.size());
    EXPECT_LT(previews[0].data(CAlarmModel::NumberRole).toInt(), previews[1].data(CAlarmModel::NumberRole).toInt());
}

// What the reactor does for a row: the automatic preview of a previewable
// start while that switch is on, the mail of a start asking for it, the
// sound of a start or stop asking for it while that switch is on.
TEST(AlarmReactor, ReactionsFollowTheLinkageTheSwitchesAndTheRowKind)
{
    // The linkage values are, in order, sound, mail, an unused flag here, automatic preview,
    // another unused flag and the linked camera, with -1 for none. The three counts are what one
    // alarm with that linkage has to cause.
    const struct
    {
        const char* name;
        bool start;
        ClientLinkageFlags linkage;
        // Sets the sound and the preview switch together. The mail has no switch, so the second
        // case still expects one.
        bool switchesOn;
        int previews, mails, sounds;
    } cases[] = {
        {"everything asked, switches on", true, {true, true, false, true, false, 5}, true, 1, 1, 1},
        {"everything asked, switches off", true, {true, true, false, true, false, 5}, false, 0, 1, 0},
        {"preview asked without a linked camera", true, {false, false, false, true, false, -1}, true, 0, 0, 0},
        {"linked camera, preview not asked", true, {false, false, false, false, false, 5}, true, 0, 0, 0},
        {"a stop", false, {true, true, false, true, false, 5}, true, 0, 0, 1},
        {"nothing asked", true, {}, true, 0, 0, 0},
    };
    for (const auto& c : cases) {
        int sounds = 0;
        // Holds a reference to this turn's counter. The next turn replaces the player, and the
        // last one is removed after the loop.
        CAlarmReactor::SetSoundPlayer([&](const QString&) { ++sounds; });
        // A new model for each case, so the stop has no start to pair with and still plays its
        // sound. The reactor comes after the model it watches and is destroyed before it.
        CAlarmModel model;
        CAlarmReactor reactor(&model, nullptr);
        reactor.SetSoundEnabled(c.switchesOn);
        reactor.SetAutoPreviewEnabled(c.switchesOn);
        QSignalSpy previews(&reactor, &CAlarmReactor::SignalAutoPreview);
        QSignalSpy mails(&reactor, &CAlarmReactor::SignalAutoEmail);
        ClientAlarmValues alarm = Info(1, 3);
        alarm.start = c.start;
        alarm.linkage = c.linkage;
        model.OnAlarmInfoEvent(alarm);
        EXPECT_EQ(c.previews, previews.count()) << c.name;
        EXPECT_EQ(c.mails, mails.count()) << c.name;
        EXPECT_EQ(c.sounds, sounds) << c.name;
    }
    CAlarmReactor::SetSoundPlayer(nullptr);
}

// The reactions are the added alarm's, whatever row 0 holds by then: here a
// receiver of the preview notice brings in another alarm before the reactor
// is told (a nested delivery, as a dialog's event loop would make).
TEST_F(AlarmModelTest, ReactionsAreTheAddedAlarmsWhenAnotherCameInBetween)
{
    reactor->SetAutoPreviewEnabled(true);
    QSignalSpy preview(reactor, &CAlarmReactor::SignalAutoPreview);
    QSignalSpy email(reactor, &CAlarmReactor::SignalAutoEmail);
    bool nested = false;
    QObject::connect(&model, &CAlarmModel::SignalUpdateAlarm, &model, [&] {
        // The nested Add() sends the same signal again. Without this check each alarm would bring
        // in another one without end.
        if (nested)
            return;
        nested = true;
        // This alarm has no linkage and so asks for no reaction. If the reactor read row 0, which
        // holds this alarm by then, there would be neither a preview nor a mail, and both counts
        // below would be 0.
        ClientAlarmValues other = Info(2, 2);
        other.detail = "Yard";
        Add(other, false);
    });
    Add(Info(1, 3), false, ClientLinkageFlags(false, true, false, true, false, 12));

    ASSERT_EQ(2, model.rowCount());
    EXPECT_EQ(QStringLiteral("Video lost Alarm Start"), Data(0, 4).toString()) << "the nested alarm on top";
    EXPECT_EQ(1, preview.count());
    ASSERT_EQ(1, email.count());
    EXPECT_EQ("Motion Detection Alarm Start", email[0][0].toString().toStdString());
    EXPECT_TRUE(email[0][1].toString().endsWith(QStringLiteral("Alarm Detail: Camera 01")))
        << email[0][1].toString().toStdString();
}

TEST_F(AlarmModelTest, CapOfAThousandRows)
{
    // Ids 0 to 1000 get the numbers 1 to 1001. The last insertion drops number 1, so row 0 holds
    // 1001 and row 999 holds 2.
    for (int i = 0; i < 1001; ++i)
        Add(Info(i, 3), false);
    EXPECT_EQ(1000, model.rowCount());
    EXPECT_EQ(QStringLiteral("1001"), Data(0, 0).toString());
    EXPECT_EQ(QStringLiteral("2"), Data(999, 0).toString());
    // A stop whose start was trimmed gets a new number.
    Add(Info(0, 3), true);
    EXPECT_EQ(QStringLiteral("1002"), Data(0, 0).toString());
}

// The listener only queues an alarm when it is called and passes it on later from the event loop.
// The queue has to keep the order over many turns and be empty at the end.
TEST(AlarmListener, BurstTakenInOrderBetweenTurns)
{
    CAlarmEventAlarmListener* listener = CAlarmEventAlarmListener::Instance();
    std::vector<unsigned> seen;
    // Ties the connection to this test. The listener is a shared instance that lives on, and the
    // slot writes to a local list, which has to outlive the receiver and is therefore declared
    // before it.
    QObject receiver;
    QObject::connect(listener, &CAlarmEventAlarmListener::SignalAlarmInfoEvent, &receiver,
                     [&](const ClientAlarmValues& alarm) { seen.push_back(unsigned(alarm.alarmID)); });
    const int count = 5000;
    for (int i = 0; i < count; ++i) {
        ClientAlarmValues values;
        values.alarmID = i;
        values.alarmType = 3;
        values.start = i % 2 == 0;
        listener->OnClientAlarmEvent(values);
    }
    // No event has been processed yet, so an alarm seen here would have been delivered inside
    // OnClientAlarmEvent().
    EXPECT_TRUE(seen.empty());
    QElapsedTimer wait;
    wait.start();
    // One turn need not empty the queue, so turns are repeated until all alarms are in. The limit
    // of 60000 ms keeps a lost alarm from hanging the test.
    while (seen.size() < std::size_t(count) && wait.elapsed() < 60000)
        QCoreApplication::processEvents();
    ASSERT_EQ(std::size_t(count), seen.size());
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(unsigned(i), seen[std::size_t(i)]);
    EXPECT_EQ(0, listener->Pending());
}

// PostEvent() may be called from any thread: it leaves the text and its time as an event for the
// model, and the row is made when the model's own thread processes it. Later notices go in above
// earlier ones.
TEST(EventList, NoticesFromAnotherThreadNewestFirst)
{
    CEventModel model;
    std::thread worker([&] {
        model.PostEvent(QStringLiteral("Device  offline:\n  Recorder"), QDateTime(QDate(2041, 1, 2), QTime(3, 4, 5)));
        model.PostEvent(QStringLiteral("second"), QDateTime(QDate(2041, 1, 2), QTime(3, 4, 6)));
    });
    // Both notices are queued once the worker has ended, so one round of event processing is
    // enough and their order is fixed.
    worker.join();
    // Another kind of custom event is left to the base class.
    QCoreApplication::postEvent(&model, new QEvent(QEvent::Type(QEvent::User + 7)));
    QCoreApplication::processEvents();
    ASSERT_EQ(2, model.rowCount());
    EXPECT_EQ(QStringLiteral("second"), model.index(0, 1).data().toString());
    // The row shows runs of spaces and line breaks as one space, so the text fits on a line. The
    // tooltip keeps it as it was posted.
    EXPECT_EQ(QStringLiteral("Device offline: Recorder"), model.index(1, 1).data().toString());
    EXPECT_EQ(QStringLiteral("Device  offline:\n  Recorder"), model.index(1, 1).data(Qt::ToolTipRole).toString());
    EXPECT_EQ(QStringLiteral("2041-01-02 03:04:05"), model.index(1, 0).data().toString());
    EXPECT_EQ(UnreadRowColour(), model.index(1, 0).data(Qt::ForegroundRole).value<QColor>());
    EXPECT_EQ(QStringLiteral("Description"), model.headerData(1, Qt::Horizontal).toString());
}

TEST(EventList, CapOfAThousandRows)
{
    CEventModel model;
    // The texts run from "0" to "1000". The 1001st row pushes out the oldest, "0", which leaves
    // "1000" at row 0 and "1" at row 999.
    for (int i = 0; i < 1001; ++i)
        model.PostEvent(QString::number(i), QDateTime::currentDateTime());
    // Even when posted from the model's own thread the rows appear only once the events are
    // processed.
    QCoreApplication::processEvents();
    EXPECT_EQ(1000, model.rowCount());
    EXPECT_EQ(QStringLiteral("1000"), model.index(0, 1).data().toString());
    EXPECT_EQ(QStringLiteral("1"), model.index(999, 1).data().toString());
}

TEST(SaveResult, StartsCleared)
{
    // A const object without an initialiser is accepted only if its type has its own default
    // constructor or an initial value for each member, so the values checked here come from the
    // type itself.
    const SysOptSaveResult result;
    EXPECT_EQ(0, result.Status);
    EXPECT_FALSE(result.VideoPathChanged || result.PlayPerformanceChanged || result.NetworkPerformanceChanged ||
                 result.DisplayScaleChanged);
}

} // namespace
