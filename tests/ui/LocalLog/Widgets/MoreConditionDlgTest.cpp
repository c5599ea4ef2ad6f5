// The condition dialogs: their pages and modes, the range check of the OK
// button with its notices, and the conditions they hand back.

#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyleOptionFrame>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "UiDataController/Widgets/InformationMgr.h"
#include "tests/ui/ClientLook.h"
#include "ui/LocalLog/Widgets/CustomComboBox.h"
#include "tests/ui/LocalLog/Widgets/LogRowsFixture.h"
#include "ui/LocalLog/Widgets/MoreConditionDlg.h"

using logwidgets::Child;

namespace {

// Reads through the CInformationMgr instance, not through the dialog under test. Without a notice
// widget the result is a null string, so comparing it with an expected text fails the check
// instead of dereferencing null.
QString Notice()
{
    UiDataController::CNoticeWidget* notice = UiDataController::CInformationMgr::Instance()->GetNoticeWidget();
    return notice == nullptr ? QString() : notice->GetText();
}

// The day is the day of the month, counted from 1: At(5, 8, 0, 1) is 2026-01-05 08:00:01.
// logwidgets::At counts its days from 0; only Child is imported from there, so a plain At in this
// file means this one.
QDateTime At(int day, int hour, int minute = 0, int second = 0)
{
    return QDateTime(QDate(2026, 1, day), QTime(hour, minute, second));
}

TEST(MoreConditionDlgTest, EachDialogOpensOnItsPageInConditionMode)
{
    CClientMoreConditionDlg client;
    client.show();
    EXPECT_EQ(client.GetTitle(), "Client Log Filter");
    EXPECT_EQ(client.size(), QSize(500, 500));
    EXPECT_EQ(Child<QStackedWidget>(&client, "pStackWidget")->currentIndex(), 0);
    EXPECT_TRUE(Child<QAbstractButton>(&client, "pConditionBtnA")->isChecked());
    EXPECT_FALSE(Child<QWidget>(&client, "pKeywordEdtA")->isEnabled());
    EXPECT_TRUE(Child<QWidget>(&client, "frame")->isEnabled());
    EXPECT_EQ(client.ConditionCount(), 11);
    // A real click instead of SetKeywordMode, so the button's own handling has to swap the two
    // halves: the keyword edit becomes usable and the condition frame does not.
    QTest::mouseClick(Child<QAbstractButton>(&client, "pKeywordBtnA"), Qt::LeftButton);
    EXPECT_TRUE(Child<QWidget>(&client, "pKeywordEdtA")->isEnabled());
    EXPECT_FALSE(Child<QWidget>(&client, "frame")->isEnabled());
    QString keyword;
    // The mode is the return value; the word itself comes back through the reference and is
    // checked in ConditionsResetAndUnrestrictedFlags.
    EXPECT_TRUE(client.GetKeywordMode(keyword));

    CServerMoreConditionDlg server;
    EXPECT_EQ(server.GetTitle(), "Server Log Filter");
    EXPECT_EQ(server.size(), QSize(500, 400));
    // Both dialogs have a stack of this name and differ in the page they open: 0 for the client, 1
    // for the server.
    EXPECT_EQ(Child<QStackedWidget>(&server, "pStackWidget")->currentIndex(), 1);
    EXPECT_TRUE(Child<QAbstractButton>(&server, "pConditionBtnB")->isChecked());
    EXPECT_EQ(server.ConditionCount(), 8);
}

// In the client's look, at each dialog's fixed size, both operation times
// show whole in their fields, the date, the time and its seconds; every
// label shows whole, and all of it lies above the dialog's buttons.
TEST(MoreConditionDlgTest, OperationTimesAndLabelsShowWhole)
{
    // Declared before the dialogs so that they are built under this style and, as locals die in
    // reverse order, destroyed before the scope ends.
    clientlook::StyleScope style;
    CClientMoreConditionDlg client;
    CServerMoreConditionDlg server;
    const struct
    {
        CBaseMoreConditionDlg* dialog;
        const char* start;
        const char* end;
        const char* conditions;
    } dialogs[] = {{&client, "pStartTime", "pEndTime", "frame"}, {&server, "pStartTime1", "pEndTime1", "frame_2"}};
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.dialog->GetTitle().toStdString());
        d.dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d.dialog));
        // The fields and labels sit in nested parents, so their own positions do not compare;
        // mapped to the dialog, they can be held against its rectangle and its buttons.
        const auto at = [&](QWidget* widget) { return QRect(widget->mapTo(d.dialog, QPoint(0, 0)), widget->size()); };
        const int buttons = at(d.dialog->GetConfirmBtn()).top();
        for (const char* name : {d.start, d.end}) {
            SCOPED_TRACE(name);
            auto* edit = Child<QDateTimeEdit>(d.dialog, name);
            edit->setDateTime(QDateTime(QDate(2026, 3, 2), QTime(8, 10, 58)));
            // The date-time edit shows its text in an inner line edit, whose room is narrower than
            // the outer field, so that is the one to measure.
            auto* line = edit->findChild<QLineEdit*>();
            ASSERT_NE(line, nullptr);
            // Makes sure the display format includes the seconds before the width is measured; a
            // shorter text could fit and prove nothing.
            ASSERT_EQ(line->text(), "2026-03-02 08:10:58");
            // Where the line edit draws its text: its contents less its text
            // margins and the 2 pixels a side it keeps itself.
            QStyleOptionFrame option;
            // QLineEdit keeps its own initStyleOption protected, so the option is filled by hand.
            // The line width is 0 because a spin box's inner line edit has no frame.
            option.initFrom(line);
            option.rect = line->rect();
            option.lineWidth = 0;
            const QRect contents = line->style()->subElementRect(QStyle::SE_LineEditContents, &option, line);
            const QMargins margins = line->textMargins();
            // With contents 150 pixels wide and no margins the room is 146: a text of 146 passes
            // and one of 147 fails.
            const int room = contents.width() - margins.left() - margins.right() - 4;
            const int text = line->fontMetrics().horizontalAdvance(line->text());
            EXPECT_LE(text, room) << "the text needs " << text << " pixels, the field shows " << room;
            EXPECT_TRUE(d.dialog->rect().contains(at(edit)));
        }
        for (QLabel* label : Child<QWidget>(d.dialog, d.conditions)->findChildren<QLabel*>()) {
            // Hidden labels need not have a laid-out size, so measuring them would say nothing
            // about what the operator sees.
            if (!label->isVisible())
                continue;
            SCOPED_TRACE(label->text().toStdString());
            // A wrapping label may be narrower than its text but must be tall enough for the lines
            // it breaks into at its present width; a single-line label is judged by width alone.
            if (label->wordWrap()) {
                EXPECT_GE(label->height(), label->heightForWidth(label->width()));
            } else {
                // What the text draws ("~" centred in its 10 pixels draws within them).
                EXPECT_GE(label->width(), label->fontMetrics().boundingRect(label->text()).width());
            }
            EXPECT_LE(at(label).bottom(), buttons);
        }
        d.dialog->hide();
    }
}

TEST(MoreConditionDlgTest, OkAcceptsAtMostThirtyDaysLessOneSecond)
{
    const QString reversed = "The start time should be earlier than  end time.";
    const QString tooLong = "Only support the log query within one month period.";
    struct Case
    {
        QDateTime start, end;
        QString notice; // empty: accepted
    } cases[] = {
        {At(1, 0), At(30, 23, 59, 59), {}},
        {At(1, 0), At(31, 0), tooLong},
        {At(5, 8), At(5, 8), {}},
        {At(5, 8, 0, 1), At(5, 8), reversed},
    };
    // The first case spans 2,591,999 seconds, one less than 30 days, and passes; the second spans
    // exactly 2,592,000 and is refused. Equal times pass, while a start one second after the end
    // counts as reversed.
    for (const Case& c : cases) {
        // A new dialog for each case, so neither the result nor the visibility of the case before
        // carries over.
        CServerMoreConditionDlg dialog;
        dialog.StartEdit()->setDateTime(c.start);
        dialog.EndEdit()->setDateTime(c.end);
        dialog.show();
        QTest::mouseClick(dialog.GetConfirmBtn(), Qt::LeftButton);
        if (c.notice.isEmpty()) {
            EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.end.toString().toStdString();
            EXPECT_FALSE(dialog.isVisible());
        } else {
            // A refused range must leave the dialog open so that the times can be corrected; the
            // notice text then tells which of the two checks refused it.
            EXPECT_TRUE(dialog.isVisible()) << c.notice.toStdString();
            EXPECT_EQ(Notice(), c.notice);
        }
    }
}

TEST(MoreConditionDlgTest, ConditionsResetAndUnrestrictedFlags)
{
    CServerMoreConditionDlg dialog;
    // One list per condition index: 0 holds the major types, 1 the minor types, 2 the times joined
    // by "|" in one string. Index 3 is given as op2, op1 and comes back sorted.
    dialog.SetConditionValues({{"Exception", "Alarm"},
                               {"HDD Full", "Alarm Input", "Input/recording resolution mismatch"},
                               {"2026-01-05 10:00:00|2026-01-01 00:00:00|2026-01-03 08:00:00"},
                               {"op2", "op1"}});
    // First and last time, not the earliest and latest.
    EXPECT_EQ(dialog.GetCondition(2), (QStringList{"2026-01-05 10:00:00", "2026-01-03 08:00:00"}));
    EXPECT_EQ(dialog.BaseRange(), dialog.GetCondition(2));
    EXPECT_EQ(dialog.GetCondition(3), (QStringList{"op1", "op2"}));
    // With 8 conditions the valid indexes are 0 to 7, so 8 is just past the end: it yields an
    // empty list and counts as unrestricted.
    EXPECT_TRUE(dialog.GetCondition(8).isEmpty());
    EXPECT_TRUE(dialog.IsConditionUnrestricted(8, {}));
    EXPECT_TRUE(dialog.IsConditionUnrestricted(3, dialog.GetCondition(3)));

    // Nothing ticked: "None", which restricts.
    dialog.Combo(3)->SetCheckedItems({});
    EXPECT_EQ(dialog.GetCondition(3), QStringList{"None"});
    EXPECT_FALSE(dialog.IsConditionUnrestricted(3, dialog.GetCondition(3)));

    // One major type ticked: the minor types narrow to its names and restrict.
    dialog.SetTypeSelection(0, {"Exception"});
    // "Alarm Input" belongs to the major type "Alarm" and drops out; the two names left are fewer
    // than the three loaded, hence the restriction.
    EXPECT_EQ(dialog.GetCondition(1), (QStringList{"HDD Full", "Input/recording resolution mismatch"}));
    EXPECT_FALSE(dialog.IsConditionUnrestricted(1, dialog.GetCondition(1)));

    // The start moved later restricts; back at the base start it does not.
    const QDateTime start = dialog.StartEdit()->dateTime();
    dialog.StartEdit()->setDateTime(start.addSecs(1));
    // The list passed in is empty here and in the next check, yet the answers differ: for the
    // times the start edit decides, not the argument.
    EXPECT_FALSE(dialog.IsConditionUnrestricted(2, {}));
    // This is 09:59:00, a minute before the base start of 10:00:00: a start earlier than the base
    // leaves nothing out, so it does not restrict.
    dialog.StartEdit()->setDateTime(start.addSecs(-60));
    EXPECT_TRUE(dialog.IsConditionUnrestricted(2, {}));

    // Switched on before the reset to show that ResetConditions restores ticks and times but
    // leaves the keyword mode and its word alone.
    dialog.SetKeywordMode(true, "word");
    dialog.ResetConditions();
    EXPECT_EQ(dialog.GetCondition(3), (QStringList{"op1", "op2"}));
    EXPECT_TRUE(dialog.IsConditionUnrestricted(1, dialog.GetCondition(1)));
    EXPECT_EQ(dialog.StartEdit()->dateTime(), start);
    QString keyword;
    EXPECT_TRUE(dialog.GetKeywordMode(keyword));
    EXPECT_EQ(keyword, "word");

    // No times: only the times of day change.
    dialog.SetConditionValues({{}, {}, {""}});
    // The dates stay those of the range loaded first, 5 January for the start and 3 January for
    // the end; the times become the first and last second of a day.
    EXPECT_EQ(dialog.StartEdit()->dateTime(), QDateTime(start.date(), QTime(0, 0, 0)));
    EXPECT_EQ(dialog.EndEdit()->time(), QTime(23, 59, 59));
    EXPECT_EQ(dialog.EndEdit()->date(), QDate(2026, 1, 3));
}

TEST(MoreConditionDlgTest, TheCloseButtonEndsTheRunRejected)
{
    CClientMoreConditionDlg dialog;
    // exec() blocks in its own event loop, so the click has to be queued beforehand; the zero
    // timer fires once that loop runs. If the button did not end the dialog, exec() would not
    // return.
    QTimer::singleShot(0, &dialog, [&dialog]() { QTest::mouseClick(dialog.GetCloseBtn(), Qt::LeftButton); });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace
