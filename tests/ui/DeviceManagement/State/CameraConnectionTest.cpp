// The modify-camera parameters: load, compare, decide and write.

#include <map>

#include <gtest/gtest.h>

#include "ui/DeviceManagement/State/CameraConnection.h"

using namespace DeviceManagement;

namespace {

// Checks the path a camera's connection parameters take through the modify dialog: loading stored
// values, applying the server choice, deciding whether a write is needed, then writing to one
// camera or copying to several. The first three steps run on plain parameter values, while writing
// and copying go through a fake camera that hands out a target made of callbacks. Loading keeps
// the start's protocol or stream where the stored number is not accepted, so a stored 2 and 7 over
// a start of 1 and 1 load as 2 and 1. A server ID of 0 counts as a server; -1 means none.
TEST(CameraConnectionTest, LoadKeepsWhatTheDialogDoesNotOffer)
{
    const CameraConnectionParams start{1, 1, false, -1};
    const struct
    {
        int protocol, stream, sms;
        CameraConnectionParams loaded;
    } cases[] = {
        {0, 0, -1, {0, 0, false, -1}}, {5, 1, 3, {5, 1, true, 3}},   {3, 0, -1, {1, 0, false, -1}},
        {2, 7, 0, {2, 1, true, 0}},    {-1, -1, 9, {1, 1, true, 9}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoadCameraParams(start, c.protocol, c.stream, c.sms), c.loaded) << c.protocol << "/" << c.stream;
}

// Both flags must hold before the server ID is taken. Otherwise the choice falls back to false and
// -1, which compares equal to a camera that has no server.
TEST(CameraConnectionTest, ServerChoiceNeedsTheBoxAndAServer)
{
    CameraConnectionParams p{0, 0, true, 4};
    ReadServerChoice(p, false, true, 4);
    EXPECT_EQ(p, (CameraConnectionParams{0, 0, false, -1})); // unticking writes -1
    ReadServerChoice(p, true, false, 4);
    EXPECT_EQ(p, (CameraConnectionParams{0, 0, false, -1}));
    ReadServerChoice(p, true, true, 2);
    EXPECT_EQ(p, (CameraConnectionParams{0, 0, true, 2}));
}

// Changed parameters lead to Write with the name flag either way. Only when the parameters equal
// the saved ones and no copy is chosen does the name decide between AcceptNameOnly and Reject.
TEST(CameraConnectionTest, WhatOKDoes)
{
    const CameraConnectionParams saved{0, 0, false, -1}, changed{1, 0, false, -1}, server{0, 0, true, 1};
    const struct
    {
        bool name;
        CameraConnectionParams params;
        bool copy;
        ModifyCameraStep step;
    } cases[] = {
        {false, saved, false, ModifyCameraStep::Reject},  {true, saved, false, ModifyCameraStep::AcceptNameOnly},
        {false, changed, false, ModifyCameraStep::Write}, {true, server, false, ModifyCameraStep::Write},
        {false, saved, true, ModifyCameraStep::Write}, // chosen copies write the camera too
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecideModifyCamera(c.name, c.params, saved, c.copy), c.step);
}

// A camera that records what was written and refuses the values it is told
// to, or every write with a cause.
struct FakeCamera
{
    explicit FakeCamera(const QString& n, int type = 0, bool mayConfigure = true)
        : name(n), channelType(type), right(mayConfigure)
    {}

    QString name;
    int channelType = 0;
    bool right = true;
    // Maps a key such as "sms" to the one number that makes a write fail without giving a cause.
    std::map<std::string, int> refuse;
    // When not empty, fails the writes that got past the refuse check and is handed back as their
    // cause.
    QString refusedWith;
    std::map<std::string, int> written;
    int writes = 0;
    int logs = 0;

    // The callbacks capture this, so the camera must outlive its targets and must not be moved
    // meanwhile.
    CameraParamTarget Target()
    {
        CameraParamTarget target;
        target.name = name;
        target.channelType = channelType;
        target.mayConfigure = right;
        target.write = [this](const CameraConnectionParams& p, bool withSMS, QString& cause) {
            // Counted before the checks, so refused attempts count too and a zero proves that the
            // callback was not called.
            ++writes;
            std::map<std::string, int> values{{"protocol", p.protocolType}, {"stream", p.streamType}};
            if (withSMS)
                values["sms"] = p.smsID;
            for (const auto& value : values) {
                auto it = refuse.find(value.first);
                if (it != refuse.end() && it->second == value.second)
                    return false;
            }
            if (!refusedWith.isEmpty()) {
                cause = refusedWith;
                return false;
            }
            // Reached only after both checks, so a refused write leaves the earlier values
            // untouched.
            written = values;
            return true;
        };
        target.writeLog = [this] { ++logs; };
        return target;
    }
};

TEST(CameraConnectionTest, OneWriteTakesAllOrNothing)
{
    FakeCamera cam{"Lobby"};
    EXPECT_TRUE(WriteCameraParams({5, 1, true, 3}, true, cam.Target()).isEmpty());
    EXPECT_EQ(cam.written, (std::map<std::string, int>{{"protocol", 5}, {"stream", 1}, {"sms", 3}}));
    EXPECT_EQ(cam.writes, 1);

    FakeCamera unknown{"Hall"};
    // Protocol 9 and stream 4 are written as 0 and 0, and the false argument keeps the "sms" key
    // out of the write.
    EXPECT_TRUE(WriteCameraParams({9, 4, false, -1}, false, unknown.Target()).isEmpty());
    EXPECT_EQ(unknown.written, (std::map<std::string, int>{{"protocol", 0}, {"stream", 0}})); // no server written

    FakeCamera refusing{"Gate"};
    refusing.refuse["protocol"] = 1;
    EXPECT_EQ(WriteCameraParams({1, 1, false, -1}, true, refusing.Target()), QStringList{"Gate"});
    EXPECT_TRUE(refusing.written.empty());
    EXPECT_EQ(refusing.logs, 0); // no log for the dialog's own camera

    FakeCamera full{"Yard"};
    full.refusedWith = "The change could not be saved: Entity.";
    EXPECT_EQ(WriteCameraParams({1, 1, false, -1}, false, full.Target()),
              QStringList{"Yard: The change could not be saved: Entity."});
}

// A failure does not end the copy, and the failed cameras are listed in target order. Channel type
// 2 gets stream 0 in place of 1, and a camera without the right is listed with no write tried.
// Only the two successful writes are logged.
TEST(CameraConnectionTest, CopyListsTheCamerasThatFailed)
{
    FakeCamera plain{"A"}, fixedStream{"B", 2}, noRight{"C", 0, false}, refusing{"D"}, full{"E"};
    refusing.refuse["sms"] = 7;
    full.refusedWith = "full";
    const std::vector<CameraParamTarget> targets{plain.Target(), fixedStream.Target(), noRight.Target(),
                                                 refusing.Target(), full.Target()};
    EXPECT_EQ(CopyCameraParams({2, 1, true, 7}, true, targets), (QStringList{"C", "D", "E: full"}));
    EXPECT_EQ(plain.written, (std::map<std::string, int>{{"protocol", 2}, {"stream", 1}, {"sms", 7}}));
    EXPECT_EQ(fixedStream.written["stream"], 0);
    EXPECT_EQ(noRight.writes, 0);
    EXPECT_EQ(plain.logs + fixedStream.logs, 2);
    EXPECT_EQ(noRight.logs + refusing.logs + full.logs, 0);
}

TEST(CameraConnectionTest, FailureListText)
{
    EXPECT_EQ(FailureListText("Failed:", {"A", "B"}), "Failed:\nA\nB");
    EXPECT_EQ(FailureListText("Failed:", {}), "Failed:");
}

} // namespace
