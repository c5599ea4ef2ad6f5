#pragma once

// What the stores refuse, kept for the next start whatever ends the process:
// the alarm rows and notations the local log holds and the counts of wrong
// passwords typed at the client that the System store refused. A file of the user's runtime
// folder (on another volume than the stores, mostly in memory: it has room
// when theirs is full), named after the program folder, its owner's only
// (0600), replaced only whole through the file layer's checked writer. Each
// holder keeps a part of its own in it, which stays there until the holder
// has stored it, so a start that cannot store it yet loses nothing either.
// A file that is not this user's alone, no regular file, of another program
// folder or format, or damaged (cut short, a byte changed) is set aside
// beside it with a log line and never read. Nothing secret goes into it.

#include <cstddef>
#include <cstring>
#include <string>

namespace orka6300 {

namespace NextStartFile {

enum Part
{
    AlarmRows = 1,   // the local log's packed rows
    LoginCounts = 2, // the throttle's counts at the client
};

// A file larger than this is not read (nor written).
constexpr std::size_t kMaxBytes = 64u << 20;

// "<runtime folder>/orka6300-<hash of the program folder>.held"; empty when
// the user has no runtime folder.
std::string Path();
// Where a file that cannot be trusted goes: Path() + ".set-aside".
std::string SetAsidePath();

// The part the last stop kept; empty when none (or the file is set aside).
std::string Read(Part part);
// Replaces the part with `bytes` (empty: drops it; the file goes with its
// last part), whole or not at all: false, with why, when the file could not
// be written (it is then as it was).
[[nodiscard]] bool Keep(Part part, const std::string& bytes, std::string* why = nullptr);
// For a holder that finds its part unsound: the file is set aside, logged with why.
void SetAside(const std::string& why);

// The parts' numbers, as this machine lays them out: appended to `out`, and
// read at `at` (moved past it) when they fit before `end`.
template <class T>
void Put(std::string& out, T value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}
template <class T>
bool Take(const char*& at, const char* end, T& value)
{
    if (static_cast<std::size_t>(end - at) < sizeof value)
        return false;
    std::memcpy(&value, at, sizeof value);
    at += sizeof value;
    return true;
}

} // namespace NextStartFile

} // namespace orka6300
