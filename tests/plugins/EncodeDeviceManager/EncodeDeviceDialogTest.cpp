// The device form as the operator meets it: a title bar of its own across
// its top, with the form's title and a close button that closes it.

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "EncodeDeviceDialog.h"

namespace {

using orka6300::EncodeDevice::CEncodeDeviceDialog;
using orka6300::EncodeDevice::DeviceEdit;
using orka6300::EncodeDevice::DeviceRow;

// Opens the form over a parent window, once without a device and once with one, and checks its
// title, its layout and its close button. Widgets are found by object name, so renaming them in
// the form breaks the look-ups. Positions are compared only after the dialog is exposed, when its
// layout has been applied. The click must end in a rejection without running the apply callback.
TEST(EncodeDeviceDialogTest, TitleBarShowsTheTitleAndItsCloseButtonCloses)
{
    DeviceRow row;
    row.name = "Recorder-8CH";
    const struct
    {
        const DeviceRow* device;
        const char* title;
    } cases[] = {{nullptr, "Add Device"}, {&row, "Modify Device"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        QWidget window;
        window.resize(800, 600);
        window.show();
        int applied = 0;
        // The dialog is declared after its parent and the counter, so it is destroyed first, while
        // both still exist.
        CEncodeDeviceDialog dialog(
            c.device, QString(), [&](const DeviceEdit&) { return ++applied, QString(); }, &window);
        // open() returns at once; exec() would block in its own event loop before the checks.
        dialog.open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

        // No window manager draws one for it: the title bar is its own.
        EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("m_pEditName"));
        const QRect field(name->mapTo(&dialog, QPoint()), name->size());
        auto* title = dialog.findChild<QLabel*>(QStringLiteral("m_pTitleLabel"));
        ASSERT_NE(title, nullptr);
        EXPECT_TRUE(title->isVisible());
        EXPECT_EQ(title->text(), QString::fromLatin1(c.title));
        // Mapped to the dialog's coordinates, since widgets with different parents have positions
        // that cannot be compared directly.
        const QRect titleRect(title->mapTo(&dialog, QPoint()), title->size());
        EXPECT_LT(titleRect.bottom(), field.top()) << "above the form";
        EXPECT_GE(titleRect.width(), title->fontMetrics().horizontalAdvance(title->text())) << "shown whole";

        auto* close = dialog.findChild<QAbstractButton*>(QStringLiteral("m_pCloseBtn"));
        ASSERT_NE(close, nullptr);
        ASSERT_TRUE(close->isVisible());
        const QRect closeRect(close->mapTo(&dialog, QPoint()), close->size());
        // The band spans the dialog's width at the title's height; overlap is enough, so the
        // button may be taller than the label.
        EXPECT_TRUE(closeRect.intersects(QRect(0, titleRect.top(), dialog.width(), titleRect.height())))
            << "in the title's row";
        EXPECT_GT(closeRect.left(), titleRect.left() + dialog.width() / 2) << "at its right end";

        // The spy must be connected before the click, which emits the signal while it is being
        // handled.
        QSignalSpy rejected(&dialog, &QDialog::rejected);
        QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
        EXPECT_EQ(rejected.count(), 1);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(applied, 0) << "closing applies nothing";
    }
}

} // namespace
