// Week schedules: painting segments on a day, the editor's templates and
// their modified flags, and the editor driven by mouse drags.

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "OrkaGUIToolkit/Core/Schedule.h"
#include "OrkaGUIToolkit/ScheduleWidget.h"

using namespace OrkaGUIToolkit;

namespace {

// The length picks the format: "08:00" has five characters and is read without seconds, "23:59:59"
// has eight and is read with them.
QTime T(const char* text) { return QTime::fromString(text, QString(text).size() > 5 ? "HH:mm:ss" : "HH:mm"); }

// "08:00-12:00/1 13:00-23:59:59/2"
QString Text(const ScheduleDay& day)
{
    QStringList parts;
    for (const ScheduleData& s : day) {
        // QTime cannot hold 24:00, so a day's end is stored as 23:59:59 and written here as
        // "24:00".
        const QString end = s.GetEndTime() == QTime(23, 59, 59) ? "24:00" : s.GetEndTime().toString("HH:mm");
        parts << QString("%1-%2/%3").arg(s.GetBeginTime().toString("HH:mm"), end).arg(s.GetType());
    }
    return parts.join(' ');
}

TEST(PaintSchedule, SegmentsAreCutJoinedAndLimited)
{
    // Each row paints one range on a prepared day. The days before and after use the notation of
    // Text(), and a refused paint has to leave the day as it was.
    struct Row
    {
        const char* name;
        const char* before;
        const char* begin;
        const char* end;
        int type;
        // The most segments the day may have after painting. With 2, a third separate segment is
        // refused.
        int max;
        bool ok;
        const char* after;
    };
    // Type 0 erases instead of painting: taking 10:00-12:00 out of 08:00-18:00/1 leaves
    // 08:00-10:00/1 and 12:00-18:00/1. Erasing where nothing is painted still counts as done. An
    // end of 00:00 means the day's end, while any other end before the begin is refused.
    const Row rows[] = {
        {"into an empty day", "", "08:00", "12:00", 1, 8, true, "08:00-12:00/1"},
        {"the whole day", "", "00:00", "23:59:59", 2, 8, true, "00:00-24:00/2"},
        {"an end of 00:00 is the day's end", "", "22:00", "00:00", 2, 8, true, "22:00-24:00/2"},
        {"inside another type splits it", "08:00-18:00/1", "10:00", "12:00", 2, 8, true,
         "08:00-10:00/1 10:00-12:00/2 12:00-18:00/1"},
        {"overlapping the end of one", "08:00-12:00/1", "11:00", "14:00", 3, 8, true, "08:00-11:00/1 11:00-14:00/3"},
        {"touching the same type joins", "08:00-12:00/1", "12:00", "14:00", 1, 8, true, "08:00-14:00/1"},
        {"covering several", "01:00-02:00/1 03:00-04:00/2", "00:30", "05:00", 3, 8, true, "00:30-05:00/3"},
        {"erasing the middle", "08:00-18:00/1", "10:00", "12:00", 0, 8, true, "08:00-10:00/1 12:00-18:00/1"},
        {"erasing nothing", "08:00-10:00/1", "12:00", "13:00", 0, 8, true, "08:00-10:00/1"},
        {"beyond the segment limit", "01:00-02:00/1 03:00-04:00/1", "05:00", "06:00", 1, 2, false,
         "01:00-02:00/1 03:00-04:00/1"},
        {"an empty range", "08:00-10:00/1", "09:00", "09:00", 2, 8, false, "08:00-10:00/1"},
        {"a reversed range", "", "10:00", "09:00", 2, 8, false, ""},
    };
    for (const Row& row : rows) {
        ScheduleDay day;
        // Skipping empty parts matters for an empty day: otherwise the split would yield one empty
        // string, and a[1] below would be out of range.
        for (const QString& part : QString(row.before).split(' ', Qt::SkipEmptyParts)) {
            // Cuts at both separators, so "08:00-12:00/1" becomes "08:00", "12:00" and "1".
            const QStringList a = part.split(QRegExp("[-/]"));
            PaintSchedule(day, T(qPrintable(a[0])), a[1] == "24:00" ? QTime(23, 59, 59) : T(qPrintable(a[1])),
                          a[2].toInt(), 0);
        }
        // Checks the prepared day first, so that a wrong start is not mistaken for a fault of the
        // paint under test.
        ASSERT_EQ(Text(day), row.before) << row.name;
        EXPECT_EQ(PaintSchedule(day, T(row.begin), T(row.end), row.type, row.max), row.ok) << row.name;
        EXPECT_EQ(Text(day), row.after) << row.name;
    }
}

ScheduleTemplate Week(const char* monday)
{
    ScheduleTemplate t;
    // An empty text leaves the week unpainted; otherwise day 0 gets type 1 from 08:00 to the given
    // time.
    if (*monday)
        PaintSchedule(t[0], T("08:00"), T(monday), 1, 0);
    return t;
}

TEST(ScheduleEditorState, OnlyThePaintedTemplateIsMarked)
{
    CScheduleEditorState state(true);
    state.SetTemplates({Week("12:00"), Week(""), Week("18:00")});
    // Template 1 came in with nothing painted, yet it holds keys 0 to 7. Paint accepts 7 and
    // refuses 8 accordingly.
    EXPECT_EQ(state.GetTemplate(1).size(), 8) << "every day key is present";
    ASSERT_TRUE(state.SetCurrent(2));
    EXPECT_TRUE(state.Paint(7, T("09:00"), T("10:00"), 2)); // the holiday row
    EXPECT_FALSE(state.Paint(8, T("09:00"), T("10:00"), 2));
    // Day 0 of the current template, 08:00-18:00/1, goes to days 1 and 2; the check of
    // templates[2][2] below reads the copy.
    state.CopyDay(0, {1, 2});
    // Three templates were set, so 3 is past the last one, but the custom index is accepted
    // although it is higher still.
    EXPECT_FALSE(state.SetCurrent(3));
    ASSERT_TRUE(state.SetCurrent(kCustomTemplateIndex));
    // An empty range is refused, and the refusal must not mark the custom template: its flag, the
    // last of the four below, stays false.
    EXPECT_TRUE(state.Paint(0, T("09:00"), T("09:00"), 2) == false);

    QList<ScheduleTemplate> templates;
    QList<bool> modified;
    state.GetModifiedData(templates, modified);
    EXPECT_EQ(modified, (QList<bool>{false, false, true, false}));
    ASSERT_EQ(templates.size(), 4);
    EXPECT_EQ(Text(templates[2][7]), "09:00-10:00/2");
    EXPECT_EQ(Text(templates[2][2]), "08:00-18:00/1");
    EXPECT_EQ(Text(templates[0][0]), "08:00-12:00/1");

    // Neither refused name, one for an index past the custom template's 11 and one of blanks only,
    // may mark the names as modified.
    EXPECT_FALSE(state.Rename(12, "x"));
    EXPECT_FALSE(state.Rename(0, "  "));
    EXPECT_FALSE(state.AreNamesModified());
    EXPECT_TRUE(state.Rename(kCustomTemplateIndex, "Mine"));
    EXPECT_EQ(state.GetNames().at(11), "Mine");
    EXPECT_TRUE(state.AreNamesModified());
    // Template 2 is still marked at this point, so the clearing has a mark to remove.
    state.ClearModified();
    EXPECT_FALSE(state.IsAnyModified());
}

TEST(ScheduleWidget, ADragPaintsTheChosenTypeAndSaveHandsItOn)
{
    ScheduleWidget editor(18, false);
    editor.SetMaxItemNum(8);
    editor.AddScheduleTemplate({Week("12:00"), Week("")});
    editor.SetTemplateName({"Weekdays", "", "", "", "", "", "", "", "", "", "", "Custom"});
    editor.SetCurrentTemplate(1);
    editor.resize(800, 400);
    editor.show();
    QSignalSpy saved(&editor, &ScheduleWidget::SignalSaveTemplateModified);
    QSignalSpy renamed(&editor, &ScheduleWidget::SignalSaveTempNameModified);

    editor.SetPaintType(3);
    CScheduleGrid* grid = editor.GetGrid();
    // The drag goes through 07:00 but is released at 09:00, and the release decides the end of the
    // segment. Template 1 starts unpainted, so the result is this one segment.
    QTest::mousePress(grid, Qt::LeftButton, {}, grid->PointAt(2, T("06:00")));
    QTest::mouseMove(grid, grid->PointAt(2, T("07:00")));
    QTest::mouseRelease(grid, Qt::LeftButton, {}, grid->PointAt(2, T("09:00")));
    EXPECT_EQ(Text(editor.GetRecordParameters()[2]), "06:00-09:00/3");

    auto* name = editor.findChild<QLineEdit*>("m_pNameEdit");
    // With the old text selected, the typed name replaces it instead of being added to it.
    name->selectAll();
    QTest::keyClicks(name, "Night");
    QTest::mouseClick(editor.findChild<QPushButton*>("m_pSaveBtn"), Qt::LeftButton);
    ASSERT_EQ(renamed.count(), 1);
    ASSERT_EQ(saved.count(), 1);

    QList<QString> names;
    editor.GetModifiedTempName(names);
    EXPECT_EQ(names.at(1), "Night");
    EXPECT_EQ(names.at(0), "Weekdays");

    // The custom template: shown from the page's days, read back on OK.
    ScheduleTemplate custom = Week("20:00");
    editor.SetRecordParameters(kCustomTemplateIndex, custom);
    EXPECT_EQ(editor.GetCurrentTemplate(), kCustomTemplateIndex);
    // Type 0 erases by dragging as well: 08:00-20:00 without its first two hours leaves
    // 10:00-20:00.
    editor.SetPaintType(0);
    QTest::mousePress(grid, Qt::LeftButton, {}, grid->PointAt(0, T("08:00")));
    QTest::mouseRelease(grid, Qt::LeftButton, {}, grid->PointAt(0, T("10:00")));
    EXPECT_EQ(Text(editor.GetRecordParameters()[0]), "10:00-20:00/1");
    QList<ScheduleTemplate> templates;
    QList<bool> modified;
    editor.GetModifiedTempData(templates, modified);
    // The flags stand for the two added templates and then the custom one, which is the only one
    // drawn on since the save.
    EXPECT_EQ(modified, (QList<bool>{false, false, true})) << "the saved change was handed on already";
    EXPECT_EQ(editor.GetTempTextByIndex(11), "Custom");
}

// OK writes what is left unsaved, as "Save" does, before it closes; a
// write its writer answers as not done keeps the editor open with the
// drawing unsaved, and says nothing was saved.
TEST(ScheduleWidget, OkSavesWhatIsLeftUnsaved)
{
    ScheduleWidget editor(18, false);
    editor.AddScheduleTemplate({Week("12:00"), Week("")});
    editor.SetCurrentTemplate(1);
    editor.resize(800, 400);
    // The writer captures this by reference, so changing it later turns the same writer from
    // refusing to accepting.
    bool refuse = true;
    // Gets one entry for each call of the writer, so its size counts the attempts to write.
    QList<QList<bool>> handedOn;
    editor.SetTemplateWriter([&](const QList<ScheduleTemplate>&, const QList<bool>& modified) {
        handedOn << modified;
        return !refuse;
    });
    QSignalSpy saved(&editor, &ScheduleWidget::SignalSaveTemplateModified);
    QSignalSpy finished(&editor, &QDialog::finished);
    editor.show();

    CScheduleGrid* grid = editor.GetGrid();
    // A press and a release without a move between them are enough to paint the range. No type was
    // chosen here, and the segment comes out as type 1.
    QTest::mousePress(grid, Qt::LeftButton, {}, grid->PointAt(2, T("06:00")));
    QTest::mouseRelease(grid, Qt::LeftButton, {}, grid->PointAt(2, T("09:00")));
    QTest::mouseClick(editor.GetConfirmBtn(), Qt::LeftButton);
    ASSERT_EQ(handedOn.size(), 1);
    EXPECT_EQ(handedOn[0], (QList<bool>{false, true, false}));
    EXPECT_EQ(finished.count(), 0) << "refused: the drawing would be lost";
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(saved.count(), 0);

    // The second click on OK finds the drawing still marked, so the writer is called again with
    // the same flags, and this time the editor closes.
    refuse = false;
    QTest::mouseClick(editor.GetConfirmBtn(), Qt::LeftButton);
    EXPECT_EQ(handedOn.size(), 2);
    EXPECT_EQ(handedOn[1], (QList<bool>{false, true, false})) << "the refused drawing again";
    EXPECT_EQ(saved.count(), 1);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished[0][0].toInt(), int(QDialog::Accepted));
    EXPECT_EQ(Text(editor.GetRecordParameters()[2]), "06:00-09:00/1");
    // WasEdited outlives the save: it still answers true for template 1 after the write is done,
    // although nothing is left to hand on.
    EXPECT_TRUE(editor.WasEdited(1));
    EXPECT_FALSE(editor.WasEdited(0));

    // Nothing unsaved: OK closes without handing anything on.
    editor.show();
    // The dialog closed on the previous OK, so it was shown again for this click. The writer's
    // count stays at 2 while the finished count rises from 1 to 2.
    QTest::mouseClick(editor.GetConfirmBtn(), Qt::LeftButton);
    EXPECT_EQ(handedOn.size(), 2);
    EXPECT_EQ(finished.count(), 2);
}

} // namespace
