/*
 * Loads and saves the mail account settings in the Email table of the system database. The login
 * name and password pass through SecretStore both ways, so the record holds them in clear and a
 * saved row holds them sealed. Loading also rewrites a row whose login texts are not sealed yet.
 * Saving seals first, then looks for a row to decide between update and insert.
 */
#include "logical/System/DatabaseSession/EmailSession.h"

#include "Base/Log.h"
#include "logical/Common/SecretStore.h"
#include "logical/Common/SessionUtil.h"

namespace orka6300 {
namespace EmailSession {

using namespace SessionUtil;

bool Query(EmailParamStruct& p)
{
    Recordset rs;
    if (!GetSystemDBConn()->Execute("SELECT * FROM Email;", rs) || rs.IsEOF()) {
        p = EmailParamStruct();
        return false;
    }
    p.SMTPAddr = rs.GetStringField(0);
    p.SMTPPort = static_cast<std::uint16_t>(rs.GetIntField(1));
    // When a login text cannot be opened, p already holds the row's address and port, while the
    // sender, receiver and switches still have what the caller passed in.
    if (!SecretStore::Unseal(rs.GetStringField(2), p.SMTPUserName)) {
        ORKA_LOG_ERROR("jw", "Base64Decode error, [%s]", "Email.SMTPUserName");
        return false;
    }
    if (!SecretStore::Unseal(rs.GetStringField(3), p.SMTPPwd)) {
        ORKA_LOG_ERROR("jw", "Base64Decode error, [%s]", "Email.SMTPPwd");
        return false;
    }
    p.EmailFrom = rs.GetStringField(4);
    p.EmailTo = rs.GetStringField(5);
    p.EnableSSL = rs.GetIntField(6) != 0;
    p.EnableSmtpServerVerify = rs.GetIntField(7) != 0;
    // One unsealed text is enough: with a sealed name and an unsealed password, both are sealed
    // anew and written by one statement. The fields are looked at here because Finalize then ends
    // the read.
    const bool legacy = !SecretStore::IsSealed(rs.GetStringField(2)) || !SecretStore::IsSealed(rs.GetStringField(3));
    rs.Finalize();
    // Earlier versions stored the account as Base64: sealed from now on.
    std::string userName, password;
    // A row the store refuses to seal now stays readable as it is.
    if (legacy && SecretStore::Seal(p.SMTPUserName, userName) && SecretStore::Seal(p.SMTPPwd, password) &&
        !GetSystemDBConn()->Execute("UPDATE Email SET SMTPUserName = ?, SMTPPwd = ?;", Params{userName, password}))
        ORKA_LOG_WARN("jw", "The mail account keeps its earlier form");
    return true;
}

StoreResult ClearAndInsert(const EmailParamStruct& p)
{
    // Sealing comes before the first database call, so a refusal here leaves the stored row as it
    // was.
    std::string userName, password;
    if (!SecretStore::Seal(p.SMTPUserName, userName)) {
        ORKA_LOG_ERROR("jw", "Base64Encode error, [%s]", "Email.SMTPUserName");
        return Refused("the account could not be sealed");
    }
    if (!SecretStore::Seal(p.SMTPPwd, password)) {
        ORKA_LOG_ERROR("jw", "Base64Encode error, [%s]", "Email.SMTPPwd");
        return Refused("the account could not be sealed");
    }
    CBaseDBConn* conn = GetSystemDBConn();
    Recordset rs;
    // A failed read is returned and not taken for an empty table, which would lead to an insert
    // beside an existing row.
    if (StoreResult read = conn->Execute("SELECT * FROM Email;", rs); !read)
        return read;
    const bool hasRow = !rs.IsEOF();
    rs.Finalize();
    const Params params{Bounded(p.SMTPAddr, 256),
                        static_cast<int>(p.SMTPPort),
                        userName,
                        password,
                        Bounded(p.EmailFrom, 256),
                        Bounded(p.EmailTo, 512),
                        p.EnableSSL ? 1 : 0,
                        p.EnableSmtpServerVerify ? 1 : 0};
    // The UPDATE needs no WHERE because the table is treated as holding a single row; Query
    // likewise reads just the first.
    if (hasRow)
        return conn->Write("UPDATE Email SET SMTPAddr = ?, SMTPPort = ?, SMTPUserName = ?, SMTPPwd = ?, "
                           "EmailFrom = ?, EmailTo = ?, EnableSSL = ?, EnableSmtpServerVerify = ?;",
                           params);
    return conn->Write("INSERT INTO Email (SMTPAddr, SMTPPort, SMTPUserName, SMTPPwd, EmailFrom, EmailTo, "
                       "EnableSSL, EnableSmtpServerVerify) VALUES (?, ?, ?, ?, ?, ?, ?, ?); ",
                       params);
}

StoreResult Clear() { return GetSystemDBConn()->Write("DELETE FROM Email"); }

StoreResult BeginTransaction() { return GetSystemDBConn()->BeginTransaction(); }

StoreResult CommitTransaction() { return GetSystemDBConn()->CommitTransaction(); }

} // namespace EmailSession
} // namespace orka6300
