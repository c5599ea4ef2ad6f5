// The record schedule page's state: what the page's choices write into the
// device blocks (all-day and holiday rules, the CVR's types), what counts as
// a change once the device's types are folded, and what a copy writes.

#include <cstring>

#include <gtest/gtest.h>

#include "tests/support/ScopedTz.h"
#include "ui/RecordSchedule/State/AdvancedSettings.h"
#include "ui/RecordSchedule/State/RecordScheduleState.h"
#include "ui/RecordSchedule/State/RecordScheduleStore.h"

using OrkaGUIToolkit::ScheduleData;
using OrkaGUIToolkit::ScheduleTemplate;

namespace {

const QTime kDayEnd(23, 59, 59);

ScheduleTemplate Week(const QTime& begin, const QTime& end, int type, bool holiday = false)
{
    ScheduleTemplate schedule;
    for (int day = 0; day < (holiday ? 8 : 7); ++day)
        schedule[day] = {ScheduleData(begin, end, type)};
    return schedule;
}

void Segment(ScheduleSegment& segment, int fromHour, int toHour, int type)
{
    segment.time = DeviceSchedTime{static_cast<std::uint8_t>(fromHour), 0, static_cast<std::uint8_t>(toHour), 0};
    segment.type = static_cast<std::uint8_t>(type);
}

// A camera loaded: a device week 08:00-18:00 of type 1 (shows as editor 2).
RecordScheduleState Loaded()
{
    RecordScheduleState state;
    state.currentCameraID = 5;
    state.read = ReadFlags{true, true, true, true, true, true, true};
    for (int day = 0; day < kScheduleDays; ++day)
        Segment(state.working.record.segments[day][0], 8, 18, 1);
    state.working.record.record = 1;
    CommitBlocks(state);
    return state;
}

TemplateChoice ChoiceOf(const RecordScheduleState& state)
{
    TemplateChoice choice;
    choice.recordOn = state.working.record.record != 0;
    RecordBlockToSchedule(state.reference.record, choice.recordSchedule);
    choice.storageServerID = state.storageServerID;
    return choice;
}

} // namespace

// Unchanged choices written back give types 1 as 3: the fold makes that no
// change; a change of the record box, another server or a copy target is one.
TEST(PageStateTest, FoldsMakeAnUnchangedPageUnmodified)
{
    RecordScheduleState state = Loaded();
    ApplyTemplatesToParameters(state, ChoiceOf(state));
    EXPECT_EQ(state.working.record.segments[0][0].type, 3);
    EXPECT_FALSE(IsModified(state));

    TemplateChoice off = ChoiceOf(state);
    off.recordOn = false;
    ApplyTemplatesToParameters(state, off);
    EXPECT_TRUE(IsModified(state));

    state = Loaded();
    state.storageServerID = 3;
    EXPECT_TRUE(IsModified(state));
    state = Loaded();
    state.copyTargetIDs = {7};
    EXPECT_TRUE(IsModified(state));
    // A type that does not come back as it was (7 reads as editor 1, writes 0) is a change.
    state = Loaded();
    state.working.record.segments[2][0].type = 7;
    CommitBlocks(state);
    ApplyTemplatesToParameters(state, ChoiceOf(state));
    EXPECT_TRUE(IsModified(state));
    // No camera: never modified.
    state.currentCameraID = -1;
    EXPECT_FALSE(IsModified(state));
}

// A whole-day week keeps the reference's all-day entries with the new type;
// anything else clears them. The holiday is written only with the holiday flag.
TEST(PageStateTest, AllDayAndHolidayRules)
{
    RecordScheduleState state = Loaded();
    state.reference.record.allDay[1].allDay = 1;
    state.reference.record.allDay[1].type = 0;
    state.supportHoliday = true;
    state.reference.holiday.allDay.allDay = 1;
    TemplateChoice choice;
    choice.recordOn = true;
    choice.recordSchedule = Week(QTime(0, 0), kDayEnd, 3, true);
    ApplyTemplatesToParameters(state, choice);
    EXPECT_EQ(state.working.record.allDay[1].allDay, 1);
    EXPECT_EQ(state.working.record.allDay[1].type, 5);
    EXPECT_EQ(state.working.holiday.allDay.allDay, 1);
    EXPECT_EQ(state.working.holiday.allDay.type, 5);

    choice.recordSchedule = Week(QTime(6, 0), kDayEnd, 3, true);
    ApplyTemplatesToParameters(state, choice);
    for (int day = 0; day < kScheduleDays; ++day)
        EXPECT_EQ(state.working.record.allDay[day].allDay, 0);
    EXPECT_EQ(state.working.holiday.allDay.allDay, 0);
    EXPECT_EQ(state.working.holiday.segments[0].time.startHour, 6);

    state = Loaded();
    state.supportHoliday = false;
    ApplyTemplatesToParameters(state, choice);
    EXPECT_EQ(state.working.holiday.segments[0].time.startHour, 0);
}

// The storage server block is written only for a logged-in server with its
// box on; a CVR gets type 3 as 1; the server's holiday is never written.
TEST(PageStateTest, StorageServerBlockRules)
{
    RecordScheduleState state = Loaded();
    TemplateChoice choice = ChoiceOf(state);
    choice.nvrOn = true;
    choice.nvrSchedule = Week(QTime(1, 0), QTime(2, 0), 2, true);
    choice.storageServerID = 4;
    ApplyTemplatesToParameters(state, choice);
    EXPECT_EQ(state.working.serverRecord.record, 0u) << "no login: nothing written";
    state.ssLoginID = 9;
    ApplyTemplatesToParameters(state, choice);
    EXPECT_EQ(state.working.serverRecord.record, 1u);
    EXPECT_EQ(state.working.serverRecord.segments[0][0].type, 3);
    state.cvr = true;
    ApplyTemplatesToParameters(state, choice);
    EXPECT_EQ(state.working.serverRecord.segments[6][0].type, 1);
    choice.nvrOn = false;
    choice.nvrSchedule = Week(QTime(3, 0), QTime(4, 0), 2);
    ApplyTemplatesToParameters(state, choice);
    EXPECT_EQ(state.working.serverRecord.record, 0u);
    EXPECT_EQ(state.working.serverRecord.segments[0][0].time.startHour, 1) << "unchecked: schedule kept";
    // A CVR's HDD choice is a change.
    RecordScheduleState cvr = Loaded();
    cvr.cvr = true;
    cvr.nvrChannel = 70;
    ChannelTable::SetCvrChannelHdd(cvr.working.cvr, 70, 2);
    EXPECT_TRUE(IsModified(cvr));
}

// A copy writes at most 60 days of duration; the source block keeps its own.
TEST(PageStateTest, CopyLimitsTheDuration)
{
    using AdvancedSettings::kDurationOffset;
    const std::uint32_t cases[][2] = {{90, 60}, {60, 60}, {30, 30}, {0xFFFFFFFFu, 60}};
    for (const auto& c : cases) {
        RecordParamBlock source;
        std::memcpy(reinterpret_cast<std::uint8_t*>(&source) + kDurationOffset, &c[0], 4);
        const RecordParamBlock copy = CopyRecordBlock(source);
        std::uint32_t written = 0;
        std::memcpy(&written, reinterpret_cast<const std::uint8_t*>(&copy) + kDurationOffset, 4);
        std::uint32_t kept = 0;
        std::memcpy(&kept, reinterpret_cast<const std::uint8_t*>(&source) + kDurationOffset, 4);
        EXPECT_EQ(written, c[1]);
        EXPECT_EQ(kept, c[0]);
    }
}

// The store: an intent changes the value and says so; a revert drops the
// edits and the copy targets; a commit makes the edits what was read.
TEST(PageStateTest, StoreCommitsAndReverts)
{
    CRecordScheduleStore store;
    store.State() = Loaded();
    int changes = 0;
    QObject::connect(&store, &CRecordScheduleStore::SignalChanged, [&changes] { ++changes; });
    store.SetCopyTargets(CopyItemFlags{true, false, false}, {8, 9});
    EXPECT_TRUE(store.IsModified());
    store.Revert();
    EXPECT_FALSE(store.IsModified());
    store.State().working.record.record = 0;
    EXPECT_TRUE(store.IsModified());
    store.Commit();
    EXPECT_FALSE(store.IsModified());
    EXPECT_EQ(changes, 3);
    // An HDD choice needs a CVR channel.
    store.ChooseHdd(1);
    EXPECT_FALSE(store.IsModified());
    store.ChooseStorageServer(2, 5, true);
    store.Commit();
    store.State().nvrChannel = 3;
    store.ChooseHdd(1);
    EXPECT_EQ(ChannelTable::CvrChannelHdd(store.State().working.cvr, 3), 1);
    EXPECT_TRUE(store.IsModified());
}

TEST(PageStateTest, FailureTextListsNamesWithTheirMessages)
{
    EXPECT_EQ(FailureText("Save failed! Failed camera list:", {"Cam 1", "Cam 2"}, {"Login failed!", ""}),
              QString("Save failed! Failed camera list:\nCam 1: Login failed!\nCam 2"));
}
