/*
 * Chooses the folders for videos and pictures and checks that one can take a new file. A missing
 * manager, a missing configuration and an empty setting all lead to the same fallback from
 * Control.
 */
#include "MediaCore/SavedPaths.h"

#include "MediaCore/EngineControl.h"
#include "MediaCore/MediaError.h"
#include "logical/Config/SystemConfigInterface.h"
#include "logical/Delegate/ServerInterfaces.h"

#include <QDir>

#include "zut/zut.h"

namespace MediaCore {

namespace {

std::string WithSlash(std::string folder)
{
    // An empty folder stays empty; a slash added to it would name the root.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

orka6300::ISystemConfig* Config(orka6300::ISystemManager* manager)
{
    return manager ? manager->GetSystemConfig() : nullptr;
}

} // namespace

std::string VideoFolder(orka6300::ISystemManager* manager)
{
    orka6300::ISystemConfig* config = Config(manager);
    const std::string folder = config ? config->GetVideoSavedPath() : std::string();
    return WithSlash(folder.empty() ? Control::SavedVideoFolder() : folder);
}

std::string PictureFolder(orka6300::ISystemManager* manager)
{
    orka6300::ISystemConfig* config = Config(manager);
    const std::string folder = config ? config->GetPictureSavedPath() : std::string();
    return WithSlash(folder.empty() ? Control::SavedPictureFolder() : folder);
}

unsigned long long FreeBytes(const std::string& folder)
{
    // Through the file layer, so that a test may plan a full volume.
    unsigned long long bytes = 0;
    // A failed query counts as no space, so HasRoom refuses the folder whenever the minimum is
    // above zero.
    return ZUT_GetFreeBytes(folder.c_str(), &bytes) == 0 ? bytes : 0;
}

bool HasRoom(const std::string& folder) { return FreeBytes(folder) >= Control::MinFreeBytes(); }

int PrepareSaveFolder(const std::string& folder)
{
    // The folder is made before its free space is asked for, so the query concerns one that
    // exists.
    if (folder.empty() || !QDir().mkpath(QString::fromLocal8Bit(folder.c_str())))
        return kErrWriteFile;
    return HasRoom(folder) ? 0 : kErrDiskFull;
}

} // namespace MediaCore
