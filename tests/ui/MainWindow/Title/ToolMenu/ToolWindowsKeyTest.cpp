// The windows the Tools menu opens, on an X server without a window manager,
// where a window shown is given the keyboard only when it asks for it (the
// offscreen platform gives it to every window shown): Escape typed right
// after the menu opened one reaches it and closes it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QWindow>

#include "UiDataController/Widgets/EmailMgrDialog.h"
#include "tests/support/Slowdown.h"
#include "ui/MainWindow/Title/DisplayWnd/BasePlayWnd.h"
#include "ui/MainWindow/Title/ToolMenu/TitleMenus.h"

using namespace Orka6300;

namespace {

// Opens the menu and clicks the entry.
void Choose(QMenu* menu, const QString& text)
{
    QAction* entry = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == text)
            entry = action;
    ASSERT_NE(entry, nullptr) << text.toStdString();
    menu->popup(QPoint(100, 100));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
}

TEST(ToolWindowsKeyTest, EscapeClosesThePlayerAndTheEmailCenterOpenedFromTheMenu)
{
    QWidget window;
    window.resize(900, 700);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == window.windowHandle(); },
                                TestSupport::ScaledMs(5000)));
    auto* tools = new CToolMenu(&window);
    const struct
    {
        const char* entry;
        std::function<QWidget*()> opened;
    } cases[] = {
        {"Player", [&] { return window.findChild<CBasePlayWnd*>(QString(), Qt::FindDirectChildrenOnly); }},
        {"Message Queue", [&] { return tools->GetEmailCenter(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        Choose(tools, c.entry);
        QWidget* opened = c.opened();
        ASSERT_NE(opened, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(opened));
        // (A dialog counts as active with its parent: the window system's focus tells.)
        EXPECT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == opened->windowHandle(); },
                                    TestSupport::ScaledMs(5000)))
            << "the keyboard stayed with the window below";
        // The key enters where the window system sends it: the window with the keyboard.
        QWindow* focused = QGuiApplication::focusWindow();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !opened->isVisible(); }, TestSupport::ScaledMs(5000)));
        opened->close();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == window.windowHandle(); },
                                    TestSupport::ScaledMs(5000)));
    }
    delete tools->GetEmailCenter();
}

} // namespace
