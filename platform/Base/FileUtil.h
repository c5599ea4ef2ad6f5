#pragma once

// The program folder and a few file helpers. Every piece of the system that
// needs the program folder goes through GetCurExeDirUtf8.

#include <string>

namespace Base {
namespace FileUtil {

// Records the program folder: the environment variable ORKA6300_HOME when it
// is set and not empty, else the folder of the running executable.
void InitCurExeDirUtf8();
// Records an explicit program folder (command-line option, tests). An empty
// text falls back to InitCurExeDirUtf8().
void InitCurExeDirUtf8(const std::string& dir);

// The recorded program folder (UTF-8), always ending with "/". Records the
// default (InitCurExeDirUtf8()) on first use when nothing was recorded.
std::string GetCurExeDirUtf8();

// The folder of the running executable, ending with "/".
std::string GetExeDirUtf8();

// Deletes a folder with everything in it; true when it is gone afterwards
// (also when it did not exist). A trailing "/" is allowed.
bool DeleteDir(const std::string& dir);

// Creates a folder and its missing parents; true when it exists afterwards.
bool CreateDir(const std::string& dir);

// True when a file or folder exists at the path.
bool PathExists(const std::string& path);

} // namespace FileUtil
} // namespace Base
