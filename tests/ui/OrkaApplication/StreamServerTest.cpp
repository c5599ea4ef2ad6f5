/*
 * Starts and stops the stream server through StreamServer and checks the shared memory segment by
 * which the server reports its ready text and port. Where no real server is wanted, the test
 * creates that segment itself and fills in what a server would have left. All tests use the same
 * key, so a segment left by one would disturb the next.
 */
#include <gtest/gtest.h>

#include <QSharedMemory>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "StreamServerApp/StreamServerShared.h"
#include "ui/OrkaApplication/StreamServer.h"

namespace {

QString StandIn()
{
    return QString::fromLocal8Bit(std::getenv("ORKA6300_PROGRAM_TEMPLATE")) + "/StreamServer/StreamServerApp";
}

bool SegmentExists()
{
    // Attaching works just while a segment with this key exists; the probe detaches when it goes
    // out of scope.
    QSharedMemory probe(QString::fromLatin1(StreamServerShared::kKey));
    return probe.attach(QSharedMemory::ReadOnly);
}

// A segment held by the test, as a crashed server would leave it.
struct HeldSegment
{
    HeldSegment()
    {
        // create fails when the key is already taken, so no server may be running here.
        EXPECT_TRUE(shared.create(int(StreamServerShared::kSegmentSize))) << qPrintable(shared.errorString());
        std::memset(shared.data(), 0, StreamServerShared::kSegmentSize);
    }
    void Write(const char* text, std::size_t size, std::uint32_t port)
    {
        std::memcpy(shared.data(), text, size);
        // The port lies as four raw bytes at its fixed offset, apart from the text.
        std::memcpy(static_cast<char*>(shared.data()) + StreamServerShared::kPortOffset, &port, sizeof(port));
    }
    QSharedMemory shared{QString::fromLatin1(StreamServerShared::kKey)};
};

} // namespace

TEST(StreamServerTest, StartsReadsThePortAndStopsTheStandIn)
{
    ASSERT_FALSE(SegmentExists());
    StreamServer server;
    EXPECT_TRUE(server.Stop()); // before Start: nothing to do
    ASSERT_TRUE(server.Start(StandIn()));
    const int port = server.GetPort();
    EXPECT_GE(port, 20000);
    EXPECT_LE(port, 65535);
    EXPECT_FALSE(server.Start(StandIn())); // no second process
    EXPECT_TRUE(server.Stop());
    EXPECT_FALSE(SegmentExists());
    EXPECT_FALSE(server.Stop() && SegmentExists());
}

TEST(StreamServerTest, RefusesPathsThatStartNothing)
{
    StreamServer server;
    EXPECT_FALSE(server.Start(QString()));
    EXPECT_FALSE(server.Start("/nonexistent/StreamServerApp"));
    EXPECT_TRUE(server.Stop());
}

TEST(StreamServerTest, AStaleSegmentDoesNotFakeReadiness)
{
    HeldSegment stale;
    stale.Write(StreamServerShared::kReadyText, StreamServerShared::kTextSize, 30000);
    StreamServer server;
    // /bin/true never reports, so few tries keep the wait short.
    server.SetWaitTries(3);
    // A program that never reports: the old ready text is wiped, not taken.
    ASSERT_TRUE(server.Start("/bin/true"));
    EXPECT_EQ(std::memcmp(stale.shared.constData(), "\0\0\0\0", 4), 0);
}

TEST(StreamServerTest, PortsOutsideTheServerRangeReadAsNone)
{
    HeldSegment segment;
    // 20000 and 65535 are the outermost ports accepted; 19999 and 65536 read as 0.
    const std::pair<std::uint32_t, int> cases[] = {{0, 0},         {19999, 0}, {20000, 20000},
                                                   {65535, 65535}, {65536, 0}, {0xFFFFFFFFu, 0}};
    for (const auto& c : cases) {
        segment.Write(StreamServerShared::kReadyText, StreamServerShared::kTextSize, c.first);
        // Never started: GetPort reads whatever segment is there.
        StreamServer server;
        EXPECT_EQ(server.GetPort(), c.second) << c.first;
    }
}
