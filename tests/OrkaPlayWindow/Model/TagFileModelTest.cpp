// The tag list models over a scripted label source: rows follow the list
// through a search, each insert, rename and delete changes exactly its row
// and renumbers the rest, columns carry their kinds, widths and roles, and
// a model outlives its controllers.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QPixmap>

#include <memory>

#include "OrkaPlayWindow/Model/TagFileModel.h"

using namespace OrkaPlayWindow;

namespace {

// A label controller as the models see it: its list, its operations (which
// change the list and signal as the controller does) and its signals.
class CFakeLabels : public QObject, public ITagFileSource, public IRecordSizeSource
{
    Q_OBJECT

public:
    std::vector<TagFileInfo> GetTagFiles() const override { return tags; }
    bool ModifyLabelFile(unsigned int uIndex, const std::string& strName) override
    {
        if (uIndex >= tags.size())
            return false;
        tags[uIndex].name = strName;
        emit SignalModifyLabelName(uIndex, strName);
        return true;
    }
    bool DeleteLabelFile(unsigned int uIndex) override
    {
        if (uIndex >= tags.size())
            return false;
        tags.erase(tags.begin() + uIndex);
        emit SignalDeleteLabelFile(uIndex);
        return true;
    }
    unsigned long long CalculateTotalSizeByTime(std::int64_t begin, std::int64_t end) const override
    {
        return static_cast<unsigned long long>(end - begin + 1) * 1536ULL;
    }
    void Insert(unsigned int position, const TagFileInfo& tag)
    {
        tags.insert(tags.begin() + position, tag);
        emit SignalInsertLabelFile(position);
    }
    void Search(std::vector<TagFileInfo> found)
    {
        emit SignalSearchFileStart();
        tags = std::move(found);
        emit SignalSearchFileComplete();
    }

    std::vector<TagFileInfo> tags;

signals:
    void SignalSearchFileStart();
    void SignalSearchFileComplete();
    void SignalInsertLabelFile(uint uIndex);
    void SignalDeleteLabelFile(uint uIndex);
    void SignalModifyLabelName(uint uIndex, const std::string& strName);
};

const std::int64_t kBase = QDateTime(QDate(2026, 12, 1), QTime(8, 0, 0)).toSecsSinceEpoch();

TagFileInfo Tag(const std::string& name, int minute)
{
    const std::int64_t t = kBase + minute * 60;
    return {name, t, t, t + 9};
}

QStringList Column(const QAbstractItemModel& model, int column)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.index(row, column).data().toString();
    return texts;
}

} // namespace

TEST(TagFileModel, EditModelFollowsTheSearchAndEachTagOperation)
{
    CFakeLabels labels;
    CEditTagFileModel model(&labels, nullptr);
    ASSERT_EQ(6, model.columnCount());
    const struct
    {
        int kind, width;
        const char* header;
    } columns[] = {{2, 60, "Index"}, {3, 160, "Tag Name"}, {4, 160, "Time"},
                   {7, 60, "Edit"},  {8, 60, "Delete"},    {9, 60, "Locating"}};
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(columns[c].kind, model.headerData(c, Qt::Horizontal, ColumnTypeRole).toInt());
        EXPECT_EQ(columns[c].width, model.headerData(c, Qt::Horizontal, ColumnWidthRole).toInt());
        EXPECT_EQ(columns[c].header, model.headerData(c, Qt::Horizontal, Qt::EditRole).toString());
        EXPECT_EQ(int(Qt::AlignLeft | Qt::AlignVCenter),
                  model.headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).toInt());
    }

    labels.Search({Tag("gate", 0), Tag("door", 5), Tag("yard", 9)});
    EXPECT_EQ((QStringList{"1", "2", "3"}), Column(model, 0));
    EXPECT_EQ((QStringList{"gate", "door", "yard"}), Column(model, 1));
    EXPECT_EQ("2026-12-01 08:05:00", model.index(1, 2).data().toString());
    for (int c = 3; c < 6; ++c)
        EXPECT_FALSE(model.index(2, c).data(CellIconRole).value<QPixmap>().isNull()) << c;
    EXPECT_EQ(kBase + 9 * 60, model.index(2, 5).data(LocateTimeRole).toLongLong());
    EXPECT_FALSE(model.item(0, 1)->isEditable());

    // Inserted second: the rows after it are renumbered 3 and 4.
    labels.Insert(1, Tag("", 2));
    EXPECT_EQ((QStringList{"1", "2", "3", "4"}), Column(model, 0));
    EXPECT_EQ((QStringList{"gate", "", "door", "yard"}), Column(model, 1)) << "an empty name stays empty";

    EXPECT_TRUE(labels.ModifyLabelFile(2, "front door"));
    EXPECT_EQ((QStringList{"gate", "", "front door", "yard"}), Column(model, 1));

    // The last goes, the numbers stay; the first goes, all are renumbered.
    model.DeleteLabel(3);
    EXPECT_EQ((QStringList{"1", "2", "3"}), Column(model, 0));
    EXPECT_EQ((QStringList{"gate", "", "front door"}), Column(model, 1));
    model.DeleteLabel(0);
    EXPECT_EQ((QStringList{"1", "2"}), Column(model, 0));
    EXPECT_EQ((QStringList{"", "front door"}), Column(model, 1));
    model.ModifyLabel(0, "rear");
    EXPECT_EQ((QStringList{"rear", "front door"}), Column(model, 1));

    // A position out of step with the list rebuilds every row from it.
    labels.tags.push_back(Tag("late", 20));
    emit labels.SignalInsertLabelFile(7);
    EXPECT_EQ((QStringList{"rear", "front door", "late"}), Column(model, 1));
    EXPECT_EQ((QStringList{"1", "2", "3"}), Column(model, 0));

    // A new search empties and refills.
    labels.Search({Tag("only", 1)});
    EXPECT_EQ((QStringList{"only"}), Column(model, 1));
}

TEST(TagFileModel, ColumnKindsSizesAndControllersThatAreGone)
{
    auto labels = std::make_unique<CFakeLabels>();
    auto sizes = std::make_unique<CFakeLabels>();
    labels->tags = {Tag("gate", 0), Tag("door", 5)};
    CBaseTagFileModel model({1, 5, 6, 3, 42}, labels.get(), sizes.get(), nullptr);
    ASSERT_EQ(2, model.rowCount()) << "made over a list already found";
    EXPECT_TRUE(model.item(0, 0)->isCheckable());
    EXPECT_EQ(Qt::Unchecked, model.item(0, 0)->checkState());
    EXPECT_EQ(10ULL * 1536ULL, model.index(0, 0).data(FileSizeRole).toULongLong());
    EXPECT_EQ("15.00 KB", model.index(1, 1).data().toString());
    EXPECT_EQ("Wait", model.index(1, 2).data().toString());
    EXPECT_EQ(42, model.headerData(4, Qt::Horizontal, ColumnTypeRole).toInt());
    EXPECT_TRUE(model.headerData(4, Qt::Horizontal, Qt::EditRole).toString().isEmpty());
    EXPECT_TRUE(model.index(0, 4).data().toString().isEmpty());

    // Without a record-size source the sizes are 0; without a name column a
    // rename changes nothing.
    CBaseTagFileModel noSizes({2, 5}, labels.get(), nullptr, nullptr);
    EXPECT_EQ("0 B", noSizes.index(0, 1).data().toString());
    EXPECT_TRUE(labels->ModifyLabelFile(0, "renamed"));
    EXPECT_EQ((QStringList{"1", "2"}), Column(noSizes, 0));
    EXPECT_EQ((QStringList{"0 B", "0 B"}), Column(noSizes, 1));

    // Once the label controller is gone the edit model does nothing.
    CEditTagFileModel edit(labels.get(), nullptr);
    labels.reset();
    edit.DeleteLabel(0);
    edit.ModifyLabel(0, "x");
    EXPECT_EQ(2, edit.rowCount());
}

#include "TagFileModelTest.moc"
