// The device and matrix log searches against simulated devices: finds and
// their paging by record time, cycles and batches, the limit, failures,
// stops, the rows; and the plain steps below them (record reading, time
// fields). No find is left open after any case.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QTextDocument>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "VexNetSDK/VexSim.h"
#include "tests/support/ScopedTz.h"
#include "tests/ui/LocalLog/Search/SearchReceiver.h"
#include "ui/LocalLog/Search/DeviceLogSearch.h"
#include "ui/LocalLog/Search/MatrixLogSearchThread.h"
#include "ui/LocalLog/Search/RemoteLogSearchThread.h"

using namespace logsearch_test;
using OrkaGUIToolkit::CTreeViewItem;
using ::testing::ElementsAre;

namespace {

const char* const kAddr = "127.0.0.80";
const unsigned short kPort = 8000;

SdkTime Time(int y, int mo, int d, int h, int mi, int s)
{
    return SdkTime{uint32_t(y), uint32_t(mo), uint32_t(d), uint32_t(h), uint32_t(mi), uint32_t(s)};
}

// The i-th second from 2026-12-01 00:00:00 (up to 31 days).
SdkTime Second(int i) { return Time(2026, 12, 1 + i / 86400, i / 3600 % 24, i / 60 % 60, i % 60); }

VexSim::LogEntry Entry(const SdkTime& time, const std::string& info)
{
    VexSim::LogEntry e;
    e.time = time;
    e.major = 3;
    e.minor = 0x70;
    e.remoteUser = "admin";
    e.remoteHost = "10.0.0.9";
    e.info = info;
    return e;
}

enum class Kind
{
    Device,
    Matrix
};

std::string KindName(const ::testing::TestParamInfo<Kind>& info)
{
    return info.param == Kind::Device ? "Device" : "Matrix";
}

class DeviceLogSearchTest : public ::testing::TestWithParam<Kind>
{
protected:
    void SetUp() override
    {
        VexSim::Reset();
        ASSERT_TRUE(VEX_Init());
        ASSERT_TRUE(VexSim::AddDevice(Device()));
        Login();
    }
    void TearDown() override
    {
        m_receiver.reset();
        m_device.reset();
        m_matrix.reset();
        EXPECT_EQ(VexSim::OpenLogFindCount(), 0) << "a find was left open";
        VexSim::Reset();
    }

    static VexSim::Device Device()
    {
        VexSim::Device d;
        d.name = "Matrix";
        d.address = kAddr;
        d.port = kPort;
        d.password = "Sim.Pass1";
        d.channels = 16;
        d.matrix = true;
        return d;
    }
    // Replaces the device with one changed by `change`, and logs in again.
    template <class Change>
    void Configure(Change change)
    {
        VexSim::Device d = Device();
        change(d);
        ASSERT_TRUE(VexSim::AddDevice(d));
        Login();
    }
    void Login()
    {
        VEX_DEVICEINFO_V30 info{};
        m_login = VEX_Login_V30(kAddr, kPort, "admin", "Sim.Pass1", &info);
        ASSERT_GE(m_login, 0);
    }

    bool Matrix() const { return GetParam() == Kind::Matrix; }
    const char* OpenCall() const { return Matrix() ? "VEX_FindDVRLog_Matrix" : "VEX_FindDVRLog_V30"; }
    const char* NextCall() const { return Matrix() ? "VEX_FindNextLog_MATRIX" : "VEX_FindNextLog_V30"; }
    // Finds one search opens on an empty device: one per pass.
    int EmptyFinds() const { return Matrix() ? 1 : 2; }

    void Add(const VexSim::LogEntry& entry)
    {
        ASSERT_TRUE(Matrix() ? VexSim::AddMatrixLog(kAddr, kPort, entry) : VexSim::AddLog(kAddr, kPort, entry));
    }
    void AddSeconds(int count)
    {
        for (int i = 0; i < count; ++i)
            Add(Entry(Second(i), "r" + std::to_string(i)));
    }

    // Starts a search of December 2026 (or the given range) on the thread of
    // this case's kind, the one of the case's earlier searches if any.
    CSearchReceiver& Start(SdkTime start = Time(2026, 12, 1, 0, 0, 0), SdkTime end = Time(2026, 12, 31, 23, 59, 59),
                           int board = 255, const QString& device = "Matrix")
    {
        VexSim::ClearCallLog();
        m_receiver.reset();
        if (Matrix()) {
            if (!m_matrix)
                m_matrix = std::make_unique<CMatrixLogSearchThread>();
            m_receiver = std::make_unique<CSearchReceiver>(*m_matrix, &CMatrixLogSearchThread::SignalSetLogInfoToView,
                                                           &CMatrixLogSearchThread::SignalSetErrorInfoToView);
            MatrixLogSelector selector{};
            selector.bySlotNum = uint8_t(board);
            m_receiver->RecordIncomplete(*m_matrix);
            m_matrix->SetSearchCondition(m_login, &selector, &start, &end, device);
            selector.bySlotNum = 77; // the thread keeps its own copies
            start = end = SdkTime{};
            EXPECT_TRUE(m_matrix->StartSearch());
        } else {
            if (!m_device)
                m_device = std::make_unique<CRemoteLogSearchThread>();
            m_receiver = std::make_unique<CSearchReceiver>(*m_device, &CRemoteLogSearchThread::SignalSetLogInfoToView,
                                                           &CRemoteLogSearchThread::SignalSetErrorInfoToView);
            m_receiver->RecordIncomplete(*m_device);
            m_device->SetSearchCondition(m_login, &start, &end, device);
            start = end = SdkTime{};
            EXPECT_TRUE(m_device->StartSearch());
        }
        m_receiver->Record({0, 7});
        return *m_receiver;
    }
    CSearchReceiver& Run(SdkTime start = Time(2026, 12, 1, 0, 0, 0), SdkTime end = Time(2026, 12, 31, 23, 59, 59),
                         int board = 255, const QString& device = "Matrix")
    {
        CSearchReceiver& receiver = Start(start, end, board, device);
        EXPECT_TRUE(receiver.WaitOver());
        Wait();
        return receiver;
    }
    void Stop() { Matrix() ? m_matrix->StopSearch() : m_device->StopSearch(); }
    void Wait() { Matrix() ? m_matrix->wait() : m_device->wait(); }
    bool StartAgain() { return Matrix() ? m_matrix->StartSearch() : m_device->StartSearch(); }

    // The descriptions received, in order.
    std::vector<QString> Descriptions() const { return m_receiver->texts[1]; }

    int m_login = -1;
    std::unique_ptr<CRemoteLogSearchThread> m_device;
    std::unique_ptr<CMatrixLogSearchThread> m_matrix;
    std::unique_ptr<CSearchReceiver> m_receiver;
};

INSTANTIATE_TEST_SUITE_P(Kinds, DeviceLogSearchTest, ::testing::Values(Kind::Device, Kind::Matrix), KindName);

TEST_P(DeviceLogSearchTest, NoLogMeansOneFindPerPassAndNothingFound)
{
    CSearchReceiver& receiver = Run();
    EXPECT_THAT(receiver.events, ElementsAre("error 1", "over"));
    EXPECT_EQ(VexSim::CallCount(OpenCall()), EmptyFinds());
}

TEST_P(DeviceLogSearchTest, CyclesAreHandedOverInBatches)
{
    struct Case
    {
        int records;
        int perFind;
        std::vector<Batch> batches;
    };
    const Case cases[] = {
        {3000, 0, {{3000, 3000, 3000}}},
        {12000, 0, {{5000, 5000, 12000}, {5000, 10000, 12000}, {2000, 12000, 12000}}},
        // Two finds a cycle; each later find starts at the latest record's
        // second and brings that record again, which is dropped.
        {2500, 1000, {{1999, 1999, 1999}, {501, 501, 501}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.records);
        SetUp();
        Configure([&](VexSim::Device& d) { d.logsFindLimit = c.perFind; });
        AddSeconds(c.records);
        CSearchReceiver& receiver = Run();
        EXPECT_EQ(receiver.batches, c.batches);
        EXPECT_EQ(receiver.errors.size(), 0u);
        EXPECT_EQ(receiver.events.back(), "over");
        const std::vector<QString> got = Descriptions();
        ASSERT_EQ(got.size(), std::size_t(c.records));
        for (int i = 0; i < c.records; ++i)
            ASSERT_EQ(got[std::size_t(i)], "r" + QString::number(i));
        TearDown();
    }
}

// A device that sends a find's records 1,000 a page goes on to its last
// record: 2,500 records of one second are all listed.
TEST_P(DeviceLogSearchTest, EveryRecordOfACrowdedSecondIsListed)
{
    Configure([](VexSim::Device& d) { d.logsPerFind = 1000; });
    for (int k = 0; k < 2500; ++k)
        Add(Entry(Second(0), "r" + std::to_string(k)));
    CSearchReceiver& receiver = Run();
    const std::vector<QString> got = Descriptions();
    EXPECT_EQ(got.size(), 2500u);
    EXPECT_EQ(std::set<QString>(got.begin(), got.end()).size(), 2500u);
    EXPECT_TRUE(receiver.errors.empty());
}

TEST_P(DeviceLogSearchTest, RecordsOutOfOrderComeInTimeOrder)
{
    Configure([](VexSim::Device& d) { d.logsInAddedOrder = true; });
    for (int i : {5, 1, 4, 0, 3, 2})
        Add(Entry(Second(i * 60), "r" + std::to_string(i)));
    Run();
    EXPECT_THAT(Descriptions(), ElementsAre("r0", "r1", "r2", "r3", "r4", "r5"));
}

TEST_P(DeviceLogSearchTest, FindLimitInsideASecondLosesNoRecord)
{
    // Seven records a second, ten a find: every find ends inside a second.
    Configure([](VexSim::Device& d) { d.logsFindLimit = 10; });
    for (int s = 0; s < 6; ++s)
        for (int k = 0; k < 7; ++k)
            Add(Entry(Second(s), "r" + std::to_string(s) + "." + std::to_string(k)));
    Run();
    const std::vector<QString> got = Descriptions();
    EXPECT_EQ(got.size(), 42u);
    EXPECT_EQ(std::set<QString>(got.begin(), got.end()).size(), 42u);
    EXPECT_TRUE(std::is_sorted(m_receiver->texts[0].begin(), m_receiver->texts[0].end()));
    EXPECT_TRUE(m_receiver->incomplete.isEmpty()) << "every find got past its second";
}

TEST_P(DeviceLogSearchTest, EqualRecordsOfASecondCountOnce)
{
    // Three byte-equal records of one second: the second find returns the two
    // already gathered again and the third for the first time.
    Configure([](VexSim::Device& d) { d.logsFindLimit = 3; });
    Add(Entry(Second(0), "x"));
    for (int k = 0; k < 3; ++k)
        Add(Entry(Second(1), "same"));
    Add(Entry(Second(2), "y"));
    Run();
    EXPECT_THAT(Descriptions(), ElementsAre("x", "same", "same", "same", "y"));
}

// A device that gives at most a number of records a find cannot hand out
// the rest of a second holding more: the search lists what it gives of that
// second and every record after it, and names the second, after the last
// batch and before the end, also when nothing comes after it and nothing
// before it.
TEST_P(DeviceLogSearchTest, SecondWithMoreRecordsThanAFindStillLetsLaterSecondsCome)
{
    struct Case
    {
        int limit;
        int before; // records of the second before
        int crowded;
        int later;
    };
    const Case cases[] = {
        {1000, 1, 2500, 3}, {10, 1, 15, 3}, {10, 1, 15, 0},     {10, 0, 15, 0},
        {10, 0, 25, 0},     {10, 0, 15, 3}, {1000, 0, 2500, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.limit) + " a find, " + std::to_string(c.before) + " before, " +
                     std::to_string(c.crowded) + " in one second, " + std::to_string(c.later) + " later");
        SetUp();
        Configure([&](VexSim::Device& d) { d.logsFindLimit = c.limit; });
        for (int k = 0; k < c.before; ++k)
            Add(Entry(Time(2026, 11, 30, 23, 59, 59), "before"));
        for (int k = 0; k < c.crowded; ++k)
            Add(Entry(Second(0), "a" + std::to_string(k)));
        for (int s = 1; s <= c.later; ++s)
            Add(Entry(Second(s), "b" + std::to_string(s)));
        CSearchReceiver& receiver = Run(Time(2026, 11, 30, 23, 59, 59));
        const std::vector<QString> got = Descriptions();
        // before, what a find holds of the second, later
        ASSERT_EQ(got.size(), std::size_t(c.before + c.limit + c.later));
        EXPECT_EQ(std::count(got.begin(), got.end(), "before"), c.before);
        std::vector<QString> later;
        for (int s = 1; s <= c.later; ++s)
            later.push_back("b" + QString::number(s));
        EXPECT_EQ(std::vector<QString>(got.end() - c.later, got.end()), later);
        EXPECT_THAT(receiver.incomplete, ElementsAre("2026-12-01 00:00:00"));
        EXPECT_THAT(std::vector<std::string>(receiver.events.end() - 2, receiver.events.end()),
                    ElementsAre("incomplete", "over"));
        EXPECT_TRUE(receiver.errors.empty());
        TearDown();
    }
}

// A second is named only when the find that could not get past it may have
// stopped at the device's limit. A device seen to give more at once (in the
// search, or in a find over its whole log) lacks nothing of it; a whole
// number of the pages it sends is no sign of a limit.
TEST_P(DeviceLogSearchTest, OnlyAFullFindNamesItsSecond)
{
    struct Case
    {
        const char* what;
        int limit;
        int perPage;
        int before; // records of the second before
        int crowded;
        int outside; // records of a day before the range
        bool named;
    };
    const Case cases[] = {
        {"none", 0, 0, 0, 0, 0, false},
        {"one record", 0, 0, 0, 1, 0, false},
        {"two records of one second", 0, 0, 0, 2, 0, false},
        {"one record, sent in pages", 0, 1000, 0, 1, 0, false},
        {"5 records, then 2000 in the last second, pages of 1000", 0, 1000, 5, 2000, 0, false},
        {"2500 records of one second, pages of 1000, older ones outside the range", 0, 1000, 0, 2500, 1, false},
        // All a device holds, in one second: as a device that stops there would give it.
        {"2500 records of one second, all the device holds", 0, 1000, 0, 2500, 0, true},
        {"a record before, 15 in the second, 10 a find", 10, 0, 1, 15, 0, true},
        {"15 records of one second, 10 a find in pages of 5", 10, 5, 0, 15, 0, true},
        {"15 records of one second, 10 a find, older ones outside the range", 10, 0, 0, 15, 30, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        Configure([&](VexSim::Device& d) {
            d.logsFindLimit = c.limit;
            d.logsPerFind = c.perPage;
        });
        for (int k = 0; k < c.outside; ++k)
            Add(Entry(Time(2026, 11, 29, 12, 0, k % 60), "outside"));
        for (int k = 0; k < c.before; ++k)
            Add(Entry(Time(2026, 11, 30, 23, 59, 59), "before"));
        for (int k = 0; k < c.crowded; ++k)
            Add(Entry(Time(2026, 12, 1, 8, 0, 0), "a" + std::to_string(k)));
        CSearchReceiver& receiver = Run(Time(2026, 11, 30, 23, 59, 59));
        EXPECT_EQ(Descriptions().size(),
                  std::size_t(c.before + (c.limit > 0 ? std::min(c.limit, c.crowded) : c.crowded)));
        if (c.named) {
            EXPECT_THAT(receiver.incomplete, ElementsAre("2026-12-01 08:00:00"));
        } else {
            EXPECT_TRUE(receiver.incomplete.isEmpty()) << receiver.incomplete.join(", ").toStdString();
        }
        TearDown();
    }
}

// What a device's finds have shown is kept for it while the thread (the
// page's, which lives as long as the client) does: a limit of 5 proven in
// one search names a second of 7 records in a later one, which alone shows
// no limit; another device learns nothing from it; a larger find undoes it.
TEST_P(DeviceLogSearchTest, ALimitLearntIsKeptForItsDevice)
{
    Configure([](VexSim::Device& d) { d.logsFindLimit = 5; });
    Add(Entry(Time(2026, 12, 1, 0, 0, 0), "before"));
    for (int k = 0; k < 7; ++k)
        Add(Entry(Time(2026, 12, 1, 0, 0, 1), "a" + std::to_string(k)));
    Add(Entry(Time(2026, 12, 1, 0, 0, 2), "later"));
    for (int k = 0; k < 7; ++k)
        Add(Entry(Time(2026, 12, 2, 8, 0, 0), "b" + std::to_string(k)));
    struct Search
    {
        int day;
        const char* device;
        QStringList named;
    };
    const Search searches[] = {{1, "A", {"2026-12-01 00:00:01"}},
                               {2, "A", {"2026-12-02 08:00:00"}},
                               {2, "B", {}},
                               {2, "A", {"2026-12-02 08:00:00"}}};
    for (const Search& s : searches) {
        SCOPED_TRACE(std::to_string(s.day) + s.device);
        CSearchReceiver& receiver =
            Run(Time(2026, 12, s.day, 0, 0, 0), Time(2026, 12, s.day, 23, 59, 59), 255, s.device);
        EXPECT_EQ(receiver.incomplete, s.named);
        EXPECT_EQ(Descriptions().size(), s.day == 1 ? 7u : 5u);
    }

    // Its limit lifted, the device gives more at once: the old limit no
    // longer holds, and 20 records of one second, with an older one outside
    // the range, lack nothing.
    Configure([](VexSim::Device& d) { d.logsFindLimit = 0; });
    Add(Entry(Time(2026, 11, 1, 0, 0, 0), "outside"));
    for (int k = 0; k < 20; ++k)
        Add(Entry(Time(2026, 12, 3, 8, 0, 0), "c" + std::to_string(k)));
    CSearchReceiver& receiver = Run(Time(2026, 12, 3, 0, 0, 0), Time(2026, 12, 3, 23, 59, 59), 255, "A");
    EXPECT_EQ(Descriptions().size(), 20u);
    EXPECT_TRUE(receiver.incomplete.isEmpty()) << receiver.incomplete.join(", ").toStdString();
}

TEST_P(DeviceLogSearchTest, BusyAnswersAreAskedAgain)
{
    Configure([](VexSim::Device& d) { d.busyPollsPerFind = 4; });
    AddSeconds(5);
    Run();
    EXPECT_EQ(Descriptions().size(), 5u);
    EXPECT_GE(VexSim::CallCount(NextCall()), 4 + 5);
}

TEST_P(DeviceLogSearchTest, FailedFindsEndTheirStepAndAreClosed)
{
    AddSeconds(3);
    VexSim::LogEntry smart = Entry(Second(10), "smart");
    smart.smart = true;
    Add(smart);
    for (const char* failing : {OpenCall(), NextCall()}) {
        SCOPED_TRACE(failing);
        // The first find cannot be opened, or its first record breaks it (an
        // unknown status): that step brings nothing, which ends the pass.
        VexSim::FailNext(failing, 1, VEX_NETWORK_FAIL_CONNECT);
        CSearchReceiver& receiver = Run();
        if (Matrix()) {
            EXPECT_THAT(receiver.events, ElementsAre("error 1", "over"));
        } else {
            EXPECT_THAT(Descriptions(), ElementsAre("smart")) << "the second pass goes on";
        }
        EXPECT_EQ(VexSim::OpenLogFindCount(), 0);
    }
}

TEST_P(DeviceLogSearchTest, LimitOfRecords)
{
    for (int records : {90000, 90001}) {
        SCOPED_TRACE(records);
        SetUp();
        AddSeconds(records);
        CSearchReceiver& receiver = Run();
        std::vector<Batch> batches;
        for (int handed = 0; handed < records; handed += 5000)
            batches.push_back(Batch{std::min(5000, records - handed), std::min(handed + 5000, records), records});
        EXPECT_EQ(receiver.batches, batches) << "the last cycle is handed over whole";
        if (records == 90000) {
            EXPECT_EQ(receiver.events.back(), "over");
        } else {
            EXPECT_THAT(std::vector<std::string>(receiver.events.end() - 3, receiver.events.end()),
                        ElementsAre("batch", "error 3", "over"));
        }
        TearDown();
    }
}

TEST_P(DeviceLogSearchTest, RowsShowTheRecordFields)
{
    struct Case
    {
        unsigned int channel;
        const char* text;
    };
    const Case channels[] = {{0, ""}, {9, "Channel 09"}, {128, "Channel 128"}};
    for (int i = 0; i < 3; ++i) {
        VexSim::LogEntry e = Entry(Second(i), i == 0 ? "<b>bold</b>\nline 2\nline 3" : "plain");
        e.major = 2;
        e.minor = 0x27;
        e.channel = channels[i].channel;
        e.localUser = std::string(16, 'L');
        e.remoteUser = "remote";
        Add(e);
    }
    CSearchReceiver& receiver = Start();
    receiver.keepRows = true;
    ASSERT_TRUE(receiver.WaitOver());
    ASSERT_EQ(receiver.kept.size(), 3u);
    const CTreeViewItem& row = *receiver.kept[0];
    EXPECT_EQ(row.ColumnCount(), 8);
    const std::vector<QString> texts{row.Text(0), row.Text(1), row.Text(2), row.Text(3),
                                     row.Text(4), row.Text(5), row.Text(6), row.Text(7)};
    EXPECT_THAT(texts, ElementsAre("2026-12-01 00:00:00", "Exception", "Network Broken", "remote", QString(16, 'L'),
                                   "10.0.0.9", "", "<b>bold</b> line 2 line 3"));
    // The tool tip shows the description as it is: its markup as text, its lines kept.
    QTextDocument shown;
    shown.setHtml(row.data(7, Qt::ToolTipRole).toString());
    EXPECT_EQ(shown.toPlainText(), "<b>bold</b>\nline 2\nline 3");
    EXPECT_EQ(receiver.kept[1]->data(7, Qt::ToolTipRole).toString(), "plain");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(receiver.kept[std::size_t(i)]->Text(6), channels[i].text);
    for (int role : {int(LogTypeRole), int(PixmapRole), int(ObjectIdRole)})
        for (int c = 0; c < 8; ++c)
            EXPECT_FALSE(row.data(c, role).isValid());
}

TEST_P(DeviceLogSearchTest, RepeatedDaylightSavingHourReturnsEachRecordOnce)
{
    // A device one hour east of UTC with summer time writes its clock's
    // fields: 02:00 to 02:59 of 29 October 2023 come twice. One record a find,
    // so every record's second is searched again and then the next one.
    const testsupport::CScopedTz zone("CET-1CEST,M3.5.0,M10.5.0/3");
    Configure([](VexSim::Device& d) { d.logsFindLimit = 1; });
    std::vector<std::string> records;
    for (int minute = 60; minute <= 240; minute += 5) {
        records.push_back("first " + std::to_string(minute));
        Add(Entry(Time(2023, 10, 29, minute / 60, minute % 60, 0), records.back()));
        if (minute / 60 == 2) {
            records.push_back("again " + std::to_string(minute));
            Add(Entry(Time(2023, 10, 29, 2, minute % 60, 30), records.back()));
        }
    }
    records.push_back("last second of the hour");
    Add(Entry(Time(2023, 10, 29, 2, 59, 59), records.back()));
    CSearchReceiver& receiver = Run(Time(2023, 10, 29, 0, 0, 0), Time(2023, 10, 29, 23, 59, 59));
    const std::vector<QString> got = Descriptions();
    EXPECT_EQ(got.size(), records.size());
    EXPECT_EQ(std::set<QString>(got.begin(), got.end()).size(), records.size());
    EXPECT_TRUE(receiver.errors.empty());
}

TEST_P(DeviceLogSearchTest, StopWhileABatchWaits)
{
    AddSeconds(12000);
    CSearchReceiver& receiver = Start();
    receiver.onBatch = [this] { Stop(); };
    ASSERT_TRUE(receiver.WaitOver());
    Wait();
    EXPECT_THAT(receiver.events, ElementsAre("batch", "error 4", "over")) << "the rows handed over stay, cancelled";
    // The first pass found everything in one find and one follow-up; the
    // device search's second pass opens a find and closes it at once.
    const int opens = VexSim::CallCount(OpenCall());
    EXPECT_EQ(opens, Matrix() ? 3 : 4);
    EXPECT_FALSE(Matrix() && VexSim::CallCount("VEX_FindDVRLog_V30") > 0);

    // A later search starts afresh.
    m_receiver->onBatch = nullptr;
    m_receiver->events.clear();
    m_receiver->overs = 0;
    ASSERT_TRUE(StartAgain());
    ASSERT_TRUE(m_receiver->WaitOver());
    EXPECT_EQ(std::count(m_receiver->events.begin(), m_receiver->events.end(), "batch"), 3);
}

TEST_P(DeviceLogSearchTest, StopWhileAFindIsRead)
{
    // Each find answers "busy" for about a second; the stop comes while the
    // second find is read.
    Configure([](VexSim::Device& d) {
        d.logsFindLimit = 5;
        d.busyPollsPerFind = 200;
    });
    AddSeconds(20);
    CSearchReceiver& receiver = Start();
    ASSERT_TRUE(receiver.WaitFor([this] { return VexSim::CallCount(OpenCall()) >= 2; }));
    Stop();
    ASSERT_TRUE(receiver.WaitOver());
    Wait();
    EXPECT_THAT(receiver.events, ElementsAre("error 4", "over")) << "no batch after the stop, and no \"no result\"";
    EXPECT_LE(VexSim::CallCount(OpenCall()), 3);
}

// A device that gives everything at once, 2,000 records in one second and
// one on another day: left alone, the find over its whole log shows the
// second complete. A stop before that find or while it is read proves
// nothing cut: no second is named, and the search says it was stopped.
TEST_P(DeviceLogSearchTest, AStopAtTheWholeLogCheckNamesNothing)
{
    enum class When
    {
        Never,
        AtTheLastBatch,
        WhileTheWholeLogIsRead
    };
    for (When when : {When::Never, When::AtTheLastBatch, When::WhileTheWholeLogIsRead}) {
        SCOPED_TRACE(int(when));
        SetUp();
        // Each find answers "busy" for a second or more: long enough to stop the whole log's find as it is read.
        Configure([&](VexSim::Device& d) { d.busyPollsPerFind = when == When::WhileTheWholeLogIsRead ? 200 : 0; });
        Add(Entry(Time(2026, 11, 2, 9, 0, 0), "another day"));
        for (int k = 0; k < 2000; ++k)
            Add(Entry(Second(0), "a" + std::to_string(k)));
        CSearchReceiver& receiver = Start();
        if (when == When::AtTheLastBatch)
            receiver.onBatch = [this] { Stop(); };
        if (when == When::WhileTheWholeLogIsRead) {
            // The pass's three finds, then the one over the whole log.
            ASSERT_TRUE(receiver.WaitFor([this] { return VexSim::CallCount(OpenCall()) >= 4; }));
            Stop();
        }
        ASSERT_TRUE(receiver.WaitOver());
        Wait();
        EXPECT_EQ(Descriptions().size(), 2000u);
        EXPECT_TRUE(receiver.incomplete.isEmpty()) << receiver.incomplete.join(", ").toStdString();
        if (when == When::Never) {
            EXPECT_THAT(receiver.events, ElementsAre("batch", "over"));
        } else {
            EXPECT_THAT(receiver.events, ElementsAre("batch", "error 4", "over"));
        }
        TearDown();
    }
}

TEST_P(DeviceLogSearchTest, DestroyingARunningThreadDoesNotHang)
{
    AddSeconds(12000);
    for (bool waiting : {true, false}) {
        CSearchReceiver& receiver = Start();
        receiver.onBatch = [] {}; // never takes the batch
        if (waiting) {
            ASSERT_TRUE(receiver.WaitFor([&] { return !receiver.batches.empty(); }));
        } else {
            EXPECT_FALSE(StartAgain()) << "one search at a time";
        }
        m_device.reset();
        m_matrix.reset();
        QCoreApplication::processEvents();
        EXPECT_EQ(VexSim::OpenLogFindCount(), 0);
    }
}

// A find with no buffer to read a record into stops the search: short
// memory, not a day without records.
TEST(DeviceLogSearchMemoryTest, NoRecordBufferSaysMemoryIsShort)
{
    class CNoBufferFinder : public ILogFinder
    {
    public:
        int Open(const SdkTime&, const SdkTime&) override { return 1; }
        int Next(int, DeviceLogEntry&) override { return VEX_NOMOREFILE; }
        void Close(int) override { ++closed; }
        bool HasBuffer() const override { return false; }
        int closed = 0;
    } finder;
    CBatchHandOver handOver;
    handOver.Start();
    std::vector<ErrorMsg::Type> errors;
    DeviceFindSizes sizes;
    RunDeviceLogSearch({&finder}, Time(2026, 12, 1, 0, 0, 0), Time(2026, 12, 1, 23, 59, 59), true, sizes,
                       DeviceLogSearchThreadCalls{
                           handOver, "CRemoteLogSearchThread",
                           [](const QList<OrkaGUIToolkit::CTreeViewItem*>&, int, int) { ADD_FAILURE() << "a batch"; },
                           [](const QStringList&) { ADD_FAILURE() << "seconds named"; },
                           [&](ErrorMsg::Type error) { errors.push_back(error); }});
    EXPECT_THAT(errors, ElementsAre(ErrorMsg::MemoryShort));
    EXPECT_EQ(finder.closed, 1);
}

TEST(MatrixLogSearchTest, SelectorChoosesTheBoardAndDescriptionsStartAtByte287)
{
    VexSim::Reset();
    ASSERT_TRUE(VEX_Init());
    VexSim::Device d;
    d.address = kAddr;
    d.port = kPort;
    d.password = "Sim.Pass1";
    d.matrix = true;
    ASSERT_TRUE(VexSim::AddDevice(d));
    for (int i = 0; i < 6; ++i) {
        VexSim::LogEntry e = Entry(Second(i), "board " + std::to_string(i % 3) + " #" + std::to_string(i));
        e.board = i % 3;
        ASSERT_TRUE(VexSim::AddMatrixLog(kAddr, kPort, e));
    }
    VEX_DEVICEINFO_V30 info{};
    const int login = VEX_Login_V30(kAddr, kPort, "admin", "Sim.Pass1", &info);
    for (int board : {255, 2}) {
        CMatrixLogSearchThread thread;
        CSearchReceiver receiver(thread, &CMatrixLogSearchThread::SignalSetLogInfoToView,
                                 &CMatrixLogSearchThread::SignalSetErrorInfoToView);
        receiver.Record({7});
        MatrixLogSelector selector{};
        selector.bySlotNum = uint8_t(board);
        const SdkTime start = Time(2026, 12, 1, 0, 0, 0), end = Time(2026, 12, 2, 0, 0, 0);
        thread.SetSearchCondition(login, &selector, &start, &end, "Matrix");
        ASSERT_TRUE(thread.StartSearch());
        ASSERT_TRUE(receiver.WaitOver());
        if (board == 255) {
            EXPECT_EQ(receiver.texts[0].size(), 6u);
        } else {
            EXPECT_THAT(receiver.texts[0], ElementsAre("board 2 #2", "board 2 #5"));
        }
    }
    EXPECT_EQ(VexSim::OpenLogFindCount(), 0);
    VexSim::Reset();
}

// ---------------------------------------------------------------- plain steps

TEST(DeviceLogRecordTest, FieldsAreReadWithinTheirBounds)
{
    // Records without a single zero byte: nothing may be read past a field.
    auto device = std::make_unique<DeviceLogRecord>();
    std::memset(device.get(), 'x', sizeof(DeviceLogRecord));
    device->strLogTime = Time(2026, 1, 2, 3, 4, 5);
    device->dwMajorType = 4;
    device->dwMinorType = 0xa3;
    device->dwChannel = 7;
    std::memcpy(device->sPanelUser, "0123456789ABCDEF", 16);
    const DeviceLogEntry entry = ReadDeviceLogRecord(*device);
    EXPECT_EQ(entry.remoteHost, std::string(148, 'x'));
    EXPECT_EQ(entry.description, std::string(12072 - 232, 'x'));
    EXPECT_EQ(SdkName16ToQString(entry.localOperator.data()), "0123456789ABCDEF");
    EXPECT_EQ(SdkName16ToQString(entry.remoteOperator.data()), QString(16, 'x'));
    std::unique_ptr<CTreeViewItem> row(BuildDeviceLogRow(entry, "CRemoteLogSearchThread"));
    EXPECT_THAT((std::vector<QString>{row->Text(0), row->Text(1), row->Text(2), row->Text(4), row->Text(6)}),
                ElementsAre("2026-01-02 03:04:05", "Information", "Start Recording", "0123456789ABCDEF", "Channel 07"));

    // The matrix form: bytes 232 to 286 belong to no field.
    auto matrix = std::make_unique<MatrixLogRecord>();
    std::memset(matrix.get(), 0, sizeof(MatrixLogRecord));
    auto* bytes = reinterpret_cast<char*>(matrix.get());
    std::memset(bytes + 232, 'R', 287 - 232);
    std::strcpy(bytes + 287, "matrix text");
    EXPECT_EQ(ReadDeviceLogRecord(*matrix).description, "matrix text");
    std::memset(bytes + 287, 'y', sizeof(MatrixLogRecord) - 287);
    EXPECT_EQ(ReadDeviceLogRecord(*matrix).description, std::string(12072 - 287, 'y'));
}

TEST(DeviceLogRecordTest, SecondsStepThroughTheCalendar)
{
    struct Case
    {
        SdkTime from;
        SdkTime next;
    };
    const Case cases[] = {
        {Time(2024, 2, 28, 23, 59, 59), Time(2024, 2, 29, 0, 0, 0)},
        {Time(2024, 2, 29, 23, 59, 59), Time(2024, 3, 1, 0, 0, 0)},
        {Time(2023, 2, 28, 23, 59, 59), Time(2023, 3, 1, 0, 0, 0)},
        {Time(1900, 2, 28, 23, 59, 59), Time(1900, 3, 1, 0, 0, 0)},
        {Time(2000, 2, 28, 23, 59, 59), Time(2000, 2, 29, 0, 0, 0)},
        {Time(2023, 4, 30, 23, 59, 59), Time(2023, 5, 1, 0, 0, 0)},
        {Time(2023, 12, 31, 23, 59, 59), Time(2024, 1, 1, 0, 0, 0)},
        {Time(2023, 10, 29, 2, 59, 59), Time(2023, 10, 29, 3, 0, 0)},
        {Time(2023, 1, 1, 10, 20, 30), Time(2023, 1, 1, 10, 20, 31)},
        {Time(2023, 1, 1, 10, 20, 75), Time(2023, 1, 1, 10, 21, 0)}, // fields out of range still move on
        {Time(2023, 13, 40, 23, 59, 59), Time(2024, 1, 1, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        const SdkTime next = NextSdkSecond(c.from);
        EXPECT_TRUE(SdkTimeEqual(next, c.next)) << c.from.dwYear << "-" << c.from.dwMonth << "-" << c.from.dwDay;
        EXPECT_TRUE(SdkTimeLess(c.from, next));
    }
}

TEST(DeviceLogRecordTest, TimesToAndFromTheLocalCalendar)
{
    const testsupport::CScopedTz zone("XYZ-1");
    EXPECT_TRUE(SdkTimeEqual(TimeTToSdkTime(-1), SdkTime{}));
    EXPECT_TRUE(SdkTimeEqual(TimeTToSdkTime(0), Time(1970, 1, 1, 1, 0, 0)));
    const SdkTime t = Time(2024, 3, 1, 12, 30, 15);
    EXPECT_TRUE(SdkTimeEqual(TimeTToSdkTime(SdkTimeToTimeT(t)), t));
    EXPECT_EQ(SdkTimeToTimeT(Time(1970, 1, 1, 1, 0, 0)), 0);
}

} // namespace
