#include <QCoreApplication>
#include <gtest/gtest.h>

// Logic tests get a QCoreApplication, so that queued connections, timers and
// event loops work; nothing here can open a widget.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
