// The log widgets' plain state: the combo's values and ticks as its
// operations change them, the filter bar's column analysis and time
// choice, the condition dialogs' range check and time parsing, and the
// paged table's page display and click decision.

#include <QDateTime>
#include <gtest/gtest.h>

#include "ui/LocalLog/State/ConditionRules.h"
#include "ui/LocalLog/State/CustomComboState.h"
#include "ui/LocalLog/State/FilterAnalysis.h"
#include "ui/LocalLog/State/LogTableRules.h"

using namespace LocalLogState;

namespace {

// Runs the state functions behind the log widgets in the order the widgets' operations would and
// compares the fields they leave. A combo is filled by ComboSetItems, has ticks cleared by Untick,
// and gets its text and checked values from those ticks in ComboCheckOut. Column analysis has a
// fixed order too: clear, collect the rows, finish, then read the dialog's values. The other tests
// mostly check single rules with tables of cases. Untick relies on rows and ticks running in
// parallel and on the row being present, since indexOf gives -1 for an unknown one.
void Untick(CustomComboState& combo, const QString& row) { combo.ticks[combo.rows.indexOf(row)] = false; }

TEST(CustomComboStateTest, SequencesOfOperations)
{
    {
        SCOPED_TRACE("no rows: the drop-down closes on \"All\", nothing is ticked");
        CustomComboState combo;
        ComboCheckOut(combo);
        // With no rows none is unticked, so the text is "All", although the checked list is
        // "None". Compare the next block, where rows exist but all are unticked and the text is
        // empty.
        EXPECT_EQ(combo.editText, "All");
        EXPECT_EQ(ComboCheckedItems(combo), QStringList{"None"});
    }
    {
        SCOPED_TRACE("unsorted repeats are shown sorted once, all ticked; the value list keeps them");
        CustomComboState combo;
        ComboSetItems(combo, {"b", "a", "b", "C"});
        // The sort is case-sensitive, which puts "C" before "a". Ticks follow this sorted order,
        // not the order of the values given.
        EXPECT_EQ(combo.rows, (QStringList{"C", "a", "b"}));
        EXPECT_EQ(combo.ticks, (QVector<bool>{true, true, true}));
        EXPECT_EQ(combo.editText, "All");
        EXPECT_EQ(combo.available, (QStringList{"b", "a", "b", "C"}));
        SCOPED_TRACE("unticking every row");
        for (const QString& row : combo.rows)
            Untick(combo, row);
        // Unticking changes the ticks alone; the text stays "All" until ComboCheckOut works it out
        // again.
        ComboCheckOut(combo);
        EXPECT_EQ(combo.editText, "");
        EXPECT_EQ(ComboCheckedItems(combo), QStringList{"None"});
    }
    {
        SCOPED_TRACE("\"(Blank)\" with keep-blank off");
        CustomComboState combo;
        // Must be set before ComboSetItems, which builds the rows and leaves "(Blank)" out of
        // them.
        combo.keepBlank = false;
        ComboSetItems(combo, {"x", "(Blank)", "y"});
        EXPECT_EQ(combo.rows, (QStringList{"x", "y"}));
        EXPECT_EQ(combo.editText, "All");
        // ComboCheckAll takes the value list and not the rows, so "(Blank)" is checked without
        // having a row, and the text names the values instead of saying "All".
        ComboCheckAll(combo);
        EXPECT_EQ(combo.checked, (QStringList{"x", "(Blank)", "y"}));
        EXPECT_EQ(combo.editText, "x;(Blank);y");
    }
    {
        SCOPED_TRACE("a value no row shows");
        CustomComboState combo;
        ComboSetItems(combo, {"a", "b"});
        ComboSetCheckedItems(combo, {"a", "b", "ghost"});
        // The unknown value ticks nothing but stays in the checked list, and the text then lists
        // all three values although both rows are ticked.
        EXPECT_EQ(combo.ticks, (QVector<bool>{true, true}));
        EXPECT_EQ(combo.checked, (QStringList{"a", "b", "ghost"}));
        EXPECT_EQ(combo.editText, "a;b;ghost");
        ComboSetCheckedItems(combo, {"b"});
        EXPECT_EQ(combo.editText, "b");
        ComboSetCheckedItems(combo, {});
        EXPECT_EQ(combo.editText, "");
    }
    {
        SCOPED_TRACE("line feeds: one line shown and reported, the value as tool tip");
        CustomComboState combo;
        ComboSetItems(combo, {"two\nlines", "other"});
        Untick(combo, "other");
        ComboCheckOut(combo);
        EXPECT_EQ(combo.checked, QStringList{"two lines"});
        EXPECT_EQ(combo.editText, "two lines");
        EXPECT_EQ(combo.toolTip, "two\nlines");
        // A value given with its line feeds ticks the row.
        ComboSetCheckedItems(combo, {"two\nlines"});
        // "other" sorts first, so the row with the line feed owns the second tick.
        EXPECT_EQ(combo.ticks, (QVector<bool>{false, true}));
    }
    {
        SCOPED_TRACE("reset forgets the values, keeps the rows");
        CustomComboState combo;
        ComboSetItems(combo, {"a"});
        ComboReset(combo);
        // Only the values and the text are cleared: the combo still has its row "a" but reports
        // "None".
        EXPECT_TRUE(combo.available.isEmpty());
        EXPECT_EQ(ComboCheckedItems(combo), QStringList{"None"});
        EXPECT_EQ(combo.rows, QStringList{"a"});
        EXPECT_EQ(combo.editText, "");
    }
}

TEST(CustomComboStateTest, IsAllCheckedComparesTheValueListInOrder)
{
    CustomComboState combo;
    // The order that counts is the one given here, "b" then "a"; the rows are sorted the other way
    // round, so comparing with them would swap the first two results.
    ComboSetItems(combo, {"b", "a"});
    EXPECT_TRUE(ComboIsAllChecked(combo, {"b", "a"}));
    EXPECT_FALSE(ComboIsAllChecked(combo, {"a", "b"}));
    EXPECT_FALSE(ComboIsAllChecked(combo, {"b"}));
    EXPECT_FALSE(ComboIsAllChecked(combo, {"None"}));
}

TEST(FilterAnalysisTest, CollectsDistinctTextsAndTheTimeSpan)
{
    LogColumnAnalysis analysis;
    // The column count fixes how many texts of a row are used: the ninth text of the first row,
    // "extra", lies past the eight device columns.
    ClearAnalysis(analysis, DeviceLogColumns);
    CollectRow(analysis, {"2026-01-02 10:00:00", "Alarm", "Alarm Input", "", "", "", "", "d", "extra"}, "(Blank)");
    CollectRow(analysis, {"2026-01-01 09:00:00", "Exception", "HDD Full", "op"}, "(Blank)");
    CollectRow(analysis, {"2026-01-02 10:00:00", "Alarm", "Alarm Input"}, "(Blank)");
    // The two numbers are the type and description columns, whose values start out checked. The
    // time text joins the earliest and latest time, whatever order the rows came in.
    FinishAnalysis(analysis, 1, 2);
    EXPECT_EQ(analysis.time, "2026-01-01 09:00:00|2026-01-02 10:00:00");
    EXPECT_EQ(analysis.values[1], (QStringList{"Alarm", "Exception"}));
    EXPECT_EQ(analysis.values[3], (QStringList{"(Blank)", "op"}));
    // The later rows end before column 7 and add nothing to it. Only a text that is present but
    // empty becomes "(Blank)", as in column 3.
    EXPECT_EQ(analysis.values[7], QStringList{"d"});
    EXPECT_EQ(analysis.typeChecked, analysis.values[1]);
    EXPECT_EQ(analysis.descChecked, analysis.values[2]);
    // The dialog's order: major, minor, time, then columns 3 to 7.
    const QVector<QStringList> dialog = DialogConditionValues(analysis, false);
    ASSERT_EQ(dialog.size(), 8);
    EXPECT_EQ(dialog[0], analysis.values[1]);
    EXPECT_EQ(dialog[1], analysis.values[2]);
    EXPECT_EQ(dialog[2], QStringList{analysis.time});
    EXPECT_EQ(dialog[3], analysis.values[3]);

    // No rows: nothing is filled, the time text stays.
    LogColumnAnalysis empty;
    ClearAnalysis(empty, ClientLogColumns);
    empty.time = "kept";
    FinishAnalysis(empty, 2, 3);
    EXPECT_EQ(empty.time, "kept");
    EXPECT_TRUE(empty.values[2].isEmpty());
    // Client columns 2 and 3 trade places with 0 and 1 and the rest stay. The swap is its own
    // inverse, so the list reads the same in both directions.
    EXPECT_EQ(ConditionIndexOfColumns(true), (QVector<int>{2, 3, 0, 1, 4, 5, 6, 7, 8, 9, 10}));
}

TEST(FilterAnalysisTest, SelectTimesKeepsTheTimesInTheRange)
{
    const QStringList times = {"2026-01-01 00:00:00", "2026-01-01 12:00:00", "2026-01-02 00:00:00"};
    // Both ends of the range are included. If no time falls inside, the result is "None"; if the
    // range is not a pair, the old text is returned.
    EXPECT_EQ(SelectTimes(times, {"2026-01-01 00:00:00", "2026-01-01 12:00:00"}, "old"),
              "2026-01-01 00:00:00|2026-01-01 12:00:00");
    EXPECT_EQ(SelectTimes(times, {"2026-02-01 00:00:00", "2026-02-02 00:00:00"}, "old"), "None");
    EXPECT_EQ(SelectTimes(times, {"2026-01-01 00:00:00"}, "old"), "old");
}

TEST(ConditionRulesTest, RangeCheckAtTheOneMonthLimit)
{
    // From this midnight, 30 January 23:59:59 is the last end accepted. One second later makes 30
    // full days and is TooLong, though still in January.
    const QDateTime start(QDate(2026, 1, 1), QTime(0, 0, 0));
    struct Case
    {
        QDateTime end;
        RangeCheck expected;
    } cases[] = {
        {QDateTime(QDate(2026, 1, 30), QTime(23, 59, 59)), RangeCheck::Accepted},
        {QDateTime(QDate(2026, 1, 31), QTime(0, 0, 0)), RangeCheck::TooLong},
        {start, RangeCheck::Accepted},
        {start.addSecs(-1), RangeCheck::Reversed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckConditionRange(start, c.end), c.expected) << c.end.toString().toStdString();
}

TEST(ConditionRulesTest, TimeConditionSetsTheEdits)
{
    // Three times, the second earlier than the first: first and last, not the extremes.
    TimeConditionEdit three = ParseTimeCondition({"2026-01-05 10:00:00|2026-01-01 00:00:00|2026-01-03 08:00:00"});
    EXPECT_FALSE(three.resetTimesOfDay);
    EXPECT_EQ(three.start, QDateTime(QDate(2026, 1, 5), QTime(10, 0, 0)));
    EXPECT_EQ(three.end, QDateTime(QDate(2026, 1, 3), QTime(8, 0, 0)));
    TimeConditionEdit one = ParseTimeCondition({"2026-01-05 10:00:00"});
    // A single time fills both edits.
    EXPECT_TRUE(one.setStart && one.setEnd);
    EXPECT_EQ(one.start, one.end);
    // An empty text, no entry at all or more than one entry asks for the times of day to be reset,
    // whereas "None" below leaves the edits untouched.
    EXPECT_TRUE(ParseTimeCondition({""}).resetTimesOfDay);
    EXPECT_TRUE(ParseTimeCondition({}).resetTimesOfDay);
    EXPECT_TRUE(ParseTimeCondition({"a", "b"}).resetTimesOfDay);
    const TimeConditionEdit none = ParseTimeCondition({"None"});
    EXPECT_FALSE(none.resetTimesOfDay || none.setStart || none.setEnd);

    const QStringList base = {"2026-01-01 00:00:00", "2026-01-02 00:00:00"};
    // A range is unrestricted when it covers the base: it starts no later than the first time and
    // ends no earlier than the last. One second inside either end is a restriction, and an empty
    // base leaves nothing to restrict.
    EXPECT_TRUE(IsTimeRangeUnrestricted(base, base));
    EXPECT_TRUE(IsTimeRangeUnrestricted({"2025-12-31 00:00:00", "2026-01-03 00:00:00"}, base));
    EXPECT_FALSE(IsTimeRangeUnrestricted({"2026-01-01 00:00:01", "2026-01-02 00:00:00"}, base));
    EXPECT_FALSE(IsTimeRangeUnrestricted({"2026-01-01 00:00:00", "2026-01-01 23:59:59"}, base));
    EXPECT_TRUE(IsTimeRangeUnrestricted({"2026-01-05 00:00:00", "2026-01-06 00:00:00"}, {}));
}

TEST(LogTableRulesTest, PageDisplay)
{
    LogPageState pages;
    ApplyPagesChanged(pages, 0, false);
    // Zero pages are shown as one, so the label never reads "1/0".
    EXPECT_EQ(PageLabel(pages), "1/1");
    ApplyPagesChanged(pages, 5, false);
    // GoToPage returns true only when the page changes. The labels below need page 3, hence the
    // ASSERT.
    ASSERT_TRUE(GoToPage(pages, 3));
    EXPECT_FALSE(GoToPage(pages, 3));
    ApplyPagesChanged(pages, 5, false);
    EXPECT_EQ(PageLabel(pages), "3/5");
    // The last argument sends the table back to page 1; with false the current page was kept.
    ApplyPagesChanged(pages, 5, true);
    EXPECT_EQ(PageLabel(pages), "1/5");
}

TEST(LogTableRulesTest, ClickDecision)
{
    // An ID of -1, stored as unsigned, means there is none, and so does an invalid QVariant. 0 is
    // a real ID, so a test for zero would lose the last case. A clip wins over a capture when both
    // are present.
    const QVariant none = static_cast<unsigned int>(-1);
    struct Case
    {
        const char* what;
        QVariant clip;
        QVariant capture;
        LogActionKind kind;
        int id;
    } cases[] = {
        {"clip and capture", 12u, 40u, LogActionKind::Clip, 12},
        {"capture only", none, 40u, LogActionKind::Picture, 40},
        {"both -1", none, none, LogActionKind::None, -1},
        {"no roles", QVariant(), QVariant(), LogActionKind::None, -1},
        {"clip 0", 0u, none, LogActionKind::Clip, 0},
    };
    for (const Case& c : cases) {
        const LogAction action = DecideLogAction(c.clip, c.capture);
        EXPECT_EQ(action.kind, c.kind) << c.what;
        EXPECT_EQ(action.id, c.id) << c.what;
    }
}

TEST(FilterAnalysisTest, DescriptionsComeBackFromTheirToolTipsAsWritten)
{
    // Only a tip with the exact opening and closing paragraph tags is unwrapped; anything else
    // comes back unchanged. Escapes are undone once: the doubly escaped less-than sign in the
    // second case must come back as its escape, not as the sign.
    const struct
    {
        QString tip;
        QString description;
    } cases[] = {
        {"door open", "door open"},
        {"<p style=\"white-space:pre-wrap\">&lt;b&gt;gate&lt;/b&gt; &amp;lt; &quot;x&quot;\nopen</p>",
         "<b>gate</b> &lt; \"x\"\nopen"},
        {"<p style=\"white-space:pre-wrap\"></p>", ""},
        {"<p>not ours</p>", "<p>not ours</p>"},
        {"<p style=\"white-space:pre-wrap\">cut short", "<p style=\"white-space:pre-wrap\">cut short"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DescriptionOfToolTip(c.tip), c.description) << c.tip.toStdString();
    // What the row builder's escaping gives, back as written.
    const QString written = "a <i>b</i> & \"c\" &amp;";
    // The text already contains an escaped ampersand, so it is escaped twice in the tip and must
    // lose just one level.
    EXPECT_EQ(DescriptionOfToolTip("<p style=\"white-space:pre-wrap\">" + written.toHtmlEscaped() + "</p>"), written);
}

TEST(LogTableRulesTest, TheTimeColumnsTimesBecomeAList)
{
    // Only the first group, the time column, is split at the bar; "a|b" in the second group stays
    // one value.
    const QVector<QStringList> groups = ExpandTimeCondition({{"2026-01-01 00:00:00|2026-01-02 00:00:00"}, {"a|b"}});
    EXPECT_EQ(groups[0], (QStringList{"2026-01-01 00:00:00", "2026-01-02 00:00:00"}));
    EXPECT_EQ(groups[1], QStringList{"a|b"});
    EXPECT_EQ(ExpandTimeCondition({{"None"}})[0], QStringList{"None"});
}

} // namespace
