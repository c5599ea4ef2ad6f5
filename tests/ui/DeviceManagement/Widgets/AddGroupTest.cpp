// The add-group dialog driven offscreen.

#include <QApplication>
#include <functional>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <gtest/gtest.h>

#include "OrkaGUIToolkit/BasicWidgets.h"
#include "OrkaGUIToolkit/LocationWidgets.h"
#include "OrkaGUIToolkit/Views.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "tests/support/NoticeTestSupport.h"
#include "tests/ui/DeviceManagement/Widgets/PressOk.h"
#include "ui/DeviceManagement/Widgets/AddGroup.h"

namespace {

// A device list as the group page gives it: checkable device rows.
void FillDevices(QStandardItemModel& model)
{
    model.setHorizontalHeaderLabels({"Nick Name", "Device Type"});
    for (const char* name : {"Recorder", "Gate Camera"}) {
        auto* device = new QStandardItem(name);
        // Only the first column gets a check box, so a device's tick is read from its item in
        // column 0.
        device->setCheckable(true);
        device->setCheckState(Qt::Unchecked);
        // The model takes ownership of both items, so nothing here has to delete them.
        model.appendRow({device, new QStandardItem("Encode Device")});
    }
}

// Modify mode compares the trimmed name with the preset one: " Lobby " counts as unchanged and
// closes the dialog as rejected, so the caller has nothing to write. A blank name leaves the
// dialog open with a tip.
TEST(AddGroupTest, NameChecksInBothModes)
{
    const struct
    {
        const char* name;
        int mode;
        QString preset; // SetName
        QString typed;
        End end;
        bool emptyTip;
    } cases[] = {
        {"add: a name", CAddGroup::AddMode, "", "Lobby", End::Accepted, false},
        {"add: white space only", CAddGroup::AddMode, "", "   ", End::Open, true},
        {"add: nothing typed", CAddGroup::AddMode, "", "", End::Open, true},
        {"modify: unchanged", CAddGroup::ModifyMode, "Lobby", "Lobby", End::Rejected, false},
        {"modify: unchanged but for blanks", CAddGroup::ModifyMode, "Lobby", " Lobby ", End::Rejected, false},
        {"modify: a new name", CAddGroup::ModifyMode, "Lobby", "Hall", End::Accepted, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CAddGroup dialog(nullptr, c.mode);
        dialog.SetTitle(c.mode == CAddGroup::AddMode ? "Add Group" : "Modify Group");
        dialog.SetName(c.preset);
        EXPECT_EQ(dialog.size(), c.mode == CAddGroup::AddMode ? QSize(350, 180) : QSize(350, 150));
        EXPECT_EQ(dialog.GetCheckBox()->isHidden(), c.mode == CAddGroup::ModifyMode);
        EXPECT_EQ(dialog.GetEdit()->text(), c.preset);
        QString tip;
        const End end = PressOK(
            dialog,
            [&] {
                // Typed keys are added to the text already there, so the preset name has to go
                // first or "Hall" would join "Lobby".
                dialog.GetEdit()->clear();
                QTest::keyClicks(dialog.GetEdit(), c.typed);
            },
            &tip);
        EXPECT_EQ(end, c.end);
        EXPECT_EQ(tip, c.emptyTip ? "Name cannot be empty." : QString());
        // The name comes back trimmed even when the dialog was not accepted, so three blanks give
        // an empty string.
        EXPECT_EQ(dialog.GetName(), c.typed.trimmed());
    }
}

// Enter in the name field confirms as OK does.
TEST(AddGroupTest, EnterConfirms)
{
    for (const QString& typed : {QString("Lobby"), QString("  ")}) {
        CAddGroup dialog(nullptr, CAddGroup::AddMode);
        // Starts at -2, which neither the dialog nor the test's own done(-1) returns.
        int result = -2;
        // The timer is set before exec(), which blocks, and fires inside the dialog's event loop.
        QTimer::singleShot(0, [&] {
            QTest::keyClicks(dialog.GetEdit(), typed);
            QTest::keyClick(dialog.GetEdit(), Qt::Key_Return);
            // A blank name leaves the dialog open, and exec() would then never return; closing it
            // with -1 also tells this end from Accepted.
            if (dialog.isVisible())
                dialog.done(-1);
        });
        result = dialog.exec();
        EXPECT_EQ(result, typed.trimmed().isEmpty() ? -1 : int(QDialog::Accepted)) << typed.toStdString();
        // Takes down the tip of the blank name so that it does not linger into what runs next.
        QToolTip::hideText();
    }
}

// One dialog goes through four presses of OK, and its check box, name and device ticks carry over
// from each to the next.
TEST(AddGroupTest, CreatingByDeviceNeedsATickedDevice)
{
    QStandardItemModel devices;
    FillDevices(devices);
    CAddGroup dialog(nullptr, CAddGroup::AddMode);
    dialog.SetDeviceModel(&devices);
    EXPECT_EQ(dialog.GetTable()->columnWidth(0), 250);
    EXPECT_TRUE(dialog.GetTable()->isHidden());
    EXPECT_TRUE(dialog.GetLocationWidget()->isHidden());

    // Ticking the box clears and locks the name and shows the list.
    ClearNotice();
    End end = PressOK(dialog, [&] {
        // The name is typed before the box is ticked, so that the clearing can be seen.
        QTest::keyClicks(dialog.GetEdit(), "Lobby");
        QTest::mouseClick(dialog.GetCheckBox(), Qt::LeftButton);
        EXPECT_TRUE(dialog.GetEdit()->text().isEmpty());
        EXPECT_FALSE(dialog.GetEdit()->isEnabled());
        EXPECT_TRUE(dialog.GetTable()->isVisible());
        EXPECT_TRUE(dialog.GetLocationWidget()->isVisible());
        EXPECT_EQ(dialog.size(), QSize(600, 480));
    });
    EXPECT_EQ(end, End::Open);
    EXPECT_EQ(LastNotice(), "Please slect at least one device.");

    // A ticked device accepts.
    end = PressOK(dialog, [&] {
        QTableView* table = dialog.GetTable();
        // The cell's place is worked out once the dialog is up, because the table is hidden and
        // not laid out before. The rectangle is in viewport coordinates, so the click goes to the
        // viewport.
        const QRect cell = table->visualRect(devices.index(1, 0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(cell.left() + 10, cell.center().y())); // its check box
    });
    EXPECT_EQ(end, End::Accepted);
    EXPECT_EQ(devices.item(1)->checkState(), Qt::Checked);

    // Clearing the box keeps the ticks and checks the name only.
    ClearNotice();
    end = PressOK(dialog, [&] {
        QTest::mouseClick(dialog.GetCheckBox(), Qt::LeftButton);
        EXPECT_TRUE(dialog.GetEdit()->isEnabled());
        EXPECT_TRUE(dialog.GetTable()->isHidden());
        EXPECT_EQ(dialog.size(), QSize(350, 180));
    });
    // Ticking the box had cleared the name, and unticking does not bring it back. The missing name
    // is not told through a notice, so the last notice stays empty.
    EXPECT_EQ(end, End::Open); // no name
    EXPECT_EQ(devices.item(1)->checkState(), Qt::Checked);
    EXPECT_TRUE(LastNotice().isEmpty());
    // The device is still ticked here, but with the box cleared only the name decides.
    end = PressOK(dialog, [&] { QTest::keyClicks(dialog.GetEdit(), "Yard"); });
    EXPECT_EQ(end, End::Accepted);
}

} // namespace
