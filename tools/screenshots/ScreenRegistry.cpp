#include "ScreenRegistry.h"

#include <cstdio>
#include <cstdlib>

namespace OrkaScreens {

std::map<QString, Factory>& Registry()
{
    static std::map<QString, Factory> registry;
    return registry;
}

bool Register(const char* name, Factory factory)
{
    if (!Registry().emplace(QString::fromUtf8(name), factory).second) {
        std::fprintf(stderr, "screen registered twice: %s\n", name);
        std::abort();
    }
    return true;
}

} // namespace OrkaScreens
