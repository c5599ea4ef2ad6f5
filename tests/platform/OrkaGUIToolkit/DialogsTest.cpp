// The tag dialog, the picture and print dialogs and the status tip, as an
// operator meets them.

#include <algorithm>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPdfWriter>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

#include "OrkaGUIToolkit/BaseDialog.h"
#include "OrkaGUIToolkit/GuiUtil.h"
#include "OrkaGUIToolkit/PrintCaptureDialog.h"
#include "OrkaGUIToolkit/SnapShotDialog.h"
#include "OrkaGUIToolkit/TagEditDialog.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "OrkaGUIToolkit/Widgets.h"
#include "tests/support/TextLines.h"

using namespace OrkaGUIToolkit;

namespace {

TEST(TagEditDialog, ConfirmReportsTimeAndNameOnlyWithAName)
{
    CTagEditDialog dialog;
    dialog.SetTagTime("2026-12-12 20:15:00");
    dialog.SetInputText("Door 'A'\nopened");
    EXPECT_EQ(dialog.GetInputText(), "Door Aopened") << "what the field refuses is dropped, the rest kept";
    QSignalSpy saved(&dialog, &CTagEditDialog::SignalSaveInput);
    dialog.show();

    dialog.GetNameEdit()->clear();
    QTest::keyClicks(dialog.GetNameEdit(), "   ");
    EXPECT_FALSE(dialog.GetConfirmBtn()->isEnabled()) << "a blank name is no name";
    QTest::keyClick(dialog.GetNameEdit(), Qt::Key_Return);
    EXPECT_EQ(saved.count(), 0);

    dialog.GetNameEdit()->clear();
    QTest::keyClicks(dialog.GetNameEdit(), QString(40, 'x'));
    EXPECT_EQ(dialog.GetInputText().size(), int(CTagEditDialog::MaxNameLength));
    dialog.GetNameEdit()->clear();
    QTest::keyClicks(dialog.GetNameEdit(), " Gate open ");
    QTest::mouseClick(dialog.GetConfirmBtn(), Qt::LeftButton);
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(saved.at(0), (QList<QVariant>{"2026-12-12 20:15:00", "Gate open"}));
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
}

TEST(SnapShotDialog, ShowsThePictureOrSaysItCannot)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("capture_20261212.jpg");
    QImage picture(704, 576, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(path, "JPG"));

    CSnapShotDialog dialog;
    ASSERT_TRUE(dialog.SetSnapFile(path));
    dialog.show();
    EXPECT_EQ(dialog.GetPixmap().size(), QSize(704, 576));
    EXPECT_EQ(dialog.GetTitle(), "capture_20261212.jpg");
    auto* area = dialog.findChild<QWidget*>("m_pPicture");
    ASSERT_NE(area, nullptr);
    const auto fills = [&dialog, area] {
        const QRect picture = dialog.GetPictureRect();
        return !picture.isEmpty() && (picture.width() == area->width() || picture.height() == area->height()) &&
               area->rect().contains(picture) && qAbs(picture.width() * 576 - picture.height() * 704) <= 704;
    };
    EXPECT_TRUE(fills()) << "the picture fills its area, in its proportions";
    dialog.resize(dialog.size() + QSize(200, 50));
    EXPECT_TRUE(fills()) << "and follows the dialog's size";
    dialog.grab(); // paints

    EXPECT_FALSE(dialog.SetSnapFile(folder.filePath("gone.jpg")));
    EXPECT_TRUE(dialog.GetPictureRect().isEmpty()) << "the previous picture is not left standing";
    EXPECT_FALSE(dialog.GetNotice().isEmpty());
}

// The print dialog lays the picture out under its camera name and capture
// time, and prints that page; an unreadable picture is said so on the page.
TEST(PrintCaptureDialog, LaysOutAndPrintsThePage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage picture(320, 180, QImage::Format_RGB32);
    picture.fill(QColor(0, 0, 255));
    const QString path = dir.filePath("capture.jpg");
    ASSERT_TRUE(picture.save(path));

    CPrintCaptureDialog dialog;
    EXPECT_EQ(dialog.GetConfirmBtn()->text(), "Print");
    dialog.SetName("Gate");
    dialog.SetTime("2026-12-13 08:00:00");
    dialog.SetPixmapPath(path);
    ASSERT_TRUE(dialog.LoadPrint());
    const QImage page = dialog.GetPage();
    ASSERT_FALSE(page.isNull());
    // The picture sits in the middle of the page, below the two text lines.
    const QColor middle = page.pixelColor(page.width() / 2, page.height() / 3);
    EXPECT_GT(middle.blue(), 200);
    EXPECT_LT(middle.red(), 60);
    EXPECT_EQ(page.pixelColor(page.width() / 2, 2), QColor(Qt::white));

    const QString pdf = dir.filePath("page.pdf");
    {
        QPdfWriter writer(pdf);
        EXPECT_TRUE(dialog.PrintTo(&writer));
    }
    QFile printed(pdf);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    EXPECT_TRUE(printed.read(5).startsWith("%PDF"));
    EXPECT_FALSE(dialog.PrintTo(nullptr));

    CPrintCaptureDialog missing;
    missing.SetPixmapPath(dir.filePath("none.jpg"));
    EXPECT_FALSE(missing.LoadPrint());
    EXPECT_FALSE(missing.GetPage().isNull()) << "the page still shows the texts";
}

TEST(ToolTipForStatus, StaysUntilHiddenReplacedOrItsWidgetGoes)
{
    QWidget table;
    table.resize(200, 100);
    table.show();
    CToolTipForStatus::ShowText(table.mapToGlobal(QPoint(10, 10)), "Device is offline", &table);
    EXPECT_TRUE(CToolTipForStatus::IsVisible());
    EXPECT_EQ(CToolTipForStatus::Text(), "Device is offline");
    CToolTipForStatus::ShowText(table.mapToGlobal(QPoint(20, 10)), "Recording", &table);
    EXPECT_EQ(CToolTipForStatus::Text(), "Recording") << "one tip at a time";
    CToolTipForStatus::HideTipImmediately();
    EXPECT_FALSE(CToolTipForStatus::IsVisible());

    CToolTipForStatus::ShowText(table.mapToGlobal(QPoint(10, 10)), "Recording", &table);
    table.hide();
    EXPECT_FALSE(CToolTipForStatus::IsVisible()) << "hidden with its widget";
    table.show();
    CToolTipForStatus::ShowText(QPoint(), "", &table);
    EXPECT_FALSE(CToolTipForStatus::IsVisible());
    {
        QWidget page;
        page.show();
        CToolTipForStatus::ShowText(page.mapToGlobal(QPoint(5, 5)), "Online", &page);
        EXPECT_TRUE(CToolTipForStatus::IsVisible());
    }
    EXPECT_FALSE(CToolTipForStatus::IsVisible()) << "gone with its window";
}

} // namespace

// The save question's buttons, by their text, and their answers; closing
// the box is Cancel. The buttons stand apart, each with room beside its text.
TEST(WarningDlg, TheSaveQuestionAnswersSaveDontSaveOrCancel)
{
    const struct
    {
        const char* press;
        int answer;
    } cases[] = {{"Save", CWarningDlg::SaveAnswer},
                 {"Don't Save", CWarningDlg::DiscardAnswer},
                 {"Cancel", CWarningDlg::CancelAnswer},
                 {"close", CWarningDlg::CancelAnswer}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.press);
        QStringList shown;
        QList<int> gaps, rooms;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<CWarningDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            QAbstractButton* press = box->GetCloseBtn();
            QList<QPushButton*> buttons = box->findChildren<QPushButton*>();
            std::sort(buttons.begin(), buttons.end(), [](QPushButton* a, QPushButton* b) {
                return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
            });
            int right = -1;
            for (QPushButton* button : buttons) {
                if (!button->isVisible())
                    continue;
                shown << button->text();
                if (button->text() == QLatin1String(c.press))
                    press = button;
                // Apart from the one before, with room beside the text.
                const QRect at(button->mapToGlobal(QPoint()), button->size());
                if (right >= 0)
                    gaps.append(at.left() - right - 1);
                right = at.right();
                rooms.append(at.width() - button->fontMetrics().horizontalAdvance(button->text()));
            }
            QTest::mouseClick(press, Qt::LeftButton);
        });
        EXPECT_EQ(CWarningDlg::AskToSave("Information", "Modified, do you want to save?"), c.answer);
        EXPECT_EQ(shown, (QStringList{"Save", "Don't Save", "Cancel"}));
        for (int gap : gaps)
            EXPECT_GE(gap, 6);
        for (int room : rooms)
            EXPECT_GE(room, 16);
    }
}

using testsupport::Lines;
using testsupport::LinesOf;

// A path the box is told to keep whole never breaks across lines: it wraps
// as a whole, the box wide enough for it, or, wider than the screen allows,
// is cut in its middle with the whole text in the tool tip.
TEST(WarningDlg, APathItKeepsWholeIsNeverBrokenAcrossLines)
{
    const struct
    {
        const char* label;
        QString path;
        bool cut;
    } cases[] = {
        {"plain", QStringLiteral("/srv/orka-6300/north-gate/program/Local"), false},
        {"with blanks", QStringLiteral("/home/operator/My Programs/gate/Local"), false},
        {"wider than the screen",
         QStringLiteral("/srv/") + QStringLiteral("installation-folder-%1/").repeated(12).arg(7) +
             QStringLiteral("Local"),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString text = QStringLiteral("The database file is damaged or is not a database: ") + c.path +
                             QStringLiteral(" (file is not a database). Restore it from a backup, or remove it to "
                                            "start with an empty database.");
        CWarningDlg box(CWarningDlg::Critical, QStringLiteral("Orka-6300"), text);
        box.KeepWhole({c.path});
        box.adjustSize();
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        auto* label = box.findChild<QLabel*>(QStringLiteral("m_pText"));
        ASSERT_NE(label, nullptr);
        const QString shown = label->text();
        // The path as shown: from its first "/" to its file name.
        const int from = shown.indexOf(QLatin1Char('/'));
        const int to = shown.lastIndexOf(QStringLiteral("Local")) + 5;
        ASSERT_GE(from, 0);
        const Lines path = LinesOf(label, from, to);
        EXPECT_EQ(path.first, path.last) << shown.toStdString();
        EXPECT_LE(path.widest, label->contentsRect().width());
        // The label, and so the path, inside the box.
        EXPECT_TRUE(box.rect().contains(QRect(label->mapTo(&box, QPoint()), label->size())))
            << label->width() << " in " << box.width();
        EXPECT_LE(box.frameGeometry().width(), box.screen()->availableGeometry().width());
        // The whole text stays what the box tells.
        EXPECT_EQ(box.GetText(), text);
        EXPECT_EQ(shown.contains(QChar(0x2026)), c.cut) << shown.toStdString();
        EXPECT_EQ(label->toolTip(), c.cut ? text : QString());
        if (!c.cut) {
            QString read = shown;
            read.remove(QChar(0x2060)).replace(QChar(QChar::Nbsp), QLatin1Char(' '));
            EXPECT_EQ(read, text);
        }
    }
}

// A file and its backup beside it, named in one box: the backup's name holds
// the file's, and each stays on a line of its own making.
TEST(WarningDlg, AFileAndItsBackupAreBothKeptWhole)
{
    const QString file = QStringLiteral("/srv/orka-6300/north-gate/program-folder/NetSys.db");
    const QString backup = file + QStringLiteral(".bak.13932212");
    const QString text =
        QStringLiteral("The earlier database %1 was converted into this installation; it is kept as %2.")
            .arg(file, backup);
    for (const QStringList& runs : {QStringList{file, backup}, QStringList{backup, file}}) {
        CWarningDlg box(CWarningDlg::Information, QStringLiteral("Orka-6300"), text);
        box.KeepWhole(runs);
        box.adjustSize();
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        const auto* label = box.findChild<QLabel*>(QStringLiteral("m_pText"));
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(testsupport::PathsOnOneLine(label)) << label->text().toStdString();
        EXPECT_EQ(box.GetText(), text);
    }
}

// A dialog of its own class (a form's QDialog, a file dialog) opens centred
// on its window as a CBaseDialog does once CentreWhenShown is set. Without
// frames to measure (here: none has one, as on a screen without a window
// manager) Qt's own placing reserves a guessed title bar above it.
TEST(BaseDialog, PlainDialogsOpenCentredOnTheirWindowToo)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.setGeometry(QRect(screen.center() - QPoint(250, 180), QSize(500, 360)));
    window.show();
    QDialog dialog(&window, Qt::Dialog | Qt::FramelessWindowHint);
    dialog.resize(240, 150);
    CentreWhenShown(&dialog);
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(dialog.frameGeometry().center(), window.frameGeometry().center());
    // Placed by its opener, it stays.
    dialog.hide();
    dialog.move(screen.topLeft() + QPoint(5, 5));
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(dialog.pos(), screen.topLeft() + QPoint(5, 5));
}

// A dialog opens centred on the window it belongs to, also when a menu of that
// window (closed by then) is its parent, and never past the screen's edge;
// one its opener placed stays there.
TEST(BaseDialog, OpensCentredOnItsWindowAndInsideTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case
    {
        const char* what;
        QRect window;
        QSize dialog;
    };
    const Case cases[] = {
        {"in the middle", QRect(screen.center() - QPoint(150, 100), QSize(300, 200)), QSize(200, 120)},
        {"at the bottom right", QRect(screen.bottomRight() - QPoint(220, 160), QSize(220, 160)), QSize(300, 240)},
        {"larger than the screen", QRect(screen.topLeft(), QSize(200, 150)), screen.size() + QSize(100, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        window.setGeometry(c.window);
        window.show();
        auto* menu = new QMenu(&window);
        menu->popup(c.window.topLeft());
        menu->close();
        CBaseDialog dialog(menu);
        dialog.setMinimumSize(c.dialog);
        dialog.resize(c.dialog);
        dialog.show();
        QApplication::processEvents();
        const QRect placed = dialog.frameGeometry();
        const QRect expected =
            QRect(QPoint(), c.dialog).translated(window.frameGeometry().center() - QRect(QPoint(), c.dialog).center());
        if (screen.contains(expected))
            EXPECT_EQ(placed.center(), expected.center()) << "centred on the window";
        else if (c.dialog.width() <= screen.width() && c.dialog.height() <= screen.height())
            EXPECT_TRUE(screen.contains(placed)) << "inside the screen";
        else
            EXPECT_EQ(placed.topLeft(), screen.topLeft()) << "its title bar and close button on the screen";
    }
    {
        // A menu a menu bar shows has no parent: the window active when it closed holds the dialog.
        QWidget active;
        active.setGeometry(QRect(screen.topLeft() + QPoint(40, 30), QSize(400, 300)));
        active.show();
        QApplication::setActiveWindow(&active);
        QMenu loose;
        loose.popup(active.geometry().topLeft());
        loose.close();
        CBaseDialog dialog(&loose);
        dialog.resize(200, 100);
        dialog.show();
        QApplication::processEvents();
        EXPECT_EQ(dialog.frameGeometry().center(), active.frameGeometry().center()) << "on the active window";
    }
    QWidget window;
    window.setGeometry(QRect(screen.topLeft(), QSize(300, 200)));
    window.show();
    CBaseDialog placed(&window);
    placed.resize(100, 80);
    placed.move(screen.topLeft() + QPoint(5, 7));
    placed.show();
    EXPECT_EQ(placed.pos(), screen.topLeft() + QPoint(5, 7)) << "a place given by the opener is kept";
}
