#include "logical/Config/EmailConfig.h"

#include "Base/Log.h"
#include "logical/Config/ConfigLimits.h"
#include "logical/System/DatabaseSession/EmailSession.h"

namespace orka6300 {

bool CEmailConfig::SetText(std::string EmailParamStruct::*field, const std::string& value, std::size_t maxChars)
{
    if (!FitsChars(value, maxChars))
        return false;
    return Write(field, value);
}

bool CEmailConfig::SetSMTPAddr(const std::string& value)
{
    return SetText(&EmailParamStruct::SMTPAddr, value, kMaxAddrChars);
}

bool CEmailConfig::SetSMTPPort(std::uint16_t value)
{
    return Write(&EmailParamStruct::SMTPPort, value);
}

bool CEmailConfig::SetSMTPUserName(const std::string& value)
{
    return SetText(&EmailParamStruct::SMTPUserName, value, kMaxUserNameChars);
}

bool CEmailConfig::SetSMTPPwd(const std::string& value)
{
    return SetText(&EmailParamStruct::SMTPPwd, value, kMaxPwdChars);
}

bool CEmailConfig::SetEmailFrom(const std::string& value)
{
    return SetText(&EmailParamStruct::EmailFrom, value, kMaxFromChars);
}

bool CEmailConfig::SetEmailTo(const std::string& value)
{
    return SetText(&EmailParamStruct::EmailTo, value, kMaxToChars);
}

bool CEmailConfig::SetEnableSSL(bool value)
{
    return Write(&EmailParamStruct::EnableSSL, value);
}

bool CEmailConfig::SetEnableSmtpServerVerify(bool value)
{
    return Write(&EmailParamStruct::EnableSmtpServerVerify, value);
}

bool CEmailConfig::Load()
{
    EmailParamStruct stored;
    const bool ok = EmailSession::Query(stored);
    // A row whose account cannot be opened gives no half-read settings.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_param = ok ? stored : EmailParamStruct();
    return ok;
}

bool CEmailConfig::Save()
{
    EmailParamStruct param;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        param = m_param;
    }
    if (param == EmailParamStruct()) {
        // An older row (with its account) must not come back at the next load.
        EmailSession::Clear();
        return true;
    }
    EmailSession::BeginTransaction();
    const bool written = EmailSession::ClearAndInsert(param);
    EmailSession::CommitTransaction();
    if (!written)
        ORKA_LOG_ERROR("jw", "%s", "Saving the e-mail settings failed.");
    return written;
}

void CEmailConfig::RestoreDefault()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_param = EmailParamStruct();
    }
    EmailSession::Clear();
}

} // namespace orka6300
