#include <QtCore/QCoreApplication>
#include <gtest/gtest.h>

// Base needs no GUI: a QCoreApplication is enough for the queued-signal test.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
