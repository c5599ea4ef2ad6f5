// The alarm panel as an operator drives it: the filter boxes, folding, auto
// hide, the tab page, clearing with its question, the blink, the read mark
// and notations on start and stop rows.

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QTableView>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "OrkaGUIToolkit/BasicWidgets.h"
#include "OrkaGUIToolkit/Views.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "tests/ui/ClientLook.h"
#include "tests/support/Slowdown.h"
#include "ui/MainWindow/Title/AlarmEvent/AlarmEvent.h"
#include "ui/MainWindow/Title/AlarmEvent/Model/RowColours.h"
#include "ui/MainWindow/Title/AlarmEvent/Model/AlarmModel.h"
#include "ui/MainWindow/Title/AlarmEvent/Model/EventModel.h"

using Orka6300::CAlarmEvent;

namespace {

// Drives a free-standing alarm panel with synthetic alarms, mouse clicks and enter or leave
// events, and checks its lists, signals, labels and button names. Alarms go straight into the
// panel's model, so no recorder, login or database is involved; the proxy between model and view
// then decides which rows are shown. Each test gets a new panel, which starts folded, so tests
// that click in the list unfold it first. Questions are answered by a script object that has to
// exist before the click that asks.
class AlarmPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        panel.resize(900, 400);
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    }

    void Alarm(unsigned alarmID, int type, bool stop)
    {
        // A start and its stop are two calls with the same alarmID and type; the time is fixed, so
        // rows differ only by what a test passes in.
        UiDataController::ClientAlarmValues alarm;
        alarm.objectType = orka6300::AlarmObjectTypes::ChannelObject;
        alarm.alarmID = int(alarmID);
        alarm.alarmType = type;
        alarm.deviceCategory = 0;
        alarm.time = 1700000000;
        alarm.start = !stop;
        alarm.sourceName = QStringLiteral("Recorder");
        panel.GetAlarmModel()->OnAlarmInfoEvent(alarm);
    }
    // A child by its object name; a tab button also under its unselected name.
    template <class T>
    T* Child(const char* name)
    {
        T* child = panel.findChild<T*>(QString::fromLatin1(name));
        return child != nullptr ? child : panel.findChild<T*>(QString::fromLatin1(name) + QStringLiteral("UnSel"));
    }
    // Counts the rows left by the filter; the model's own rowCount also includes the hidden ones.
    int Shown() { return panel.GetAlarmProxy()->rowCount(); }
    void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    CAlarmEvent panel;
};

TEST_F(AlarmPanelTest, StartsFoldedWithItsIdentity)
{
    EXPECT_EQ(QStringLiteral("AlarmEvent"), panel.GetID());
    EXPECT_EQ(QStringLiteral("Alarm Event"), panel.GetTitle());
    EXPECT_FALSE(panel.GetNavigateIcon().isNull());
    EXPECT_FALSE(panel.IsExpanded());
    EXPECT_FALSE(Child<QTableView>("m_pAlarmView")->isVisible());
    // Found through the fallback name: the Events tab is not the selected one at the start.
    EXPECT_EQ(QStringLiteral("m_pBtnEventsUnSel"), Child<QAbstractButton>("m_pBtnEvents")->objectName());
    // No decoding device or cascading server: no TV wall column.
    EXPECT_TRUE(Child<QTableView>("m_pAlarmView")->isColumnHidden(CAlarmModel::TvWallColumn));
}

// Each header of the alarm list is wide enough for its text ("Send Email"
// was cut to "Send Em").
TEST_F(AlarmPanelTest, HeadersShowTheirWholeText)
{
    auto* view = Child<QTableView>("m_pAlarmView");
    QHeaderView* header = view->horizontalHeader();
    for (int column = 0; column < header->count() - 1; ++column) {
        if (view->isColumnHidden(column))
            continue;
        const QString text = view->model()->headerData(column, Qt::Horizontal).toString();
        // The 8 pixels are room beside the text: a header text 60 pixels wide needs a section of
        // at least 68.
        EXPECT_GE(header->sectionSize(column), header->fontMetrics().horizontalAdvance(text) + 8) << qPrintable(text);
    }
}

// With the client's style, at the main window's default width, the list
// shows its headers (the sort mark beside "ID" too) and the demo's usual
// rows whole, with no horizontal scroll bar.
TEST(AlarmPanelLookTest, UsualRowsShowWholeAtTheDefaultWidth)
{
    // Created before the panel and so destroyed after it; the panel has the client's style for its
    // whole life.
    clientlook::StyleScope style;
    CAlarmEvent panel;
    panel.resize(1022, 300);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QTest::mouseClick(panel.findChild<QAbstractButton*>("m_pBtnShowHideContent"), Qt::LeftButton);
    const struct
    {
        int type;
        const char* detail;
    } alarms[] = {{3, "Camera 02"}, {2, "Alarm In 1"}, {4, "Camera 08"}, {800, ""}};
    // Three rounds of four alarms, each with start and stop, put 24 rows in the model. Type 800 is
    // filtered out, which leaves 18 in view.
    for (int round = 0; round < 3; ++round) {
        for (const auto& alarm : alarms) {
            UiDataController::ClientAlarmValues values;
            values.objectType = orka6300::AlarmObjectTypes::ChannelObject;
            // Gives each alarm its own ID, such as 3, 103 and 203 for type 3, so no round's alarm
            // is taken for a repeat of an earlier one.
            values.alarmID = 100 * round + alarm.type;
            values.alarmType = alarm.type;
            values.deviceCategory = 0;
            values.time = 1700000000;
            values.detail = alarm.detail;
            values.sourceName = QStringLiteral("Recorder-8CH");
            for (bool start : {true, false}) {
                values.start = start;
                panel.GetAlarmModel()->OnAlarmInfoEvent(values);
            }
        }
    }
    QCoreApplication::processEvents();
    auto* view = panel.findChild<QTableView*>("m_pAlarmView");
    ASSERT_TRUE(view->isVisible());
    EXPECT_TRUE(view->verticalScrollBar()->isVisible()) << "rows enough to need the vertical bar";
    // Measured with the vertical bar shown, as that bar takes its width from the viewport and
    // makes this the tighter case.
    EXPECT_LE(view->horizontalHeader()->length(), view->viewport()->width()) << "a horizontal scroll bar";
    // The cut texts are joined into one string, so a failure prints which ones were cut.
    EXPECT_EQ(clientlook::CutTexts(view, view->horizontalHeader(), view->model()->rowCount()).join(" | ").toStdString(),
              "");
}

TEST_F(AlarmPanelTest, FilterBoxesChooseTheGroupsShown)
{
    // The IDs differ with the type, so these are nine separate alarms.
    for (int type : {3, 801, 2, 0, 1, 305, 11, 13, 800})
        Alarm(unsigned(type) + 100, type, false);
    EXPECT_EQ(9, panel.GetAlarmModel()->rowCount());
    // Types 11, 13 and 800 belong to no group: never shown.
    EXPECT_EQ(6, Shown());
    Click(Child<QCheckBox>("pMotionChBox"));
    // Two of the six rows belong to the motion group, so four stay.
    EXPECT_EQ(4, Shown());
    for (QCheckBox* box : {static_cast<QCheckBox*>(Child<QCheckBox>("pVideoChBox")),
                           static_cast<QCheckBox*>(Child<QCheckBox>("pInputChBox")),
                           static_cast<QCheckBox*>(Child<QCheckBox>("pDeviceChBox"))})
        Click(box);
    EXPECT_EQ(0, Shown());
    // With no group chosen the pattern becomes this fixed text, which matches no row.
    EXPECT_EQ(QStringLiteral("Filter All Alarm."), panel.GetFilterPattern());
    // Alarms still enter and are numbered while hidden.
    Alarm(500, 3, false);
    // The newest alarm is at row 0 and is the tenth one entered, although no row was shown when it
    // came.
    EXPECT_EQ(QStringLiteral("10"), panel.GetAlarmModel()->index(0, 0).data().toString());
    Click(Child<QCheckBox>("pMotionChBox"));
    // The two motion rows from before and the one that arrived while the box was off.
    EXPECT_EQ(3, Shown());
}

TEST_F(AlarmPanelTest, FoldUnfoldAndAutoHide)
{
    // The signal carries true when the panel unfolds and false when it folds.
    QSignalSpy raise(&panel, &CAlarmEvent::SignalRaise);
    Click(Child<QAbstractButton>("m_pBtnShowHideContent"));
    EXPECT_TRUE(panel.IsExpanded());
    EXPECT_EQ(CAlarmEvent::kExpandedHeight, panel.height());
    EXPECT_TRUE(Child<QTableView>("m_pAlarmView")->isVisible());
    EXPECT_EQ(QStringLiteral("Hide"), Child<QAbstractButton>("m_pBtnShowHideContent")->toolTip());
    Click(Child<QAbstractButton>("m_pBtnShowHideContent"));
    EXPECT_FALSE(panel.IsExpanded());
    ASSERT_EQ(2, raise.count());
    EXPECT_TRUE(raise[0][0].toBool());
    EXPECT_FALSE(raise[1][0].toBool());

    // Auto hide: the mouse coming in unfolds, leaving folds after 1000 ms.
    Click(Child<QAbstractButton>("m_pLockBtn"));
    EXPECT_TRUE(panel.IsAutoHide());
    // The tip names what the next click does: "Lock" while auto hide is on, "Auto Hide" while it
    // is off.
    EXPECT_EQ(QStringLiteral("Lock"), Child<QAbstractButton>("m_pLockBtn")->toolTip());
    QEvent enter(QEvent::Enter);
    // The event is sent directly to the panel, so the real mouse pointer plays no part.
    QCoreApplication::sendEvent(&panel, &enter);
    EXPECT_TRUE(panel.IsExpanded());
    QEvent leave(QEvent::Leave);
    QElapsedTimer sinceLeaving;
    // Started before the leave event is sent, so the measured time cannot be shorter than the
    // panel's own delay.
    sinceLeaving.start();
    QCoreApplication::sendEvent(&panel, &leave);
    QCoreApplication::processEvents();
    // Leaving only starts the delay; a fold at this point would mean that it was skipped.
    EXPECT_TRUE(panel.IsExpanded());
    QTRY_VERIFY_WITH_TIMEOUT(!panel.IsExpanded(), TestSupport::ScaledMs(5000));
    // For a delay of 1000 ms this accepts a fold from 900 ms on.
    EXPECT_GE(sinceLeaving.elapsed(), CAlarmEvent::kAutoHideMs * 9 / 10); // a coarse timer may come 5 % early
    // Back in before the fold: it stays open.
    QCoreApplication::sendEvent(&panel, &enter);
    QCoreApplication::sendEvent(&panel, &leave);
    // Coming back in has to cancel the pending fold, not just unfold again afterwards.
    QCoreApplication::sendEvent(&panel, &enter);
    // Longer than the 1000 ms delay, so a fold that was not cancelled would have happened by now.
    QTest::qWait(1300);
    EXPECT_TRUE(panel.IsExpanded());
    Click(Child<QAbstractButton>("m_pLockBtn"));
    EXPECT_FALSE(panel.IsAutoHide());
}

TEST_F(AlarmPanelTest, TabPageStateAndBack)
{
    // Auto hide is switched on first, so that the check below shows the tab page switching it off.
    Click(Child<QAbstractButton>("m_pLockBtn"));
    QSignalSpy maxSize(&panel, &CAlarmEvent::SignalShowMaxSize);
    QSignalSpy closed(&panel, &CAlarmEvent::SignalCloseAlarmFromTab);
    Click(Child<QAbstractButton>("m_pBtnMaxsize"));
    EXPECT_EQ(1, maxSize.count());
    // The click alone changes the panel's state; no main window is there to answer the signal.
    EXPECT_TRUE(panel.IsTabPage());
    EXPECT_FALSE(panel.IsAutoHide());
    EXPECT_FALSE(Child<QAbstractButton>("m_pLockBtn")->isVisible());
    EXPECT_FALSE(Child<QAbstractButton>("m_pBtnMaxsize")->isVisible());
    EXPECT_TRUE(Child<QTableView>("m_pAlarmView")->isVisible());
    // The docked height is lifted without growing the panel itself.
    EXPECT_EQ(0, panel.minimumHeight());
    // QWIDGETSIZE_MAX is Qt's value for no upper limit.
    EXPECT_EQ(QWIDGETSIZE_MAX, panel.maximumHeight());
    EXPECT_LT(panel.height(), 4096);
    // Mouse moves never fold a tab page.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&panel, &leave);
    // Outlasts the auto hide delay, so a fold set off by the leave event would show.
    QTest::qWait(1200);
    EXPECT_TRUE(Child<QTableView>("m_pAlarmView")->isVisible());
    // The tab buttons switch lists without folding.
    Click(Child<QAbstractButton>("m_pBtnEvents"));
    EXPECT_FALSE(panel.IsAlarmListShown());
    // The tab buttons swap names with the selection: Alarm now has the unselected one.
    EXPECT_EQ(QStringLiteral("m_pBtnAlarmUnSel"), Child<QAbstractButton>("m_pBtnAlarm")->objectName());
    // Called directly, in place of a main window closing the tab. The panel comes back folded, and
    // the auto hide set before is not restored.
    panel.OnTabRemoved();
    EXPECT_EQ(1, closed.count());
    EXPECT_FALSE(panel.IsTabPage());
    EXPECT_FALSE(panel.IsExpanded());
    EXPECT_FALSE(panel.IsAutoHide());
    EXPECT_TRUE(Child<QAbstractButton>("m_pLockBtn")->isVisible());
    EXPECT_EQ(QStringLiteral("Auto Hide"), Child<QAbstractButton>("m_pLockBtn")->toolTip());
}

TEST_F(AlarmPanelTest, BlinkWhileAlarmsAreActiveAndClearAsks)
{
    Alarm(1, 3, false);
    Alarm(2, 0, false);
    EXPECT_TRUE(panel.IsBlinking());
    // The bar shows the text of the latest alarm, type 0, not that of the first.
    EXPECT_EQ(QStringLiteral("Sensor Alarm Start"), Child<QLabel>("m_pInformationLabel")->text());
    const QString first = Child<QLabel>("m_pLabelAlarmIcon")->styleSheet();
    // The blink shows as a change of the icon's style sheet, so any sheet other than the first one
    // proves a step.
    QTRY_VERIFY_WITH_TIMEOUT(Child<QLabel>("m_pLabelAlarmIcon")->styleSheet() != first, TestSupport::ScaledMs(3000));
    Alarm(1, 3, true);
    // One of the two alarms is still active; the blink ends with the second stop, when the count
    // reaches 0.
    EXPECT_TRUE(panel.IsBlinking());
    Alarm(2, 0, true);
    EXPECT_FALSE(panel.IsBlinking());
    EXPECT_EQ(0, panel.GetActiveAlarms());
    // Once the blink is over the icon rests on this picture, whichever step it was at.
    EXPECT_TRUE(Child<QLabel>("m_pLabelAlarmIcon")->styleSheet().contains(QStringLiteral("AlarmOn.png")));
    // Hidden types never count.
    Alarm(3, 13, false);
    EXPECT_FALSE(panel.IsBlinking());
    // The type 13 alarm entered the model but left the bar's text alone.
    EXPECT_EQ(QStringLiteral("Sensor Alarm Stop"), Child<QLabel>("m_pInformationLabel")->text());

    Alarm(4, 3, false);
    {
        // The scripted answer 0 declines the question, so the click returns without anyone closing
        // a dialog.
        OrkaGUIToolkit::CWarningDlgScript no({0});
        Click(Child<QAbstractButton>("m_pClearAlarmBtn"));
        ASSERT_EQ(1, no.Asked().size());
        EXPECT_EQ(QStringLiteral("Are you sure you want to clear alarm information?"), no.Asked()[0].second);
    }
    // Alarms 1 and 2 have a start and a stop row each, 3 and 4 only a start: six rows, all kept
    // after the refusal.
    EXPECT_EQ(6, panel.GetAlarmModel()->rowCount());
    {
        OrkaGUIToolkit::CWarningDlgScript yes({1});
        Click(Child<QAbstractButton>("m_pClearAlarmBtn"));
    }
    EXPECT_EQ(0, panel.GetAlarmModel()->rowCount());
    // Alarm 4 never got its stop; clearing has to drop it from the active count too, or the bell
    // would go on blinking.
    EXPECT_FALSE(panel.IsBlinking());
    EXPECT_TRUE(Child<QLabel>("m_pInformationLabel")->text().isEmpty());
    {
        // An empty list is not asked about.
        OrkaGUIToolkit::CWarningDlgScript none({1});
        Click(Child<QAbstractButton>("m_pClearAlarmBtn"));
        // The script stands ready with an answer, so an empty record means that no question was
        // put.
        EXPECT_TRUE(none.Asked().isEmpty());
    }
    Alarm(5, 3, false);
    // Clearing also starts the numbering again at 1.
    EXPECT_EQ(QStringLiteral("1"), panel.GetAlarmModel()->index(0, 0).data().toString());
}

TEST_F(AlarmPanelTest, SelectedRowTurnsBlackAndEventsListed)
{
    Click(Child<QAbstractButton>("m_pBtnShowHideContent"));
    Alarm(1, 3, false);
    Alarm(2, 3, false);
    QAbstractItemView* view = Child<QTableView>("m_pAlarmView");
    const QRect cell = view->visualRect(view->model()->index(1, 2));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    // The view's order can differ from the model's, so the clicked row is mapped back before the
    // model is read.
    const QModelIndex clicked = panel.GetAlarmProxy()->mapToSource(view->model()->index(1, 2));
    // The click was in column 2 and the colour is read in column 4: the mark covers the row, not
    // just the cell.
    EXPECT_EQ(QColor(0, 0, 0), panel.GetAlarmModel()->index(clicked.row(), 4).data(Qt::ForegroundRole).value<QColor>());
    // With two rows, 1 minus the clicked row is the other one: 1 gives 0 and 0 gives 1.
    const int other = 1 - clicked.row();
    EXPECT_EQ(UnreadRowColour(), panel.GetAlarmModel()->index(other, 4).data(Qt::ForegroundRole).value<QColor>());

    Click(Child<QAbstractButton>("m_pBtnEvents"));
    panel.GetEventModel()->PostEvent(QStringLiteral("Device offline"), QDateTime::currentDateTime());
    // The event reaches the label some time after PostEvent returns, so the check is repeated.
    QTRY_COMPARE(Child<QLabel>("m_pInformationLabel")->text(), QStringLiteral("Device offline"));
    // The same view now shows the event list: one row, while the alarm model still holds two.
    EXPECT_EQ(1, view->model()->rowCount());
    {
        OrkaGUIToolkit::CWarningDlgScript yes({1});
        Click(Child<QAbstractButton>("m_pClearAlarmBtn"));
        ASSERT_EQ(1, yes.Asked().size());
        EXPECT_EQ(QStringLiteral("Are you sure you want to clear event information?"), yes.Asked()[0].second);
    }
    EXPECT_EQ(0, panel.GetEventModel()->rowCount());
    // Clearing works on the list shown; the alarms behind it are kept.
    EXPECT_EQ(2, panel.GetAlarmModel()->rowCount());
}

// Types a notation the way an operator does. The index has to belong to the view's own model, the
// proxy here; an ASSERT that fails leaves only this helper, so the calling test goes on.
void TypeNotation(QAbstractItemView* view, const QModelIndex& index, const QString& text)
{
    // A row scrolled out of sight has its rectangle outside the viewport, where the clicks would
    // miss it.
    view->scrollTo(index);
    const QPoint at = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    auto* editor = view->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // The new text replaces an earlier notation; without this it would be added to the old one.
    editor->selectAll();
    editor->insert(text); // typed text beyond ASCII
    QTest::keyClick(editor, Qt::Key_Return);
    // The view commits a Return one event-loop turn later.
    QTRY_VERIFY(view->viewport()->findChildren<QLineEdit*>().isEmpty() || !editor->isVisible());
}

TEST_F(AlarmPanelTest, NotationBeforeAndAfterTheStopReachesThePartnerRow)
{
    Click(Child<QAbstractButton>("m_pBtnShowHideContent"));
    QAbstractItemView* view = Child<QTableView>("m_pAlarmView");
    CAlarmModel* model = panel.GetAlarmModel();
    // Maps at the moment of the call, because a stop row put in at the top shifts the source rows
    // below it.
    auto proxyRowOf = [&](int sourceRow) {
        return panel.GetAlarmProxy()->mapFromSource(model->index(sourceRow, CAlarmModel::NotationColumn));
    };
    // Typed on the start row before the stop arrives: the stop row gets it.
    Alarm(7, 3, false);
    const QString before = QStringLiteral("\"checked\" by \u00e9quipe, it's fine");
    TypeNotation(view, proxyRowOf(0), before);
    EXPECT_EQ(before, model->index(0, CAlarmModel::NotationColumn).data().toString());
    Alarm(7, 3, true);
    // Row 0 is now the stop row, so this reads the copied text and not the cell that was typed in.
    EXPECT_EQ(before, model->index(0, CAlarmModel::NotationColumn).data().toString());
    // Confirms that row 0 is the stop row and not still the start row.
    EXPECT_TRUE(model->index(0, CAlarmModel::PreviewColumn).data(CAlarmModel::StartRole).toBool() == false);

    // Typed afterwards on the stop row: copied at once to its start row.
    const QString after = QString(300, QLatin1Char('x'));
    TypeNotation(view, proxyRowOf(0), after);
    // The start row is at 1 since the stop came in; all 300 characters have to arrive there uncut.
    EXPECT_EQ(after, model->index(1, CAlarmModel::NotationColumn).data().toString());
}

} // namespace
