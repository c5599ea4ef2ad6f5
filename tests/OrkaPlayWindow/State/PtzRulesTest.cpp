// The PTZ rules without widgets: direction memory, sectors, the zoom nested
// into the part shown, the 3D scale, pop-up placement, the pattern buttons
// and the patrol records and renumbering.

#include <gtest/gtest.h>

#include "OrkaPlayWindow/State/PtzRules.h"

using namespace OrkaPlayWindow::Ptz;

// A start counts as repeated when the memory holds the same direction at the same speed. One
// memory runs through the steps, so a step's answer depends on the ones before it and the order of
// the rows matters.
TEST(PtzRulesTest, RepeatedDirectionStartsAreSkippedUntilAnythingElseComes)
{
    struct Step
    {
        int code;
        bool stop;
        int speed;
        bool repeated;
    };
    const Step steps[] = {
        {21, false, 4, false}, {21, false, 4, true},  {21, false, 5, false}, // a new speed is sent
        {21, true, 5, false},  {21, false, 5, false},                        // a stop forgets
        {24, false, 5, false}, {21, false, 5, false},                        // another direction
        {11, false, 5, false}, {21, false, 5, false},                        // zoom is not a direction
        {21, false, 5, true},
    };
    DirectionMemory memory;
    for (size_t i = 0; i < sizeof(steps) / sizeof(steps[0]); ++i)
        EXPECT_EQ(IsRepeatedStart(memory, steps[i].code, steps[i].stop, steps[i].speed), steps[i].repeated)
            << "step " << i;
}

TEST(PtzRulesTest, ControlTypesBecomeCodes)
{
    // The position in the array is the control type: type 1 gives 13 and type 10 gives 21. Type 0
    // has no command and gives -1, like the types outside 0 to 20. The loop's upper bound must
    // follow the array's length.
    const int codes[] = {-1, 13, 14, 11, 12, 15, 16, 2, 3, 29, 21, 26, 24, 28, 22, 27, 23, 25, 39, 37, 36};
    for (int type = 0; type <= 20; ++type)
        EXPECT_EQ(CommandCode(type), codes[type]) << type;
    EXPECT_EQ(CommandCode(21), -1);
    EXPECT_EQ(CommandCode(-3), -1);
    EXPECT_TRUE(LogsTrack(34) && LogsTrack(36) && !LogsTrack(35));
    // Of the five codes that write a patrol point, 41, 30, 31, 32 and 42, only 30 is logged, so
    // one written point counts once.
    for (int code : {31, 32, 33, 38, 41, 42})
        EXPECT_FALSE(LogsCruise(code)) << code;
    EXPECT_TRUE(LogsCruise(30) && LogsCruise(37));
}

// The display is split into thirds, and both borders belong to the middle one: with 300 pixels,
// 100 and 200 are still middle, while 99 is left and 201 is right.
TEST(PtzRulesTest, SectorsOfTheDisplay)
{
    const QRect display(0, 0, 300, 300);
    const struct
    {
        QPoint p;
        int sector;
    } cases[] = {
        {{100, 50}, ControlUp},       {{99, 50}, ControlUpLeft},    {{201, 250}, ControlDownRight},
        {{150, 150}, ControlAutoPan}, {{200, 200}, ControlAutoPan}, {{201, 150}, ControlRight},
        {{0, 299}, ControlDownLeft},  {{299, 0}, ControlUpRight},   {{50, 150}, ControlLeft},
        {{150, 201}, ControlDown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SectorAt(display, c.p), c.sector) << c.p.x() << "," << c.p.y();
    // The last pixel of a 300 pixel display is 299, so 400 comes back as 299 and -5 as 0.
    EXPECT_EQ(Clamp(display, QPoint(-5, 400)), QPoint(0, 299));
}

// A drag is given in display pixels and scaled by the part shown. With 200 of 400 pixels shown
// from 100, a drag from 0 to 200 covers 100 to 200, so the width is 100. In the third case a
// quarter is shown, so 10 becomes 100 + 2.5, cut to 102.
TEST(PtzRulesTest, ElectronicZoomNestsIntoThePartShown)
{
    const QRect display(0, 0, 400, 300);
    const struct
    {
        QRect zoom;
        QPoint first, second;
        QRect result;
    } cases[] = {
        {display, {100, 75}, {300, 225}, QRect(100, 75, 200, 150)},
        {QRect(100, 75, 200, 150), {0, 0}, {200, 150}, QRect(100, 75, 100, 75)},
        {QRect(100, 75, 100, 75), {10, 10}, {12, 12}, QRect(102, 77, 4, 4)}, // a tiny drag stays 4 x 4
        {display, {399, 299}, {399, 299}, QRect(396, 296, 4, 4)},            // kept inside the display
    };
    for (const auto& c : cases)
        EXPECT_EQ(MapToZoomRect(c.zoom, display, c.first, c.second), c.result);
    // The right edge is left plus width, (100 + 200) / 400 = 0.75. QRect::right() is one less,
    // 299, and would miss that value.
    const Region r = RegionOf(QRect(100, 75, 200, 150), display);
    EXPECT_DOUBLE_EQ(r.left, 0.25);
    EXPECT_DOUBLE_EQ(r.top, 0.25);
    EXPECT_DOUBLE_EQ(r.right, 0.75);
    EXPECT_DOUBLE_EQ(r.bottom, 0.75);
}

// Positions are scaled to 0 to 255 and cut, not rounded: 100 of 400 is 63.75 and becomes 63, 200
// of 400 is 127.5 and becomes 127.
TEST(PtzRulesTest, ThreeDPositioningScale)
{
    const QRect display(0, 0, 400, 300);
    Frame3D f;
    ASSERT_TRUE(To3DFrame(display, {100, 75}, {300, 225}, f));
    EXPECT_EQ((std::vector<int>{f.xTop, f.yTop, f.xBottom, f.yBottom}), (std::vector<int>{63, 63, 191, 191}));
    ASSERT_TRUE(To3DFrame(display, {200, 150}, {200, 150}, f));
    EXPECT_EQ((std::vector<int>{f.xTop, f.yTop, f.xBottom, f.yBottom}), (std::vector<int>{127, 127, 127, 127}));
    // The first point stays the "top" one even when it lies further right and down, so xTop may be
    // greater than xBottom.
    ASSERT_TRUE(To3DFrame(display, {300, 225}, {100, 75}, f)); // the drag keeps its direction
    EXPECT_EQ((std::vector<int>{f.xTop, f.xBottom}), (std::vector<int>{191, 63}));
    EXPECT_FALSE(To3DFrame(QRect(), {1, 1}, {2, 2}, f));
}

// Recording decides first: while it is on, just its end button is enabled, whether or not a
// pattern runs.
TEST(PtzRulesTest, PatternButtons)
{
    const struct
    {
        bool recording, running;
        bool run, stop, start, end;
    } cases[] = {
        {true, false, false, false, false, true},
        {true, true, false, false, false, true},
        {false, true, false, true, false, false},
        {false, false, true, false, true, false},
    };
    for (const auto& c : cases) {
        const PatternButtons b = PatternButtonsFor(c.recording, c.running);
        EXPECT_EQ((std::vector<bool>{b.run, b.stop, b.startRecording, b.endRecording}),
                  (std::vector<bool>{c.run, c.stop, c.start, c.end}))
            << c.recording << c.running;
    }
}

TEST(PtzRulesTest, DuplicatePresetNames)
{
    // The index passed below names the preset being renamed, and its own entry is left out of the
    // comparison.
    const QStringList names{"Preset 1", "Gate", "Preset 3"};
    EXPECT_TRUE(IsDuplicatePresetName(names, 1, "Preset 3"));
    EXPECT_FALSE(IsDuplicatePresetName(names, 1, "Gate")); // its own name
    EXPECT_FALSE(IsDuplicatePresetName(names, 0, "gate")); // case counts
}

TEST(PtzRulesTest, PatrolRecordsAndRenumbering)
{
    // A point takes four bytes, of which the first three are read into a PatrolPoint. The zeros
    // after the three points end the list.
    unsigned char record[kPatrolRecordBytes] = {};
    const unsigned char points[] = {5, 10, 20, 0, 7, 3, 40, 0, 9, 30, 1, 0};
    std::copy(points, points + sizeof(points), record);
    const std::vector<PatrolPoint> read = PatrolPointsOf(record);
    ASSERT_EQ(read, (std::vector<PatrolPoint>{{5, 10, 20}, {7, 3, 40}, {9, 30, 1}}));
    // No zero entry ends this record, so the count must stop by itself at 32.
    std::fill(record, record + kPatrolRecordBytes, 1);
    EXPECT_EQ(PatrolPointsOf(record).size(), 32u); // a full record ends at 32

    using C = PatrolCommand;
    // Point 1 of three: all three cleared, then the former 2 and 3 written as 1 and 2.
    const auto plan = RemovePointPlan(read, 0);
    ASSERT_EQ(plan.size(), 3u);
    // A command holds the code, the point's number counted from 1, and a value. The index given to
    // RemovePointPlan counts from 0.
    EXPECT_EQ(plan[0], (std::vector<C>{{33, 1, 1}, {33, 2, 1}, {33, 3, 1}}));
    EXPECT_EQ(plan[1], (std::vector<C>{{41, 1, 7}, {30, 1, 7}, {31, 1, 3}, {32, 1, 40}, {42, 1, 7}}));
    EXPECT_EQ(plan[2], (std::vector<C>{{41, 2, 9}, {30, 2, 9}, {31, 2, 30}, {32, 2, 1}, {42, 2, 9}}));
    // The last point: only its clearing.
    EXPECT_EQ(RemovePointPlan(read, 2), (std::vector<std::vector<C>>{{{33, 3, 1}}}));
    // Index 3 is past the last of three points, so there is nothing to clear or write.
    EXPECT_TRUE(RemovePointPlan(read, 3).empty());
    // With false, the opening 41 and closing 42 are left out and the three value commands remain.
    EXPECT_EQ(WritePointCommands(4, {2, 5, 6}, false), (std::vector<C>{{30, 4, 2}, {31, 4, 5}, {32, 4, 6}}));
}

// The plan's first group holds the clearings and the later ones one point each. A refused clearing
// or close is reported at the end but does not stop the sending; a refused open or value command
// stops it at once.
TEST(PtzRulesTest, PatrolCommandsStopAtARefusalButNotAtAClose)
{
    using C = PatrolCommand;
    const std::vector<PatrolPoint> points{{5, 10, 20}, {7, 3, 40}, {9, 30, 1}};
    const auto plan = RemovePointPlan(points, 0);
    const std::vector<C> clearings = plan[0];
    const std::vector<C> first = plan[1];
    const std::vector<C> second = plan[2];
    auto join = [](std::initializer_list<std::vector<C>> parts) {
        std::vector<C> all;
        for (const auto& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    const struct
    {
        const char* what;
        C refused;
        std::vector<C> sent;
        bool ok;
    } cases[] = {
        {"all taken", {}, join({clearings, first, second}), true},
        {"a refused clearing: the rest still goes", clearings[0], join({clearings, first, second}), false},
        // A close refused after the point was written: the later points are still written.
        {"a refused close", first[4], join({clearings, first, second}), false},
        {"a refused open stops the writing", first[0], join({clearings, {first[0]}}), false},
        {"a refused dwell stops the writing", second[2], join({clearings, first, {second[0], second[1], second[2]}}),
         false},
    };
    for (const auto& c : cases) {
        std::vector<C> sent;
        const bool ok = SendRemovePlan(plan, [&](const C& command) {
            // Recorded before the answer, so a refused command is part of the expected list as
            // well.
            sent.push_back(command);
            return !(command == c.refused);
        });
        EXPECT_EQ(sent, c.sent) << c.what;
        EXPECT_EQ(ok, c.ok) << c.what;
    }

    // Adding a point: a refused close still reports the failure, after the whole point went.
    const std::vector<C> add = WritePointCommands(4, {2, 5, 6}, true);
    std::vector<C> sent;
    EXPECT_FALSE(SendPatrolCommands(add, [&](const C& command) {
        sent.push_back(command);
        return command.code != CodePatrolClose;
    }));
    EXPECT_EQ(sent, add);
    // An empty plan sends nothing, so even a sender that refuses everything gives true.
    EXPECT_TRUE(SendRemovePlan({}, [](const C&) { return false; }));
}
