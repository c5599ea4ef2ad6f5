#pragma once

// One mail through the mail library, as the e-mail queue and the options'
// test mail send it: built, its files attached, sent, released.

#include <string>
#include <vector>

#include "SendMail/SendMail.h"
#include "logical/Common/SystemDBStruct.h"

namespace orka6300 {
class IEmailConfig;
}

namespace UiDataController {

enum MailResult
{
    MailSent = 0,
    MailNotBuilt = 505,
    MailNotSent = 507,
};

// The account as the configuration holds it now (its getters lock: any thread).
orka6300::EmailParamStruct EmailParamOf(const orka6300::IEmailConfig& config);

// Fills an address record; false, leaving the record cleared, when a text
// does not fit its field (63 bytes).
bool FillMailAddress(MailAddressRecord& record, const std::string& userName, const std::string& account,
                     const std::string& address);

struct MailContent
{
    std::string subject;
    std::string priority = "3";
    std::string body;
    std::string charset = "UTF-8";
    std::vector<std::string> files;
    // The part of the Message-ID before the "@" (SendMail::SetMessageId);
    // empty: a new one.
    std::string messageId;
};

// MailSent, MailNotBuilt when construct_mail refused, MailNotSent when a file
// could not be attached or the send failed. `reason` gets the library's
// reason for a failure (never a credential).
int SendMailRecords(const MailAddressRecord& sender, const MailAddressRecord* receivers, int count,
                    const MailContent& content, bool authenticate, bool ssl, const std::string& server, int port,
                    const std::string& password, std::string* reason = nullptr);

} // namespace UiDataController
