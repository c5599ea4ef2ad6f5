// The thin widgets where they differ from Qt's: validator kinds, rank
// moves, checkable table headers, the password edit and the path box.

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "OrkaGUIToolkit/Widgets.h"

using namespace OrkaGUIToolkit;

namespace {

TEST(RegExpValidator, KindsFollowTheFieldsLengthAndCharacters)
{
    struct Row
    {
        int kind;
        QString text;
        bool accepted;
    };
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
        QString text = row.text;
        int pos = 0;
        EXPECT_EQ(validator.validate(text, pos) == QValidator::Acceptable, row.accepted)
            << row.kind << " " << row.text.toStdString();
    }
}

TEST(RankSlider, OnlyTheOperatorsMovesAreReported)
{
    CRankSlider slider;
    slider.SetTickTexts({"1/8", "1/4", "1/2", "1", "2", "4", "8"});
    EXPECT_EQ(slider.maximum(), 6);
    QSignalSpy moved(&slider, &CRankSlider::SignalRankChanged);
    slider.SetRank(3);
    EXPECT_EQ(slider.GetRank(), 3);
    EXPECT_EQ(moved.count(), 0);

    slider.show();
    QTest::keyClick(&slider, Qt::Key_Right);
    QTest::keyClick(&slider, Qt::Key_Right);
    QTest::keyClick(&slider, Qt::Key_End);
    ASSERT_EQ(moved.count(), 3);
    EXPECT_EQ(moved.at(1).at(0).toInt(), 5);
    EXPECT_EQ(moved.at(2).at(0).toInt(), 6);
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
        table.SetUserDefineData(row, 0, row * 10);
    }
    EXPECT_EQ(table.TopLevelItemCount(), 3);
    EXPECT_EQ(table.GetUserDefineData(2, 0).toInt(), 20);
    EXPECT_EQ(table.GetIndex(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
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
    table.item(1, 0)->setCheckState(Qt::Checked);
    EXPECT_TRUE(table.GetHeaderCheckState(0));

    table.Clear();
    EXPECT_EQ(table.TopLevelItemCount(), 0);
    EXPECT_EQ(table.columnCount(), 1);
}

TEST(PasswordLineEdit, TheSecretNeverReachesTheClipboard)
{
    QGuiApplication::clipboard()->setText("before");
    CPasswordLineEdit edit;
    edit.show();
    QTest::keyClicks(&edit, "s3cret");
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(&edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    EXPECT_EQ(edit.text(), "s3cret");
    EXPECT_EQ(edit.echoMode(), QLineEdit::Password);
}

TEST(PathComboBox, AChosenPathBecomesTheCurrentEntry)
{
    CPathComboBox box;
    box.addItem("/var/orka/Log");
    QSignalSpy changed(&box, &CPathComboBox::SignalPathChanged);
    box.SetPath("");
    box.SetPath("/var/orka/Log");
    EXPECT_EQ(changed.count(), 0);
    box.SetPath("/tmp/backup.xml");
    EXPECT_EQ(box.currentText(), "/tmp/backup.xml");
    EXPECT_EQ(box.count(), 2);
    box.SetPath("/var/orka/Log");
    EXPECT_EQ(box.count(), 2);
    EXPECT_EQ(changed.count(), 2);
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
    QTest::keyClick(&edit, Qt::Key_Apostrophe);
    QTest::keyClicks(&edit, "min");
    EXPECT_EQ(edit.text(), "admin");
    EXPECT_EQ(invalid.count(), 1);
    EXPECT_FALSE(edit.SetValidatedText("a b"));
    EXPECT_EQ(edit.text(), "admin");
    EXPECT_TRUE(edit.SetValidatedText("operator"));
    EXPECT_EQ(invalid.count(), 2);

    CFilterLineEdit filter;
    QSignalSpy changed(&filter, &CFilterLineEdit::SignalFilterChanged);
    filter.show();
    QTest::keyClicks(&filter, "ab");
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(1).at(0).toString(), "ab");
}

TEST(TemporaryData, KeptForTheRunWithADefault)
{
    CTemporaryDataManager* data = CTemporaryDataManager::Instance();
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
    data->SetValue("Session/Again", "now a run value");
    data->ForgetSessionValues();
    EXPECT_EQ(data->GetValue("Run/Kept").toInt(), 1);
    EXPECT_FALSE(data->GetValue("Session/User").isValid());
    EXPECT_EQ(data->GetValue("Session/Again").toString(), "now a run value");
    data->RemoveValue("Run/Kept");
    EXPECT_FALSE(data->GetValue("Run/Kept").isValid());
}

} // namespace

namespace {

TEST(PlainWidgets, CarryTheToolkitsClassNamesForTheSkin)
{
    CPushButton button("OK");
    CComboBox combo;
    CAction action(nullptr);
    EXPECT_STREQ(button.metaObject()->className(), "OrkaGUIToolkit::CPushButton");
    EXPECT_STREQ(combo.metaObject()->className(), "OrkaGUIToolkit::CComboBox");
    EXPECT_TRUE(button.inherits("QPushButton"));
    EXPECT_STREQ(action.metaObject()->className(), "OrkaGUIToolkit::CAction");
}

} // namespace
