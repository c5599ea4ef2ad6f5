// A manager's answer that a store refused is told with the cause the
// volume gives and what to do, naming the store that refused it: the Entity
// store by default, a store kept in a file of its own (a plug-in's) by its
// path. No code pair follows: the answer carries none.

#include <gtest/gtest.h>

#include "UiDataController/PublicClientController.h"
#include <cerrno>
#include <thread>

#include "UiDataController/SaveOutcome.h"
#include "UiDataController/StorageProblem.h"
#include "logical/Common/BaseDBConn.h"
#include "logical/Common/WriteAnswer.h"
#include "logical/Local/LocalFile.h"
#include "tests/support/FaultVfs.h"
#include "tests/support/TestFolder.h"

namespace {

TEST(ErrorTextTest, AnAnswerAStoreRefusedIsToldWithItsCauseAndStore)
{
    localdata_test::CProgramFolder folder;
    ASSERT_TRUE(folder.IsValid());
    struct Case
    {
        ZUT_Fault fault;
        QString cause;
    } const cases[] = {
        {ZUT_FAULT_FULL, "The volume holding it is full (0 bytes free). Free space on it, then try again."},
        {ZUT_FAULT_READ_ONLY, "Its folder is on a read-only volume. Make the folder writable, then try again."},
    };
    for (const Case& c : cases) {
        testsupport::CRefusingVolume volume(folder.Path(), c.fault);
        const orka6300::WriteAnswer entity(
            orka6300::GetEntityDBConn()->Write("INSERT INTO Grouping (ID, Name) VALUES (99, 'refused')"));
        ASSERT_FALSE(entity);
        const orka6300::WriteAnswer plugin(entity.Stored(), folder.Path("EncodeDevice"));
        for (const orka6300::WriteAnswer* answer : {&entity, &plugin})
            EXPECT_EQ(("The change could not be saved: " + folder.Path(answer == &entity ? "Entity" : "EncodeDevice") +
                       ". " + c.cause.toStdString()),
                      CPublicClientController::AnswerText(*answer).toStdString());
    }
    EXPECT_EQ(CPublicClientController::AnswerText(orka6300::WriteAnswer::Code(2)).toStdString(),
              "The object has been deleted, or the task was refused. (0-2)");
    EXPECT_TRUE(CPublicClientController::AnswerText(orka6300::WriteAnswer()).isEmpty());
}

} // namespace

namespace {

// The cause told is the failed write's own, not the volume's state when the
// text is made: an I/O error on a volume with room, a read-only refusal on a
// volume with under 1 MiB free. An errno that names no cause (the read-only
// retry of a journal SQLite could not make) leaves it to the volume's state.
// A store is named by its name in the program folder, or by its file.
TEST(StoreAnswerTextTest, TheWritesOwnErrorNamesTheCause)
{
    localdata_test::CProgramFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const std::string head = "The change could not be saved: " + folder.Path("Entity") + ". ";
    struct Case
    {
        const char* label;
        ZUT_Fault volume; // what the volume shows while the text is made
        int systemErrno;  // the write's own error
        std::string says;
    } const cases[] = {
        {"EIO on a volume with room", ZUT_FAULT_IO_ERROR, EIO,
         head + "The disk failed to write it (an I/O error). Check the disk and its connection, then try again."},
        {"EROFS on a nearly full volume", ZUT_FAULT_FULL, EROFS,
         head + "Its folder is on a read-only volume. Make the folder writable, then try again."},
        {"ENOSPC", ZUT_FAULT_FULL, ENOSPC,
         head + "The volume holding it is full (0 bytes free). Free space on it, then try again."},
        {"EACCES", ZUT_FAULT_FULL, EACCES,
         head + "The program has no permission to write it or to make files in its folder. Give the user the "
                "program runs as the right to write it and its folder, then try again."},
        {"ENOENT on a read-only volume", ZUT_FAULT_READ_ONLY, ENOENT,
         head + "Its folder is on a read-only volume. Make the folder writable, then try again."},
    };
    for (const Case& c : cases) {
        testsupport::CRefusingVolume volume(folder.Path(), c.volume, c.volume == ZUT_FAULT_IO_ERROR ? 1000 : 0);
        const auto refused = orka6300::StoreResult::Refused({14, c.systemErrno, "unable to open database file"});
        for (const std::string& store : {std::string("Entity"), folder.Path("Entity")})
            EXPECT_EQ(c.says, UiDataController::StoreAnswerText(QStringLiteral("The change could not be saved:"), store,
                                                                refused, QStringLiteral("try again"))
                                  .toStdString())
                << c.label << " as " << store;
    }
    EXPECT_TRUE(UiDataController::StoreAnswerText(QStringLiteral("The change could not be saved:"), "Entity",
                                                  orka6300::StoreResult(), QStringLiteral("try again"))
                    .isEmpty())
        << "a write taken is told nothing";
}

} // namespace

namespace {

// A picture the index refused is told with that write's own error, carried
// from the thread that made it: a later, different failure of another thread
// on the same connection does not change the text.
TEST(FileIndexFailureTextTest, APictureIndexRefusalIsToldWithItsOwnWritesError)
{
    localdata_test::CProgramFolder folder;
    ASSERT_TRUE(folder.IsValid());
    orka6300::CLocalFile files;
    orka6300::StoreResult refused, later;
    {
        testsupport::CRefusingVolume full(folder.Path(), ZUT_FAULT_FULL);
        std::thread([&] { refused = files.AddPictureFile(3, "a.jpg", "/p/a.jpg", 100, 1); }).join();
    }
    {
        testsupport::CRefusingVolume failing(folder.Path(), ZUT_FAULT_IO_ERROR, 1);
        std::thread([&] { later = files.AddPictureFile(3, "b.jpg", "/p/b.jpg", 100, 1); }).join();
    }
    ASSERT_FALSE(refused);
    ASSERT_FALSE(later);
    ASSERT_EQ(later.Failure().systemErrno, EIO) << later.Failure().message;

    // Made on this thread, which wrote nothing, while the volume shows no room.
    testsupport::CRefusingVolume full(folder.Path(), ZUT_FAULT_FULL);
    EXPECT_EQ(
        CPublicClientController::FileIndexFailureText("/p/a.jpg", refused.Failure()).toStdString(),
        "/p/a.jpg is saved but not listed in the local files: the index cannot be written: " + folder.Path("Local") +
            ". The volume holding it is full (0 bytes free). Free space on it, then "
            "try again.");
}

} // namespace

// A failed save of a device's part and this client's record: what stands,
// part by part; nothing added where one part alone was asked and refused
// whole.
TEST(WhatStandsTextTest, EachPartInForceOrNot)
{
    using UiDataController::SaveOutcome;
    const auto outcome = [](int asked, int taken, bool clientAsked, bool clientStands) {
        SaveOutcome o;
        o.deviceAsked = asked;
        o.deviceTaken = taken;
        o.clientAsked = clientAsked;
        o.clientStands = clientStands;
        return o;
    };
    const struct
    {
        SaveOutcome outcome;
        const char* text;
    } cases[] = {
        {outcome(1, 0, true, false),
         "Cam: nothing was changed; the device and this client keep their earlier settings."},
        {outcome(1, 0, true, true),
         "Cam: the device's new settings are not in force (it keeps its earlier ones); the new linkage is in force."},
        {outcome(1, 1, true, false),
         "Cam: the device's new settings are in force; the new linkage is not in force (this client keeps its "
         "earlier one)."},
        {outcome(2, 1, true, false),
         "Cam: only part of the device's new settings is in force; the new linkage is not in force (this client "
         "keeps its earlier one)."},
        {outcome(2, 1, false, false), "Cam: only part of the device's new settings is in force."},
        {outcome(1, 0, false, false), ""},
        {outcome(0, 0, true, false), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UiDataController::WhatStandsText("Cam", c.outcome, "linkage").toStdString(), c.text);
}
