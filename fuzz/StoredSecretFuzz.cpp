// Feeds arbitrary stored secret texts (a database can be imported) to the
// secret store: sealed texts, earlier Base64 texts and password hashes.
#include "Base/FileUtil.h"
#include "Base/Log.h"
#include "InputFile.h"
#include "logical/Common/SecretStore.h"

#include <log4cxx/level.h>
#include <log4cxx/logger.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Base::details::CLog::InitLog(std::string("/nonexistent/log4cxx.properties"));
    log4cxx::Logger::getRootLogger()->setLevel(log4cxx::Level::getOff());
    Base::FileUtil::InitCurExeDirUtf8(fuzz::ProcessFolder() + "/");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string clear;
    orka6300::SecretStore::Unseal(text, clear);
    orka6300::SecretStore::IsSealed(text);
    // Only hashes of the program's own cost are ever run, so this stays fast.
    orka6300::SecretStore::VerifyPasswordHash(text, "pw");
    return 0;
}
