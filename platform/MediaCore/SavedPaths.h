#pragma once

// The folders the engines save into: the system parameters VideoSavedPath
// and PictureSavedPath, else the ones a test set (Control::SetSavedPaths).
// Each ends in '/'; empty when neither is known.

#include <string>

namespace orka6300 {
class ISystemManager;
}

namespace MediaCore {

std::string VideoFolder(orka6300::ISystemManager* manager);
std::string PictureFolder(orka6300::ISystemManager* manager);
// Bytes free for this user in the folder's file system; 0 when unknown.
unsigned long long FreeBytes(const std::string& folder);
// Whether the folder's file system still has the room a new file needs.
bool HasRoom(const std::string& folder);
// Makes a folder to save a new file into: 0 when it is ready, else the error
// code (kErrWriteFile when it is unknown or cannot be made, kErrDiskFull).
int PrepareSaveFolder(const std::string& folder);

} // namespace MediaCore
