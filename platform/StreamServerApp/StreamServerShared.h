#pragma once

// The exchange between the client and the stream server program: one named
// shared-memory segment. The server writes the ready text at offset 0 and its
// port (unsigned 32-bit, machine order) at offset 100; the client writes the
// exit text over the ready text to ask it to go.

#include <cstddef>

namespace StreamServerShared {

constexpr char kKey[] = "Orka-6300-shared";
constexpr char kReadyText[] = "Orka6300 stream server go!";
constexpr char kExitText[] = "Orka6300 stream server end";
constexpr std::size_t kTextSize = 27; // 26 characters and the zero byte
constexpr std::size_t kPortOffset = 100;
constexpr std::size_t kSegmentSize = 128;

static_assert(sizeof(kReadyText) == kTextSize && sizeof(kExitText) == kTextSize, "fixed 27-byte texts");

} // namespace StreamServerShared
