// What the shared dialogs decide on confirm, without widgets.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "ui/MainWindow/State/DialogChecks.h"

using namespace MainWindowCommon;

namespace {

// When no kind is shown there is nothing to choose and the copy may go ahead. As soon as one is
// shown, a kind that is both shown and checked is required; a check on a hidden one does not
// count.
TEST(DialogChecksTest, CopyNeedsAChosenKindWhenKindsAreOffered)
{
    // The first flag says that the kind is shown, the second that it is checked.
    const CopyKind hidden{false, false}, hiddenChecked{false, true}, shown{true, false}, chosen{true, true};
    const struct
    {
        const char* name;
        std::array<CopyKind, 3> kinds;
        bool copies;
    } cases[] = {
        {"no kind offered", {hidden, hidden, hidden}, true},
        {"no kind offered, a hidden one checked", {hidden, hidden, hiddenChecked}, true},
        {"one offered, not chosen", {shown, hidden, hidden}, false},
        {"one offered and chosen", {chosen, hidden, hidden}, true},
        {"two offered, only the hidden third checked", {shown, shown, hiddenChecked}, false},
        {"three offered, the last chosen", {shown, shown, chosen}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CanCopy(c.kinds), c.copies) << c.name;
}

// The count of texts is capped at three, the number of kinds there are. No text at all gives -1
// rather than 0, so a caller must not use the result as a count unchecked.
TEST(DialogChecksTest, CopyKindsShownForTheTextsGiven)
{
    EXPECT_EQ(ShownCopyKinds(0), -1);
    EXPECT_EQ(ShownCopyKinds(1), 1);
    EXPECT_EQ(ShownCopyKinds(2), 2);
    EXPECT_EQ(ShownCopyKinds(3), 3);
    EXPECT_EQ(ShownCopyKinds(5), 3);
}

// Empty is decided before the comparison: an empty name against an empty initial name is Empty,
// not Unchanged. Only the typed side is trimmed.
TEST(DialogChecksTest, NameIsCheckedTrimmedAgainstTheInitialName)
{
    const struct
    {
        QString typed;
        QString initial;
        NameCheck result;
    } cases[] = {
        {"", "", NameCheck::Empty},
        {"   ", "Lobby", NameCheck::Empty},
        {"Lobby", "Lobby", NameCheck::Unchanged},
        {"Lobby ", "Lobby", NameCheck::Unchanged},
        {" Lobby", "Lobby", NameCheck::Unchanged},
        {"Lobby", "Lobby ", NameCheck::Accepted}, // the initial name is taken as it was given
        {"Hall", "Lobby", NameCheck::Accepted},
        {"Hall", "", NameCheck::Accepted},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckName(c.typed, c.initial), c.result) << c.typed.toStdString() << " / " << c.initial.toStdString();
}

TEST(DialogChecksTest, BackupPathMustBeGiven)
{
    EXPECT_FALSE(IsBackupPathGiven(""));
    // The path is not trimmed, unlike a name: a single blank counts as given.
    EXPECT_TRUE(IsBackupPathGiven(" "));
    EXPECT_TRUE(IsBackupPathGiven("/tmp/log.xml"));
}

// A path that names no file is refused; one inside a folder named like a
// backup is a file.
TEST(DialogChecksTest, BackupPathMustNameAFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A folder that carries a file's suffix shows that the decision rests on what exists on disk,
    // not on how the name looks.
    ASSERT_TRUE(QDir(dir.path()).mkdir("x.xml"));
    // A trailing slash is enough for a refusal even if nothing of that name exists, as with
    // "new/". An accepted path need not exist either: "logs" is only a name in an existing folder.
    const QList<QPair<QString, bool>> cases = {
        {dir.path(), false},
        {dir.path() + "/", false},
        {dir.filePath("x.xml"), false},
        {dir.filePath("new/"), false},
        {dir.filePath("."), false},
        {dir.filePath(".."), false},
        {"/", false},
        {dir.filePath("logs"), true},
        {dir.filePath("x.xml/backup"), true},
        {"logs.xml", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BackupPathNamesAFile(c.first), c.second) << c.first.toStdString();
}

TEST(DialogChecksTest, ConfirmKeys)
{
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Select)})
        EXPECT_TRUE(IsConfirmKey(key)) << key;
    // The 0 stands for an event without a known key.
    for (int key : {int(Qt::Key_Escape), int(Qt::Key_Space), int(Qt::Key_Tab), 0})
        EXPECT_FALSE(IsConfirmKey(key)) << key;
}

} // namespace
