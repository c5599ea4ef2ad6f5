// The import and move bookkeeping, the import target, the picture wait and
// the refresh's file deletion, without widgets.

#include <set>

#include <QDir>
#include <QFile>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ui/DeviceManagement/State/ImportState.h"

using namespace DeviceManagement;

namespace {

// Checks the bookkeeping behind importing and moving elements, then the choice of import target,
// the wait for pictures and the deletion of picture files. An import run is asked for a position,
// told the outcome and checked for a stop before the next row; a move run is only told outcomes.
// Both then turn their counts, reason and failed list into a notice, given the number of rows.
// This helper builds failures of category 0, the category in which the limit and "already there"
// codes are recognised; the same numbers in another category would be plain failures. Pictures are
// waited for without a disk, while deletion works on real temporary files.
ElementOutcome Code(int code) { return ElementOutcome::Failure(0, code); }

// Five rows imported after element 3 of a group; each case fails one row.
TEST(ImportRunTest, ErrorCodesGiveTheirReasonsCountsAndFailedLists)
{
    struct Case
    {
        const char* what;
        ImportKind kind;
        ElementOutcome second; // the second row's outcome; the others succeed
        int imported;
        int existing;
        QString reason;
        QStringList failed;
    };
    // After a limit code on row B the run stops, so C, D and E are listed as failed without being
    // tried.
    const QStringList stopped = {"Dev B", "Dev C", "Dev D", "Dev E"};
    // Limit codes stop the run and supply the reason. 204 and 205 count as existing only for their
    // own kind, so 205 on cameras is an ordinary failure. Text that comes with category 0 becomes
    // the shared reason and leaves the list entry bare, while text from another category is
    // attached to the entry itself.
    const std::vector<Case> cases = {
        {"total cameras", ImportKind::Camera, Code(201), 1, 0, "Already has maximum cameras.", stopped},
        {"group full of cameras", ImportKind::Camera, Code(212), 1, 0, "This group has maximum cameras.", stopped},
        {"camera already there", ImportKind::Camera, Code(204), 4, 1, "", {}},
        {"total alarm inputs", ImportKind::AlarmInput, Code(202), 1, 0, "Already has maximum alarm inputs.", stopped},
        {"group full of inputs", ImportKind::AlarmInput, Code(213), 1, 0, "This group has maximum alarm inputs.",
         stopped},
        {"input already there", ImportKind::AlarmInput, Code(205), 4, 1, "", {}},
        {"an input's code on cameras", ImportKind::Camera, Code(205), 4, 0, "", {"Dev B"}},
        {"another model code", ImportKind::Camera, Code(2), 4, 0, "", {"Dev B"}},
        {"another category",
         ImportKind::Camera,
         ElementOutcome::Failure(1, 7, "The device is offline."),
         4,
         0,
         "",
         {"Dev B: The device is offline."}},
        {"no copy", ImportKind::AlarmInput, ElementOutcome::Unavailable(), 4, 0, "", {"Dev B: not available"}},
        {"a store that refused: its cause is the reason",
         ImportKind::Camera,
         ElementOutcome::Failure(0, 120, "The change could not be saved."),
         4,
         0,
         "The change could not be saved.",
         {"Dev B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Position 4 is the place right after element 3, where the first row goes.
        CImportRun run(c.kind, 4);
        std::vector<int> positions;
        const char* names[] = {"A", "B", "C", "D", "E"};
        for (int row = 0; row < 5; ++row) {
            // The stop is checked before a position is asked for, so untried rows add nothing to
            // the recorded positions.
            if (run.IsStopped()) {
                run.ListUntried("Dev", names[row]);
                continue;
            }
            positions.push_back(run.NextPosition());
            run.Record("Dev", names[row], row == 1 ? c.second : ElementOutcome::Success());
        }
        EXPECT_EQ(run.Imported(), c.imported);
        EXPECT_EQ(run.Existing(), c.existing);
        EXPECT_EQ(run.Reason(), c.reason);
        EXPECT_EQ(run.FailedList(), c.failed);
        // Each element goes right after the ones imported before it; a stop tries no more.
        const std::vector<int> expected =
            c.failed.size() > 1 ? std::vector<int>{4, 5} : std::vector<int>{4, 5, 5, 6, 7};
        // Only a success moves the position on: A goes to 4, B is offered 5 and fails, C gets 5
        // again, then D and E get 6 and 7. More than one failed entry marks the cases that stopped
        // after B.
        EXPECT_EQ(positions, expected);
        // Rows that were already there do not make the import a failure: four imported and one
        // existing out of five still read as a success. With an empty reason the failure text
        // keeps both spaces around it.
        const ImportNotice notice = run.Notice(5, false);
        EXPECT_EQ(notice.failure, !c.failed.isEmpty());
        if (c.failed.isEmpty())
            EXPECT_EQ(notice.text, "Import succeed!");
        else
            EXPECT_EQ(notice.text, "Import failed! " + c.reason + " Failed list:\n" + c.failed.join("\n") + "\n");
    }
}

// A start of -1 means append, and it stays -1 however many rows are recorded. The "already
// existed" text needs the existing count to equal the number of rows passed to Notice, so 3 of 3
// gives it and 3 of 4 does not. The wholeDevice flag only changes the wording.
TEST(ImportRunTest, AppendsAndTellsWhenEverythingWasThereAlready)
{
    struct Case
    {
        ImportKind kind;
        bool wholeDevice;
        QString text;
    };
    const Case cases[] = {
        {ImportKind::Camera, false, "The selected channel(s) are already existed in the group."},
        {ImportKind::Camera, true, "All channel(s) of this device are already existed in the group."},
        {ImportKind::AlarmInput, false, "The selected alarm input(s) are already existed in the group."},
        {ImportKind::AlarmInput, true, "All alarm input(s) of this device are already existed in the group."},
    };
    for (const Case& c : cases) {
        CImportRun run(c.kind, -1);
        const int exists = c.kind == ImportKind::Camera ? 204 : 205;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(run.NextPosition(), -1);
            run.Record("Dev", "X", Code(exists));
        }
        const ImportNotice notice = run.Notice(3, c.wholeDevice);
        EXPECT_FALSE(notice.failure);
        EXPECT_EQ(notice.text, c.text);
        EXPECT_EQ(run.Notice(4, c.wholeDevice).text, "Import succeed!") << "one more row than present";
    }
    // Only failures outside the model's codes: not a success.
    CImportRun run(ImportKind::Camera, -1);
    run.Record("Dev", "X", ElementOutcome::Failure(6, 3, "Timed out."));
    EXPECT_TRUE(run.Notice(1, false).failure);
}

// Unlike an import, a move goes on after a limit code, so a later element can still succeed. An
// empty notice text means there is nothing to report.
TEST(MoveRunTest, EveryElementIsTriedAndLimitsNameTheReason)
{
    struct Case
    {
        const char* what;
        ImportKind kind;
        std::vector<ElementOutcome> outcomes;
        QString text;
    };
    // A reason shared by several failures is given once, above the list. With 204 for one of two
    // elements and a success for the other, not all were there already, so the text is empty.
    const std::vector<Case> cases = {
        {"group full after one",
         ImportKind::Camera,
         {ElementOutcome::Success(), Code(212), Code(212)},
         "Operating failed! This group has maximum cameras. Failed list:\nE2\nE3\n"},
        {"total inputs",
         ImportKind::AlarmInput,
         {Code(202), ElementOutcome::Success()},
         "Operating failed! Already has maximum alarm inputs. Failed list:\nE1\n"},
        {"group full of inputs",
         ImportKind::AlarmInput,
         {Code(213)},
         "Operating failed! This group has maximum alarm inputs. Failed list:\nE1\n"},
        {"total cameras",
         ImportKind::Camera,
         {Code(201)},
         "Operating failed! Already has maximum cameras. Failed list:\nE1\n"},
        {"all cameras there", ImportKind::Camera, {Code(204), Code(204)}, "Camera already exists."},
        {"all inputs there", ImportKind::AlarmInput, {Code(205)}, "Alarm input has already existed."},
        {"some there, rest moved", ImportKind::Camera, {Code(204), ElementOutcome::Success()}, ""},
        {"another model code", ImportKind::Camera, {Code(207)}, "Operating failed!  Failed list:\nE1\n"},
        {"another category and a missing element",
         ImportKind::AlarmInput,
         {ElementOutcome::Failure(1, 4, "No such channel."), ElementOutcome::Unavailable()},
         "Operating failed!  Failed list:\nE1: No such channel.\nE2: not available\n"},
        {"a store that refused",
         ImportKind::Camera,
         {ElementOutcome::Failure(0, 120, "Not saved."), ElementOutcome::Failure(0, 120, "Not saved.")},
         "Operating failed! Not saved. Failed list:\nE1\nE2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMoveRun run(c.kind);
        int i = 0;
        for (const ElementOutcome& outcome : c.outcomes)
            run.Record("E" + QString::number(++i), outcome);
        // The number of outcomes is passed in so that the run can tell "all of them were there"
        // from "some were".
        EXPECT_EQ(run.Notice(static_cast<int>(c.outcomes.size())).text, c.text);
    }
}

// The result is the index the element has once it has been taken out and put back. Moving 10
// before 12 finds 12 at index 2, less one for the removed 10, and gives 11, 10, 12, 13 with the
// element at 1. The end is therefore 3 in a list of four, not 4.
TEST(MovePositionTest, CountsInTheListBeforeTheMove)
{
    const std::vector<int> order = {10, 11, 12, 13};
    struct Case
    {
        int moved, reference, position;
    };
    const Case cases[] = {
        {10, 12, 1},  // down: the reference's place less the one taken out
        {13, 11, 1},  // up: the reference's place
        {11, -1, 3},  // to the end
        {11, 99, 3},  // a reference not in the list: the end
        {12, 12, 2},  // onto itself
        {77, 11, -1}, // not in the list
    };
    for (const Case& c : cases)
        EXPECT_EQ(MovePosition(order, c.moved, c.reference), c.position) << c.moved << " before " << c.reference;
}

TEST(ImportTargetTest, CurrentGroupOrTheElementsGroupAfterIt)
{
    QStandardItemModel model;
    auto* group = new QStandardItem("G");
    // Only the group items carry an ID under this role. The element items have none, so a target
    // chosen from an element has to take the 7 from its parent.
    group->setData(7u, 442);
    for (int i = 0; i < 3; ++i)
        group->appendRow(new QStandardItem("E"));
    model.appendRow(group);
    auto* other = new QStandardItem("H");
    other->setData(8u, 442);
    model.appendRow(other);
    const QModelIndex g = model.index(0, 0);
    // Row 1 of the group, so an import aimed at it lands at position 2, directly after it.
    const QModelIndex element = model.index(1, 0, g);

    ImportTarget t = ChooseImportTarget(QModelIndex(), {});
    EXPECT_FALSE(t.accepted);
    EXPECT_EQ(t.notice, "Please select a group.");
    // Two selected groups are refused even though one of them is current, while several selected
    // elements are accepted.
    t = ChooseImportTarget(g, {g, model.index(1, 0)});
    EXPECT_FALSE(t.accepted);
    EXPECT_EQ(t.notice, "Please select a single group.");
    t = ChooseImportTarget(g, {g});
    EXPECT_TRUE(t.accepted);
    EXPECT_EQ(t.groupID, 7);
    // A group as target names no place inside it, so the import appends.
    EXPECT_EQ(t.position, -1);
    t = ChooseImportTarget(element, {element, model.index(2, 0, g)});
    EXPECT_TRUE(t.accepted) << "several elements: the current one counts";
    EXPECT_EQ(t.groupID, 7);
    EXPECT_EQ(t.position, 2);
}

// A device of three channels: one picture there, one arriving late, one that
// never comes (its role becomes empty): the placeholder stands in for it.
TEST(PictureWaitTest, TheTimerFillsPicturesInAsTheirRolesArrive)
{
    std::set<QString> files = {"/p/a.png", "/p/c.png"};
    // Stands in for the disk: only the two paths in the set exist, and the placeholder is not
    // among them. It is used without being looked up.
    auto exists = [&](const QString& path) { return files.count(path) != 0; };
    CPictureWait wait;
    const CPictureWait::Key key(8, 3);
    // The key stays awaited until it is dropped. Advance only reports what to do with the cells
    // passed to it.
    wait.Await(key, {2, 3});
    EXPECT_TRUE(wait.IsAwaited(key));

    QList<CPictureWait::Slot> cells;
    for (int i = 0; i < 3; ++i) {
        CPictureWait::Slot slot;
        slot.hasLabel = true;
        slot.rowValid = true;
        cells << slot;
    }
    // The first cell already shows an existing file, so it is kept although its picture was not
    // set.
    cells[0].labelPath = "/p/a.png";
    CPictureWait::Step step = wait.Advance(cells, "/prog/example_pic.png", exists);
    // A picture that was never set means "still coming", and one such cell is enough to keep the
    // step incomplete. An empty string is different: it settles the cell with the placeholder.
    EXPECT_FALSE(step.complete);
    EXPECT_EQ(step.labels[0].kind, CPictureWait::LabelAction::Keep);
    EXPECT_EQ(step.labels[1].kind, CPictureWait::LabelAction::Wait);
    EXPECT_EQ(step.labels[2].tick, 2) << "the tick grows with every waiting picture";
    // The key is still awaited, so the pass does not end the wait.
    EXPECT_FALSE(wait.FinishPass());

    cells[1].picture = QString("/p/c.png"); // arrives late
    cells[2].picture = QString("");         // none will come
    step = wait.Advance(cells, "/prog/example_pic.png", exists);
    ASSERT_TRUE(step.complete);
    EXPECT_EQ(step.paths, QStringList({"/p/a.png", "/p/c.png", "/prog/example_pic.png"}));
    EXPECT_EQ(step.labels[1].kind, CPictureWait::LabelAction::Show);
    EXPECT_EQ(step.labels[2].path, "/prog/example_pic.png");

    // A role naming a file that is gone, and a row without a label.
    cells[1].picture = QString("/p/gone.png");
    cells[2].hasLabel = false;
    step = wait.Advance(cells, "/x.png", exists);
    // The cell without a label still gets a path, so the paths match the cells one to one.
    EXPECT_EQ(step.paths, QStringList({"/p/a.png", "/x.png", "/x.png"}));
    // Label actions are made only for cells that have a label, so with such gaps an index into
    // labels is not a cell index.
    EXPECT_EQ(step.labels.size(), 2);

    // Dropping the last key is what lets FinishPass return true, and the tick is then back at 0
    // for the next wait.
    wait.Drop(key);
    EXPECT_TRUE(wait.FinishPass());
    EXPECT_EQ(wait.Tick(), 0);
}

TEST(PictureWaitTest, InsertedAndRemovedChannelsFollowOnlyAwaitedDevices)
{
    CPictureWait wait;
    const CPictureWait::Key a(8, 1), b(10, 1);
    wait.Await(a, {5, 6});
    // A second Await for the same key adds to its list and keeps duplicates, giving 5, 6, 5.
    wait.Await(a, {5});
    wait.Await(b, {});
    EXPECT_FALSE(wait.IsAwaited(b)) << "nothing awaited, no entry";
    wait.AddInserted(b, {9});
    EXPECT_FALSE(wait.IsAwaited(b));
    wait.AddInserted(a, {7});
    // The list is 5, 6, 5, 7 at this point. Removing 5 takes out the first one only, and 8 is
    // ignored because it is not there, which leaves 6, 5, 7.
    wait.RemoveChannels(a, {5, 8});
    EXPECT_EQ(wait.Channels(a), QList<unsigned>({6, 5, 7})) << "the first occurrence goes";
    EXPECT_EQ(wait.Keys(), QList<CPictureWait::Key>({a}));
}

TEST(DeletePictureTest, OnlyARegularFileInsideThePictureFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QDir dir(root.path());
    ASSERT_TRUE(dir.mkpath("capture/sub"));
    // Shares its leading characters with the picture folder, so a plain text prefix comparison
    // would wrongly count its files as inside.
    ASSERT_TRUE(dir.mkpath("capture-other"));
    // Returns true only if the single byte was written. The parent folders must exist by then,
    // since opening a file does not create them.
    auto make = [&](const QString& name) {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
    };
    ASSERT_TRUE(make("capture/a.png"));
    ASSERT_TRUE(make("capture/sub/b.png"));
    ASSERT_TRUE(make("capture-other/c.png"));
    ASSERT_TRUE(make("outside.png"));
    // The link lies inside the picture folder while its target lies outside; neither may be
    // deleted through it.
    ASSERT_TRUE(QFile::link(dir.filePath("outside.png"), dir.filePath("capture/link.png")));
    const QString folder = dir.filePath("capture");

    struct Case
    {
        QString path;
        bool deleted;
        QString survivor; // the file that must still be there
    };
    // The order matters: the two real deletions come last, because sub/b.png must still be there
    // as the survivor when deleting its folder is refused.
    const Case cases[] = {
        {dir.filePath("capture/link.png"), false, dir.filePath("outside.png")},
        {dir.filePath("capture/../outside.png"), false, dir.filePath("outside.png")},
        {dir.filePath("capture-other/c.png"), false, dir.filePath("capture-other/c.png")},
        {dir.filePath("capture/sub"), false, dir.filePath("capture/sub/b.png")},
        {folder, false, folder},
        {dir.filePath("capture/missing.png"), false, folder},
        {"", false, folder},
        {dir.filePath("capture/sub/b.png"), true, folder},
        {dir.filePath("capture/a.png"), true, folder},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DeletePictureInFolder(c.path, folder), c.deleted) << c.path.toStdString();
        // A refused path must still exist afterwards, apart from the missing file and the empty
        // path, which were not there to begin with.
        EXPECT_EQ(QFile::exists(c.path),
                  !c.deleted && !c.path.isEmpty() && c.path != dir.filePath("capture/missing.png"))
            << c.path.toStdString();
        EXPECT_TRUE(QFile::exists(c.survivor)) << c.survivor.toStdString();
    }
    // With an empty folder name nothing counts as inside, so even an existing file is refused.
    EXPECT_FALSE(DeletePictureInFolder(dir.filePath("outside.png"), ""));
}

} // namespace
