/*
 * Checks which argument lists ParseCommandLine accepts and what it stores for them. The first test
 * reads the parsed fields after valid start and stop lines; the second feeds it lists that must be
 * refused, each with an error text.
 */
#include <gtest/gtest.h>

#include "WebServer/CommandLine.h"

using WebServer::CommandLine;

TEST(WebServerCommandLineTest, TakesTheStartAndStopLines)
{
    // One object serves all four calls, so a later parse has to overwrite what an earlier one
    // left.
    CommandLine line;
    std::string error;
    ASSERT_TRUE(WebServer::ParseCommandLine({"-s", "start", "-cmsp", "-1", "-clientpath", "/opt/orka", "-webp", "8080"},
                                            line, error))
        << error;
    EXPECT_EQ(line.action, CommandLine::Action::Start);
    EXPECT_EQ(line.protocolPort, -1);
    EXPECT_EQ(line.clientPath, "/opt/orka");
    EXPECT_EQ(line.webPort, 8080);
    // Without -smsp the stream port is -1.
    EXPECT_EQ(line.streamPort, -1);

    ASSERT_TRUE(WebServer::ParseCommandLine(
        {"-s", "start", "-cmsp", "41000", "-clientpath", "/d", "-webp", "443", "-smsp", "20001"}, line, error));
    EXPECT_EQ(line.protocolPort, 41000);
    EXPECT_EQ(line.streamPort, 20001);
    // Any free web port, which the server names in its log.
    ASSERT_TRUE(
        WebServer::ParseCommandLine({"-s", "start", "-cmsp", "-1", "-clientpath", "/d", "-webp", "0"}, line, error))
        << error;
    EXPECT_EQ(line.webPort, 0);

    ASSERT_TRUE(WebServer::ParseCommandLine({"-s", "stop"}, line, error));
    EXPECT_EQ(line.action, CommandLine::Action::Stop);
}

TEST(WebServerCommandLineTest, RefusesEverythingElse)
{
    // Nearly every start line here breaks a single rule. The port limits differ by option: -1 is
    // accepted for -cmsp but not for -webp, and 0 the other way round. 65536 is one above the
    // highest port, and "80x" shows that trailing text is not ignored.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"-s"},
        {"-s", "restart"},
        {"-s", "stop", "-webp", "80"},
        {"-s", "start", "-cmsp", "1", "-clientpath", "/d"},                // no web port
        {"-s", "start", "-cmsp", "1", "-clientpath", "/d", "-webp", "-1"}, // the web port is needed
        {"-s", "start", "-cmsp", "1", "-clientpath", "/d", "-webp", "65536"},
        {"-s", "start", "-cmsp", "1", "-clientpath", "/d", "-webp", "80x"},
        {"-s", "start", "-cmsp", "0", "-clientpath", "/d", "-webp", "80"},
        {"-s", "start", "-cmsp", "1", "-clientpath", "", "-webp", "80"},
        {"-s", "start", "-cmsp", "1", "-clientpath", "/d", "-webp", "80", "-webp", "81"},
        {"-s", "start", "-cmsp", "1", "-clientpath", "/d", "-webp", "80", "-x", "1"},
        {"-s", "start", "-cmsp", "1", "-clientpath", "/d", "-webp", "80", "-smsp"},
    };
    for (const auto& args : cases) {
        // Fresh for each case, so an error left by an earlier one cannot satisfy the check for a
        // message.
        CommandLine line;
        std::string error;
        std::string joined;
        for (const auto& a : args)
            joined += a + " ";
        EXPECT_FALSE(WebServer::ParseCommandLine(args, line, error)) << joined;
        EXPECT_FALSE(error.empty()) << joined;
    }
}
