// The log search page's table over 1,000,000 Local rows (the rows of
// LogSearchBench): for every 2000-row page of a month's client search, the
// keyed fetch and the table fill (the records handed to the table's model,
// which keeps its own 12-byte rows of them, page label updated) end to end,
// beside raw SQLite's page of the same rows (the store's statements, each row
// read into the store's record as its fetch reads it; refilled in place, and
// once more with plain code keeping what the table's model keeps of each
// row) and the store's keyed fetch alone, the four in turn page by page; the
// longest stall of the GUI thread's event loop during a 90000-row search
// whose batches go to the real table; a page change, a sort, a backup's
// copy (the GUI thread's part) and a keyword filter over its 90000 rows
// beside the same work on plain rows (a QStandardItemModel behind a
// QSortFilterProxyModel). The machine's load stands beside each figure.
//
//   LogSearchPageBench [rows]     (default 1000000; offscreen without a display)

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <sys/mman.h>

#include <QApplication>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>

#include "Base/TimeUtil.h"
#include "LogStoreFill.h"
#include "OrkaGUIToolkit/PagedViews.h"
#include "bench/common/ProcessStats.h"
#include "bench/common/RawLogPage.h"
#include "bench/common/StallMeter.h"
#include "bench/common/Timing.h"
#include "logical/Local/LocalLog.h"
#include "ui/LocalLog/Search/ClientLogModel.h"
#include "ui/LocalLog/Search/LogSearchData.h"
#include "ui/LocalLog/LogWriteThread.h"
#include "ui/LocalLog/Search/LogSearchThread.h"
#include "ui/LocalLog/Widgets/LogDisplayCtrl.h"

using namespace orka6300;
using BenchCommon::Clock;
using BenchCommon::Mean;
using BenchCommon::Median;
using BenchCommon::MsSince;

namespace {

double Percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[std::min(values.size() - 1, std::size_t(p * double(values.size())))];
}

void Report(const char* what, const std::vector<double>& ms)
{
    std::printf("  %-44s median %7.2f ms, 95th %7.2f ms, max %7.2f ms over %zu (load %.2f)\n", what, Median(ms),
                Percentile(ms, 0.95), ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end()), ms.size(),
                BenchCommon::LoadAverage());
}

// The batch's list of the records' kind.
std::vector<CAlarmLogRecord>& BatchRecords(ClientLogBatch& batch, const std::vector<CAlarmLogRecord>&)
{
    return batch.alarms;
}
std::vector<COperationLogRecord>& BatchRecords(ClientLogBatch& batch, const std::vector<COperationLogRecord>&)
{
    return batch.operations;
}
std::vector<CSystemLogRecord>& BatchRecords(ClientLogBatch& batch, const std::vector<CSystemLogRecord>&)
{
    return batch.systems;
}

// Thread CPU microseconds of the first write to a 4 KB page of fresh
// memory: what keeping rows costs beyond writing them (40 us in some
// virtual machines, under 1 us on most).
double FirstTouchMicros()
{
    constexpr std::size_t kBytes = 16 << 20, kPage = 4096;
    void* memory = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return 0;
    const double start = BenchCommon::ThreadCpuSeconds();
    for (std::size_t at = 0; at < kBytes; at += kPage)
        static_cast<volatile char*>(memory)[at] = 1;
    const double micros = 1e6 * (BenchCommon::ThreadCpuSeconds() - start) / double(kBytes / kPage);
    munmap(memory, kBytes);
    return micros;
}

// What the table's model keeps of the rows, kept by plain code: 12 bytes a
// row (its time after the first row's, the number of its names, where its
// files are) in blocks that never move, each text and each set of names
// (the texts' numbers and the row's codes) once, a run of the same names
// without a look-up.
class CPlainKeptRows
{
public:
    void Keep(const CAlarmLogRecord& r)
    {
        Add(r.OccurTime, -1, -1,
            {Text(r.UserName, 0), Text(r.DeviceName, 1), Text(r.GroupName, 2), Text(r.ElementName, 3),
             Text(r.Comment, 4), r.ElementID, r.DeviceCategory, r.ElementType, r.LogType, 0});
    }
    void Keep(const COperationLogRecord& r)
    {
        Add(r.OccurTime, r.VideoFileID, r.PictureFileID,
            {Text(r.UserName, 0), Text(r.DeviceName, 1), Text(r.GroupName, 2), Text(r.ElementName, 3), 0, r.ElementID,
             r.DeviceCategory, r.ElementType, r.LogType, 1});
    }
    void Keep(const CSystemLogRecord& r)
    {
        Add(r.OccurTime, -1, -1, {Text(r.UserName, 0), 0, 0, 0, 0, -1, -1, -1, r.LogType, 2});
    }
    std::size_t Rows() const { return m_count; }

private:
    struct Row
    {
        std::int32_t time;
        std::uint32_t names;
        std::int32_t files;
    };
    // The texts' numbers, then the object's number and the codes.
    using Names = std::array<std::int32_t, 10>;
    struct NamesHash
    {
        std::size_t operator()(const Names& names) const
        {
            return std::hash<std::string_view>()(
                std::string_view(reinterpret_cast<const char*>(names.data()), sizeof(std::int32_t) * names.size()));
        }
    };
    static constexpr std::size_t kBlockRows = 4096;

    std::int32_t Text(const std::string& text, int field)
    {
        std::int32_t& last = m_lastText[field];
        if (m_texts[std::size_t(last)] == text)
            return last;
        const auto found = m_textNumbers.find(text);
        if (found != m_textNumbers.end())
            return last = found->second;
        last = std::int32_t(m_texts.size());
        m_texts.push_back(text);
        m_textNumbers.emplace(m_texts.back(), last);
        return last;
    }
    void Add(std::int64_t time, int clipID, int captureID, const Names& names)
    {
        if (m_count == m_blocks.size() * kBlockRows)
            m_blocks.emplace_back(new Row[kBlockRows]);
        Row& row = m_blocks.back()[m_count % kBlockRows];
        if (m_count == 0)
            m_timeBase = time;
        row.time = std::int32_t(time - m_timeBase); // a month of rows: seconds fit
        row.files = clipID == -1 && captureID == -1 ? -1 : std::int32_t(m_files.size());
        if (row.files >= 0)
            m_files.push_back({clipID, captureID});
        if (m_count == 0 || names != m_names[m_lastNames]) {
            const auto found = m_namesNumbers.find(names);
            if (found != m_namesNumbers.end()) {
                m_lastNames = found->second;
            } else {
                m_lastNames = std::uint32_t(m_names.size());
                m_names.push_back(names);
                m_namesNumbers.emplace(names, m_lastNames);
            }
        }
        row.names = m_lastNames;
        ++m_count;
    }

    std::vector<std::unique_ptr<Row[]>> m_blocks;
    std::size_t m_count = 0;
    std::int64_t m_timeBase = 0;
    std::vector<std::array<std::int32_t, 2>> m_files;
    std::deque<std::string> m_texts{std::string()}; // 0: the empty text
    std::unordered_map<std::string_view, std::int32_t> m_textNumbers{{std::string_view(), 0}};
    std::int32_t m_lastText[5] = {};
    std::vector<Names> m_names;
    std::unordered_map<Names, std::uint32_t, NamesHash> m_namesNumbers;
    std::uint32_t m_lastNames = 0;
};

// The pages' times, wall and GUI-thread CPU, of each way to the same page.
struct PageTimes
{
    std::vector<double> ms, cpuMs;
};
struct PageFigures
{
    PageTimes endToEnd;                 // the store's fetch, table fill, page label
    PageTimes fetch;                    // the store's keyed fetch alone
    PageTimes raw;                      // raw SQLite's page of the same rows
    PageTimes rawKept;                  // the same, and what the table's model keeps of its rows kept by plain code
    std::vector<double> fillCpuMs;      // within end to end: the table's share (records in, pages, label)
    std::vector<double> keepCpuMs;      // within the table's share: the model keeping the rows
    std::vector<double> plainKeepCpuMs; // within raw SQLite's page kept: the plain keeping
};

template <class Work>
void Time(PageTimes& times, Work work)
{
    const Clock::time_point start = Clock::now();
    const double startCpu = BenchCommon::ThreadCpuSeconds();
    work();
    times.ms.push_back(MsSince(start));
    times.cpuMs.push_back(1000 * (BenchCommon::ThreadCpuSeconds() - startCpu));
}

// One kind's pages of the range, each timed end to end into the table, as
// the store's keyed fetch alone and as raw SQLite's page (alone, and with
// plain code keeping what the table keeps), the four in turn (who goes first
// moves from page to page), each page read once by both connections before.
template <class Record, class Query>
void TimePages(CLogDisplayCtrl& table, CClientLogModel& model, Query query, BenchCommon::CRawLogPage<Record>& raw,
               CPlainKeptRows& plainKept, std::int64_t from, std::int64_t to, const std::vector<int>& users,
               PageFigures& figures)
{
    // Each way fills a vector kept from page to page, as the search does:
    // the table's model keeps its rows of the records, not the records.
    std::vector<Record> page;
    std::vector<Record> again;
    std::vector<Record> rawRows;
    std::vector<Record> rawKeptRows;
    std::size_t pageRows = 0;
    LogPageKey pageEnd{0, 0};
    LogPageKey after{from, 0};
    for (int n = 0;; ++n) {
        const bool first = n == 0;
        const auto endToEnd = [&] {
            page.clear();
            query(page, first, after);
            pageRows = page.size();
            if (page.empty())
                return;
            pageEnd = LogPageKey{page.back().OccurTime, page.back().ID};
            const double fillStart = BenchCommon::ThreadCpuSeconds();
            ClientLogBatch batch = ClientLogBatch::Of(std::move(page));
            model.Append(batch);
            figures.keepCpuMs.push_back(1000 * (BenchCommon::ThreadCpuSeconds() - fillStart));
            page = std::move(BatchRecords(batch, page));
            OrkaGUIToolkit::CFilterTreeView* view = table.GetTreeView();
            view->SourceRowsAdded();
            table.OnDispChanged(view->GetPageCount(), view->GetFilteredCount(), false);
            figures.fillCpuMs.push_back(1000 * (BenchCommon::ThreadCpuSeconds() - fillStart));
        };
        const auto fetch = [&] {
            again.clear();
            query(again, first, after);
        };
        const auto rawPage = [&] {
            rawRows.clear();
            raw.Page(rawRows, from, to, users, kClientLogPageSize, first ? nullptr : &after);
        };
        const auto rawPageKept = [&] {
            rawKeptRows.clear();
            raw.Page(rawKeptRows, from, to, users, kClientLogPageSize, first ? nullptr : &after);
            const double keepStart = BenchCommon::ThreadCpuSeconds();
            for (const Record& record : rawKeptRows)
                plainKept.Keep(record);
            figures.plainKeepCpuMs.push_back(1000 * (BenchCommon::ThreadCpuSeconds() - keepStart));
        };
        // Both connections read the page once first: each way is timed on pages
        // in its own connection's cache (the raw one has a cache of its own).
        fetch();
        rawPage();
        for (int turn = 0; turn < 4; ++turn) {
            switch ((n + turn) % 4) {
            case 0:
                Time(figures.endToEnd, endToEnd);
                break;
            case 1:
                Time(figures.fetch, fetch);
                break;
            case 2:
                Time(figures.raw, rawPage);
                break;
            default:
                Time(figures.rawKept, rawPageKept);
                break;
            }
        }
        // The same rows: as many, ending with the same row.
        const bool sameRows = pageRows != 0 && again.size() == pageRows && rawRows.size() == pageRows &&
                              rawKeptRows.size() == pageRows && again.back().ID == pageEnd.ID &&
                              rawRows.back().ID == pageEnd.ID && rawRows.back().OccurTime == pageEnd.OccurTime &&
                              rawKeptRows.back().ID == pageEnd.ID;
        if (!sameRows) {
            // The last, empty page is no page.
            for (PageTimes* t : {&figures.endToEnd, &figures.fetch, &figures.raw, &figures.rawKept}) {
                t->ms.pop_back();
                t->cpuMs.pop_back();
            }
            figures.plainKeepCpuMs.pop_back();
            if (pageRows != 0)
                std::fprintf(stderr, "the ways read different pages: %zu, %zu, %zu rows\n", pageRows, again.size(),
                             rawRows.size());
            return;
        }
        after = pageEnd;
    }
}

} // namespace

int main(int argc, char** argv)
{
    BenchCommon::OffscreenWithoutDisplay();
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000000;

    const std::int64_t yearStart = Base::TimeUtil::StrDatetime2TimeT("2024-01-01 00:00:00");
    const LogSearchBench::FilledLogStore opened =
        LogSearchBench::OpenFilledLogStore(ORKA_PROGRAM_DIR, "orka-logsearch-page-bench", rows, yearStart);
    if (opened.folder.empty())
        return 1;
    CLocalLog* store = opened.store;
    Clock::time_point t = Clock::now();

    const std::vector<int> users{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // A month of every user: the page's longest range.
    const std::int64_t from = yearStart + 100LL * 86400, to = from + 2591999;
    {
        CLogDisplayCtrl table;
        CClientLogModel model;
        table.GetTreeView()->SetSourceModel(&model);
        table.resize(1100, 600);
        table.show();
        table.StartSearch();
        const std::string file = (opened.folder / "Local").string();
        BenchCommon::CRawLogPage<CAlarmLogRecord> rawAlarms(file, "AlarmLog", users.size());
        BenchCommon::CRawLogPage<COperationLogRecord> rawOperations(file, "OperationLog", users.size());
        BenchCommon::CRawLogPage<CSystemLogRecord> rawSystems(file, "SystemLog", users.size());
        PageFigures figures;
        CPlainKeptRows plainKept;
        TimePages<CAlarmLogRecord>(
            table, model,
            [&](std::vector<CAlarmLogRecord>& page, bool first, const LogPageKey& after) {
                first ? store->QueryAlarmLogs(page, from, to, users, kClientLogPageSize)
                      : store->QueryAlarmLogs(page, from, to, users, kClientLogPageSize, after);
            },
            rawAlarms, plainKept, from, to, users, figures);
        TimePages<COperationLogRecord>(
            table, model,
            [&](std::vector<COperationLogRecord>& page, bool first, const LogPageKey& after) {
                first ? store->QueryOperationLogs(page, from, to, users, kClientLogPageSize)
                      : store->QueryOperationLogs(page, from, to, users, kClientLogPageSize, after);
            },
            rawOperations, plainKept, from, to, users, figures);
        TimePages<CSystemLogRecord>(
            table, model,
            [&](std::vector<CSystemLogRecord>& page, bool first, const LogPageKey& after) {
                first ? store->QuerySystemLogs(page, from, to, users, kClientLogPageSize)
                      : store->QuerySystemLogs(page, from, to, users, kClientLogPageSize, after);
            },
            rawSystems, plainKept, from, to, users, figures);
        std::printf("a month's client search over %d rows: %d rows in %zu pages of %d, each read four ways in turn\n",
                    rows, table.TopLevelItemCount(), figures.endToEnd.ms.size(), kClientLogPageSize);
        Report("page end to end (fetch, table, label)", figures.endToEnd.ms);
        Report("the store's keyed fetch of the same page", figures.fetch.ms);
        Report("raw SQLite's page of the same rows", figures.raw.ms);
        std::printf("  end to end against raw SQLite, ratio of the medians %.2f (goal: under 20 ms a page end to "
                    "end)\n",
                    Median(figures.endToEnd.ms) / std::max(0.001, Median(figures.raw.ms)));
        // CPU time of the GUI thread: steadier than wall time on a loaded machine.
        Report("page end to end, thread CPU time", figures.endToEnd.cpuMs);
        Report("the store's keyed fetch, thread CPU time", figures.fetch.cpuMs);
        Report("raw SQLite's page, thread CPU time", figures.raw.cpuMs);
        Report("raw SQLite's page kept, thread CPU time", figures.rawKept.cpuMs);
        const double rawCpu = std::max(0.001, Median(figures.raw.cpuMs));
        std::printf("  ratio of the CPU medians to raw SQLite's: end to end %.2f (goal: 1.5), the store's fetch "
                    "%.2f\n",
                    Median(figures.endToEnd.cpuMs) / rawCpu, Median(figures.fetch.cpuMs) / rawCpu);
        // A cost paid every few pages (a new block of kept rows) is a share of
        // each page's mean, and none of the median's when most pages skip it.
        std::printf("  ratio of the CPU means to raw SQLite's: end to end %.2f, the store's fetch %.2f\n",
                    Mean(figures.endToEnd.cpuMs) / std::max(0.001, Mean(figures.raw.cpuMs)),
                    Mean(figures.fetch.cpuMs) / std::max(0.001, Mean(figures.raw.cpuMs)));
        std::printf("  of which the table's share (records in, pages reported, label): median %.2f ms CPU, %.2fx raw "
                    "SQLite's page (the search thread fetches; this share is the GUI thread's)\n",
                    Median(figures.fillCpuMs), Median(figures.fillCpuMs) / rawCpu);
        std::printf("  of which the model's keeping of the rows: median %.2f ms CPU, mean %.2f ms (the table's share: "
                    "mean %.2f ms)\n",
                    Median(figures.keepCpuMs), Mean(figures.keepCpuMs), Mean(figures.fillCpuMs));
        // The table keeps 12 bytes of every row and each text once: fresh memory every
        // few pages. Beside it, raw pages with plain code keeping the same.
        std::printf("  end to end against raw SQLite's pages with the same rows kept by plain code (%zu rows of 12 "
                    "bytes): CPU medians %.2f, means %.2f; the plain keeping median %.2f ms, mean %.2f ms (this "
                    "machine's first touch of fresh memory: %.1f us CPU a 4 KB page)\n",
                    plainKept.Rows(), Median(figures.endToEnd.cpuMs) / std::max(0.001, Median(figures.rawKept.cpuMs)),
                    Mean(figures.endToEnd.cpuMs) / std::max(0.001, Mean(figures.rawKept.cpuMs)),
                    Median(figures.plainKeepCpuMs), Mean(figures.plainKeepCpuMs), FirstTouchMicros());
    }

    // A 90000-row search into the real table on the GUI thread, batches taken
    // as the page takes them; a 1 ms timer measures the event loop's stalls.
    CLogDisplayCtrl table;
    CClientLogModel model;
    table.GetTreeView()->SetSourceModel(&model);
    table.resize(1100, 600);
    table.show();
    table.StartSearch();
    CLogSearchThread thread;
    bool over = false;
    double longestBatch = 0;
    QObject::connect(&thread, &CLogSearchThread::SignalSetInfoToView, &table,
                     [&](const ClientLogBatchPtr& batch, int, int) {
                         const Clock::time_point start = Clock::now();
                         TakeLogRows(batch);
                         model.Append(std::move(*batch));
                         table.GetTreeView()->SourceRowsAdded();
                         longestBatch = std::max(longestBatch, MsSince(start));
                         thread.WakeUp();
                     });
    QObject::connect(&thread, &CLogSearchThread::SignalOver, &table, [&] { over = true; });
    const std::int64_t wideTo = from + 40LL * 86400 - 1;
    t = Clock::now();
    const double searchCpu = BenchCommon::ThreadCpuSeconds();
    thread.SetSearchCondition(from, wideTo, users);
    thread.StartSearch();
    const double longestGap = BenchCommon::LongestStall([&] { return over; });
    const double searchMs = MsSince(t);
    const double guiCpuMs = 1000 * (BenchCommon::ThreadCpuSeconds() - searchCpu);
    thread.wait();
    t = Clock::now();
    table.GetTreeView()->EndSearch();
    const double endSearch = MsSince(t);
    std::printf("a search of %d rows into the table: %.0f ms (GUI thread CPU %.0f ms); longest event loop stall "
                "%.1f ms, longest batch (5000 rows) %.1f ms, the end's sort %.1f ms (load %.2f)\n",
                table.TopLevelItemCount(), searchMs, guiCpuMs, longestGap, longestBatch, endSearch,
                BenchCommon::LoadAverage());

    // The same rows as plain items behind a plain proxy.
    const QAbstractItemModel* source = table.GetTreeView()->GetSourceModel();
    QStandardItemModel plainModel(source->rowCount(), source->columnCount());
    for (int row = 0; row < source->rowCount(); ++row)
        for (int column = 0; column < source->columnCount(); ++column)
            plainModel.setItem(row, column, new QStandardItem(source->index(row, column).data().toString()));
    QSortFilterProxyModel plainProxy;
    plainProxy.setSourceModel(&plainModel);

    auto time = [](const std::function<void()>& work) {
        const Clock::time_point start = Clock::now();
        work();
        QCoreApplication::processEvents();
        return MsSince(start);
    };
    OrkaGUIToolkit::CFilterTreeView* view = table.GetTreeView();
    const int pages = view->GetPageCount();
    std::printf("over %d rows, %d pages:\n", source->rowCount(), pages);
    const double middle = time([&] { view->OnCurrentPageChanged(pages / 2); });
    const double last = time([&] { view->OnCurrentPageChanged(pages); });
    std::printf("  page change to the middle page %.1f ms, to the last %.1f ms (load %.2f)\n", middle, last,
                BenchCommon::LoadAverage());
    const double sort = time([&] { view->SetDescendingOrder(0); });
    const double plainSort = time([&] { plainProxy.sort(0, Qt::DescendingOrder); });
    std::printf("  sort by time, descending: %.1f ms; plain proxy %.1f ms (load %.2f)\n", sort, plainSort,
                BenchCommon::LoadAverage());
    // What a backup does on the GUI thread before its writer starts.
    auto cpu = [](const std::function<void()>& work) {
        const double start = BenchCommon::ThreadCpuSeconds();
        work();
        return 1000 * (BenchCommon::ThreadCpuSeconds() - start);
    };
    // The writer thread makes the rows' texts; the GUI thread only takes the view's order.
    std::vector<int> order;
    const double backup = cpu([&] { order = ViewOrder(*view->GetModelNoPageInfo()); });
    LocalLogState::LogBackupRows copied, plainCopied;
    const double writerCopy = cpu([&] { copied = CopyBackupRows(*view->GetSourceModel(), order, true); });
    const double plainBackup = cpu([&] { plainCopied = CopyBackupRows(plainProxy, false); });
    std::printf("  backup of the %d rows shown: GUI thread CPU %.1f ms (the view's order); the writer's copy of "
                "their texts %.1f ms; plain proxy's texts copied %.1f ms (load %.2f)\n",
                copied.size(), backup, writerCopy, plainBackup, BenchCommon::LoadAverage());
    const double filter = time([&] { view->StartFilterByCustomStr(QStringLiteral("user3")); });
    const int kept = view->GetFilteredCount();
    const double plainFilter = time([&] {
        plainProxy.setFilterKeyColumn(-1);
        plainProxy.setFilterFixedString(QStringLiteral("user3"));
    });
    std::printf("  keyword filter \"user3\": %.1f ms, %d rows; plain proxy %.1f ms, %d rows (load %.2f)\n", filter,
                kept, plainFilter, plainProxy.rowCount(), BenchCommon::LoadAverage());

    LogSearchBench::CloseFilledLogStore(opened);
    return 0;
}
