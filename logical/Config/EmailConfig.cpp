/*
 * Edits the e-mail settings in memory and moves them to and from the store. The setters change
 * only the guarded m_param, and nothing they take is stored before Save. Load and a successful
 * Save or RestoreDefault bring m_saved in step with the store; a refused Save copies m_saved back
 * over the edit.
 */
#include "logical/Config/EmailConfig.h"

#include "Base/Log.h"
#include "logical/Config/ConfigLimits.h"
#include "logical/System/DatabaseSession/EmailSession.h"
#include "logical/System/DatabaseSession/SystemSession.h"

namespace orka6300 {

bool CEmailConfig::SetSMTPAddr(const std::string& value)
{
    // The limit counts code points, not bytes: 256 two-byte characters take 512 bytes and still
    // fit.
    return m_param.WriteText(&EmailParamStruct::SMTPAddr, value, kMaxAddrChars);
}

bool CEmailConfig::SetSMTPPort(std::uint16_t value) { return m_param.Write(&EmailParamStruct::SMTPPort, value); }

bool CEmailConfig::SetSMTPUserName(const std::string& value)
{
    return m_param.WriteText(&EmailParamStruct::SMTPUserName, value, kMaxUserNameChars);
}

bool CEmailConfig::SetSMTPPwd(const std::string& value)
{
    return m_param.WriteText(&EmailParamStruct::SMTPPwd, value, kMaxPwdChars);
}

bool CEmailConfig::SetEmailFrom(const std::string& value)
{
    return m_param.WriteText(&EmailParamStruct::EmailFrom, value, kMaxFromChars);
}

bool CEmailConfig::SetEmailTo(const std::string& value)
{
    return m_param.WriteText(&EmailParamStruct::EmailTo, value, kMaxToChars);
}

bool CEmailConfig::SetEnableSSL(bool value) { return m_param.Write(&EmailParamStruct::EnableSSL, value); }

bool CEmailConfig::SetEnableSmtpServerVerify(bool value)
{
    return m_param.Write(&EmailParamStruct::EnableSmtpServerVerify, value);
}

bool CEmailConfig::Load()
{
    EmailParamStruct stored;
    const bool ok = EmailSession::Query(stored);
    // A row whose account cannot be opened gives no half-read settings.
    m_saved = ok ? stored : EmailParamStruct();
    m_param.Set(m_saved);
    return ok;
}

StoreResult CEmailConfig::Save()
{
    // One copy serves the comparison, the insert and m_saved, so a setter running meanwhile cannot
    // make them differ.
    const EmailParamStruct param = m_param.Get();
    StoreResult written;
    if (param == EmailParamStruct()) {
        // An older row (with its account) must not come back at the next load.
        written = EmailSession::Clear();
    } else {
        // Each step runs only if the one before it passed, so written keeps the first error for
        // the caller, and a failure at any step leads to the rollback.
        written = EmailSession::BeginTransaction();
        if (written)
            written = EmailSession::ClearAndInsert(param);
        // Only a commit the file took stores them.
        if (written)
            written = EmailSession::CommitTransaction();
        if (!written && !SystemSession::RollbackTransaction())
            ORKA_LOG_ERROR("jw", "%s", "The System store refused a rollback");
    }
    if (!written) {
        ORKA_LOG_ERROR("jw", "%s", "Saving the e-mail settings failed.");
        m_param.Set(m_saved);
        return written;
    }
    m_saved = param;
    return written;
}

StoreResult CEmailConfig::RestoreDefault()
{
    // The store goes first: memory changes only once the table is cleared, so a refusal leaves the
    // current edit in place as well.
    StoreResult cleared = EmailSession::Clear();
    if (!cleared)
        return cleared;
    m_saved = EmailParamStruct();
    m_param.Set(m_saved);
    return cleared;
}

} // namespace orka6300
