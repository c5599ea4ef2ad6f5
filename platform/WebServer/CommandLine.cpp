/*
 * Turns the argument list into a CommandLine in two passes. The first collects name and value
 * pairs in a map, refusing unknown, repeated or valueless options; the second lets the value of -s
 * decide which others are required. The caller's line is assigned only on success, so a failure
 * leaves it as it was.
 */
#include "WebServer/CommandLine.h"

#include <cerrno>
#include <cstdlib>
#include <map>

namespace WebServer {

namespace {

// A port in 1..65535, or `also` (-1: none; 0: any free one).
bool ParsePort(const std::string& text, int also, int& port)
{
    // Six characters keep strtol far from overflow. Empty text must be refused here, since it
    // would pass the end check below as 0.
    if (text.empty() || text.size() > 6)
        return false;
    char* end = nullptr;
    // strtol does not clear errno on success, so an old value would look like a failure.
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    // All the text must be consumed: "80a" stops after "80" and is refused.
    if (errno != 0 || end != text.c_str() + text.size())
        return false;
    // With also -1, -1 passes and 0 fails; with also 0 it is the reverse.
    if ((value < 1 && value != also) || value > 65535)
        return false;
    port = int(value);
    return true;
}

} // namespace

bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& line, std::string& error)
{
    std::map<std::string, std::string> values;
    // The argument after a name is its value whatever it looks like, which is how "-cmsp -1"
    // works.
    for (std::size_t i = 0; i < args.size(); i += 2) {
        const std::string& name = args[i];
        if (name != "-s" && name != "-cmsp" && name != "-clientpath" && name != "-webp" && name != "-smsp") {
            error = "unknown option " + name;
            return false;
        }
        if (i + 1 >= args.size()) {
            error = "no value after " + name;
            return false;
        }
        if (!values.emplace(name, args[i + 1]).second) {
            error = "repeated option " + name;
            return false;
        }
    }
    const auto action = values.find("-s");
    if (action == values.end()) {
        error = "no -s start or -s stop";
        return false;
    }
    if (action->second == "stop") {
        // The map holds -s itself, so a size of 1 means nothing else was given.
        if (values.size() != 1) {
            error = "-s stop takes no other option";
            return false;
        }
        line = CommandLine();
        line.action = CommandLine::Action::Stop;
        return true;
    }
    if (action->second != "start") {
        error = "-s takes start or stop";
        return false;
    }
    CommandLine parsed;
    // The pointers returned stay valid because values is not changed after the loop.
    const auto need = [&](const char* name) -> const std::string* {
        const auto it = values.find(name);
        if (it == values.end()) {
            error = std::string("no ") + name;
            return nullptr;
        }
        return &it->second;
    };
    // All three are looked up before the test, so with several missing the error names the last
    // one.
    const std::string* protocol = need("-cmsp");
    const std::string* path = need("-clientpath");
    const std::string* web = need("-webp");
    if (protocol == nullptr || path == nullptr || web == nullptr)
        return false;
    if (!ParsePort(*protocol, -1, parsed.protocolPort)) {
        error = "bad -cmsp port " + *protocol;
        return false;
    }
    if (!ParsePort(*web, 0, parsed.webPort)) {
        error = "bad -webp port " + *web;
        return false;
    }
    // Left out, the stream port keeps its default of -1, the same as passing -1.
    const auto stream = values.find("-smsp");
    if (stream != values.end() && !ParsePort(stream->second, -1, parsed.streamPort)) {
        error = "bad -smsp port " + stream->second;
        return false;
    }
    if (path->empty()) {
        error = "empty -clientpath";
        return false;
    }
    parsed.clientPath = *path;
    line = parsed;
    return true;
}

} // namespace WebServer
