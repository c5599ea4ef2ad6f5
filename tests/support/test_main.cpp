#include <QApplication>
#include <gtest/gtest.h>

// Every test binary gets a QApplication so that queued connections, timers and
// widgets work; GUI tests run on the offscreen platform set by CTest.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
