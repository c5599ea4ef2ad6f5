#pragma once

// The secret key that comes with imported "Entity"/"System" files: it waits
// with them (in the import's folder under "maintain/") and replaces the live
// key file at the next start, so the running program keeps its key until
// its databases change too. A key an earlier build left waiting on its own
// ("maintain/SecretKey" with its mark) is installed the same way.

#include <string>

namespace orka6300 {
namespace PendingKey {

// The key file's name in the program folder and in an exported zip.
constexpr char kFileName[] = "SecretKey";

// Drops a key waiting on its own.
void Withdraw();
// Moves a key waiting on its own over the live key file (see InstallFile);
// true when none waits. False leaves the key waiting.
bool Install();
// Moves file, a key file, over the live key file, keeping the replaced one
// as "maintain/SecretKey.old" (mode 0600). False leaves both as they were.
bool InstallFile(const std::string& file);

} // namespace PendingKey
} // namespace orka6300
