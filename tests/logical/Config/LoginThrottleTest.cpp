// The login throttle: delays by name and address, the client's own key, the
// forms names and addresses are counted in, the bounds of its tables, and the
// known addresses it keeps in the System store across restarts, and the
// counts a stop keeps for the next start.

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "Base/Log.h"
#include "Base/TimeUtil.h"
#include "ConfigTestSupport.h"
#include "logical/Common/NextStartFile.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/LoginThrottle.h"
#include "tests/support/FaultVfs.h"

using namespace orka6300;
using configtest::Db;

TEST(LoginThrottleTable, OneAttemptForANameFromAnAddressIsCheckedAtATime)
{
    CLoginThrottle throttle(std::chrono::milliseconds(60000), std::chrono::milliseconds(60000));
    std::chrono::milliseconds retry(0);
    ASSERT_TRUE(throttle.TryBegin("a", "10.0.0.1", retry));
    EXPECT_FALSE(throttle.TryBegin("a", "10.0.0.1", retry));
    EXPECT_EQ(std::chrono::seconds(1), retry);
    ASSERT_TRUE(throttle.TryBegin("b", "10.0.0.1", retry)) << "other names go on meanwhile";
    ASSERT_TRUE(throttle.TryBegin("a", "10.0.0.2", retry)) << "so does the name from another address";
    throttle.Failed("a", "10.0.0.1");
    EXPECT_FALSE(throttle.TryBegin("a", "10.0.0.1", retry));
    EXPECT_GT(retry, std::chrono::seconds(59));
    throttle.Succeeded("a", "10.0.0.2");
    EXPECT_TRUE(throttle.TryBegin("a", "10.0.0.2", retry)) << "the guesser's delay is not the owner's";
    throttle.Succeeded("a", "10.0.0.2");
    EXPECT_GT(throttle.PendingDelay("a", "10.0.0.1"), std::chrono::seconds(59)) << "nor cleared by the owner";
    throttle.Succeeded("b", "10.0.0.1");
    EXPECT_TRUE(throttle.TryBegin("b", "10.0.0.1", retry));
    throttle.Succeeded("b", "10.0.0.1");
}

TEST(LoginThrottleTable, WaitingTheToldTimeIsEnough)
{
    // A caller that waits exactly the pending delay or the retry time must get in.
    Base::TimeUtil::CTestClock clock;
    CLoginThrottle throttle(std::chrono::milliseconds(15), std::chrono::milliseconds(15));
    for (int i = 0; i < 10; ++i) {
        std::chrono::milliseconds retry(0);
        ASSERT_TRUE(throttle.TryBegin("a", "", retry)) << "round " << i;
        throttle.Failed("a", "");
        clock.AdvanceMs(throttle.PendingDelay("a", "").count());
        ASSERT_TRUE(throttle.TryBegin("a", "", retry)) << "pending delay, round " << i;
        throttle.Failed("a", "");
        ASSERT_FALSE(throttle.TryBegin("a", "", retry));
        clock.AdvanceMs(retry.count());
        ASSERT_TRUE(throttle.TryBegin("a", "", retry)) << "retry time, round " << i;
        throttle.Succeeded("a", "");
    }
}

// A guesser with many addresses: each guess for the super user from a new
// one. After a few failures of the name from anywhere every further attempt
// from an address the name has not logged in from waits, the wait doubling up
// to the cap, and one such attempt is checked at a time; the address its owner
// logged in from is answered at once throughout.
TEST(LoginThrottleTable, GuessesForANameFromManyAddressesWaitWhileItsOwnersAddressDoesNot)
{
    const auto hex = [](int n) {
        char text[8];
        std::snprintf(text, sizeof text, "%x", n);
        return std::string(text);
    };
    const struct
    {
        const char* sources;
        std::function<std::string(int)> guesser;
        const char* owner;
    } cases[] = {
        {"loopback sources",
         [](int n) { return "127." + std::to_string(n / 250) + "." + std::to_string(n % 250) + ".9"; }, "127.0.0.1"},
        // One host holds a whole /64; the owner's is another.
        {"IPv6 addresses of one /64", [&](int n) { return "2001:db8:7:9:" + hex(n) + "::" + hex(n + 1); },
         "2001:db8:7:a::1"},
        {"IPv6 addresses of one /64 with zones",
         [&](int n) { return "fe80::" + hex(n) + ":1%eth" + std::to_string(n % 3); }, "fe80:0:0:1::1%eth0"},
        // IPv4 clients of an IPv6 socket are each their own address, not one /64.
        {"IPv4 addresses mapped into IPv6", [](int n) { return "::ffff:10.1." + std::to_string(n % 250) + ".7"; },
         "::ffff:10.2.0.1"},
    };
    using std::chrono::milliseconds;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sources);
        Base::TimeUtil::CTestClock clock;
        CLoginThrottle throttle(milliseconds(1000), milliseconds(8000));
        milliseconds retry(0);
        ASSERT_TRUE(throttle.TryBegin("admin", c.owner, retry));
        throttle.Succeeded("admin", c.owner);

        int n = 0;
        int checked = 0;
        for (; n < 20 && throttle.TryBegin("admin", c.guesser(n), retry); ++n, ++checked)
            throttle.Failed("admin", c.guesser(n));
        EXPECT_GE(checked, 1);
        EXPECT_LE(checked, 5) << "the first few are checked, no more";
        EXPECT_EQ(milliseconds(1000), retry);
        for (int i = 0; i < 10; ++i)
            EXPECT_FALSE(throttle.TryBegin("admin", c.guesser(++n), retry)) << "guess " << n;
        EXPECT_EQ(milliseconds(1000), throttle.PendingDelay("admin", c.guesser(++n)));
        EXPECT_EQ(milliseconds(0), throttle.PendingDelay("admin", c.owner));
        ASSERT_TRUE(throttle.TryBegin("admin", c.owner, retry)) << "the owner is answered at once";
        throttle.Succeeded("admin", c.owner);
        EXPECT_TRUE(throttle.TryBegin("viewer", c.guesser(++n), retry)) << "other names go on";
        throttle.Succeeded("viewer", c.guesser(n));

        // Each wait run out lets one guess through, and its failure doubles the wait, up to the cap.
        std::vector<long long> waits;
        for (int round = 0; round < 5; ++round) {
            clock.AdvanceMs(retry.count());
            ASSERT_TRUE(throttle.TryBegin("admin", c.guesser(++n), retry)) << "round " << round;
            // Meanwhile, another address waits for that one's answer; the owner does not.
            milliseconds other(0);
            EXPECT_FALSE(throttle.TryBegin("admin", c.guesser(n + 1), other));
            EXPECT_EQ(milliseconds(1000), other);
            ASSERT_TRUE(throttle.TryBegin("admin", c.owner, other));
            throttle.Succeeded("admin", c.owner);
            throttle.Failed("admin", c.guesser(n));
            EXPECT_FALSE(throttle.TryBegin("admin", c.guesser(++n), retry));
            waits.push_back(retry.count());
        }
        EXPECT_EQ((std::vector<long long>{2000, 4000, 8000, 8000, 8000}), waits);
        EXPECT_TRUE(throttle.TryBegin("admin", c.owner, retry));
        throttle.Succeeded("admin", c.owner);
    }
}

TEST(LoginThrottleTable, FloodOfNamesStaysBoundedAndLongNamesShareTheStoredForm)
{
    CLoginThrottle throttle(std::chrono::milliseconds(1), std::chrono::milliseconds(1));
    for (int i = 0; i < 20000; ++i)
        throttle.Failed("guess" + std::to_string(i), "10.0.0." + std::to_string(i % 7));
    EXPECT_LE(throttle.TableSizes().pairs, 16384u);
    EXPECT_LE(throttle.TableSizes().names, 16384u);

    CLoginThrottle slow(std::chrono::milliseconds(60000), std::chrono::milliseconds(60000));
    const std::string stored(256, 'a');
    slow.Failed(stored + "tail", "10.0.0.1");
    EXPECT_GT(slow.PendingDelay(stored, "10.0.0.1").count(), 0) << "a longer text names the same stored user";
    EXPECT_EQ(1u, slow.TableSizes().pairs);
}

// The tables stay bounded whatever comes, and what a flood pushes out is
// what it brought, not the count of a name guessed again and again.
TEST(LoginThrottleTable, FloodsOfNamesAndAddressesStayBoundedAndKeepTheCountOfAGuessedName)
{
    Base::TimeUtil::CTestClock clock;
    using std::chrono::milliseconds;
    CLoginThrottle throttle(milliseconds(1000), milliseconds(2000));
    const auto address = [](int n) {
        return "127." + std::to_string(n / 65536 % 256) + "." + std::to_string(n / 256 % 256) + "." +
               std::to_string(n % 256);
    };
    for (int n = 0; n < 10; ++n)
        throttle.Failed("admin", address(n));
    // One-off names from ever new addresses, for longer than the guessed name's wait.
    for (int n = 0; n < 20000; ++n) {
        throttle.Failed("guess" + std::to_string(n), address(100 + n));
        clock.AdvanceMs(1);
    }
    const CLoginThrottle::Sizes sizes = throttle.TableSizes();
    EXPECT_LE(sizes.pairs, 16384u);
    EXPECT_LE(sizes.names, 16384u);
    // Its wait has run out; its next failure brings back the full wait, not the first few free.
    milliseconds retry(0);
    ASSERT_TRUE(throttle.TryBegin("admin", address(98), retry));
    throttle.Failed("admin", address(98));
    EXPECT_EQ(milliseconds(2000), throttle.PendingDelay("admin", address(99))) << "the guessed name's count was kept";

    // Logins of one name from ever new addresses keep only its newest few known.
    for (int n = 0; n < 100; ++n) {
        ASSERT_TRUE(throttle.TryBegin("viewer", address(n), retry)) << n;
        throttle.Succeeded("viewer", address(n));
        clock.AdvanceMs(1);
    }
    EXPECT_LE(throttle.TableSizes().known, 16u);
    for (int n = 0; n < 3; ++n)
        throttle.Failed("viewer", "10.9.9." + std::to_string(n));
    EXPECT_GT(throttle.PendingDelay("viewer", address(0)).count(), 0) << "the oldest is forgotten";
    EXPECT_EQ(0, throttle.PendingDelay("viewer", address(99)).count()) << "the newest is known";
}

// Texts that the user look-up reads as one stored name are one name here: a
// multi-byte letter cut at the stored name's 256 bytes, or a NUL, does not
// make a fresh name with a fresh count.
TEST(LoginThrottleTable, NamesAreCountedInTheFormTheUserLookUpStores)
{
    const std::string a253(253, 'a'), a254(254, 'a'), a255(255, 'a');
    const struct
    {
        const char* what;
        std::vector<std::string> typed; // ways to type the name
        std::string stored;
    } cases[] = {
        {"254 bytes and a three-byte letter",
         {a254 + "\xE2\x82\xAC", a254 + "\xE6\xBC\xA2", a254 + "\xE4\xB8\xAD"},
         a254},
        {"255 bytes and a two-, three- or four-byte letter",
         {a255 + "\xC3\xA9", a255 + "\xE2\x82\xAC", a255 + "\xF0\x9F\x98\x80"},
         a255},
        {"253 bytes and a four-byte letter", {a253 + "\xF0\x9F\x98\x80", a253 + "\xF0\x9F\x98\x81", a253}, a253},
        {"cut at a NUL", {std::string("op\0one", 6), std::string("op\0two", 6), "op"}, "op"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CLoginThrottle throttle(std::chrono::milliseconds(60000), std::chrono::milliseconds(60000));
        for (std::size_t i = 0; i < c.typed.size(); ++i)
            throttle.Failed(c.typed[i], "10.0.0." + std::to_string(i + 1));
        EXPECT_GT(throttle.PendingDelay(c.stored, "10.0.0.1").count(), 0) << "the failure's own address";
        EXPECT_GT(throttle.PendingDelay(c.stored, "10.0.0.9").count(), 0) << "the name's count of three";
        EXPECT_EQ(1u, throttle.TableSizes().names);
    }
}

// An IPv6 host holds a whole /64: a failure from one address of it delays
// every other; IPv4 addresses, mapped into IPv6 or not, are each their own.
TEST(LoginThrottleTable, IPv6AddressesAreCountedByTheirSlash64)
{
    const struct
    {
        const char* failedFrom;
        const char* triedFrom;
        bool same;
    } cases[] = {
        {"2001:db8:7:9::1", "2001:db8:7:9:ffff:ffff:ffff:fffe", true},
        {"2001:DB8:7:9:0:0:0:1", "2001:db8:7:9::2", true},
        {"fe80::1%eth0", "fe80::2:3%eth1", true},
        {"2001:db8:7:9::1", "2001:db8:7:a::1", false},
        {"2001:db8:7:9::1", "2001:db8:7:8:ffff:ffff:ffff:ffff", false},
        {"::ffff:10.1.0.7", "10.1.0.7", true},
        {"::ffff:10.1.0.7", "::ffff:10.1.0.8", false},
        {"10.1.0.7", "10.1.0.8", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.failedFrom) + " then " + c.triedFrom);
        CLoginThrottle throttle(std::chrono::milliseconds(60000), std::chrono::milliseconds(60000));
        std::chrono::milliseconds retry(0);
        ASSERT_TRUE(throttle.TryBegin("a", c.failedFrom, retry));
        throttle.Failed("a", c.failedFrom);
        EXPECT_EQ(c.same, !throttle.TryBegin("a", c.triedFrom, retry));
    }
    // A name's owner is known on the whole /64 it logged in from.
    CLoginThrottle throttle(std::chrono::milliseconds(60000), std::chrono::milliseconds(60000));
    throttle.Succeeded("a", "2001:db8:7:a::1");
    for (int n = 0; n < 5; ++n)
        throttle.Failed("a", "2001:db8:" + std::to_string(100 + n) + "::1");
    EXPECT_GT(throttle.PendingDelay("a", "2001:db8:7:b::1").count(), 0);
    EXPECT_EQ(0, throttle.PendingDelay("a", "2001:db8:7:a:1:2:3:4").count());
}

// The client's own dialogs are one key of their own: guessers from anywhere
// never hold it, and it is held only by its own failures, after three free
// ones, for a wait that doubles up to the cap.
TEST(LoginThrottleTable, TheClientsOwnLoginIsHeldOnlyByItsOwnFailures)
{
    using std::chrono::milliseconds;
    Base::TimeUtil::CTestClock clock;
    CLoginThrottle throttle(milliseconds(500), milliseconds(2000));
    const std::string local = CLoginThrottle::kLocalAddress;
    for (int n = 0; n < 20; ++n)
        throttle.Failed("admin", "10.9." + std::to_string(n) + ".1");
    EXPECT_GT(throttle.PendingDelay("admin", "10.8.0.1").count(), 0) << "a new address waits";
    EXPECT_EQ(0, throttle.PendingDelay("admin", local).count()) << "the client does not";

    milliseconds retry(0);
    CLoginThrottle::Hold hold = CLoginThrottle::Hold::Name;
    for (int n = 0; n < 3; ++n) {
        ASSERT_TRUE(throttle.TryBegin("admin", local, retry)) << "free failure " << n + 1;
        throttle.Failed("admin", local);
    }
    std::vector<long long> waits;
    for (int n = 0; n < 4; ++n) {
        ASSERT_FALSE(throttle.TryBegin("admin", local, retry, &hold));
        EXPECT_EQ(CLoginThrottle::Hold::Address, hold);
        EXPECT_EQ(retry, throttle.PendingDelay("admin", local));
        waits.push_back(retry.count());
        clock.AdvanceMs(retry.count());
        ASSERT_TRUE(throttle.TryBegin("admin", local, retry));
        throttle.Failed("admin", local);
    }
    EXPECT_EQ((std::vector<long long>{500, 1000, 2000, 2000}), waits);
    EXPECT_TRUE(throttle.TryBegin("viewer", local, retry)) << "another name at the client goes on";
    throttle.Succeeded("viewer", local);
    clock.AdvanceMs(throttle.PendingDelay("admin", local).count());
    ASSERT_TRUE(throttle.TryBegin("admin", local, retry));
    throttle.Succeeded("admin", local);
    EXPECT_EQ(0, throttle.PendingDelay("admin", local).count()) << "a success clears its count";

    CLoginThrottle other(milliseconds(500), milliseconds(2000));
    for (int n = 0; n < 5; ++n)
        other.Failed("admin", local);
    EXPECT_EQ(0, other.PendingDelay("admin", "10.8.0.1").count()) << "the client's failures hold nobody elsewhere";
}

// The addresses names logged in from are kept in the System store, within
// the bounds kept in memory, and known again after a restart; a store of an
// earlier version gains their table without losing anything.
TEST(LoginThrottleTable, KnownAddressesOutlastARestartWithinTheirBounds)
{
    using std::chrono::milliseconds;
    Base::TimeUtil::CTestClock clock;
    ASSERT_TRUE(Db()->Execute("DROP TABLE IF EXISTS LoginAddress"));
    dbtest::ClearTables(Db(), {"User"});
    ASSERT_TRUE(Db()->Execute("INSERT INTO User (ID, Name, Password, Role) VALUES (7, 'b3A=', 'x', 1)"));
    const std::string tables = dbtest::Rows(Db(), "SELECT name FROM sqlite_master ORDER BY name");
    const std::string users = dbtest::Rows(Db(), "SELECT * FROM User");
    const auto address = [](int n) { return "127.0." + std::to_string(n / 250) + "." + std::to_string(n % 250 + 1); };
    const auto startThrottle = [](CLoginThrottle& throttle) { throttle.UseStore(SystemThrottleStore()); };
    {
        CLoginThrottle before(milliseconds(1000), milliseconds(8000));
        startThrottle(before);
        before.Succeeded("admin", "127.0.0.3");
        // The viewer from ever new addresses: only its newest few are kept.
        for (int n = 0; n < 20; ++n) {
            before.Succeeded("viewer", address(100 + n));
            clock.AdvanceSeconds(60);
        }
    }
    EXPECT_EQ(users, dbtest::Rows(Db(), "SELECT * FROM User"));
    EXPECT_EQ(8, dbtest::ScalarInt(Db(), "SELECT COUNT(*) FROM LoginAddress WHERE Name = 'viewer'"));
    EXPECT_EQ(1, dbtest::ScalarInt(Db(), "SELECT COUNT(*) FROM LoginAddress WHERE Name = 'admin'"));

    CLoginThrottle after(milliseconds(1000), milliseconds(8000));
    startThrottle(after);
    for (int n = 0; n < 10; ++n) {
        after.Failed("admin", address(500 + n));
        after.Failed("viewer", address(500 + n));
    }
    EXPECT_GT(after.PendingDelay("admin", address(600)).count(), 0) << "a new address waits";
    milliseconds retry(0);
    EXPECT_TRUE(after.TryBegin("admin", "127.0.0.3", retry)) << "the owner's address is known";
    after.Succeeded("admin", "127.0.0.3");
    EXPECT_EQ(0, after.PendingDelay("viewer", address(119)).count()) << "the newest is known";
    EXPECT_GT(after.PendingDelay("viewer", address(100)).count(), 0) << "the oldest is not";

    // Thirty days after its last login an address is forgotten, in the store too.
    clock.AdvanceSeconds(30LL * 24 * 60 * 60);
    CLoginThrottle later(milliseconds(1000), milliseconds(8000));
    startThrottle(later);
    EXPECT_EQ(0, dbtest::ScalarInt(Db(), "SELECT COUNT(*) FROM LoginAddress"));
    for (int n = 0; n < 3; ++n)
        later.Failed("admin", address(500 + n));
    EXPECT_GT(later.PendingDelay("admin", "127.0.0.3").count(), 0);

    EXPECT_EQ(users, dbtest::Rows(Db(), "SELECT * FROM User"));
    ASSERT_TRUE(Db()->Execute("DROP TABLE LoginAddress"));
    EXPECT_EQ(tables, dbtest::Rows(Db(), "SELECT name FROM sqlite_master ORDER BY name"))
        << "the new table is the only change";
}

namespace {

// The System store, counting the rows it hands over.
class CCountingStore : public CLoginThrottle::IStore
{
public:
    bool ReadKnown(std::int64_t since, std::int64_t now, std::size_t most, std::vector<Known>& rows) override
    {
        const bool read = m_store->ReadKnown(since, now, most, rows);
        known += rows.size();
        return read;
    }
    bool WriteKnown(const std::vector<Known>& kept, const std::vector<Pair>& forgotten) override
    {
        return m_store->WriteKnown(kept, forgotten);
    }
    bool ReadLocalFailures(std::int64_t since, std::int64_t now, std::size_t most,
                           const std::vector<std::string>& owners, std::vector<LocalFailure>& rows) override
    {
        const bool read = m_store->ReadLocalFailures(since, now, most, owners, rows);
        failures += rows.size();
        return read;
    }
    bool WriteLocalFailure(const LocalFailure& row) override { return m_store->WriteLocalFailure(row); }

    std::size_t known = 0;
    std::size_t failures = 0;

private:
    std::shared_ptr<CLoginThrottle::IStore> m_store = SystemThrottleStore();
};

} // namespace

// The client's own count of wrong passwords is kept in the System store: an
// exit and a new start give no fresh tries. A success, or a wait long run
// out, forgets it.
TEST(LoginThrottleTable, TheClientsOwnCountOutlastsARestart)
{
    using std::chrono::milliseconds;
    Base::TimeUtil::CTestClock clock;
    ASSERT_TRUE(Db()->Execute("DROP TABLE IF EXISTS LocalLoginFailure"));
    const std::string tables = dbtest::Rows(Db(), "SELECT name FROM sqlite_master ORDER BY name");
    const std::string local = CLoginThrottle::kLocalAddress;
    const auto started = [] {
        auto throttle = std::make_unique<CLoginThrottle>(milliseconds(500), milliseconds(2000));
        throttle->UseStore(SystemThrottleStore());
        return throttle;
    };
    milliseconds retry(0);
    {
        auto before = started();
        for (int n = 0; n < 4; ++n) {
            clock.AdvanceMs(before->PendingDelay("admin", local).count());
            ASSERT_TRUE(before->TryBegin("admin", local, retry)) << n;
            before->Failed("admin", local);
        }
        ASSERT_EQ(milliseconds(1000), before->PendingDelay("admin", local));
        ASSERT_TRUE(before->TryBegin("viewer", local, retry));
        before->Failed("viewer", local);
    }
    // A new start a second later: the wait goes on, and so does the count.
    clock.AdvanceSeconds(1);
    clock.SetSteadyMs(5000);
    auto after = started();
    EXPECT_FALSE(after->TryBegin("admin", local, retry)) << "no fresh try after the restart";
    EXPECT_GT(retry.count(), 0);
    clock.AdvanceMs(after->PendingDelay("admin", local).count());
    ASSERT_TRUE(after->TryBegin("admin", local, retry));
    after->Failed("admin", local);
    EXPECT_EQ(milliseconds(2000), after->PendingDelay("admin", local)) << "the fifth failure doubles the wait";
    EXPECT_EQ(0, after->PendingDelay("viewer", local).count()) << "one failure is free, after a restart too";
    EXPECT_EQ(0, after->PendingDelay("admin", "10.0.0.1").count()) << "the client's count holds nobody elsewhere";

    // A success forgets the count, in the store too.
    clock.AdvanceMs(2000);
    ASSERT_TRUE(after->TryBegin("admin", local, retry));
    after->Succeeded("admin", local);
    EXPECT_EQ(0, started()->PendingDelay("admin", local).count());

    // Long after the last failure the count is forgotten, and its row with it.
    ASSERT_TRUE(after->TryBegin("viewer", local, retry));
    after->Failed("viewer", local);
    EXPECT_EQ(1, dbtest::ScalarInt(Db(), "SELECT COUNT(*) FROM LocalLoginFailure"));
    clock.AdvanceSeconds(16 * 60);
    started();
    EXPECT_EQ(0, dbtest::ScalarInt(Db(), "SELECT COUNT(*) FROM LocalLoginFailure"));

    ASSERT_TRUE(Db()->Execute("DROP TABLE LocalLoginFailure"));
    EXPECT_EQ(tables, dbtest::Rows(Db(), "SELECT name FROM sqlite_master ORDER BY name"))
        << "the new table is the only change";
}

// Damaged rows are read within the bounds: a time of any size counts for no
// more than it can (the earliest is long gone, one ahead of the clock is
// now), a count of any size as the largest, and of a table of any size only
// the newest rows within the bound are read; the rest are forgotten.
TEST(LoginThrottleTable, DamagedAndOverfullStoresAreReadWithinTheirBounds)
{
    using std::chrono::milliseconds;
    const std::int64_t now = 1400000000;
    Base::TimeUtil::CTestClock clock(now);
    ASSERT_TRUE(Db()->Execute("DROP TABLE IF EXISTS LoginAddress"));
    ASSERT_TRUE(Db()->Execute("DROP TABLE IF EXISTS LocalLoginFailure"));
    {
        CLoginThrottle first(milliseconds(500), milliseconds(2000));
        first.UseStore(SystemThrottleStore());
        first.Succeeded("made", "10.0.0.1");
        first.Failed("made", CLoginThrottle::kLocalAddress);
    }
    ASSERT_TRUE(Db()->Execute("BEGIN"));
    ASSERT_TRUE(Db()->Execute("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 199999) "
                              "INSERT INTO LoginAddress SELECT 'user' || i, '10.1.0.1', ? - 1000 - i FROM n",
                              Sqlite3DO::CSQLite3Params{now}));
    ASSERT_TRUE(Db()->Execute("INSERT INTO LoginAddress VALUES ('admin', '10.0.0.9', -9223372036854775808)"));
    ASSERT_TRUE(Db()->Execute("INSERT INTO LoginAddress VALUES ('admin', '10.0.0.7', 'yesterday')"));
    ASSERT_TRUE(Db()->Execute("INSERT INTO LoginAddress VALUES ('admin', '10.0.0.8', 9223372036854775807)"));
    ASSERT_TRUE(Db()->Execute("INSERT INTO LocalLoginFailure VALUES ('early', 9, -9223372036854775808)"));
    ASSERT_TRUE(
        Db()->Execute("INSERT INTO LocalLoginFailure VALUES ('ahead', 9223372036854775807, 9223372036854775807)"));
    ASSERT_TRUE(Db()->Execute("INSERT INTO LocalLoginFailure VALUES ('text', 'many', 'today')"));
    ASSERT_TRUE(Db()->Execute("COMMIT"));

    auto store = std::make_shared<CCountingStore>();
    CLoginThrottle throttle(milliseconds(500), milliseconds(2000));
    throttle.UseStore(store);
    EXPECT_EQ(4096u, store->known) << "the newest within the bound";
    EXPECT_EQ(4096, dbtest::ScalarInt(Db(), "SELECT COUNT(*) FROM LoginAddress"));
    EXPECT_EQ(std::to_string(now),
              dbtest::Scalar(Db(), "SELECT LoggedInAt FROM LoginAddress WHERE Address = '10.0.0.8'"))
        << "a time ahead of the clock is now";
    EXPECT_EQ(2u, store->failures);
    EXPECT_EQ(2, dbtest::ScalarInt(Db(), "SELECT COUNT(*) FROM LocalLoginFailure"));

    for (int n = 0; n < 3; ++n)
        throttle.Failed("admin", "10.2.0." + std::to_string(n));
    EXPECT_GT(throttle.PendingDelay("admin", "10.0.0.9").count(), 0) << "the earliest time is long gone";
    EXPECT_GT(throttle.PendingDelay("admin", "10.0.0.7").count(), 0) << "a time that is no number";
    EXPECT_EQ(0, throttle.PendingDelay("admin", "10.0.0.8").count());
    EXPECT_EQ(0, throttle.PendingDelay("early", CLoginThrottle::kLocalAddress).count());
    EXPECT_EQ(milliseconds(2000), throttle.PendingDelay("ahead", CLoginThrottle::kLocalAddress))
        << "the largest count, from now on";
    EXPECT_EQ(0, throttle.PendingDelay("made", CLoginThrottle::kLocalAddress).count()) << "one failure is free";
    ASSERT_TRUE(Db()->Execute("DROP TABLE LoginAddress"));
    ASSERT_TRUE(Db()->Execute("DROP TABLE LocalLoginFailure"));
}

// The users' own counts at the client outlast a flood of newer rows of
// other names planted in the store, a restart reading it and a flood of
// failures from elsewhere; the store keeps one row a name, even in a table
// made without its key, and no more than its bound of other names.
TEST(LoginThrottleTable, TheUsersCountsAtTheClientOutlastAFloodOfOtherNames)
{
    using std::chrono::milliseconds;
    const std::int64_t now = 1400000000;
    Base::TimeUtil::CTestClock clock(now);
    const std::string local = CLoginThrottle::kLocalAddress;
    const std::vector<std::string> owners{"admin", "viewer"};
    ASSERT_TRUE(Db()->Execute("DROP TABLE IF EXISTS LocalLoginFailure"));
    milliseconds retry(0);
    {
        CLoginThrottle before(milliseconds(500), milliseconds(8000));
        before.UseStore(SystemThrottleStore(), owners);
        for (int n = 0; n < 5; ++n) {
            clock.AdvanceMs(before.PendingDelay("admin", local).count());
            ASSERT_TRUE(before.TryBegin("admin", local, retry)) << n;
            before.Failed("admin", local);
        }
    }
    // Newer rows of made-up names, counting the most.
    ASSERT_TRUE(Db()->Execute("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 199999) "
                              "INSERT INTO LocalLoginFailure SELECT 'guess' || i, 64, ? FROM n",
                              Sqlite3DO::CSQLite3Params{now + 1}));
    clock.AdvanceSeconds(1);
    CLoginThrottle after(milliseconds(500), milliseconds(8000));
    after.UseStore(SystemThrottleStore(), owners);
    const milliseconds held = after.PendingDelay("admin", local);
    EXPECT_GT(held.count(), 0) << "the owner's count is kept";
    EXPECT_EQ(16384 + 1, dbtest::ScalarInt(Db(), "SELECT COUNT(*) FROM LocalLoginFailure"));
    EXPECT_EQ(1, dbtest::ScalarInt(Db(), "SELECT COUNT(*) FROM LocalLoginFailure WHERE Name = 'admin'"));
    // Failures of made-up names from everywhere fill the tables: the owner's count stays.
    for (int n = 0; n < 20000; ++n)
        after.Failed("flood" + std::to_string(n), "10.0." + std::to_string(n / 250) + "." + std::to_string(n % 250));
    EXPECT_LE(after.TableSizes().pairs, 16384u + owners.size());
    EXPECT_EQ(held, after.PendingDelay("admin", local));

    // A table made without its key: one row a name is read, the newest, and kept.
    ASSERT_TRUE(Db()->Execute("DROP TABLE LocalLoginFailure"));
    ASSERT_TRUE(Db()->Execute("CREATE TABLE LocalLoginFailure (Name TEXT, Failures INTEGER, FailedAt INTEGER)"));
    ASSERT_TRUE(Db()->Execute("INSERT INTO LocalLoginFailure VALUES ('viewer', 1, ?), ('viewer', 9, ?), "
                              "('viewer', 2, ?)",
                              Sqlite3DO::CSQLite3Params{now - 60, now, now - 30}));
    CLoginThrottle again(milliseconds(500), milliseconds(8000));
    again.UseStore(SystemThrottleStore(), owners);
    EXPECT_GT(again.PendingDelay("viewer", local).count(), 0) << "the newest row: nine failures, not one or two";
    EXPECT_EQ("viewer,9\n", dbtest::Rows(Db(), "SELECT Name, Failures FROM LocalLoginFailure"));
    clock.AdvanceMs(again.PendingDelay("viewer", local).count());
    ASSERT_TRUE(again.TryBegin("viewer", local, retry));
    again.Failed("viewer", local);
    EXPECT_EQ("viewer,10\n", dbtest::Rows(Db(), "SELECT Name, Failures FROM LocalLoginFailure"));
    ASSERT_TRUE(Db()->Execute("DROP TABLE LocalLoginFailure"));
}

// A count at the client the store refuses (a full volume, a read-only one,
// an I/O error) still counts for the run, and is stored with the next write
// the store takes: a restart after that gives no fresh tries.
TEST(LoginThrottleTable, ACountTheStoreRefusesCountsForTheRunAndIsStoredOnceItTakesWritesAgain)
{
    using std::chrono::milliseconds;
    Base::TimeUtil::CTestClock clock(1400000000);
    const std::string local = CLoginThrottle::kLocalAddress;
    for (const testsupport::Refusal& c : testsupport::StoreWriteRefusals()) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(Db()->Execute("DROP TABLE IF EXISTS LocalLoginFailure"));
        milliseconds retry(0);
        milliseconds held(0);
        {
            CLoginThrottle run(milliseconds(500), milliseconds(8000));
            run.UseStore(SystemThrottleStore(), {"admin"});
            ASSERT_TRUE(run.TryBegin("viewer", local, retry));
            run.Failed("viewer", local); // the table is there before the volume refuses
            Base::details::CLogCapture log;
            {
                testsupport::CRefusingVolume volume(dbtest::ProgramDirEnvironment::Dir(), c.fault, c.value);
                for (int n = 0; n < 5; ++n) {
                    clock.AdvanceMs(run.PendingDelay("admin", local).count());
                    ASSERT_TRUE(run.TryBegin("admin", local, retry)) << n;
                    run.Failed("admin", local);
                }
                held = run.PendingDelay("admin", local);
                EXPECT_EQ(milliseconds(2000), held) << "counted for the run";
                EXPECT_FALSE(run.TryBegin("admin", local, retry));
            }
            EXPECT_EQ(1, log.Count("The count of wrong passwords typed at the client could not be kept"));
            // The next write the store takes brings the count along.
            clock.AdvanceMs(run.PendingDelay("viewer", local).count());
            ASSERT_TRUE(run.TryBegin("viewer", local, retry));
            run.Failed("viewer", local);
            EXPECT_EQ(5, dbtest::ScalarInt(Db(), "SELECT Failures FROM LocalLoginFailure WHERE Name = 'admin'"));
        }
        CLoginThrottle next(milliseconds(500), milliseconds(8000));
        next.UseStore(SystemThrottleStore(), {"admin"});
        EXPECT_GT(next.PendingDelay("admin", local).count(), 0) << "no fresh tries after the restart";
    }
    ASSERT_TRUE(Db()->Execute("DROP TABLE LocalLoginFailure"));
}

namespace {

// Wrong passwords typed at the client for "admin", through the throttle the
// configuration loads, on the test's clock.
class CAdminAtTheClient
{
public:
    explicit CAdminAtTheClient(Base::TimeUtil::CTestClock& clock) : m_clock(clock) {}
    void Fail(int times)
    {
        for (int n = 0; n < times; ++n) {
            m_clock.AdvanceMs(m_throttle.PendingDelay("admin", kLocal).count());
            std::chrono::milliseconds retry(0);
            ASSERT_TRUE(m_throttle.TryBegin("admin", kLocal, retry)) << n;
            m_throttle.Failed("admin", kLocal);
        }
    }
    bool Held() const { return m_throttle.PendingDelay("admin", kLocal).count() > 0; }
    static std::string Stored()
    {
        return dbtest::Scalar(Db(), "SELECT Failures FROM LocalLoginFailure WHERE Name = 'admin'");
    }
    static bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

private:
    static constexpr const char* kLocal = CLoginThrottle::kLocalAddress;
    Base::TimeUtil::CTestClock& m_clock;
    CLoginThrottle& m_throttle = GetLoginThrottle();
};

} // namespace

// A count the store refuses waits in the file of the next start from the
// refusal on and as it is at the stop (the configuration's UnInit); the next
// start's load stores it first: no fresh
// tries after the restart, the file gone. Counts in the file that are not
// whole are set aside, never counted.
TEST(LoginThrottleTable, ACountTheStoreRefusesAtTheStopIsStoredByTheNextStart)
{
    Base::TimeUtil::CTestClock clock(1400000000);
    CAdminAtTheClient admin(clock);
    const std::string file = NextStartFile::Path();
    ASSERT_TRUE(Db()->Execute("DROP TABLE IF EXISTS LocalLoginFailure"));
    GetConfigManager()->Init();
    admin.Fail(1);
    ASSERT_EQ(admin.Stored(), "1");
    {
        testsupport::CRefusingVolume volume(dbtest::ProgramDirEnvironment::Dir(), ZUT_FAULT_FULL, 0);
        admin.Fail(4);
        EXPECT_TRUE(admin.Exists(file)) << "kept as it was refused: an end without a stop loses none";
        GetConfigManager()->UnInit();
    }
    EXPECT_EQ(admin.Stored(), "1");
    EXPECT_TRUE(admin.Exists(file));

    GetConfigManager()->Init();
    EXPECT_EQ(admin.Stored(), "5");
    EXPECT_TRUE(admin.Held()) << "no fresh tries after the restart";
    EXPECT_FALSE(admin.Exists(file));
    GetConfigManager()->UnInit();

    ASSERT_TRUE(NextStartFile::Keep(NextStartFile::LoginCounts, "not counts"));
    Base::details::CLogCapture log;
    GetConfigManager()->Init();
    EXPECT_EQ(log.Count("its counts of wrong passwords are not whole"), 1);
    EXPECT_EQ(admin.Stored(), "5");
    EXPECT_FALSE(admin.Exists(file));
    EXPECT_TRUE(admin.Exists(NextStartFile::SetAsidePath()));
    ::unlink(NextStartFile::SetAsidePath().c_str());
    GetConfigManager()->UnInit();
    ASSERT_TRUE(Db()->Execute("DROP TABLE LocalLoginFailure"));
}

// A count the store refused is written by the stop (the configuration's
// UnInit) on a volume that takes writes again, and no file is kept.
TEST(LoginThrottleTable, TheStopStoresACountTheStoreRefusedBefore)
{
    Base::TimeUtil::CTestClock clock(1400000000);
    CAdminAtTheClient admin(clock);
    ASSERT_TRUE(Db()->Execute("DROP TABLE IF EXISTS LocalLoginFailure"));
    GetConfigManager()->Init();
    admin.Fail(1);
    {
        testsupport::CRefusingVolume volume(dbtest::ProgramDirEnvironment::Dir(), ZUT_FAULT_FULL, 0);
        admin.Fail(1);
    }
    EXPECT_EQ(admin.Stored(), "1") << "the store refused the second";
    GetConfigManager()->UnInit();
    EXPECT_EQ(admin.Stored(), "2");
    EXPECT_FALSE(admin.Exists(NextStartFile::Path()));
    ASSERT_TRUE(Db()->Execute("DROP TABLE LocalLoginFailure"));
}
