#include "controller/DBOperation/PendingKey.h"

#include <cstdio>

#include "Base/FileUtil.h"
#include "DatabaseUpdate/DBUpdate.h"
#include "logical/Common/SecretStore.h"

namespace orka6300 {
namespace PendingKey {

namespace {

std::string WaitingPath() { return Base::FileUtil::GetCurExeDirUtf8() + "maintain/" + kFileName; }

} // namespace

void Withdraw()
{
    const std::string waiting = WaitingPath();
    DatabaseUpdate::ClearPendingImport(waiting);
    std::remove(waiting.c_str());
}

bool Install()
{
    const std::string waiting = WaitingPath();
    if (!DatabaseUpdate::IsPendingImport(waiting))
        return true;
    if (!Base::FileUtil::PathExists(waiting)) {
        // Moved already; the start before ended ahead of clearing the mark.
        DatabaseUpdate::ClearPendingImport(waiting);
        return true;
    }
    if (!InstallFile(waiting))
        return false;
    DatabaseUpdate::ClearPendingImport(waiting);
    return true;
}

bool InstallFile(const std::string& file)
{
    if (!SecretStore::IsKeyFile(file))
        return false;
    // The replaced key stays at hand: whatever it sealed can still be opened.
    const std::string live = SecretStore::KeyFilePath();
    if (Base::FileUtil::PathExists(live) && !SecretStore::CopyKeyFile(live, WaitingPath() + ".old"))
        return false;
    if (std::rename(file.c_str(), live.c_str()) != 0)
        return false;
    // This process may have read the old key already.
    SecretStore::ForgetKey();
    return true;
}

} // namespace PendingKey
} // namespace orka6300
