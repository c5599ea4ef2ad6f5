#pragma once

// The web server program's command line:
//   -s start -cmsp <protocol port> -clientpath <program folder> -webp <web port> [-smsp <stream port>]
//   -s stop

#include <string>
#include <vector>

namespace WebServer {

struct CommandLine
{
    enum class Action
    {
        Start,
        Stop,
    };
    Action action = Action::Start;
    // The loopback port of the protocol service; -1 when it reported none.
    int protocolPort = -1;
    std::string clientPath;
    // 0: any free port, which the log line "serving on port N" names.
    int webPort = -1;
    // -1 when not given.
    int streamPort = -1;
};

// False with a reason for anything but the two forms above (unknown or
// repeated options, ports outside 1..65535 but -1 for the service ports and
// 0 for the web port).
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& line, std::string& error);

} // namespace WebServer
