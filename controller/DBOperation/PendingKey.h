#pragma once

// The secret key that comes with imported "Entity"/"System" files: it waits
// as "maintain/SecretKey" (marked pending like they are) and replaces the
// live key file at the next start, so the running program keeps its key
// until its databases change too.

#include <string>

namespace orka6300 {
namespace PendingKey {

// The key file's name in the program folder and in an exported zip.
constexpr char kFileName[] = "SecretKey";

// Lays a copy of keyFile (mode 0600) to wait for the next start; false,
// with nothing waiting, when it is no key file or cannot be copied.
bool Lay(const std::string& keyFile);
// Drops a waiting key.
void Withdraw();
// Moves a waiting key over the live key file, keeping the replaced one as
// "maintain/SecretKey.old" (mode 0600); true when none waits. False leaves
// the key waiting.
bool Install();

} // namespace PendingKey
} // namespace orka6300
