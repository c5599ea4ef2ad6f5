// The client for the quick-quit test, started as the program's entry starts
// it, quitting as soon as its main window is made: the quit is taken before
// the window's first timers come due, so they come due during the shut-down.
// It prints the media libraries its process maps then (none: they load at
// the first picture).
//   QuickQuitClient --prepare <program folder> [--large]   automatic login (and
//                                                          1024 cameras in 256 groups)
//   QuickQuitClient --run <program folder>

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <string>

#include "bench/common/Installation.h"
#include "tests/support/AutoLogin.h"
#include "ui/OrkaApplication/OrkaApplication.h"

namespace {

int Prepare(int argc, char** argv, const char* dir, bool large)
{
    if (large) {
        std::string error;
        if (!orka6300::Installation::Generate(dir, orka6300::Installation::Shape(), error)) {
            std::fprintf(stderr, "cannot generate the installation: %s\n", error.c_str());
            return 1;
        }
    }
    return testsupport::PrepareAutomaticLogin(argc, argv, dir, "quick", "Quick.Pass1");
}

// The media libraries the process maps, by file name.
std::set<std::string> MappedMediaLibraries()
{
    std::set<std::string> mapped;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        const std::size_t name = line.rfind('/');
        if (name == std::string::npos)
            continue;
        const std::string file = line.substr(name + 1);
        for (const char* library :
             {"libavcodec.so", "libavformat.so", "libavutil.so", "libswscale.so", "libswresample.so"})
            if (file.rfind(library, 0) == 0)
                mapped.insert(file);
    }
    return mapped;
}

int Run(int argc, char** argv, const char* dir)
{
    return testsupport::RunClient(argc, argv, dir, [](Orka6300::COrkaApplication& app, Orka6300::CMainWindow&) {
        std::string mapped;
        for (const std::string& file : MappedMediaLibraries())
            mapped += " " + file;
        std::printf("media libraries mapped at the main window:%s\n", mapped.empty() ? " none" : mapped.c_str());
        std::fflush(stdout);
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    });
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && std::strcmp(argv[1], "--prepare") == 0)
        return Prepare(argc, argv, argv[2], argc > 3 && std::strcmp(argv[3], "--large") == 0);
    if (argc > 2 && std::strcmp(argv[1], "--run") == 0)
        return Run(argc, argv, argv[2]);
    std::fprintf(stderr, "usage: QuickQuitClient --prepare <program folder> [--large] | --run <program folder>\n");
    return 2;
}
