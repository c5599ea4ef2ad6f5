#pragma once

namespace Base {

// Bounds the C library's allocation arenas. glibc opens an arena for each
// thread that finds the others locked, up to eight per core; after a burst
// on many threads each keeps its freed space mapped, and the process stays
// large long after the burst (malloc_trim gives little of it back). Called
// first in main, before any thread starts. An environment that sets its own
// bound (GLIBC_TUNABLES=glibc.malloc.arena_max=N) keeps it.
void BoundMallocArenas();

// The bound BoundMallocArenas sets.
constexpr int kMallocArenas = 4;

} // namespace Base
