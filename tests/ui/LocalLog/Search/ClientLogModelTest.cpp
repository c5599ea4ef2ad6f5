// The client log table's model over the records a search hands over: rows
// in the order of the batches, texts made from the records, and the sort,
// filters and pages of the paged table's models over it.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <QSignalSpy>
#include <gtest/gtest.h>

#include "Base/TimeUtil.h"
#include "OrkaGUIToolkit/Models/PagedModels.h"
#include "OrkaGUIToolkit/Models/TreeViewModel.h"
#include "ui/LocalLog/Search/ClientLogModel.h"

namespace {

std::int64_t T(int seconds) { return Base::TimeUtil::StrDatetime2TimeT("2026-03-02 08:00:00") + seconds; }

QString TimeText(int seconds) { return QString::fromStdString(Base::TimeUtil::TimeT2StrDatetime(T(seconds))); }

// Records of all three kinds merged and ordered by time, as a search hands them over.
ClientLogBatch Batch(std::vector<CAlarmLogRecord> alarms, std::vector<COperationLogRecord> operations,
                     std::vector<CSystemLogRecord> systems)
{
    return ClientLogBatch::InTimeOrder({std::move(alarms), std::move(operations), std::move(systems)});
}

CAlarmLogRecord Alarm(int t, const std::string& user, const std::string& comment = "")
{
    return CAlarmLogRecord(t, 3, T(t), "NVR", 4, 0, "Hall", "Cam 1", 0, 7, user, 1, "", "", comment);
}
COperationLogRecord Operation(int t, const std::string& user, int clip = -1, int picture = -1)
{
    return COperationLogRecord(t, 807, T(t), "DVR", 0, "Hall", "Cam 2", 0, 12, user, 1, clip, picture);
}
CSystemLogRecord System(int t, const std::string& user) { return CSystemLogRecord(t, 0, T(t), user, 1); }

QStringList Column(const QAbstractItemModel& model, int column)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.index(row, column).data().toString();
    return texts;
}

TEST(ClientLogModelTest, BatchesAppendInOrderAndEachRowReadsItsOwnRecord)
{
    CClientLogModel model;
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.Append(Batch({Alarm(10, "a1")}, {Operation(20, "o1")}, {System(0, "s1")}));
    // The second batch's records stand after the first batch's of each kind.
    model.Append(Batch({Alarm(40, "a2", "door")}, {Operation(30, "o2", 6, -1)}, {System(50, "s2")}));
    ASSERT_EQ(inserted.count(), 2);
    EXPECT_EQ(inserted.at(1).at(1).toInt(), 3);
    EXPECT_EQ(inserted.at(1).at(2).toInt(), 5);
    ASSERT_EQ(model.rowCount(), 6);
    EXPECT_EQ(model.columnCount(), 11);
    EXPECT_EQ(Column(model, 1), (QStringList{"s1", "a1", "o1", "o2", "a2", "s2"}));
    EXPECT_EQ(Column(model, 0),
              (QStringList{TimeText(0), TimeText(10), TimeText(20), TimeText(30), TimeText(40), TimeText(50)}));
    EXPECT_EQ(Column(model, 2),
              (QStringList{"SystemLog", "AlarmLog", "OperationLog", "OperationLog", "AlarmLog", "SystemLog"}));
    EXPECT_EQ(Column(model, 10), (QStringList{"", "", "", "", "door", ""}));
    EXPECT_EQ(model.index(4, 7).data().toString(), "Cam 1");
    EXPECT_EQ(model.index(5, 4).data().toString(), "");
    EXPECT_EQ(model.index(3, 9).data(ClipFileIdRole), QVariant(6u));
    EXPECT_FALSE(model.index(2, 9).data(ClipFileIdRole).isValid());
    EXPECT_EQ(model.index(1, 2).data(LogTypeRole), QVariant(0));
    EXPECT_FALSE(model.index(6, 0).isValid());

    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.Clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(reset.count(), 1);
    model.Append(Batch({}, {}, {System(5, "again")}));
    EXPECT_EQ(Column(model, 1), QStringList{"again"});
}

// The model keeps what it shows, not the records: after the batches are
// gone every cell reads as the row built from the same record, with names
// that repeat, come back after others, are empty or differ in one letter,
// codes no table lists, a time far from the first row's, and after a clear
// names of the earlier search do not come back.
TEST(ClientLogModelTest, RowsReadAsTheirRecordsAfterTheBatchesAreGone)
{
    const auto alarm = [](int t, const std::string& server, const std::string& object, const std::string& user,
                          const std::string& comment) {
        return CAlarmLogRecord(t, 5, T(t), server, 4, 1, "Hall", object, 1, 70 + t, user, 1, "", "", comment);
    };
    const std::vector<CAlarmLogRecord> alarms{
        alarm(1, "NVR-1", "Cam 1", "ann", "door"), alarm(2, "NVR-2", "Cam 1", "ann", ""),
        alarm(3, "NVR-1", "Cam 2", "ann", "doors"), alarm(4, "", "", "bob", "door"), alarm(4, "", "", "bob", "")};
    const std::vector<COperationLogRecord> operations{
        COperationLogRecord(5, 807, T(5), "DVR", 2, "Yard", "Cam 1", 0, 12, "bob", 2, 6, -1),
        COperationLogRecord(6, 808, T(6), "NVR-2", 0, "", "Cam 9", 0, 13, "ann", 1, -1, 9),
        // Codes past 16 bits: 807 and 0 (listed codes) plus 65536, which no table lists.
        COperationLogRecord(7, 807 + 65536, T(7), "NVR-2", 65536, "Hall", "Cam 9", 0, 14, "ann", 1, -1, -1)};
    // The last one over a hundred years after the first row.
    constexpr std::int64_t kFar = 3'400'000'000LL;
    const std::vector<CSystemLogRecord> systems{CSystemLogRecord(8, 2, T(8), "bob", 2),
                                                CSystemLogRecord(9, 3, T(9), "ann", 1),
                                                CSystemLogRecord(10, 1, T(10) + kFar, "ann", 1)};
    const LogSearchDataList merged = SortedLogSearchData(alarms, operations, systems);
    std::vector<std::unique_ptr<OrkaGUIToolkit::CTreeViewItem>> expected;
    for (const auto& data : merged)
        expected.emplace_back(BuildClientLogRow(*data));

    CClientLogModel model;
    model.Append(Batch({alarm(0, "old NVR", "old Cam", "earlier", "old")}, {}, {}));
    model.Clear();
    model.Append(Batch(alarms, {}, {}));
    model.Append(Batch({}, operations, systems));
    ASSERT_EQ(model.rowCount(), int(expected.size()));
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int column = 0; column < CClientLogModel::ColumnCount; ++column)
            EXPECT_EQ(model.index(row, column).data().toString(), expected[std::size_t(row)]->Text(column))
                << "row " << row << " column " << column;
        EXPECT_EQ(model.index(row, 2).data(LogTypeRole), expected[std::size_t(row)]->data(2, LogTypeRole));
        EXPECT_EQ(model.index(row, 0).data(CClientLogModel::SortKeyRole).toLongLong(),
                  merged[std::size_t(row)]->GetOccurTime())
            << "row " << row;
        for (int role : {int(PixmapRole), int(ObjectIdRole), int(ClipFileIdRole), int(CaptureIdRole)})
            EXPECT_EQ(model.index(row, 9).data(role), expected[std::size_t(row)]->data(9, role))
                << "row " << row << " role " << role;
    }
}

// The paged table's models over the records: sort, both filters and pages.
class ClientLogTableModelsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::vector<CAlarmLogRecord> alarms;
        std::vector<CSystemLogRecord> systems;
        // 250 rows; times 0..249 s, users u0..u4 in turn; every tenth an alarm.
        for (int i = 0; i < 250; ++i) {
            const std::string user = "u" + std::to_string(i % 5);
            if (i % 10 == 0)
                alarms.push_back(Alarm(i, user));
            else
                systems.push_back(System(i, user));
        }
        m_model.Append(Batch(std::move(alarms), {}, std::move(systems)));
        m_filter.setSourceModel(&m_model);
        m_filter.setSortRole(m_model.SortRole());
        m_page.setSourceModel(&m_filter);
    }

    CClientLogModel m_model;
    OrkaGUIToolkit::CTextGroupFilterModel m_filter;
    OrkaGUIToolkit::CPageProxyModel m_page{100};
};

TEST_F(ClientLogTableModelsTest, SortsByTimeAndByText)
{
    m_filter.sort(1, Qt::AscendingOrder);
    const QStringList users = Column(m_filter, 1);
    EXPECT_EQ(users.first(), "u0");
    EXPECT_EQ(users.last(), "u4");
    EXPECT_TRUE(std::is_sorted(users.begin(), users.end()));
    // Rows of one user keep their time order.
    EXPECT_EQ(m_filter.index(0, 0).data().toString(), TimeText(0));
    EXPECT_EQ(m_filter.index(1, 0).data().toString(), TimeText(5));
    m_filter.sort(0, Qt::DescendingOrder);
    EXPECT_EQ(m_filter.index(0, 0).data().toString(), TimeText(249));
    EXPECT_EQ(m_filter.index(249, 0).data().toString(), TimeText(0));
}

TEST_F(ClientLogTableModelsTest, FiltersByKeywordAndByAcceptedTexts)
{
    struct Case
    {
        QString keyword;
        int kept;
    } cases[] = {
        {"U3", 50},        // any case, in the user column
        {"alarmlog", 25},  // the kind's text
        {TimeText(17), 1}, // the time text
        {"nobody", 0},     {"", 250},
    };
    for (const Case& c : cases) {
        m_filter.SetKeyword(c.keyword);
        EXPECT_EQ(m_filter.rowCount(), c.kept) << c.keyword.toStdString();
    }
    QVector<QStringList> groups(11);
    QVector<bool> unrestricted(11, true);
    groups[2] = QStringList{"AlarmLog"};
    unrestricted[2] = false;
    groups[1] = QStringList{"u0", "u1"};
    unrestricted[1] = false;
    m_filter.SetTextGroups(groups, unrestricted);
    // Alarms are every tenth row, so all of them fall to u0.
    EXPECT_EQ(m_filter.rowCount(), 25);
    const QStringList users = Column(m_filter, 1);
    EXPECT_EQ(QSet<QString>(users.begin(), users.end()), QSet<QString>{"u0"});
}

TEST_F(ClientLogTableModelsTest, PagesShowTheirShareOfTheFilteredRows)
{
    EXPECT_EQ(m_page.PageCount(), 3);
    m_page.SetPage(3);
    EXPECT_EQ(m_page.rowCount(), 50);
    EXPECT_EQ(m_page.index(0, 0).data().toString(), TimeText(200));
    m_filter.SetKeyword("u1");
    EXPECT_EQ(m_page.PageCount(), 1);
    EXPECT_EQ(m_page.rowCount(), 50);
    EXPECT_EQ(m_page.index(49, 1).data().toString(), "u1");
}

} // namespace
