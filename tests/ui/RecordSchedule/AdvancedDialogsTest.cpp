// The advanced record and snapshot dialogs driven as an operator would: they
// change only their own bytes, OK checks only the fields that are shown and
// enabled, and the resolutions fall back to a fixed list when the device
// cannot say.

#include <cstring>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include "CapabilitySet/JpegCaptureAbility.h"
#include "ui/RecordSchedule/AdvancedRecordCfg.h"
#include "ui/RecordSchedule/AdvancedSnapshotCfg.h"

namespace {

// Continuous capture typed in 1000 .. 604800000 ms without a switch; event
// capture from a list with an "off" code, 1 to 10 pictures.
const char* const kAbility = R"(<JpegCaptureAbility version="2.0"><channelNO>1</channelNO><SchedCapture>
<TimingCap><ResolutionEntry><resolutionName>CIF</resolutionName><index>0</index></ResolutionEntry>
<ResolutionEntry><resolutionName>4CIF</resolutionName><index>2</index></ResolutionEntry><intervalUnit>ms</intervalUnit>
<interval min="1000" max="604800000"/></TimingCap>
<EventCap><ResolutionEntry><resolutionName>CIF</resolutionName><index>0</index></ResolutionEntry>
<interval opt="0,1,2,3,6,8"/><capTimes min="1" max="10"/></EventCap></SchedCapture></JpegCaptureAbility>)";

// A miss is reported by name but null still goes back to the caller, so both the object name and
// the type T have to match a widget of the dialog.
template <class T>
T* Child(QWidget* dialog, const char* name)
{
    T* widget = dialog->findChild<T*>(QLatin1String(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// The copy through memcpy reads at any offset without an aligned address, in the byte order of the
// machine that runs the test.
std::uint32_t U32(const std::uint8_t* block, int at)
{
    std::uint32_t v = 0;
    std::memcpy(&v, block + at, 4);
    return v;
}

void PutU32(std::uint8_t* block, int at, std::uint32_t v) { std::memcpy(block + at, &v, 4); }

// The click goes to the real button, so the dialog's own checks decide whether it closes; a
// disabled button would ignore it.
void ClickOk(OrkaGUIToolkit::CBaseDialog& dialog) { QTest::mouseClick(dialog.GetConfirmBtn(), Qt::LeftButton); }

} // namespace

TEST(AdvancedDialogsTest, RecordDialogChangesOnlyItsBytes)
{
    // A filler other than 0 makes a stray write visible: whatever the dialog does not own has to
    // come back as 0x5A here and as 0x3C in the extension.
    std::vector<std::uint8_t> record(508, 0x5A);
    std::vector<std::uint8_t> extension(36, 0x3C);
    extension[4] = 1; // CABAC on, its row hidden
    PutU32(record.data(), 484, 2);
    PutU32(record.data(), 488, 3);
    // 90 lies above the 60 the dialog shows, so the text "60" further down can only come from
    // limiting the stored value.
    PutU32(record.data(), 492, 90);
    record[496] = 0;
    record[497] = 1;
    CAdvancedRecordCfg dialog(nullptr, false);
    dialog.RemoveNoLimitPreRecord();
    dialog.SetRecordBlock(record.data());
    dialog.SetRecordExtensionBlock(extension.data());
    dialog.ShowRecordParameters(true);
    dialog.show();
    auto* pre = Child<QComboBox>(&dialog, "m_pcomboBox_PreRecord");
    EXPECT_EQ(pre->count(), 7) << "no \"No Limit\"";
    EXPECT_EQ(pre->currentData().toInt(), 3);
    auto* duration = Child<QLineEdit>(&dialog, "m_plineEdit_Duration");
    EXPECT_EQ(duration->text(), QStringLiteral("60")) << "a duration above 60 shows as 60";
    duration->setText(QStringLiteral("45"));
    // Row 1 has to come back as byte 496 going from 0 to 1, while byte 497 beside it was 1 already
    // and stays so.
    Child<QComboBox>(&dialog, "m_pcomboBox_Redundant")->setCurrentIndex(1);
    ClickOk(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    // The targets start as zeros, so the fillers found in them afterwards were handed out by the
    // dialog and are not left over from the test.
    std::vector<std::uint8_t> back(508, 0);
    std::vector<std::uint8_t> extensionBack(36, 0);
    dialog.GetRecordBlock(back.data());
    dialog.GetRecordExtensionBlock(extensionBack.data());
    EXPECT_EQ(U32(back.data(), 484), 2u);
    EXPECT_EQ(U32(back.data(), 488), 3u);
    EXPECT_EQ(U32(back.data(), 492), 45u);
    EXPECT_EQ(back[496], 1);
    EXPECT_EQ(back[497], 1);
    // The dialog's own bytes are 484 to 497: three 32-bit values at 484, 488 and 492, then two
    // single bytes. Outside that range the filler must be whole.
    for (int i = 0; i < 508; ++i) {
        if (i < 484 || i > 497) {
            EXPECT_EQ(back[i], 0x5A) << i;
        }
    }
    // Byte 4 keeps its 1 although its row was never shown, so a hidden setting is passed through
    // and not reset.
    for (int i = 0; i < 36; ++i)
        EXPECT_EQ(extensionBack[i], i == 4 ? 1 : 0x3C) << i;
}

// A duration outside 0 to 60, empty or unreadable keeps the dialog open with
// the field's tool tip and changes no byte; 0 and 60 are taken.
TEST(AdvancedDialogsTest, RecordDialogRefusesADurationOutOfRange)
{
    std::vector<std::uint8_t> record(508, 0x5A);
    std::vector<std::uint8_t> extension(36, 0x3C);
    // 30 is a valid duration that none of the typed texts equals, so a value taken by mistake
    // would show in the comparison of the whole block.
    PutU32(record.data(), 492, 30);
    CAdvancedRecordCfg dialog(nullptr, false);
    dialog.SetRecordBlock(record.data());
    dialog.SetRecordExtensionBlock(extension.data());
    dialog.ShowRecordParameters(true);
    dialog.show();
    auto* duration = Child<QLineEdit>(&dialog, "m_plineEdit_Duration");
    std::vector<std::uint8_t> back(508, 0);
    for (const char* text : {"99", "61", "", "70000"}) {
        QToolTip::hideText();
        duration->setText(QString::fromLatin1(text));
        ClickOk(dialog);
        EXPECT_TRUE(dialog.isVisible()) << text;
        // QDialog::Rejected is 0 as well, so this alone would not tell an open dialog from a
        // cancelled one; the visibility checked above does.
        EXPECT_EQ(dialog.result(), 0) << text;
        EXPECT_EQ(QToolTip::text(), QStringLiteral("Duration ranges from 0 to 60.")) << text;
        dialog.GetRecordBlock(back.data());
        EXPECT_EQ(back, record) << text;
    }
    for (std::uint32_t taken : {0u, 60u}) {
        duration->setText(QString::number(taken));
        ClickOk(dialog);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        dialog.GetRecordBlock(back.data());
        EXPECT_EQ(U32(back.data(), 492), taken);
        // Accepting hid the dialog and left its result at Accepted. Without the reset the check
        // for 60 could pass on the answer given for 0.
        dialog.setResult(0);
        dialog.show();
    }
}

// A typed interval out of its range and a count out of its range keep the
// dialog open while their fields can be edited; once event capture is off
// the count is not checked and keeps its stored value.
TEST(AdvancedDialogsTest, SnapshotOkChecksOnlyEditableFields)
{
    std::vector<std::uint8_t> block(1840, 0x5A);
    block[4] = 2;
    block[5] = 0;
    block[6] = 1;
    block[7] = 0;
    // 5000 lies within the ability's 1000 to 604800000, so the dialog starts with an interval that
    // OK would accept.
    PutU32(block.data(), 8, 5000);
    block[24] = 0;
    block[25] = 0;
    block[26] = 2;
    block[27] = 0;
    // Offset 28 holds the event interval's code, and 2 is among the codes the ability lists, so
    // the list can select it.
    PutU32(block.data(), 28, 2);
    block[1760] = 3;
    CAdvancedSnapshotCfg dialog(nullptr);
    dialog.SetCaptureAbility(CapabilitySet::JpegCaptureAbility(std::string(kAbility)));
    // With -1 there is no device to ask, and what the fields offer comes from the ability set just
    // before.
    dialog.SetSnapshotParameters(-1, 1, block.data(), true, true);
    dialog.show();

    auto* interval = Child<QLineEdit>(&dialog, "m_plineEditInterval_Continuous");
    ASSERT_TRUE(interval->isVisibleTo(&dialog));
    // The ability gives the continuous interval no "off" code, so there is nothing for this box to
    // switch and it stays hidden.
    EXPECT_FALSE(Child<QCheckBox>(&dialog, "m_pCheckBoxContinuous")->isVisibleTo(&dialog));
    EXPECT_EQ(interval->text(), QStringLiteral("5000"));
    EXPECT_EQ(Child<QComboBox>(&dialog, "m_pTimeResolutionCmb")->currentData().toInt(), 2);
    EXPECT_EQ(Child<QComboBox>(&dialog, "m_pEventIntervalCmb")->currentData().toInt(), 2);

    interval->setText(QStringLiteral("10"));
    ClickOk(dialog);
    EXPECT_TRUE(dialog.isVisible()) << "an interval below 1000 is refused";
    // The interval is valid again before the count is tried, so the next refusal can only be due
    // to the count.
    interval->setText(QStringLiteral("7000"));
    auto* count = Child<QLineEdit>(&dialog, "m_plineEditCount");
    count->setText(QStringLiteral("99"));
    auto* event = Child<QCheckBox>(&dialog, "m_pCheckBoxEvent");
    event->setChecked(true);
    ClickOk(dialog);
    EXPECT_TRUE(dialog.isVisible()) << "a count above 10 is refused";
    // Unticking disables the count field with 99 still in it. OK then passes, and the 3 stored at
    // 1760 is returned instead of the 99.
    event->setChecked(false);
    EXPECT_FALSE(count->isEnabled());
    ClickOk(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    std::vector<std::uint8_t> back(1840, 0);
    dialog.GetSnapshotBlock(back.data());
    // The first four bytes went in as filler and come back as 1840, the block's own size.
    EXPECT_EQ(U32(back.data(), 0), 1840u);
    EXPECT_EQ(U32(back.data(), 8), 7000u);
    EXPECT_EQ(U32(back.data(), 28), 0u) << "event capture off";
    EXPECT_EQ(back[1760], 3) << "a disabled count keeps its value";
    EXPECT_EQ(back[6], 1) << "quality 1 shows rank 2 and comes back as 1";
    EXPECT_EQ(back[26], 2);
    // The bytes between the event interval at 28 and the count at 1760 belong to neither and have
    // to keep the filler.
    for (int i = 32; i < 1760; ++i)
        ASSERT_EQ(back[i], 0x5A) << i;
}

// Without an ability and without a device that answers, both resolution
// lists hold "QCIF", "CIF" and "4CIF".
TEST(AdvancedDialogsTest, SnapshotResolutionsFallBackToAFixedList)
{
    std::vector<std::uint8_t> block(1840, 0);
    // Byte 4 is the continuous resolution's code; 2 has to select "4CIF" in the last check.
    block[4] = 2;
    CAdvancedSnapshotCfg dialog(nullptr);
    dialog.SetSnapshotParameters(-1, 1, block.data(), false, true);
    for (const char* name : {"m_pTimeResolutionCmb", "m_pEventResolutionCmb"}) {
        auto* list = Child<QComboBox>(&dialog, name);
        ASSERT_EQ(list->count(), 3) << name;
        EXPECT_EQ(list->itemText(0), QStringLiteral("QCIF"));
        // The item data is the resolution's code and not its row: "QCIF" in row 0 carries 1,
        // "4CIF" in row 2 carries 2.
        EXPECT_EQ(list->itemData(0).toInt(), 1);
        EXPECT_EQ(list->itemText(1), QStringLiteral("CIF"));
        EXPECT_EQ(list->itemText(2), QStringLiteral("4CIF"));
        EXPECT_EQ(list->itemData(2).toInt(), 2);
    }
    EXPECT_EQ(Child<QComboBox>(&dialog, "m_pTimeResolutionCmb")->currentText(), QStringLiteral("4CIF"));
}
