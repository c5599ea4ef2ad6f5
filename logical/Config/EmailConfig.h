#pragma once

// The SMTP account of alarm and test e-mail (the one row of table Email).

#include <cstdint>
#include <mutex>
#include <string>

#include "logical/Common/StoreResult.h"
#include "logical/Common/SystemDBStruct.h"
#include "logical/Config/GuardedRecord.h"

namespace orka6300 {

class IEmailConfig
{
public:
    virtual ~IEmailConfig() = default;
    virtual std::string GetSMTPAddr() const = 0;
    virtual std::uint16_t GetSMTPPort() const = 0;
    virtual std::string GetSMTPUserName() const = 0;
    virtual std::string GetSMTPPwd() const = 0;
    virtual std::string GetEmailFrom() const = 0;
    virtual std::string GetEmailTo() const = 0;
    virtual bool GetEnableSSL() const = 0;
    virtual bool GetEnableSmtpServerVerify() const = 0;
};

// The getters are called from any thread (the platform engines) while the
// GUI thread edits the settings, so every access to them is locked.
class CEmailConfig : public IEmailConfig
{
public:
    static constexpr std::size_t kMaxAddrChars = 256;
    static constexpr std::size_t kMaxUserNameChars = 64;
    static constexpr std::size_t kMaxPwdChars = 64;
    static constexpr std::size_t kMaxFromChars = 256;
    static constexpr std::size_t kMaxToChars = 512;

    CEmailConfig() = default;
    CEmailConfig(const CEmailConfig&) = delete;
    CEmailConfig& operator=(const CEmailConfig&) = delete;

    std::string GetSMTPAddr() const override { return m_param.Read(&EmailParamStruct::SMTPAddr); }
    std::uint16_t GetSMTPPort() const override { return m_param.Read(&EmailParamStruct::SMTPPort); }
    std::string GetSMTPUserName() const override { return m_param.Read(&EmailParamStruct::SMTPUserName); }
    std::string GetSMTPPwd() const override { return m_param.Read(&EmailParamStruct::SMTPPwd); }
    std::string GetEmailFrom() const override { return m_param.Read(&EmailParamStruct::EmailFrom); }
    std::string GetEmailTo() const override { return m_param.Read(&EmailParamStruct::EmailTo); }
    bool GetEnableSSL() const override { return m_param.Read(&EmailParamStruct::EnableSSL); }
    bool GetEnableSmtpServerVerify() const override { return m_param.Read(&EmailParamStruct::EnableSmtpServerVerify); }

    // Texts over their limit are refused (false, field unchanged).
    bool SetSMTPAddr(const std::string& value);
    bool SetSMTPPort(std::uint16_t value);
    bool SetSMTPUserName(const std::string& value);
    bool SetSMTPPwd(const std::string& value);
    bool SetEmailFrom(const std::string& value);
    bool SetEmailTo(const std::string& value);
    bool SetEnableSSL(bool value);
    bool SetEnableSmtpServerVerify(bool value);

    // False when there is no row or it cannot be read; the defaults are then
    // in place. Takes what the store holds after a refused write.
    bool Load();
    // Settings equal to the defaults empty the table; others replace the row.
    // Refused, with the write's own error: the settings go back to the saved ones.
    StoreResult Save();
    // Refused, the stored settings stay.
    StoreResult RestoreDefault();
    // The defaults as the edit, not stored (see Load).
    void EditDefaults() { m_param.Set(EmailParamStruct()); }
    void UnLoad() {}

private:
    CGuardedRecord<EmailParamStruct> m_param;
    EmailParamStruct m_saved; // what the store holds; used on the GUI thread only
};

} // namespace orka6300
