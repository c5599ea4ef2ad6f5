/*
 * Caps glibc's malloc arenas at kMallocArenas unless GLIBC_TUNABLES already names a bound; without
 * glibc it does nothing.
 */
#include "Base/MallocArenas.h"

#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Base {

void BoundMallocArenas()
{
#if defined(__GLIBC__)
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if (tunables && std::strstr(tunables, "glibc.malloc.arena_max"))
        return;
    mallopt(M_ARENA_MAX, kMallocArenas);
#endif
}

} // namespace Base
