// The shared dialogs driven as an operator would, offscreen: clicks on the
// confirm button, typed names, Enter.

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QDir>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

#include "OrkaGUIToolkit/BasicWidgets.h"
#include "OrkaGUIToolkit/Widgets.h"
#include "UiDataController/Widgets/ExpandTreeView.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "tests/support/NoticeTestSupport.h"
#include "ui/MainWindow/Common/CopytoDlg.h"
#include "ui/MainWindow/Common/InputInfoDlg.h"
#include "ui/MainWindow/Common/LogBackup.h"

namespace {

// Copy dialog: the kinds offered decide whether confirming closes it.
TEST(CommonDialogsTest, CopyDialogNeedsAKindWhenItOffersKinds)
{
    const struct
    {
        const char* name;
        QStringList kinds; // empty: the kinds are hidden
        // Numbers of the boxes to check, 0 to 2; they may name a box that the offered kinds leave
        // hidden.
        std::vector<int> check;
        bool accepted;
    } cases[] = {
        {"kinds hidden", {}, {}, true},
        {"one kind, unchecked", {"Encoder Record Schedule"}, {}, false},
        {"one kind, checked", {"Encoder Record Schedule"}, {0}, true},
        {"two kinds, only the hidden third checked", {"Encoder Record Schedule", "Snapshot Schedule"}, {2}, false},
        {"three kinds, the second checked",
         {"Encoder Record Schedule", "Snapshot Schedule", "Storage Server Record Schedule", "x"},
         {1},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Notices outlast a dialog, so without this an accepted case would still find the text
        // left by the refused case before it.
        ClearNotice();
        CCopytoDlg dialog("Camera 01");
        QStandardItemModel model;
        model.appendRow(new QStandardItem("Lobby"));
        dialog.SetModel(&model);
        dialog.SetModel(nullptr); // ignored
        // Checked by content after the null call: the tree must still show the row of the model
        // set first.
        ASSERT_EQ(dialog.GetTree()->model()->rowCount(), 1);
        EXPECT_EQ(dialog.GetTree()->model()->index(0, 0).data().toString(), "Lobby");
        if (c.kinds.isEmpty())
            dialog.HideCopyItems();
        else
            dialog.SetCopyItems(c.kinds);
        dialog.show();
        // There are three boxes, so four kinds show three and the "x" gets none; two kinds show
        // boxes 0 and 1. A widget counts as visible only once its window is shown, so this has to
        // follow show().
        for (int kind = 0; kind < 3; ++kind)
            EXPECT_EQ(dialog.GetCopyItemBox(kind)->isVisible(), kind < std::min(3, int(c.kinds.size())));
        for (int kind : c.check) {
            // A hidden box cannot be clicked, so its state is set directly. That builds the case
            // where box 2 is checked while only 0 and 1 are offered, which must not count as a
            // choice.
            if (dialog.GetCopyItemBox(kind)->isVisible())
                QTest::mouseClick(dialog.GetCopyItemBox(kind), Qt::LeftButton, {},
                                  QPoint(6, dialog.GetCopyItemBox(kind)->height() / 2)); // on the box
            else
                dialog.GetCopyItemBox(kind)->setChecked(true);
        }
        QTest::mouseClick(dialog.GetConfirmBtn(), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), c.accepted ? QDialog::Accepted : QDialog::Rejected);
        // Rejected is also the result of a dialog that has not finished, so only the visibility
        // tells a refused confirm from a closed dialog.
        EXPECT_EQ(dialog.isVisible(), !c.accepted);
        EXPECT_EQ(LastNotice(), c.accepted ? QString() : QString("Please slect an item to be copyed."));
        const CCopytoDlg::CopyItems items = dialog.GetCopyItems();
        // The items mirror the check states even of a hidden box: with only box 2 checked an item
        // is set although confirming was refused. The items alone therefore do not show that the
        // dialog was accepted.
        EXPECT_EQ(items.item1 || items.item2 || items.item3, !c.check.empty());
    }
    CCopytoDlg dialog("Camera 01");
    EXPECT_EQ(dialog.findChild<QLabel*>("m_pLabelTitle")->text(),
              "This operation will copy settings of Camera 01 to others.");
    EXPECT_EQ(dialog.size(), QSize(650, 500));
}

// Name dialog: blanks are no name, the same name is no change, Enter confirms too.
TEST(CommonDialogsTest, NameDialogChecksWhatIsTyped)
{
    const struct
    {
        const char* name;
        QString initial;
        QString typed;
        bool enter;
        // The value -1 lies outside the QDialog codes used here, Rejected being 0 and Accepted 1.
        int result; // -1: still open
    } cases[] = {
        {"blanks only", "", "   ", false, -1},
        {"a new name", "", "Lobby", false, QDialog::Accepted},
        {"the same name", "Lobby", "Lobby", false, QDialog::Rejected},
        {"the same name with a trailing blank", "Lobby", "Lobby ", true, QDialog::Rejected},
        {"another name by Enter", "Lobby", "Hall", true, QDialog::Accepted},
        {"blanks by Enter", "Lobby", " ", true, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CInputInfoDlg dialog;
        dialog.SetTitle("Modify Group");
        dialog.SetInputText(c.initial);
        dialog.show();
        // Empties only the edit. The name given to SetInputText stays the one to compare with, so
        // typing "Lobby" again still ends as Rejected, that is, as no change.
        dialog.GetEdit()->clear();
        QTest::keyClicks(dialog.GetEdit(), c.typed);
        // The key goes to the dialog and not to the edit, so the dialog's own key handling has to
        // confirm.
        if (c.enter)
            QTest::keyClick(&dialog, Qt::Key_Return);
        else
            QTest::mouseClick(dialog.GetConfirmBtn(), Qt::LeftButton);
        EXPECT_EQ(dialog.isVisible(), c.result == -1);
        if (c.result == -1)
            EXPECT_EQ(QToolTip::text(), "Name cannot be empty.");
        else
            EXPECT_EQ(dialog.result(), c.result);
        // The text comes back trimmed whatever the outcome: "Lobby " gives "Lobby", which is why
        // that case counts as the same name.
        EXPECT_EQ(dialog.GetInputText(), c.typed.trimmed());
    }
    // The edit takes no more than its validator allows.
    CInputInfoDlg dialog;
    dialog.show();
    // Typed key by key, since a validator acts on input by the user and not on text set by code;
    // keys past the limit are dropped.
    QTest::keyClicks(dialog.GetEdit(), QString(100, 'a'));
    EXPECT_LE(dialog.GetInputText().size(), 64);
}

// Backup dialog: an empty path keeps it open and emits nothing; a path is emitted once.
TEST(CommonDialogsTest, BackupDialogEmitsTheGivenPathOnce)
{
    CLogBackup dialog;
    // A spy counts from its construction, so it is set up before the first click to cover the
    // refused attempts too.
    QSignalSpy accepted(&dialog, &CLogBackup::SignalAccepted);
    dialog.show();
    EXPECT_EQ(dialog.GetConfirmBtn()->text(), "Backup");
    QTest::mouseClick(dialog.GetConfirmBtn(), Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(accepted.count(), 0);
    EXPECT_EQ(QToolTip::text(), "File path cannot be empty.");

    // A folder names no file: refused, nothing emitted.
    dialog.GetPathBox()->setEditText(QDir::tempPath());
    QTest::mouseClick(dialog.GetConfirmBtn(), Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(accepted.count(), 0);
    // The text differs from the one for an empty path, which shows that the folder check refused
    // and not the earlier one.
    EXPECT_EQ(QToolTip::text(), "The file path names a folder: add the name of the backup file.");

    // Typed keys are inserted into the text already there; without clearing, the new path would
    // join the folder's.
    dialog.GetPathBox()->setEditText(QString());
    QTest::keyClicks(dialog.GetPathBox()->lineEdit(), "/tmp/backup log.xml");
    QTest::mouseClick(dialog.GetConfirmBtn(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The count covers all three clicks, so the two refused ones added nothing. It is asserted
    // because the next line reads the first emission.
    ASSERT_EQ(accepted.count(), 1);
    EXPECT_EQ(accepted.at(0).at(0).toString(), "/tmp/backup log.xml");
}

} // namespace
