// Rows of sub-models inside the combination model: where they appear as the
// sub-models and the model's own items change, and nesting under roots.

#include <functional>

#include <QSignalBlocker>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStringList>

#include <gtest/gtest.h>

#include "OrkaGUIToolkit/Models/CombinationModel.h"
#include "OrkaGUIToolkit/Models/FilterModels.h"

using OrkaGUIToolkit::CCombinationModel;

namespace {

// Both items are new on each call and belong to whichever model the row is put into. The "/1" in
// the second column makes the two columns differ, so a mapping that mixes them up shows as a wrong
// text.
QList<QStandardItem*> Row(const QString& text) { return {new QStandardItem(text), new QStandardItem(text + "/1")}; }

// The model belongs to the given parent. The tests pass the combination itself, or a model nested
// in it, so nothing has to be deleted by hand.
QStandardItemModel* MakeModel(const QStringList& texts, QObject* parent)
{
    auto* model = new QStandardItemModel(parent);
    for (const QString& text : texts)
        model->appendRow(Row(text));
    return model;
}

// "a(b,c),d": texts of the rows under the parent, children in brackets.
QString Dump(const QAbstractItemModel& model, const QModelIndex& parent = QModelIndex())
{
    // Children are looked up under column 0, and texts are read from there too. A change in
    // another column therefore never alters the result, and tests that care about columns check
    // them separately. A model without rows gives an empty string.
    QStringList rows;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        QString text = index.data().toString();
        if (model.rowCount(index) > 0)
            text += "(" + Dump(model, index) + ")";
        rows << text;
    }
    return rows.join(",");
}

// Every row maps back to the sub-model row showing the same text (own rows
// map to nothing), in both columns, and the way back agrees.
void ExpectMappingConsistent(const CCombinationModel& model, const QModelIndex& parent = QModelIndex())
{
    for (int row = 0; row < model.rowCount(parent); ++row) {
        for (int column = 0; column < model.columnCount(parent); ++column) {
            const QModelIndex index = model.index(row, column, parent);
            const QModelIndex source = model.MapToSource(index);
            // An index that maps to nothing must have no source model either. There is then
            // nothing to compare or map back, but the rows below it are still visited, since an
            // own row can hold the rows of a sub-model.
            if (!source.isValid()) {
                EXPECT_EQ(model.GetSourceModel(index), nullptr);
                continue;
            }
            EXPECT_EQ(model.GetSourceModel(index), source.model());
            EXPECT_EQ(source.data(), index.data()) << index.data().toString().toStdString();
            // The round trip has to end at the same row, column and parent. Comparing texts alone
            // would miss a mapping that lands on another row with an equal text.
            EXPECT_EQ(model.MapFromSource(source), index);
        }
        ExpectMappingConsistent(model, model.index(row, 0, parent));
    }
}

struct Op
{
    char target; // 'A', 'B' (sub-models) or 'o' (own items of the combination)
    char kind;   // 'i' insert, 'r' remove
    // Counted in the target's own rows: for 'A' and 'B' within the sub-model, for 'o' among the
    // top-level rows of the combination, sub-model rows included. In the starting layout row 0 of
    // B is row 3 of the combination.
    int row;
    int count;
};

struct Case
{
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters, digits and underscores.
    const char* name;
    QList<Op> ops;
    // The expected Dump after all ops have run. Inserted rows show as n0, n1 and so on, in the
    // order they were made.
    const char* rows;
    // The combination's own insert/remove signals for the last op, as
    // "i first-last" / "r first-last", one per signal.
    QStringList signalsOfLastOp;
};

class CombinationRows : public ::testing::TestWithParam<Case>
{};

// Starts from own0 at row 0, A at rows 1-2, B at rows 3-5 and own1 at row 6, runs the ops of the
// case one after the other, then checks the final rows, the signals of the last op and the
// mapping.
TEST_P(CombinationRows, SubModelChangesAppearAtTheShiftedRows)
{
    const Case& c = GetParam();
    CCombinationModel model;
    model.appendRow(Row("own0"));
    QStandardItemModel* a = MakeModel({"a0", "a1"}, &model);
    QStandardItemModel* b = MakeModel({"b0", "b1", "b2"}, &model);
    ASSERT_TRUE(model.AddModel(a));
    ASSERT_TRUE(model.AddModel(b));
    model.appendRow(Row("own1"));
    // The rows and signal numbers in kCases are counted from this layout, so the test stops here
    // if it differs.
    ASSERT_EQ(Dump(model), "own0,a0,a1,b0,b1,b2,own1");

    // Shared by own rows and both sub-models, so the number tells which insertion a row came from:
    // in OwnRowBeforeTheBlocksMovesThem n0 is the own row and n1 the one put into A.
    int serial = 0;
    QStringList seen;
    // Connected after the models are added, so the insertions of the setup are not recorded.
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex& parent, int first, int last) {
        EXPECT_FALSE(parent.isValid());
        seen << QString("i %1-%2").arg(first).arg(last);
    });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                     [&](const QModelIndex&, int first, int last) { seen << QString("r %1-%2").arg(first).arg(last); });
    for (const Op& op : c.ops) {
        // Cleared before each op, so that what is left after the loop belongs to the last one.
        seen.clear();
        if (op.target == 'o') {
            if (op.kind == 'i')
                for (int i = 0; i < op.count; ++i)
                    model.insertRow(op.row + i, Row(QString("n%1").arg(serial++)));
            else
                model.removeRows(op.row, op.count);
            continue;
        }
        QStandardItemModel* source = op.target == 'A' ? a : b;
        if (op.kind == 'i') {
            // The rows arrive empty and get their items afterwards. The combination has to pick up
            // the later item changes as well, and must not announce them as further insertions,
            // because the signal list is compared exactly.
            source->insertRows(op.row, op.count);
            for (int i = 0; i < op.count; ++i) {
                source->setItem(op.row + i, 0, new QStandardItem(QString("n%1").arg(serial)));
                source->setItem(op.row + i, 1, new QStandardItem(QString("n%1/1").arg(serial++)));
            }
        } else {
            source->removeRows(op.row, op.count);
        }
    }
    EXPECT_EQ(Dump(model), c.rows);
    EXPECT_EQ(seen, c.signalsOfLastOp);
    ExpectMappingConsistent(model);
}

// The signal row is the start of the block plus the row in the sub-model: B begins at 3, so an
// insertion at its row 3 gives "i 6-6". Earlier ops move the start: once A has lost a row, B
// begins at 2 and its row 1 is row 3. An emptied A still begins at 1, the same row as B, so a new
// row lands in the right block only by knowing its sub-model. Two-column rows inserted together
// give one signal per row, while removed rows go in a single signal.
const Case kCases[] = {
    {"InsertAtTheFirstRowOfA", {{'A', 'i', 0, 1}}, "own0,n0,a0,a1,b0,b1,b2,own1", {"i 1-1"}},
    {"InsertInsideA", {{'A', 'i', 1, 1}}, "own0,a0,n0,a1,b0,b1,b2,own1", {"i 2-2"}},
    {"InsertAtTheEndOfABeforeB", {{'A', 'i', 2, 1}}, "own0,a0,a1,n0,b0,b1,b2,own1", {"i 3-3"}},
    {"InsertTwoRowsAtOnce", {{'A', 'i', 1, 2}}, "own0,a0,n0,n1,a1,b0,b1,b2,own1", {"i 2-2", "i 3-3"}},
    {"InsertAtTheFirstRowOfB", {{'B', 'i', 0, 1}}, "own0,a0,a1,n0,b0,b1,b2,own1", {"i 3-3"}},
    {"InsertAtTheEndOfBBeforeTheOwnRow", {{'B', 'i', 3, 1}}, "own0,a0,a1,b0,b1,b2,n0,own1", {"i 6-6"}},
    {"RemoveTheFirstRowOfA", {{'A', 'r', 0, 1}}, "own0,a1,b0,b1,b2,own1", {"r 1-1"}},
    {"RemoveTheLastRowOfA", {{'A', 'r', 1, 1}}, "own0,a0,b0,b1,b2,own1", {"r 2-2"}},
    {"RemoveInsideB", {{'B', 'r', 1, 1}}, "own0,a0,a1,b0,b2,own1", {"r 4-4"}},
    {"RemoveTheLastRowsOfB", {{'B', 'r', 1, 2}}, "own0,a0,a1,b0,own1", {"r 4-5"}},
    {"ShrunkABlockMovesB", {{'A', 'r', 0, 1}, {'B', 'i', 1, 1}}, "own0,a1,b0,n0,b1,b2,own1", {"i 3-3"}},
    {"EmptiedAKeepsItsPlace", {{'A', 'r', 0, 2}, {'A', 'i', 0, 1}}, "own0,n0,b0,b1,b2,own1", {"i 1-1"}},
    {"EmptiedAThenB", {{'A', 'r', 0, 2}, {'B', 'i', 0, 1}}, "own0,n0,b0,b1,b2,own1", {"i 1-1"}},
    {"OwnRowBeforeTheBlocksMovesThem",
     {{'o', 'i', 0, 1}, {'A', 'i', 0, 1}},
     "n0,own0,n1,a0,a1,b0,b1,b2,own1",
     {"i 2-2"}},
    {"OwnRowRemovedBeforeTheBlocks", {{'o', 'r', 0, 1}, {'B', 'i', 3, 1}}, "a0,a1,b0,b1,b2,n0,own1", {"i 5-5"}},
    {"OwnRowAfterTheBlocksLeavesThem", {{'o', 'i', 7, 1}, {'B', 'r', 2, 1}}, "own0,a0,a1,b0,b1,own1,n0", {"r 5-5"}},
};

// Names each test after its case instead of its index, so a failure points to the line of the
// table.
INSTANTIATE_TEST_SUITE_P(Positions, CombinationRows, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// root
//   heading          (own row of the inner combination)
//     l0 (l0c)       (the leaf model, nested twice)
//     l1
// top                (a model added at the top level after the nesting)
struct Nested
{
    // The root index set at the time of AddModel decides where the model's rows go. Each
    // combination therefore gets its own row first, then the root index on that row, then the
    // sub-model.
    Nested()
    {
        outer.appendRow(Row("root"));
        outer.SetRootIndex(outer.index(0, 0));
        inner = new CCombinationModel(&outer);
        inner->appendRow(Row("heading"));
        inner->SetRootIndex(inner->index(0, 0));
        leaf = MakeModel({"l0", "l1"}, inner);
        leaf->item(0)->appendRow(Row("l0c"));
        // The leaf is added to the inner combination before that one joins the outer, so the outer
        // has to take over a tree several levels deep in one go.
        inner->AddModel(leaf);
        outer.AddModel(inner);
        // Back to the top level for the next model. The inner combination, placed already, stays
        // under "root".
        outer.SetRootIndex(QModelIndex());
        top = MakeModel({"t0"}, &outer);
        outer.AddModel(top);
    }

    CCombinationModel outer;
    // The pointers are owned through their QObject parents: inner and top by outer, leaf by inner.
    // They go when outer does.
    CCombinationModel* inner;
    QStandardItemModel* leaf;
    QStandardItemModel* top;
};

TEST(CombinationNesting, LaterModelsAppearUnderTheRootAndFollowTheLeaf)
{
    Nested n;
    EXPECT_EQ(Dump(*n.inner), "heading(l0(l0c),l1)");
    EXPECT_EQ(Dump(n.outer), "root(heading(l0(l0c),l1)),t0");
    // Lists the models added to the outer combination itself. The leaf, which belongs to the inner
    // one, is not among them, and a position past the end gives null.
    EXPECT_EQ(n.outer.GetAllModels(), (QList<QAbstractItemModel*>{n.inner, n.top}));
    EXPECT_EQ(n.outer.GetModel(1), n.top);
    EXPECT_EQ(n.outer.GetModel(2), nullptr);
    ExpectMappingConsistent(n.outer);

    struct Step
    {
        std::function<void()> change;
        const char* dump;
    };
    // The steps build on each other, so their order matters and each dump contains all earlier
    // changes. For example, item(1) in the last step is "l1", because "x" was inserted before it
    // and "l0" has been removed by then.
    const Step steps[] = {
        {[&] { n.leaf->insertRow(1, Row("x")); }, "root(heading(l0(l0c),x,l1)),t0"},
        {[&] { n.leaf->item(0)->appendRow(Row("l0d")); }, "root(heading(l0(l0c,l0d),x,l1)),t0"},
        {[&] { n.leaf->item(0)->removeRow(0); }, "root(heading(l0(l0d),x,l1)),t0"},
        {[&] { n.leaf->removeRow(0); }, "root(heading(x,l1)),t0"},
        {[&] { n.inner->appendRow(Row("second")); }, "root(heading(x,l1),second),t0"},
        {[&] { n.top->insertRow(0, Row("t")); }, "root(heading(x,l1),second),t,t0"},
        {[&] { n.outer.insertRow(0, Row("first")); }, "first,root(heading(x,l1),second),t,t0"},
        {[&] { n.leaf->appendRow(Row("l2")); }, "first,root(heading(x,l1,l2),second),t,t0"},
        {[&] { n.leaf->item(1)->setText("L1"); }, "first,root(heading(x,L1,l2),second),t,t0"},
    };
    for (const Step& step : steps) {
        // Changes are made at different levels, in the leaf, the inner model, the top model and
        // the outer one, but all are checked through the outer model, where they have to arrive.
        step.change();
        EXPECT_EQ(Dump(n.outer), step.dump);
        ExpectMappingConsistent(n.outer);
    }
}

// Columns that come and go below a row of a sub-model (the first wider row
// under it) change only the rows under that row: no row around is taken out,
// so the current rows of views stay where they are.
TEST(CombinationNesting, ColumnsChangedBelowARowKeepTheRowsAround)
{
    Nested n;
    // Persistent indexes become invalid when their row is removed, even if an equal row is put
    // back. They would thus reveal a subtree that was rebuilt.
    const QPersistentModelIndex root = n.outer.index(0, 0);
    const QPersistentModelIndex heading = n.outer.index(0, 0, root);
    QSignalSpy removed(&n.outer, &QAbstractItemModel::rowsAboutToBeRemoved);

    // "l1" had no children, so the columns below it grow from none to three, more than the two
    // columns that the other rows here have.
    n.leaf->item(1)->appendRow({new QStandardItem("w"), new QStandardItem("w/1"), new QStandardItem("w/2")});
    EXPECT_EQ(removed.count(), 0);
    EXPECT_TRUE(root.isValid() && heading.isValid());
    EXPECT_EQ(Dump(n.outer), "root(heading(l0(l0c),l1(w))),t0");
    const QModelIndex l1 = n.outer.index(1, 0, heading);
    ASSERT_EQ(n.outer.columnCount(l1), 3);
    // The third column is read directly because Dump shows just the first one.
    EXPECT_EQ(n.outer.index(0, 2, l1).data().toString(), QStringLiteral("w/2"));
    ExpectMappingConsistent(n.outer);

    // Takes away columns 1 and 2 and leaves column 0. The dump stays the same as before, so the
    // column count is what shows that the removal arrived.
    n.leaf->item(1)->removeColumns(1, 2);
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(n.outer.columnCount(n.outer.index(1, 0, heading)), 1);
    EXPECT_EQ(Dump(n.outer), "root(heading(l0(l0c),l1(w))),t0");
    ExpectMappingConsistent(n.outer);
}

TEST(CombinationNesting, ARootInsideAnEarlierSubModelHoldsTheLaterOne)
{
    CCombinationModel model;
    QStandardItemModel* groups = MakeModel({"g0", "g1"}, &model);
    groups->item(1)->appendRow(Row("g1c"));
    model.AddModel(groups);
    // The root is a row that belongs to a sub-model, not to the combination. The members come
    // after the children that "g1" already has from its own model.
    model.SetRootIndex(model.index(1, 0));
    QStandardItemModel* members = MakeModel({"m0"}, &model);
    model.AddModel(members);
    EXPECT_EQ(Dump(model), "g0,g1(g1c,m0)");

    // Each insertion shifts what follows: "g1b" moves the members under "g1" from row 1 to row 2,
    // so "m1" lands at row 3, and "g" moves "g1" itself from row 1 to row 2. That is why row 2 is
    // removed below.
    groups->item(1)->insertRow(0, Row("g1b"));
    members->appendRow(Row("m1"));
    groups->insertRow(0, Row("g"));
    EXPECT_EQ(Dump(model), "g,g0,g1(g1b,g1c,m0,m1)");
    ExpectMappingConsistent(model);

    // The root goes with its row: the nested rows go too, later changes of
    // the nested model find no place and change nothing.
    groups->removeRow(2);
    EXPECT_EQ(Dump(model), "g,g0");
    members->appendRow(Row("m2"));
    EXPECT_EQ(Dump(model), "g,g0");
}

TEST(CombinationEdits, DataFlagsAndEditsGoToTheSubModel)
{
    CCombinationModel model;
    QStandardItemModel* source = MakeModel({"a0", "a1"}, &model);
    source->item(1)->setData(1131, Qt::UserRole + 7);
    // Fewer flags than a standard item has by default, so equal flags in the combination must come
    // from the item of the sub-model.
    source->item(1)->setFlags(Qt::ItemIsEnabled);
    model.AddModel(source);

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    source->item(0)->setText("A0");
    ASSERT_EQ(changed.count(), 1);
    // The first argument of the signal is the top left index. It must be one of the combination's
    // own indexes, not the sub-model's.
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>(), model.index(0, 0));
    EXPECT_EQ(model.index(0, 0).data().toString(), "A0");

    // Written with the default edit role, which a standard item keeps together with its display
    // text. That is why text() of the source item shows the new value.
    EXPECT_TRUE(model.setData(model.index(0, 1), "edited"));
    EXPECT_EQ(source->item(0, 1)->text(), "edited");
    EXPECT_EQ(model.index(1, 0).data(Qt::UserRole + 7).toInt(), 1131);
    EXPECT_EQ(model.itemData(model.index(1, 0)).value(Qt::UserRole + 7).toInt(), 1131);
    EXPECT_EQ(model.flags(model.index(1, 0)), Qt::ItemIsEnabled);

    // Several roles at once: written in the sub-model as one change.
    changed.clear();
    // The spy on the combination was cleared first, since the setData call above has been recorded
    // there. Both counts below then belong to the setItemData call.
    QSignalSpy sourceChanged(source, &QAbstractItemModel::dataChanged);
    EXPECT_TRUE(model.setItemData(model.index(0, 0), {{Qt::UserRole + 1, 11}, {Qt::ToolTipRole, "tip"}}));
    EXPECT_EQ(source->item(0)->data(Qt::UserRole + 1).toInt(), 11);
    EXPECT_EQ(source->item(0)->toolTip(), "tip");
    // Roles that are not in the map keep their values.
    EXPECT_EQ(source->item(0)->text(), "A0");
    EXPECT_EQ(sourceChanged.count(), 1);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>(), model.index(0, 0));
    // An own row keeps its roles itself.
    model.appendRow(new QStandardItem("own"));
    // Row 2 follows the two rows of the sub-model. It has no source to write to, so the value must
    // be found in the combination's own item.
    EXPECT_TRUE(model.setItemData(model.index(2, 0), {{Qt::UserRole + 1, 12}}));
    EXPECT_EQ(model.item(2)->data(Qt::UserRole + 1).toInt(), 12);
}

// A list whose text is made of another role where that is set, as models
// that show a state as text do.
class CTextFromRole : public QStandardItemModel
{
public:
    // Setting this role alters the shown text while the stored text stays as it is: with "dock"
    // stored and the label "7", the display role gives "#7".
    static constexpr int kLabelRole = Qt::UserRole + 3;
    using QStandardItemModel::QStandardItemModel;
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Calls the base class by name, because asking this override for the label would call
        // itself without end.
        const QVariant label = QStandardItemModel::data(index, kLabelRole);
        if (role == Qt::DisplayRole && label.isValid())
            return "#" + label.toString();
        return QStandardItemModel::data(index, role);
    }
};

// The text shown two combinations up follows every change of the leaf, made
// there or through the outer model: the outer model and a filter over it
// show and find the new text, never the old one.
TEST(CombinationEdits, TheShownTextFollowsEveryChangeThroughTheNesting)
{
    CCombinationModel outer;
    auto* inner = new CCombinationModel(&outer);
    auto* leaf = new CTextFromRole(inner);
    leaf->appendRow(new QStandardItem("gate"));
    leaf->appendRow(new QStandardItem("yard"));
    inner->AddModel(leaf);
    outer.AddModel(inner);
    OrkaGUIToolkit::CMutilColumnFilterProxyModel filter;
    filter.setSourceModel(&outer);
    // Sets the filter anew for the given text and returns the rows it lets through. An empty
    // result means that the text is not found.
    const auto found = [&](const char* text) {
        filter.SetCoustomFilter(QRegExp(text, Qt::CaseInsensitive, QRegExp::FixedString));
        return Dump(filter);
    };

    // Each step starts from the rows the previous one left. "now" is the new text of the changed
    // row and "before" the text it showed until then, so row 1 goes from "yard" to "dock" to "#7".
    const struct
    {
        const char* name;
        std::function<void()> change;
        const char* rows;
        const char* now;
        const char* before;
    } steps[] = {
        {"text set in the leaf", [&] { leaf->item(0)->setText("quay"); }, "quay,yard", "quay", "gate"},
        {"edited through the outer model", [&] { outer.setData(outer.index(1, 0), "dock"); }, "quay,dock", "dock",
         "yard"},
        {"several roles through the outer model",
         [&] {
             outer.setItemData(outer.index(0, 0), {{Qt::DisplayRole, "pier"}, {Qt::ToolTipRole, "tip"}});
         },
         "pier,dock", "pier", "quay"},
        {"a role the text is made of", [&] { leaf->item(1)->setData("7", CTextFromRole::kLabelRole); }, "pier,#7", "#7",
         "dock"},
        {"a change told as a layout change that keeps the order",
         [&] {
             {
                 // Keeps the leaf from telling about the new text, which leaves the layout change
                 // as the one notice of it. The blocker needs its own braces: it must be gone
                 // before layoutChanged is emitted, or that signal would be blocked too.
                 const QSignalBlocker quiet(leaf);
                 leaf->item(0)->setText("wharf");
             }
             emit leaf->layoutChanged();
         },
         "wharf,#7", "wharf", "pier"},
    };
    for (const auto& step : steps) {
        // The changes are lambdas without a name, so a failed check would not tell which step it
        // belongs to.
        SCOPED_TRACE(step.name);
        step.change();
        EXPECT_EQ(Dump(*inner), step.rows);
        EXPECT_EQ(Dump(outer), step.rows);
        EXPECT_EQ(found(step.now), step.now);
        // A combination or filter that still held the old text would find the row here, even with
        // the new text already shown.
        EXPECT_EQ(found(step.before), "");
    }
}

TEST(CombinationPlaces, InsertedModelsTakeThePlaceOfTheOneAtTheirPosition)
{
    CCombinationModel model;
    QStandardItemModel* a = MakeModel({"a0", "a1"}, &model);
    QStandardItemModel* b = MakeModel({"b0"}, &model);
    QStandardItemModel* c = MakeModel({"c0"}, &model);
    QStandardItemModel* d = MakeModel({"d0", "d1"}, &model);
    ASSERT_TRUE(model.AddModel(a));
    // The position counts sub-models, not rows: b goes in front of a, however many rows a has.
    ASSERT_TRUE(model.InsertModel(0, b));
    EXPECT_EQ(Dump(model), "b0,a0,a1");
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    ASSERT_TRUE(model.InsertModel(1, c));
    EXPECT_EQ(Dump(model), "b0,c0,a0,a1");
    ASSERT_EQ(inserted.count(), 1);
    // Position 1 is now that of a, whose block begins at row 1 behind the single row of b, so "c0"
    // takes that row and a moves on.
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 1);
    // A position past the end puts the model last instead of refusing it.
    ASSERT_TRUE(model.InsertModel(99, d));
    EXPECT_EQ(Dump(model), "b0,c0,a0,a1,d0,d1");
    EXPECT_EQ(model.GetAllModels(), (QList<QAbstractItemModel*>{b, c, a, d}));
    // A model that is already shown is refused and does not move to the new position.
    EXPECT_FALSE(model.InsertModel(0, a));
    // Each block keeps following its sub-model.
    a->appendRow(Row("a2"));
    c->insertRow(0, Row("c-"));
    model.RemoveModel(b);
    EXPECT_EQ(Dump(model), "c-,c0,a0,a1,a2,d0,d1");
    ExpectMappingConsistent(model);
    // With b gone, c holds rows 0-1, a rows 2-4 and d rows 5-6, so row 1 of d is row 6. Column 1
    // must survive the mapping too.
    EXPECT_EQ(model.MapFromSource(d->index(1, 1)), model.index(6, 1));
}

// A sub-model of single-column rows, as group and device rows are; "a1" has
// a row under it.
QStandardItemModel* MakeColumn(const QStringList& texts, QObject* parent)
{
    auto* model = new QStandardItemModel(parent);
    for (const QString& text : texts) {
        model->appendRow(new QStandardItem(text));
        if (text == "a1")
            model->item(model->rowCount() - 1)->appendRow(new QStandardItem("a1c"));
    }
    return model;
}

// The combination's insert signals under the top level, as "i first-last".
QStringList* RecordInsertions(CCombinationModel& model)
{
    // The list lives on the heap because the connection outlasts this function. It is deleted when
    // the model is destroyed, so callers must neither delete it nor use it after the model.
    auto* seen = new QStringList;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &model,
                     [seen](const QModelIndex& parent, int first, int last) {
                         // Insertions below a row, such as "a1c" under "a1", are left out.
                         if (!parent.isValid())
                             *seen << QString("i %1-%2").arg(first).arg(last);
                     });
    QObject::connect(&model, &QObject::destroyed, [seen] { delete seen; });
    return seen;
}

// Rows of a single column come in one insertion however many they are: a
// sub-model's when it is added or inserts several at once, and those of
// sub-models added together, whose blocks then follow their sub-models like
// any other (an empty block added before them keeps its place before them).
TEST(CombinationPlaces, SingleColumnRowsComeInOneInsertion)
{
    CCombinationModel model;
    model.appendRow(new QStandardItem("own"));
    QStandardItemModel* empty = MakeColumn({}, &model);
    ASSERT_TRUE(model.AddModel(empty));
    // Recording starts after the own row and the empty model are in place, so the first entry
    // comes from adding a.
    QStringList& seen = *RecordInsertions(model);

    QStandardItemModel* a = MakeColumn({"a0", "a1", "a2"}, &model);
    ASSERT_TRUE(model.AddModel(a));
    EXPECT_EQ(seen.join(", ").toStdString(), "i 1-3");
    EXPECT_EQ(Dump(model), "own,a0,a1(a1c),a2");

    seen.clear();
    QStandardItemModel* b = MakeColumn({"b0"}, &model);
    QStandardItemModel* c = MakeColumn({"c0", "c1"}, &model);
    QStandardItemModel* d = MakeColumn({"d0"}, &model);
    // Null, the model itself, the already shown a and the second c are skipped, and the result
    // counts the three that were added. Their four rows, b0, c0, c1 and d0, come together as rows
    // 4-7.
    EXPECT_EQ(model.AddModels({b, nullptr, c, a, &model, c, d}), 3);
    EXPECT_EQ(seen.join(", ").toStdString(), "i 4-7");
    EXPECT_EQ(Dump(model), "own,a0,a1(a1c),a2,b0,c0,c1,d0");
    EXPECT_EQ(model.GetAllModels(), (QList<QAbstractItemModel*>{empty, a, b, c, d}));

    seen.clear();
    // Goes through the root item to insert two single-column rows in one call. The block of c
    // begins at row 5, so its row 1 is row 6 and the new rows are 6-7.
    c->invisibleRootItem()->insertRows(1, QList<QStandardItem*>{new QStandardItem("cx"), new QStandardItem("cy")});
    EXPECT_EQ(seen.join(", ").toStdString(), "i 6-7");
    // The empty block has stood between "own" and a from the start, so its first row comes at row
    // 1, before "a0", and all later blocks move by one.
    empty->appendRow(new QStandardItem("e0"));
    b->removeRow(0);
    d->appendRow(new QStandardItem("d1"));
    EXPECT_EQ(Dump(model), "own,e0,a0,a1(a1c),a2,c0,cx,cy,c1,d0,d1");
    ExpectMappingConsistent(model);
    model.RemoveModel(c);
    EXPECT_EQ(Dump(model), "own,e0,a0,a1(a1c),a2,d0,d1");
    ExpectMappingConsistent(model);
}

// Sub-models with rows of several columns added together come one after the
// other, each row complete in its own insertion.
TEST(CombinationPlaces, ModelsOfSeveralColumnsAddedTogetherComeRowByRow)
{
    CCombinationModel model;
    model.appendRow(Row("own"));
    QStringList& seen = *RecordInsertions(model);
    QStandardItemModel* a = MakeColumn({"a0"}, &model);
    QStandardItemModel* b = MakeModel({"b0", "b1"}, &model);
    EXPECT_EQ(model.AddModels({a, b}), 2);
    // One model with two columns among those added is enough for the rows to come singly,
    // including "a0" from the single-column model.
    EXPECT_EQ(seen.join(", ").toStdString(), "i 1-1, i 2-2, i 3-3");
    EXPECT_EQ(Dump(model), "own,a0,b0,b1");
    EXPECT_EQ(model.index(3, 1).data().toString(), "b1/1");
    ExpectMappingConsistent(model);
}

// Sub-models shown as the rows under own rows: inserted complete with their
// rows in one notice, or added quietly under a row that has none (a row made
// when first asked for), following their models afterwards, and gone with
// their row without a second notice.
TEST(CombinationPlaces, BlocksUnderOwnRowsComeWithTheirRowOrQuietly)
{
    CCombinationModel model;
    model.appendRow(Row("own"));
    QStandardItemModel* a = MakeModel({"a0", "a1"}, &model);
    QStandardItemModel* b = MakeModel({"b0"}, &model);
    QStringList seen;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex& parent, int first, int last) {
        seen << QString("i %1 %2-%3").arg(parent.data().toString()).arg(first).arg(last);
    });
    QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved,
                     [&](const QModelIndex& parent, int first, int last) {
                         seen << QString("r %1 %2-%3").arg(parent.data().toString()).arg(first).arg(last);
                     });

    // Rows and models are matched by position: a goes under "g1", and null leaves "g2" without
    // rows.
    ASSERT_TRUE(model.InsertRowsWithModels(0, {new QStandardItem("g1"), new QStandardItem("g2")}, {a, nullptr}));
    // The parent's text is empty at the top level, hence the two spaces. The rows of a get no
    // signal of their own, since they are already there when "g1" is announced.
    EXPECT_EQ(seen, QStringList{"i  0-1"});
    EXPECT_EQ(Dump(model), "g1(a0,a1),g2,own");
    EXPECT_EQ(model.columnCount(model.index(0, 0)), 2);
    QStandardItem* refused = new QStandardItem("g3");
    EXPECT_FALSE(model.InsertRowsWithModels(0, {refused}, {a})) << "a shows already";
    // After a refusal the item still belongs to the caller, who has to delete it.
    delete refused;

    seen.clear();
    EXPECT_TRUE(model.AddModelQuietly(model.index(1, 0), b));
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_EQ(Dump(model), "g1(a0,a1),g2(b0),own");
    EXPECT_FALSE(model.AddModelQuietly(model.index(2, 0), a)) << "a shows already";
    EXPECT_FALSE(model.AddModelQuietly(model.index(1, 0), MakeModel({"c0"}, &model))) << "rows under g2 already";
    ExpectMappingConsistent(model);

    a->insertRow(1, Row("aN"));
    b->appendRow(Row("b1"));
    model.insertRow(0, Row("top"));
    // Once placed, a block announces its changes like any other, under its own row. This holds for
    // b as well, although its arrival was not announced.
    EXPECT_EQ(seen, (QStringList{"i g1 1-1", "i g2 1-1", "i  0-0"}));
    EXPECT_EQ(Dump(model), "top,g1(a0,aN,a1),g2(b0,b1),own");
    ExpectMappingConsistent(model);

    seen.clear();
    // Row 1 is "g1", moved there by "top". Its block goes with it, so the RemoveModel call that
    // follows finds nothing left to remove and must stay silent.
    model.removeRow(1);
    model.RemoveModel(a);
    EXPECT_EQ(seen, QStringList{"r  1-1"});
    // The model itself lives on after its rows are gone. Its new row has no place in the
    // combination, while b under "g2" is still followed.
    a->appendRow(Row("a2"));
    b->removeRow(0);
    EXPECT_EQ(Dump(model), "top,g2(b1),own");
    ExpectMappingConsistent(model);
}

TEST(CombinationLife, RemovedResetAndDeletedModelsTakeTheirRows)
{
    CCombinationModel model;
    model.appendRow(Row("own"));
    QStandardItemModel* a = MakeModel({"a0", "a1"}, &model);
    QStandardItemModel* b = MakeModel({"b0"}, &model);
    QStandardItemModel* c = MakeModel({"c0"}, &model);
    EXPECT_TRUE(model.AddModel(a));
    EXPECT_TRUE(model.AddModel(b));
    EXPECT_TRUE(model.AddModel(c));
    EXPECT_FALSE(model.AddModel(a));
    // A combination cannot hold itself. Like a repeated or a null model, this is refused with
    // false and leaves the rows as they are.
    EXPECT_FALSE(model.AddModel(&model));
    EXPECT_FALSE(model.AddModel(nullptr));

    model.RemoveModel(b);
    EXPECT_EQ(Dump(model), "own,a0,a1,c0");
    EXPECT_EQ(model.GetAllModels(), (QList<QAbstractItemModel*>{a, c}));

    // The reset takes all rows of a, yet its block keeps its place, so the next row appears
    // between "own" and "c0" and not at the end.
    a->clear(); // a reset
    a->appendRow(Row("fresh"));
    EXPECT_EQ(Dump(model), "own,fresh,c0");
    a->sort(0, Qt::DescendingOrder); // a layout change
    EXPECT_EQ(Dump(model), "own,fresh,c0");

    // Deleted without RemoveModel: the combination has to drop the rows on its own, and the block
    // of c moves up from row 2 to row 1.
    delete a;
    EXPECT_EQ(Dump(model), "own,c0");
    c->appendRow(Row("c1"));
    EXPECT_EQ(Dump(model), "own,c0,c1");
    ExpectMappingConsistent(model);

    // Own rows stay, and the sub-models are let go but not deleted: c is still used below, and its
    // new row must no longer appear.
    model.RemoveAllModels();
    EXPECT_EQ(Dump(model), "own");
    EXPECT_TRUE(model.GetAllModels().isEmpty());
    c->appendRow(Row("c2"));
    EXPECT_EQ(Dump(model), "own");
}

} // namespace
