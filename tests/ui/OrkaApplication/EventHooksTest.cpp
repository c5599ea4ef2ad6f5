/*
 * Sends events through a real COrkaApplication and checks what it adds to Qt's delivery: tool tips
 * for widgets that have none, font change events it keeps to itself, and handlers that throw. The
 * Print key is tried on its event filter directly.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolTip>

#include <stdexcept>

#include "ui/OrkaApplication/OrkaApplication.h"

namespace {

// Runs the tool tip event through the application as Qt would.
bool AskToolTip(QWidget* widget)
{
    // sendEvent runs the application's notify before it returns, so callers can read
    // QToolTip::text() right after this.
    QToolTip::hideText();
    QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), widget->mapToGlobal(QPoint(2, 2)));
    return QCoreApplication::sendEvent(widget, &event);
}

class CThrowing : public QObject
{
protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("handler failed");
        return QObject::event(e);
    }
};

} // namespace

TEST(EventHooksTest, WidgetsWithoutToolTipShowTheirText)
{
    QWidget window;
    auto* button = new QPushButton("Apply", &window);
    auto* edit = new QLineEdit("typed text", &window);
    auto* combo = new QComboBox(&window);
    combo->addItems({"First", "Second"});
    // Not the first entry, so the tip must come from the current one.
    combo->setCurrentIndex(1);
    window.show();

    EXPECT_TRUE(AskToolTip(button));
    EXPECT_EQ(QToolTip::text(), "Apply");
    EXPECT_TRUE(AskToolTip(combo));
    EXPECT_EQ(QToolTip::text(), "Second");

    // What a user typed must not appear as a tip.
    AskToolTip(edit);
    EXPECT_NE(QToolTip::text(), "typed text");

    // A widget's own tip wins over its text.
    button->setToolTip("Own tip");
    AskToolTip(button);
    EXPECT_EQ(QToolTip::text(), "Own tip");
}

TEST(EventHooksTest, SwallowsFontChangesAndSurvivesThrowingHandlers)
{
    // A plain QObject returns false for this event, so true shows that the application answered
    // it.
    QObject plain;
    QEvent fontChange(QEvent::ApplicationFontChange);
    EXPECT_TRUE(QCoreApplication::sendEvent(&plain, &fontChange));

    // The exception must not leave sendEvent; the event counts as not handled.
    CThrowing throwing;
    QEvent user(QEvent::User);
    EXPECT_FALSE(QCoreApplication::sendEvent(&throwing, &user));
}

TEST(EventHooksTest, PrintScreenIsPassedOnWithoutTheController)
{
    QLineEdit edit;
    edit.show();
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Print, Qt::ControlModifier);
    // False lets the key go on to its widget.
    EXPECT_FALSE(qApp->eventFilter(&edit, &release));
    QKeyEvent plain(QEvent::KeyRelease, Qt::Key_Print, Qt::NoModifier);
    EXPECT_FALSE(qApp->eventFilter(&edit, &plain));
}

int main(int argc, char** argv)
{
    // Must be set before the application is built; a platform chosen by the caller stays.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Orka6300::COrkaApplication app(QStringLiteral("Orka-6300 Hooks Test"), argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
