/*
 * Gives access to the configuration and local data objects by fetching their holder and asking it
 * for the one wanted. The pointers pass through unchanged, without a wrapper or an added
 * reference.
 */
#include "logical/Config/ConfigManager.h"
#include "logical/Delegate/ServerDelegates.h"
#include "logical/Local/LocalData.h"
#include "logical/Local/LocalFile.h"
#include "logical/Local/LocalLog.h"

namespace orka6300 {

IUserConfig* CSystemManagerDelegate::GetUserConfig() { return GetConfigManager()->GetUserConfig(); }
ISystemConfig* CSystemManagerDelegate::GetSystemConfig() { return GetConfigManager()->GetSystemConfig(); }
IEmailConfig* CSystemManagerDelegate::GetEmailConfig() { return GetConfigManager()->GetEmailConfig(); }
IJoystickConfig* CSystemManagerDelegate::GetJoystickConfig() { return GetConfigManager()->GetJoystickConfig(); }
IKeyboardConfig* CSystemManagerDelegate::GetKeyboardConfig() { return GetConfigManager()->GetKeyboardConfig(); }

// Either pointer is usable only while the holder keeps its object alive.
ILocalFile* CLocalDataManagerDelegate::GetLocalFile() { return GetLocalDataHolder()->GetLocalFile(); }
ILogcalLog* CLocalDataManagerDelegate::GetLocalLog() { return GetLocalDataHolder()->GetLocalLog(); }

} // namespace orka6300
