// The thin widgets where they differ from Qt's: validator kinds, rank
// moves and rank bars, checkable table headers, the password edit and the path box.

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QGuiApplication>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "OrkaGUIToolkit/Widgets.h"

using namespace OrkaGUIToolkit;

namespace {

// Sends key presses and mouse clicks to the toolkit's small widgets and reads their answers
// through signal spies. For the sliders, rank bars and volume button the tests first set a value
// as the program would and expect no report, then act as the operator and expect one, so the
// spies' counts tell the two apart. Other tests cover text validation, ticking through a table
// header, path choice, and an action that drives a linked button. The temporary data store is a
// single shared instance, so its tests use keys of their own.
TEST(RegExpValidator, KindsFollowTheFieldsLengthAndCharacters)
{
    struct Row
    {
        int kind;
        QString text;
        bool accepted;
    };
    // Kinds 16, 20 and 64 are tried at their longest text and one character past it, kinds 32 and
    // 39 only past it. Kind 16 refuses a space that 32 and 64 accept, and all three refuse an
    // apostrophe.
    const Row rows[] = {
        {16, "admin", true},
        {16, QString(16, 'a'), true},
        {16, QString(17, 'a'), false},
        {16, "ad min", false},
        {16, "ad'min", false},
        {16, QString::fromUtf8("b\xc3\xa9n\xc3\xa9"), true},
        {32, "front door 2", true},
        {32, QString(33, 'x'), false},
        {32, "it's", false},
        {32, QString("tab\there"), false},
        {39, "192.168.1.1", true},
        {39, "fe80::1:abcd", true},
        {39, "camera.local", false},
        {39, QString(40, '1'), false},
        {48, "ops.team+alarm@example.org", true},
        {48, "a b@example.org", false},
        {48, "a;b@example.org", false},
        {64, "Entrance / Hall", true},
        {64, QString(64, 'n'), true},
        {64, QString(65, 'n'), false},
        {64, "O'Neil", false},
        {20, QString(20, 'z'), true},
        {20, QString(21, 'z'), false},
    };
    for (const Row& row : rows) {
        CRegExpValidator validator(row.kind);
        // validate() takes the text by non-const reference and may change it, so it works on a
        // copy of the row's text.
        QString text = row.text;
        int pos = 0;
        // An intermediate result counts as refused here, just like an invalid one.
        EXPECT_EQ(validator.validate(text, pos) == QValidator::Acceptable, row.accepted)
            << row.kind << " " << row.text.toStdString();
    }
}

TEST(RankSlider, OnlyTheOperatorsMovesAreReported)
{
    CRankSlider slider;
    // Seven texts give the ranks 0 to 6, so the maximum is one less than their number.
    slider.SetTickTexts({"1/8", "1/4", "1/2", "1", "2", "4", "8"});
    EXPECT_EQ(slider.maximum(), 6);
    QSignalSpy moved(&slider, &CRankSlider::SignalRankChanged);
    slider.SetRank(3);
    EXPECT_EQ(slider.GetRank(), 3);
    EXPECT_EQ(moved.count(), 0);

    slider.show();
    // From rank 3 the two Right keys lead to 4 and 5, and End jumps to 6. The second and third
    // reports therefore carry 5 and 6.
    QTest::keyClick(&slider, Qt::Key_Right);
    QTest::keyClick(&slider, Qt::Key_Right);
    QTest::keyClick(&slider, Qt::Key_End);
    ASSERT_EQ(moved.count(), 3);
    EXPECT_EQ(moved.at(1).at(0).toInt(), 5);
    EXPECT_EQ(moved.at(2).at(0).toInt(), 6);
}

// A click on a bar makes it the rank and reports it; the program's own
// SetCurrentRank and a click on the current bar do not; ranks stay in range.
TEST(RankButton, ClickedBarsAreTheOperatorsRanks)
{
    CRankButton button;
    button.resize(120, 22);
    button.show();
    QSignalSpy chosen(&button, &CRankButton::SignalRankChanged);
    EXPECT_EQ(button.GetRankCount(), 3);
    // Ranks count from 1, and this start at 2 makes bar 3 and later bar 1 real changes.
    button.SetCurrentRank(2);
    EXPECT_EQ(button.GetCurrentRank(), 2);
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, button.RankPoint(3));
    // Bar 3 is already current, so this click is silent and the three clicks give two reports, 3
    // and then 1.
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, button.RankPoint(3));
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, button.RankPoint(1));
    ASSERT_EQ(chosen.count(), 2);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 3);
    EXPECT_EQ(chosen.at(1).at(0).toInt(), 1);
    EXPECT_EQ(button.GetCurrentRank(), 1);

    // Values out of range go to the nearest end: 9 becomes 3 with three bars, and 0 becomes 1.
    // Lowering the count to 2 also pulls the current rank down from 3 to 2.
    button.SetCurrentRank(9);
    EXPECT_EQ(button.GetCurrentRank(), 3);
    button.SetRankCount(2);
    EXPECT_EQ(button.GetCurrentRank(), 2);
    button.SetCurrentRank(0);
    EXPECT_EQ(button.GetCurrentRank(), 1);
}

// Only the operator's release or click reports a position; the program's
// own setValue (a timer following the playback) does not.
TEST(Slider, ReleasedValuesAreTheOperatorsOnly)
{
    CSlider slider(Qt::Horizontal);
    slider.setRange(0, 99);
    slider.resize(200, 20);
    slider.show();
    QSignalSpy released(&slider, &CSlider::SignalValueChangedReleased);
    slider.setValue(40);
    EXPECT_EQ(released.count(), 0);

    // x = 190 on a slider 200 wide with the range 0 to 99 is about 94, so the handle must jump to
    // the click. One page step of 10 from 40 would only reach 50.
    QTest::mouseClick(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(190, 10));
    ASSERT_EQ(released.count(), 1);
    EXPECT_GT(released.last().at(0).toInt(), 90);
    EXPECT_EQ(released.last().at(0).toInt(), slider.value());

    // Stands in for a drag: pressed, moved, let go. One further report is due for all three steps,
    // and it carries the value at the release.
    slider.setSliderDown(true);
    slider.setValue(10);
    slider.setSliderDown(false);
    ASSERT_EQ(released.count(), 2);
    EXPECT_EQ(released.last().at(0).toInt(), 10);
}

TEST(VolumeButton, ClicksAskAndTheLookFollowsOnlyWhenTold)
{
    CVolumeButton button;
    button.show();
    QSignalSpy asked(&button, &CVolumeButton::SignalSoundOpened);
    QSignalSpy volume(&button, &CVolumeButton::SignalVolumeValueChanged);

    // The signal carries the state being asked for, true while the sound is off. The button does
    // not change itself, so a second click asks for true again.
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_EQ(asked.count(), 1);
    EXPECT_TRUE(asked.last().at(0).toBool());
    EXPECT_FALSE(button.IsSoundOpen()); // the owner decides
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(asked.last().at(0).toBool());

    // Only this call turns the button's state over; the next click then asks for false.
    button.OpenSound();
    EXPECT_TRUE(button.property("soundOpen").toBool());
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_FALSE(asked.last().at(0).toBool());

    // Setting the value shows it without a report; the operator's move reports it.
    button.SetVolumeValue(0x8000);
    EXPECT_EQ(button.VolumeValue(), 0x8000);
    EXPECT_EQ(volume.count(), 0);
    auto* slider = button.VolumeFrame()->findChild<CSlider*>();
    ASSERT_TRUE(slider);
    // Acts as the operator would, unlike SetVolumeValue, so it is reported. One page step takes
    // the volume from 0x8000 to 0x9000.
    slider->triggerAction(QAbstractSlider::SliderPageStepAdd);
    ASSERT_EQ(volume.count(), 1);
    EXPECT_EQ(volume.last().at(0).toInt(), 0x9000);

    button.CloseSound();
    EXPECT_FALSE(button.VolumeFrame()->isVisible());
    EXPECT_FALSE(button.property("soundOpen").toBool());
}

TEST(TableWidget, HeaderBoxChecksEveryRowAndFollowsThem)
{
    CTableWidget table;
    table.SetColumnCount(1);
    table.SetHeaderLabel(0, "Client Action");
    table.SetHeaderCheckable(0, true);
    table.SetHeaderCheckState(0, false);
    for (const char* text : {"Audio Warning", "Email Linkage", "EMap Alarm"}) {
        const int row = table.AddBottomLevelItem();
        table.SetText(row, 0, text);
        table.SetCheckState(row, 0, false);
        // Rows 0, 1 and 2 get the values 0, 10 and 20, so a value stored under the wrong row would
        // show.
        table.SetUserDefineData(row, 0, row * 10);
    }
    EXPECT_EQ(table.TopLevelItemCount(), 3);
    EXPECT_EQ(table.GetUserDefineData(2, 0).toInt(), 20);
    EXPECT_EQ(table.GetIndex(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // Created after the rows are filled, so their setup is not counted and the header click should
    // add exactly one report for each row.
    QSignalSpy changed(&table, &CTableWidget::SignalCheckStateChanged);

    table.show();
    QHeaderView* header = table.horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(0) + 5, 5));
    EXPECT_TRUE(table.GetHeaderCheckState(0));
    for (int row = 0; row < 3; ++row)
        EXPECT_TRUE(table.GetCheckState(row, 0)) << row;
    EXPECT_EQ(changed.count(), 3);

    // One row unchecked by the operator unchecks the header box.
    table.item(1, 0)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(table.GetHeaderCheckState(0));
    // Row 1 was the only one unchecked, so checking it again completes the column and the header
    // box returns.
    table.item(1, 0)->setCheckState(Qt::Checked);
    EXPECT_TRUE(table.GetHeaderCheckState(0));

    // Clearing removes the rows but keeps the column.
    table.Clear();
    EXPECT_EQ(table.TopLevelItemCount(), 0);
    EXPECT_EQ(table.columnCount(), 1);
}

TEST(PasswordLineEdit, TheSecretNeverReachesTheClipboard)
{
    // A known text goes onto the clipboard first, so that a copy which got through would show as a
    // replacement.
    QGuiApplication::clipboard()->setText("before");
    CPasswordLineEdit edit;
    edit.show();
    QTest::keyClicks(&edit, "s3cret");
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_C, Qt::ControlModifier);
    // Cut could do harm twice, by filling the clipboard and by emptying the edit, so the edit's
    // text is checked as well.
    QTest::keyClick(&edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    EXPECT_EQ(edit.text(), "s3cret");
    EXPECT_EQ(edit.echoMode(), QLineEdit::Password);
}

// Every choice is signalled, the current path chosen again included (its
// file may have changed); a path typed and confirmed with Return is a choice.
TEST(PathComboBox, AChosenPathBecomesTheCurrentEntry)
{
    CPathComboBox box;
    box.addItem("/var/orka/Log");
    box.show();
    QSignalSpy changed(&box, &CPathComboBox::SignalPathChanged);
    // An empty path is no choice: nothing is signalled.
    box.SetPath("");
    EXPECT_EQ(changed.count(), 0);
    // Already in the list, so it is signalled without adding an entry. The next path is new and
    // brings the count from 1 to 2.
    box.SetPath("/var/orka/Log");
    box.SetPath("/tmp/backup.xml");
    EXPECT_EQ(box.currentText(), "/tmp/backup.xml");
    EXPECT_EQ(box.count(), 2);
    box.SetPath("/var/orka/Log");
    // Chosen twice in a row, which has to give two signals and no further entry.
    box.SetPath("/var/orka/Log");
    EXPECT_EQ(box.count(), 2);
    box.lineEdit()->clear();
    QTest::keyClicks(box.lineEdit(), "/tmp/typed.xml");
    // Return turns the typed text into the third entry and the fifth signal. SetPath("") left no
    // trace in the list of paths.
    QTest::keyClick(box.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(box.currentText(), "/tmp/typed.xml");
    EXPECT_EQ(box.count(), 3);
    QList<QString> paths;
    for (const QList<QVariant>& args : changed)
        paths << args.at(0).toString();
    EXPECT_EQ(paths,
              (QList<QString>{"/var/orka/Log", "/tmp/backup.xml", "/var/orka/Log", "/var/orka/Log", "/tmp/typed.xml"}));
}

// Return asks for the typed path once, however the key arrives: from the
// keyboard it goes to the box, which holds the focus for its edit; sent to
// the edit it comes up to the box. Return in an empty box asks for nothing.
TEST(PathComboBox, ReturnAsksForTheTypedPathOnce)
{
    struct Case
    {
        const char* name;
        bool toEdit;
        QString typed;
        QList<QString> asked;
    };
    const Case cases[] = {
        {"typed, from the keyboard", false, "/tmp/typed.xml", {"/tmp/typed.xml"}},
        {"typed, sent to the edit", true, "/tmp/typed.xml", {"/tmp/typed.xml"}},
        {"empty, from the keyboard", false, "", {}},
        {"empty, sent to the edit", true, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        // The window owns the box and deletes it at the end of each turn of the loop.
        auto* box = new CPathComboBox(&window);
        window.show();
        // Keyboard focus is answered for the active window only, so the window is activated before
        // focus is set.
        QApplication::setActiveWindow(&window);
        box->lineEdit()->setFocus();
        // The edit of an editable combo box passes its focus on to the box, so the box is what the
        // application names as focused.
        ASSERT_EQ(QApplication::focusWidget(), box);
        // The cast gives both branches of the conditional the same pointer type.
        QWidget* target = c.toEdit ? static_cast<QWidget*>(box->lineEdit()) : box;
        QSignalSpy changed(box, &CPathComboBox::SignalPathChanged);
        QTest::keyClicks(target, c.typed);
        QTest::keyClick(target, Qt::Key_Return);
        QList<QString> asked;
        for (const QList<QVariant>& args : changed)
            asked << args.at(0).toString();
        // Comparing whole lists also catches a path asked for twice, which would stand there as
        // two equal entries.
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(box->currentText(), c.typed);
    }
}

} // namespace

#include "OrkaGUIToolkit/BasicWidgets.h"
#include "OrkaGUIToolkit/Core/TemporaryData.h"

namespace {

TEST(ValidateLineEdit, RefusedTextIsReportedAndNotTaken)
{
    CValidateLineEdit edit;
    edit.setValidator(new CRegExpValidator(16, &edit));
    QSignalSpy invalid(&edit, &CValidateLineEdit::SignalInvalidInput);
    edit.show();
    QTest::keyClicks(&edit, "ad");
    // The one key refused here: the text stays "ad", a single report is made, and "min" then
    // continues it to "admin".
    QTest::keyClick(&edit, Qt::Key_Apostrophe);
    QTest::keyClicks(&edit, "min");
    EXPECT_EQ(edit.text(), "admin");
    EXPECT_EQ(invalid.count(), 1);
    // Kind 16 refuses the space, so the call returns false, keeps the old text and makes the
    // second report. The accepted "operator" adds none, which leaves the count at 2.
    EXPECT_FALSE(edit.SetValidatedText("a b"));
    EXPECT_EQ(edit.text(), "admin");
    EXPECT_TRUE(edit.SetValidatedText("operator"));
    EXPECT_EQ(invalid.count(), 2);

    CFilterLineEdit filter;
    QSignalSpy changed(&filter, &CFilterLineEdit::SignalFilterChanged);
    filter.show();
    // Each key is reported with the whole text so far, first "a" and then "ab".
    QTest::keyClicks(&filter, "ab");
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(1).at(0).toString(), "ab");
}

TEST(TemporaryData, KeptForTheRunWithADefault)
{
    CTemporaryDataManager* data = CTemporaryDataManager::Instance();
    // Nothing is stored under this key yet, so the given default comes back. Once 4 is stored, the
    // same default no longer matters.
    EXPECT_EQ(data->GetValue("EventPage/LastTab", 2).toInt(), 2);
    data->SetValue("EventPage/LastTab", 4);
    EXPECT_EQ(CTemporaryDataManager::Instance()->GetValue("EventPage/LastTab", 2).toInt(), 4);
}

TEST(TemporaryData, SessionValuesAreForgottenAlone)
{
    CTemporaryDataManager* data = CTemporaryDataManager::Instance();
    data->SetValue("Run/Kept", 1);
    data->SetSessionValue("Session/User", "admin");
    data->SetSessionValue("Session/Again", "x");
    // The key began as a session value; setting it as a run value takes it out of those that are
    // forgotten.
    data->SetValue("Session/Again", "now a run value");
    data->ForgetSessionValues();
    EXPECT_EQ(data->GetValue("Run/Kept").toInt(), 1);
    EXPECT_FALSE(data->GetValue("Session/User").isValid());
    EXPECT_EQ(data->GetValue("Session/Again").toString(), "now a run value");
    data->RemoveValue("Run/Kept");
    // With no value stored and no default given, the result is an invalid variant.
    EXPECT_FALSE(data->GetValue("Run/Kept").isValid());
}

} // namespace

namespace {

TEST(PlainWidgets, CarryTheToolkitsClassNamesForTheSkin)
{
    CPushButton button("OK");
    CComboBox combo;
    CAction action(nullptr);
    // The name comes from the class's own meta object. A subclass without Q_OBJECT would report
    // its Qt base's name, and style rules written for the toolkit's class would not match it.
    EXPECT_STREQ(button.metaObject()->className(), "OrkaGUIToolkit::CPushButton");
    EXPECT_STREQ(combo.metaObject()->className(), "OrkaGUIToolkit::CComboBox");
    EXPECT_TRUE(button.inherits("QPushButton"));
    EXPECT_STREQ(action.metaObject()->className(), "OrkaGUIToolkit::CAction");
}

} // namespace

namespace {

// A tool button tied to an action is the same command: it follows the
// action's icon, text (as tool tip), enabled and checked state, and a click
// triggers the action, but for one with a sub-menu, whose owner pops it.
TEST(PlainWidgets, ALinkedButtonFollowsItsAction)
{
    CAction action("Start Recording", nullptr);
    QPixmap red(8, 8);
    red.fill(Qt::red);
    action.setIcon(QIcon(red));
    // Disabled before the link is made, so the link itself has to carry the current state over and
    // not just later changes.
    action.setEnabled(false);
    QToolButton button;
    action.SetLinkButton(&button);
    EXPECT_EQ(action.GetLinkButton(), &button);
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(button.toolTip(), "Start Recording");
    EXPECT_FALSE(button.icon().isNull());
    action.setEnabled(true);
    action.setText("Stop Recording");
    // Checkable has to be set first, since an action that is not checkable does not show as
    // checked.
    action.setCheckable(true);
    action.setChecked(true);
    EXPECT_TRUE(button.isEnabled());
    EXPECT_EQ(button.toolTip(), "Stop Recording");
    EXPECT_TRUE(button.isChecked());
    action.setCheckable(false);

    QSignalSpy triggered(&action, &QAction::triggered);
    button.click();
    EXPECT_EQ(triggered.count(), 1);

    QMenu menu;
    // While the action has a menu, a click on the button must leave the count at 1.
    action.setMenu(&menu);
    button.click();
    EXPECT_EQ(triggered.count(), 1) << "the owner pops the menu";
    action.setMenu(nullptr);

    // Moved to another button: the first no longer follows nor triggers.
    QToolButton other;
    action.SetLinkButton(&other);
    // The change has to reach the new button alone; the first keeps the enabled state it had when
    // the link moved.
    action.setEnabled(false);
    EXPECT_TRUE(button.isEnabled());
    EXPECT_FALSE(other.isEnabled());
    action.setEnabled(true);
    button.click();
    EXPECT_EQ(triggered.count(), 1);
    other.click();
    EXPECT_EQ(triggered.count(), 2);
    // Null ends the link, so the button stays enabled although the action is disabled next.
    action.SetLinkButton(nullptr);
    action.setEnabled(false);
    EXPECT_TRUE(other.isEnabled());
}

} // namespace
