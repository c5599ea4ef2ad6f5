/*
 * Sends one mail through the library's C-style calls, which share a single heap record: clear,
 * build, set the Message-ID, attach, send, release. Each step runs only if the one before it
 * succeeded, while the release is reached on every return path. FillMailAddress prepares the
 * fixed-size sender and receiver records that SendMailRecords takes.
 */
#include "EmailSender.h"

#include <cstring>
#include <memory>

#include "logical/Config/EmailConfig.h"

namespace UiDataController {

orka6300::EmailParamStruct EmailParamOf(const orka6300::IEmailConfig& config)
{
    orka6300::EmailParamStruct param;
    param.SMTPAddr = config.GetSMTPAddr();
    param.SMTPPort = config.GetSMTPPort();
    param.SMTPUserName = config.GetSMTPUserName();
    param.SMTPPwd = config.GetSMTPPwd();
    param.EmailFrom = config.GetEmailFrom();
    param.EmailTo = config.GetEmailTo();
    param.EnableSSL = config.GetEnableSSL();
    param.EnableSmtpServerVerify = config.GetEnableSmtpServerVerify();
    return param;
}

bool FillMailAddress(MailAddressRecord& record, const std::string& userName, const std::string& account,
                     const std::string& address)
{
    // Both clears cover the whole record. The second wipes fields copied before the one that did
    // not fit, so a failed call leaves no half-filled address.
    std::memset(&record, 0, sizeof record);
    if (SendMail::CopyField(record.UserName, sizeof record.UserName, userName) &&
        SendMail::CopyField(record.Account, sizeof record.Account, account) &&
        SendMail::CopyField(record.Address, sizeof record.Address, address))
        return true;
    std::memset(&record, 0, sizeof record);
    return false;
}

int SendMailRecords(const MailAddressRecord& sender, const MailAddressRecord* receivers, int count,
                    const MailContent& content, bool authenticate, bool ssl, const std::string& server, int port,
                    const std::string& password, std::string* reason)
{
    // Large: kept off the stack of the sending thread.
    auto mail = std::make_unique<MailRecord>();
    SendMail::ClearMailRecord(*mail);
    int result = MailSent;
    // The Message-ID is set only on a mail that construct_mail has built, and a failure of either
    // gives MailNotBuilt.
    if (construct_mail(mail.get(), &sender, receivers, count, content.subject.c_str(), content.priority.c_str(),
                       content.body.c_str(), content.charset.c_str(), authenticate ? 1 : 0) < 0 ||
        (!content.messageId.empty() && !SendMail::SetMessageId(mail.get(), content.messageId))) {
        result = MailNotBuilt;
    } else {
        // These pointers borrow the strings in content.files, which must stay unchanged until the
        // files are attached.
        std::vector<const char*> files;
        for (const std::string& file : content.files)
            files.push_back(file.c_str());
        // Nothing is sent when a file cannot be attached.
        if (add_local_file(mail.get(), files.data(), static_cast<int>(files.size())) < 0) {
            result = MailNotSent;
        } else {
            // The account field may be full with no terminating zero, so the search stops at the
            // field's size. Without a zero the account stays empty.
            std::string account;
            const void* end = std::memchr(sender.Account, '\0', sizeof sender.Account);
            if (end != nullptr)
                account.assign(sender.Account, static_cast<const char*>(end) - sender.Account);
            const int sent = ssl ? send_mail_SSL(server.c_str(), port, account.c_str(), password.c_str(), mail.get())
                                 : send_mail(server.c_str(), port, account.c_str(), password.c_str(), mail.get());
            if (sent < 0)
                result = MailNotSent;
        }
    }
    // The library's last error is read before release_attachment, so that call cannot come between
    // the failure and its text.
    if (result != MailSent && reason != nullptr)
        *reason = SendMail::LastError();
    release_attachment(mail.get());
    return result;
}

} // namespace UiDataController
