// The add server dialogs' checks in their order, one table per dialog: each
// port at and past its range's ends, the range's ends and sections, quotes,
// trimming, and what each mode requires.

#include <functional>

#include <gtest/gtest.h>

#include "ui/ServerManagement/State/ServerDialogChecks.h"

using namespace ServerManagement;

namespace {

// One row of a dialog's table: what is typed, the add mode it is typed in, and the refusal
// expected for it. The rows use mode 1 for a range with an end address, 2 for a single address and
// 3 for an IP server, which needs a device serial.
struct Case
{
    const char* name;
    int mode;
    ServerDialogFields fields;
    ServerField field; // None: passes
    const char* text;
};

// Takes the fields as the dialog's texts, the port included, so a row can hold an empty or
// oversized port. The end address and serial come last and default to empty because only ranges
// and IP servers use them; the default credentials pass the checks, so a row that names none tests
// something else.
ServerDialogFields Fields(const QString& nick, const QString& address, const QString& port,
                          const QString& user = "admin", const QString& password = "pw", const QString& end = QString(),
                          const QString& serial = QString())
{
    ServerDialogFields f;
    f.nickName = nick;
    f.address = address;
    f.endAddress = end;
    f.port = port;
    f.deviceSerial = serial;
    f.userName = user;
    f.password = password;
    return f;
}

// Puts each row through the path a confirmed dialog takes, CopyFields first and then the check.
// The check gets a record it may change, since a passing check can rewrite the port or the end
// address; making the record inside the loop keeps such a rewrite out of the next row.
template <class Check>
void RunCases(const std::vector<Case>& cases, Check check)
{
    for (const Case& c : cases) {
        DEVICE_LOGIN_INFO record;
        // The copy trims and converts before anything is checked, so rows can rely on it: a user
        // name of two spaces arrives empty, and port "70000" arrives as 0 and is refused as below
        // the range.
        CopyFields(record, c.fields, c.mode);
        const FieldRefusal refusal = check(record);
        EXPECT_EQ(refusal.field, c.field) << c.name;
        // A passing row's text is not compared, so its empty string is no promise about what a
        // passed refusal holds. EXPECT_STREQ compares the characters; comparing the pointers would
        // depend on where each literal is stored.
        if (c.field != ServerField::None) {
            EXPECT_STREQ(refusal.text, c.text) << c.name;
        }
    }
}

// Zero stands for every text that is not a port, whether empty, signed, mixed with letters or past
// 65535. Both dialogs' ranges start above zero, so their range checks refuse such texts without an
// error value of their own.
TEST(ServerDialogChecksTest, PortsAreReadAsDecimalOrZero)
{
    EXPECT_EQ(ReadPort(" 8000 "), 8000);
    EXPECT_EQ(ReadPort("65535"), 65535);
    EXPECT_EQ(ReadPort("65536"), 0);
    EXPECT_EQ(ReadPort(""), 0);
    EXPECT_EQ(ReadPort("80a"), 0);
    EXPECT_EQ(ReadPort("-1"), 0);
}

// Spaces can be part of a password, so trimming it would change what the server is asked to
// accept. The other texts lose their outer spaces, and " 8000 " still reads as 8000.
TEST(ServerDialogChecksTest, CopyTrimsAllButThePassword)
{
    DEVICE_LOGIN_INFO record;
    CopyFields(record, Fields(" East ", " 10.0.0.1 ", " 8000 ", " admin ", " p w ", " 10.0.0.4 ", " SN "), 3);
    EXPECT_EQ(record.nickName, "East");
    EXPECT_EQ(record.address, "10.0.0.1");
    EXPECT_EQ(record.endAddress, "10.0.0.4");
    EXPECT_EQ(record.port, 8000);
    EXPECT_EQ(record.deviceSerial, "SN");
    EXPECT_EQ(record.userName, "admin");
    EXPECT_EQ(record.password, " p w ");
    EXPECT_EQ(record.addMode, 3);
}

// Rows with two faults pin the order. An empty address with port "1" is refused for the address,
// so the address comes before the port; a quoted nick with an empty address is refused for the
// nick; an IP server without nick and serial is refused for the nick. Moving a check changes which
// field the user is sent to.
TEST(ServerDialogChecksTest, StorageServerDialogRefusesInOrder)
{
    const ServerField none = ServerField::None;
    // What is required depends on the mode: a range passes with an empty nick, while an IP server
    // passes with an empty port but needs its serial. A quote is refused in nick, user and
    // password, yet an empty password passes.
    const std::vector<Case> cases = {
        {"address", 2, Fields("East", "10.0.0.1", "8000"), none, ""},
        {"domain name", 2, Fields("East", "nvr.example", "8000"), none, ""},
        {"empty nick", 2, Fields(" ", "10.0.0.1", "8000"), ServerField::NickName, "Nick name cannot be empty."},
        {"empty address", 2, Fields("East", "", "1"), ServerField::Address, "Address cannot be empty."},
        {"port 1999", 2, Fields("East", "10.0.0.1", "1999"), ServerField::Port, "Port No. ranges from 2000 to 65535."},
        {"port 2000", 2, Fields("East", "10.0.0.1", "2000"), none, ""},
        {"port 65535", 2, Fields("East", "10.0.0.1", "65535"), none, ""},
        {"empty port", 2, Fields("East", "10.0.0.1", ""), ServerField::Port, "Port No. ranges from 2000 to 65535."},
        {"port 70000", 1, Fields("", "10.0.0.1", "70000", "admin", "pw", "10.0.0.2"), ServerField::Port,
         "Port No. ranges from 2000 to 65535."},
        {"empty user", 2, Fields("East", "10.0.0.1", "8000", "  "), ServerField::UserName,
         "User name cannot be empty."},
        {"quoted nick", 2, Fields("East's", "", "8000"), ServerField::NickName,
         "Nick name cannot contain the following symbol (')."},
        {"quoted nick through an IP server", 3, Fields("'", "10.0.0.1", "", "admin", "pw", "", "SN-1"),
         ServerField::NickName, "Nick name cannot contain the following symbol (')."},
        {"quoted user", 2, Fields("East", "10.0.0.1", "8000", "ad'min"), ServerField::UserName,
         "User name cannot contain the following symbol (')."},
        {"quoted password", 2, Fields("East", "10.0.0.1", "8000", "admin", "p'w"), ServerField::Password,
         "Password cannot contain the following symbol (')."},
        {"empty password", 2, Fields("East", "10.0.0.1", "8000", "admin", ""), none, ""},
        {"range needs no nick", 1, Fields("", "10.0.0.1", "8000", "admin", "pw", "10.0.0.3"), none, ""},
        {"IP server without port", 3, Fields("East", "10.0.0.1", "", "admin", "pw", "", "SN-1"), none, ""},
        {"IP server without serial", 3, Fields("East", "10.0.0.1", ""), ServerField::DeviceSerial,
         "Device Name Or Serial cannot be both empty."},
        {"IP server without nick", 3, Fields("", "10.0.0.1", ""), ServerField::NickName, "Nick name cannot be empty."},
    };
    RunCases(cases, [](DEVICE_LOGIN_INFO& r) { return CheckStorageServerRecord(r); });

    // Checked apart from the table because RunCases looks only at the refusal, not at what the
    // check writes into the record. The typed 9000 is a valid port, so the 7071 found afterwards
    // can only come from the check itself.
    DEVICE_LOGIN_INFO record;
    CopyFields(record, Fields("East", "10.0.0.1", "9000", "admin", "pw", "", "SN-1"), 3);
    ASSERT_TRUE(CheckStorageServerRecord(record).Passed());
    EXPECT_EQ(record.port, 7071) << "through an IP server the port is always 7071";
}

TEST(ServerDialogChecksTest, RangesStayInOneSectionAndGoUp)
{
    const ServerField none = ServerField::None;
    // Both ends can give the same "not correct" text, so the field tells them apart: "192.168.1"
    // has three parts and is refused at the address, while .256 or an empty end is refused at the
    // end address.
    const std::vector<Case> cases = {
        {"one address", 1, Fields("", "192.168.1.10", "8000", "a", "p", "192.168.1.10"), none, ""},
        {"end below start", 1, Fields("", "192.168.1.10", "8000", "a", "p", "192.168.1.9"), ServerField::EndAddress,
         "the end ip can not smaller than the start ip."},
        {"numbers, not texts", 1, Fields("", "192.168.1.9", "8000", "a", "p", "192.168.1.10"), none, ""},
        {"crossed section", 1, Fields("", "192.168.1.10", "8000", "a", "p", "192.168.2.20"), ServerField::EndAddress,
         "The IP address can not cross section."},
        {"bad start", 1, Fields("", "192.168.1", "8000", "a", "p", "192.168.1.20"), ServerField::Address,
         "IP Address is not correct."},
        {"host name start", 1, Fields("", "nvr.example", "8000", "a", "p", "192.168.1.20"), ServerField::Address,
         "IP Address is not correct."},
        {"bad end", 1, Fields("", "192.168.1.1", "8000", "a", "p", "192.168.1.256"), ServerField::EndAddress,
         "IP Address is not correct."},
        {"empty end", 1, Fields("", "192.168.1.1", "8000", "a", "p", ""), ServerField::EndAddress,
         "IP Address is not correct."},
    };
    RunCases(cases, [](DEVICE_LOGIN_INFO& r) { return CheckAddressRange(r); });

    DEVICE_LOGIN_INFO record;
    record.address = "192.168.1.10";
    record.endAddress = "192.168.01.020";
    ASSERT_TRUE(CheckAddressRange(record).Passed());
    EXPECT_EQ(record.endAddress, "192.168.1.020") << "written with the start's first three parts";
}

// The rules differ from the storage dialog's: ports start at 1 instead of 2000, a single address
// may be IPv6 but not a host name, and an empty user or a quote in the password passes. A range
// needs no nick here either and meets the same section rule.
TEST(ServerDialogChecksTest, StreamMediaServerDialogRefusesInOrder)
{
    const ServerField none = ServerField::None;
    const std::vector<Case> cases = {
        {"IPv4", 2, Fields("Media", "10.0.0.1", "554"), none, ""},
        {"IPv6", 2, Fields("Media", "fe80::1", "554"), none, ""},
        {"host name", 2, Fields("Media", "media.example", "554"), ServerField::Address, "IP Address not correct."},
        {"empty nick", 2, Fields("", "10.0.0.1", "554"), ServerField::NickName, "Nick name cannot be empty."},
        {"empty address", 2, Fields("Media", "", "554"), ServerField::Address, "Address cannot be empty."},
        {"port 1", 2, Fields("Media", "10.0.0.1", "1"), none, ""},
        {"port 0", 2, Fields("Media", "10.0.0.1", "0"), ServerField::Port, "Port No. ranges from 1 to 65535."},
        {"empty port", 2, Fields("Media", "10.0.0.1", ""), ServerField::Port, "Port No. ranges from 1 to 65535."},
        {"port 70000", 2, Fields("Media", "10.0.0.1", "70000"), ServerField::Port, "Port No. ranges from 1 to 65535."},
        {"credentials are not checked", 2, Fields("Media", "10.0.0.1", "554", "", "p'w"), none, ""},
        {"range", 1, Fields("", "10.0.0.1", "554", "admin", "", "10.0.0.3"), none, ""},
        {"crossed range", 1, Fields("", "10.0.0.1", "554", "admin", "", "10.0.1.3"), ServerField::EndAddress,
         "The IP address can not cross section."},
    };
    RunCases(cases, [](DEVICE_LOGIN_INFO& r) { return CheckStreamMediaServerRecord(r); });
}

// A modified server keeps its stored password only while it goes where it
// went: any other destination asks for the password at its field.
TEST(ServerDialogChecksTest, ANewDestinationNeedsThePasswordAgain)
{
    // The password stays empty, as it is in a record filled from a stored server. A copy therefore
    // has one only where a row's change types it.
    DEVICE_LOGIN_INFO before;
    before.addMode = 2;
    before.address = "10.0.0.1";
    before.port = 8000;
    before.userName = "admin";
    // Each asking row changes a single field, which shows that this field alone makes a new
    // destination. The last row repeats the address change with a password typed, and the request
    // goes away.
    const struct
    {
        const char* name;
        std::function<void(DEVICE_LOGIN_INFO&)> change;
        bool asks;
    } cases[] = {
        {"name only", [](DEVICE_LOGIN_INFO& r) { r.nickName = "East 2"; }, false},
        {"address", [](DEVICE_LOGIN_INFO& r) { r.address = "10.0.0.2"; }, true},
        {"port", [](DEVICE_LOGIN_INFO& r) { r.port = 8001; }, true},
        {"user", [](DEVICE_LOGIN_INFO& r) { r.userName = "other"; }, true},
        {"serial", [](DEVICE_LOGIN_INFO& r) { r.deviceSerial = "SN-2"; }, true},
        {"mode", [](DEVICE_LOGIN_INFO& r) { r.addMode = 3; }, true},
        {"address with a password",
         [](DEVICE_LOGIN_INFO& r) {
             r.address = "10.0.0.2";
             r.password = "pw";
         },
         false},
    };
    for (const auto& c : cases) {
        // The change is made to a copy, because the check compares the two records and the next
        // row needs the unchanged one.
        DEVICE_LOGIN_INFO after = before;
        c.change(after);
        const FieldRefusal refusal = CheckPasswordForNewDestination(before, after);
        EXPECT_EQ(refusal.field, c.asks ? ServerField::Password : ServerField::None) << c.name;
        if (c.asks) {
            EXPECT_STREQ(refusal.text, "The server's address or account changed: type its password again.") << c.name;
        }
    }
}

} // namespace
