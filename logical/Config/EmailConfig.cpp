#include "logical/Config/EmailConfig.h"

#include "Base/Log.h"
#include "logical/Config/ConfigLimits.h"
#include "logical/System/DatabaseSession/EmailSession.h"

namespace orka6300 {

namespace {

bool SetText(std::string& field, const std::string& value, std::size_t maxChars)
{
    if (!FitsChars(value, maxChars))
        return false;
    field = value;
    return true;
}

} // namespace

bool CEmailConfig::SetSMTPAddr(const std::string& value)
{
    return SetText(m_param.SMTPAddr, value, kMaxAddrChars);
}

bool CEmailConfig::SetSMTPPort(std::uint16_t value)
{
    m_param.SMTPPort = value;
    return true;
}

bool CEmailConfig::SetSMTPUserName(const std::string& value)
{
    return SetText(m_param.SMTPUserName, value, kMaxUserNameChars);
}

bool CEmailConfig::SetSMTPPwd(const std::string& value)
{
    return SetText(m_param.SMTPPwd, value, kMaxPwdChars);
}

bool CEmailConfig::SetEmailFrom(const std::string& value)
{
    return SetText(m_param.EmailFrom, value, kMaxFromChars);
}

bool CEmailConfig::SetEmailTo(const std::string& value)
{
    return SetText(m_param.EmailTo, value, kMaxToChars);
}

bool CEmailConfig::SetEnableSSL(bool value)
{
    m_param.EnableSSL = value;
    return true;
}

bool CEmailConfig::SetEnableSmtpServerVerify(bool value)
{
    m_param.EnableSmtpServerVerify = value;
    return true;
}

bool CEmailConfig::Load()
{
    EmailParamStruct stored;
    const bool ok = EmailSession::Query(stored);
    // A row whose account cannot be opened gives no half-read settings.
    m_param = ok ? stored : EmailParamStruct();
    return ok;
}

bool CEmailConfig::Save()
{
    if (m_param == EmailParamStruct()) {
        // An older row (with its account) must not come back at the next load.
        EmailSession::Clear();
        return true;
    }
    EmailSession::BeginTransaction();
    const bool written = EmailSession::ClearAndInsert(m_param);
    EmailSession::CommitTransaction();
    if (!written)
        ORKA_LOG_ERROR("jw", "%s", "Saving the e-mail settings failed.");
    return written;
}

void CEmailConfig::RestoreDefault()
{
    m_param = EmailParamStruct();
    EmailSession::Clear();
}

} // namespace orka6300
