#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QTcpServer>

#include <map>

#include "ui/OrkaApplication/State/WebServerRules.h"

using namespace Orka6300;

TEST(WebServerRulesTest, CommandLines)
{
    EXPECT_EQ(WebServerProgramPath("/opt/orka/"), "/opt/orka/WebServer/WebServer");
    EXPECT_EQ(WebServerProgramPath("/opt/orka"), "/opt/orka/WebServer/WebServer");
    EXPECT_EQ(WebServerStopArguments(), QStringList({"-s", "stop"}));
    // The last argument of -1 leaves out "-smsp", whereas a first one of -1 is passed on as it is.
    EXPECT_EQ(WebServerStartArguments(41000, "/opt/orka/", "8080", -1),
              QStringList({"-s", "start", "-cmsp", "41000", "-clientpath", "/opt/orka/", "-webp", "8080"}));
    EXPECT_EQ(WebServerStartArguments(-1, "/d", "443", 20001),
              QStringList({"-s", "start", "-cmsp", "-1", "-clientpath", "/d", "-webp", "443", "-smsp", "20001"}));
}

TEST(WebServerRulesTest, FindsTheProgramHoldingAPort)
{
    // The test itself holds the ports, so its own file name is the expected holder.
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QHostAddress addresses[] = {QHostAddress::Any, QHostAddress::LocalHost, QHostAddress::AnyIPv6};
    for (const QHostAddress& address : addresses) {
        QTcpServer held;
        // Port 0 lets the system pick a free one.
        ASSERT_TRUE(held.listen(address, 0)) << qPrintable(address.toString());
        EXPECT_EQ(FindPortHolder(held.serverPort()), self) << qPrintable(address.toString());
    }
    // One nobody holds.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::Any, 0));
    const quint16 port = probe.serverPort();
    // Listening and closing yields a number that was free a moment ago.
    probe.close();
    EXPECT_EQ(FindPortHolder(port), QString());
}

TEST(WebServerRulesTest, ChecksTheEnteredPort)
{
    const std::map<int, QString> taken = {{8080, "httpd"}};
    // Counts the lookups: of four rows two are blank, so 2 remain.
    int asked = 0;
    const auto isOccupied = [&](int port, QString& holder) {
        ++asked;
        const auto it = taken.find(port);
        if (it == taken.end())
            return false;
        // Set for a taken port alone; otherwise the holder stays empty.
        holder = it->second;
        return true;
    };
    const struct
    {
        const char* text;
        PortEntryCheck::Outcome outcome;
        const char* port;
        const char* holder;
    } cases[] = {
        {"", PortEntryCheck::Empty, "", ""},
        {"   ", PortEntryCheck::Empty, "", ""},
        {" 8080 ", PortEntryCheck::Occupied, "8080", "httpd"},
        {"8081", PortEntryCheck::Free, "8081", ""},
    };
    for (const auto& c : cases) {
        const PortEntryCheck check = CheckPortEntry(c.text, isOccupied);
        EXPECT_EQ(check.outcome, c.outcome) << c.text;
        EXPECT_EQ(check.port, c.port) << c.text;
        EXPECT_EQ(check.holder, c.holder) << c.text;
    }
    EXPECT_EQ(asked, 2); // blank entries are not tried
}
