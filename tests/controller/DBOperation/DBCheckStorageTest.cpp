// The database check at start, and the import, on a program folder whose
// volume refuses (a full disk, a read-only folder, a missing right, an I/O
// error): each stops with the true cause and what to do, never with the
// advice to remove a sound file, and every file stays as it was.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "Base/FileUtil.h"
#include "DatabaseUpdate/ZipAndUnzip.h"
#include "UiDataController/DBOperation.h"
#include "controller/DBOperation/DBCheckImpl.h"
#include "controller/DBOperation/DBImportImpl.h"
#include "controller/DBOperation/PendingImport.h"
#include "tests/support/FaultVfs.h"
#include "tests/support/TestFolder.h"

using namespace localdata_test;
using ::testing::HasSubstr;
using ::testing::Not;
using testsupport::CRefusingVolume;

namespace {

int RunCheck(QString& error)
{
    UiDataController::CDBCheckOperation operation(new orka6300::CDBCheckImpl);
    const int result = operation.Exec();
    error = operation.GetLastErrorMsg();
    return result;
}

// Every file of the folder with its bytes.
std::map<std::string, std::string> Snapshot(const std::string& dir, const std::string& prefix = std::string())
{
    std::map<std::string, std::string> files;
    for (const std::string& name : List(dir + prefix)) {
        const std::string path = dir + prefix + name;
        if (QFileInfo(QString::fromStdString(path)).isDir())
            for (const auto& entry : Snapshot(dir, prefix + name + "/"))
                files.insert(entry);
        else
            files[prefix + name] = ReadFile(path);
    }
    return files;
}

// The local log as a run of the client leaves it: in write-ahead-log mode,
// whose shared memory a reader must make.
void AsAfterARun(const CProgramFolder& folder)
{
    EXPECT_THAT(Column(folder.Path("Local"), "PRAGMA journal_mode = WAL"), ::testing::ElementsAre("wal"));
}

TEST(DBCheckStorageTest, StoreTheVolumeRefusesStopsTheStartWithItsCauseAndKeepsEveryFile)
{
    struct Case
    {
        const char* label;
        std::vector<const char*> planned; // below the program folder
        ZUT_Fault fault;
        const char* file; // the store the error names
        std::vector<const char*> says;
    } const cases[] = {
        {"full volume",
         {""},
         ZUT_FAULT_FULL,
         "Entity",
         {"The database file cannot be read or written: ", "The volume holding it is full (4096 bytes free).",
          "Free space on it, then start the program again."}},
        {"read-only folder",
         {""},
         ZUT_FAULT_READ_ONLY,
         "Entity",
         {"Its folder is on a read-only volume.", "Make the folder writable, then start the program again."}},
        {"folder without the right to write", {""}, ZUT_FAULT_NOT_WRITABLE, "Entity", {"Its folder is not writable."}},
        {"store without the right to read",
         {"System"},
         ZUT_FAULT_DENIED,
         "System",
         {"The program has no permission to read it.",
          "Give the user the program runs as the right to read and write it, then start the program again."}},
        // Left by a run as another user: the system names no cause of the
        // store itself, so the library's text is told, still no damage.
        {"write-ahead log and shared memory refused",
         {"Local-wal", "Local-shm"},
         ZUT_FAULT_DENIED,
         "Local",
         {"The database file cannot be read or written: ", "(unable to open database file).",
          "Check the disk and the rights on the file and its folder, then start the program again."}},
    };
    for (const Case& c : cases) {
        CProgramFolder folder;
        ASSERT_TRUE(folder.IsValid());
        AsAfterARun(folder);
        // The companions refused are there, as that run left them.
        if (c.fault == ZUT_FAULT_DENIED && c.planned.size() > 1) {
            WriteFile(folder.Path("Local-wal"), "");
            WriteFile(folder.Path("Local-shm"), std::string(32768, '\0'));
        }
        const auto before = Snapshot(folder.Path());
        QString error;
        {
            CRefusingVolume volume(folder.Path(c.planned[0]), c.fault, 4096);
            for (std::size_t i = 1; i < c.planned.size(); ++i)
                volume.Add(folder.Path(c.planned[i]), c.fault);
            EXPECT_NE(RunCheck(error), 0) << c.label;
        }
        const std::string text = error.toStdString();
        EXPECT_THAT(text, HasSubstr(folder.Path(c.file))) << c.label;
        EXPECT_EQ(error.count(QString::fromStdString(folder.Path(c.file))), 1) << c.label << ": " << text;
        for (const char* part : c.says)
            EXPECT_THAT(text, HasSubstr(part)) << c.label;
        EXPECT_THAT(text, Not(HasSubstr("damaged"))) << c.label;
        EXPECT_THAT(text, Not(HasSubstr("remove"))) << c.label;
        const auto after = Snapshot(folder.Path());
        for (const auto& file : before)
            EXPECT_TRUE(after.count(file.first) && after.at(file.first) == file.second)
                << c.label << ": " << file.first << " changed or gone";
        for (const auto& file : after)
            EXPECT_TRUE(before.count(file.first)) << c.label << ": " << file.first << " was left";
        // With the volume writable again the same folder starts.
        EXPECT_EQ(RunCheck(error), 0) << c.label << ": " << error.toStdString();
    }
}

// A waiting import the full volume refuses stays waiting, and no part of a
// file made ready for it is left beside the live one.
TEST(DBCheckStorageTest, ImportWaitingOnAFullVolumeStaysWaitingAndLeavesNoPart)
{
    CProgramFolder folder;
    ASSERT_TRUE(folder.IsValid());
    ASSERT_TRUE(Base::FileUtil::CreateDir(folder.Path("maintain/import.1")));
    const std::string imported = ReadFile(folder.Path("EncodeDevice")) + "changed";
    WriteFile(folder.Path("maintain/import.1/EncodeDevice"), imported);
    WriteFile(folder.Path("maintain/import.pending"), "import.1/EncodeDevice\n");
    const auto before = Snapshot(folder.Path());
    QString error;
    {
        CRefusingVolume volume(folder.Path(), ZUT_FAULT_FULL, 0);
        QStringList notices, noticeFiles;
        EXPECT_TRUE(orka6300::PendingImport::Apply(error, notices, noticeFiles)) << error.toStdString();
        EXPECT_FALSE(notices.isEmpty()) << "a waiting import left waiting is told";
        EXPECT_NE(RunCheck(error), 0);
    }
    EXPECT_THAT(error.toStdString(), HasSubstr("The volume holding it is full (0 bytes free)."));
    EXPECT_TRUE(Snapshot(folder.Path()) == before) << "a file changed or was left";
    EXPECT_FALSE(Exists(folder.Path("EncodeDevice.staged")));
    // Space given back, the start takes it whole.
    EXPECT_EQ(RunCheck(error), 0) << error.toStdString();
    EXPECT_EQ(ReadFile(folder.Path("EncodeDevice")), imported) << "not taken";
}

// The import of a zip on a volume that refuses its files: refused with the
// cause, the program folder as it was and nothing of the import left; with
// the volume sound again the same zip is taken. An I/O error is tried at
// each write of the import in turn.
TEST(DBCheckStorageTest, ImportOnARefusingVolumeTellsTheCauseAndLeavesTheFolderAsItWas)
{
    struct Case
    {
        const char* label;
        ZUT_Fault fault;
        ::testing::Matcher<std::string> says;
    } const cases[] = {
        {"full volume", ZUT_FAULT_FULL,
         HasSubstr("The volume holding it is full (4096 bytes free). Free space on it, then import again.")},
        {"read-only folder", ZUT_FAULT_READ_ONLY, HasSubstr("Its folder is on a read-only volume.")},
        {"folder without the right to write", ZUT_FAULT_NOT_WRITABLE, HasSubstr("Its folder is not writable.")},
        // The system's text, or the store library's.
        {"I/O error", ZUT_FAULT_IO_ERROR,
         ::testing::AnyOf(HasSubstr("Input/output error)"), HasSubstr("disk I/O error"))},
    };
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const std::string zip = out.path().toStdString() + "/export.zip";
    for (const Case& c : cases) {
        // Each refused import leaves the folder as it was: the next write is tried on it.
        CProgramFolder folder;
        ASSERT_TRUE(folder.IsValid());
        // The I/O error at each of the first writes, then at every eighth,
        // and at the last (the list of what waits), found back from the
        // first write past the end.
        bool past = false;
        for (unsigned long long write = 1;;) {
            const std::string label = std::string(c.label) + (c.fault == ZUT_FAULT_IO_ERROR ? " at write " : "") +
                                      (c.fault == ZUT_FAULT_IO_ERROR ? std::to_string(write) : std::string());
            if (!Exists(zip)) {
                std::vector<std::string> files;
                for (const char* name : {"Entity", "System", "Setup.xml", "EncodeDevice"})
                    files.push_back(folder.Path(name));
                DatabaseUpdate::CZipAndUnzip zipper;
                ASSERT_EQ(1, zipper.CompressFromFilesToZip(zip, files, -1, "")) << zipper.GetLastErrorMsg();
            }
            const auto before = Snapshot(folder.Path());
            // An import the last round left waiting is replaced.
            auto* import = new orka6300::CDBImportImpl;
            orka6300::PendingImport::WaitingImport waiting;
            if (orka6300::PendingImport::FindWaiting(waiting))
                import->ReplaceWaiting(waiting.list);
            UiDataController::CDBImportOperation operation(import);
            operation.SetImportedFile(QString::fromStdString(zip));
            int result = 0;
            {
                CRefusingVolume volume(folder.Path(), c.fault, c.fault == ZUT_FAULT_IO_ERROR ? write : 4096);
                result = operation.Exec();
            }
            const std::string text = operation.GetLastErrorMsg().toStdString();
            if (c.fault == ZUT_FAULT_IO_ERROR && result == 0) {
                ASSERT_GT(write, 2u) << "the import writes";
                past = true;
                --write;
                continue;
            }
            ASSERT_NE(0, result) << label;
            EXPECT_THAT(text, HasSubstr("The import's files could not be written in " + folder.Path("maintain")))
                << label;
            EXPECT_THAT(text, c.says) << label;
            EXPECT_THAT(text, HasSubstr("Nothing was imported from " + zip + ".")) << label;
            EXPECT_TRUE(Snapshot(folder.Path()) == before) << label << ": a file changed or was left";
            if (c.fault == ZUT_FAULT_IO_ERROR) {
                if (past)
                    break;
                write += write < 16 ? 1 : 8;
                ASSERT_LT(write, 1000u) << "the import never ends";
                continue;
            }
            EXPECT_EQ(0, operation.Exec()) << label << ": " << operation.GetLastErrorMsg().toStdString();
            EXPECT_TRUE(Exists(folder.Path("maintain/import.pending"))) << label;
            break;
        }
    }
}

} // namespace

// A waiting import with a wrong file whose folder cannot be moved aside is
// not told as set aside: it stays waiting whole, told with why, and the next
// start that can move it sets it aside whole.
TEST(DBCheckStorageTest, ImportThatCannotBeMovedAsideStaysWaitingWhole)
{
    CProgramFolder folder;
    ASSERT_TRUE(folder.IsValid());
    ASSERT_TRUE(Base::FileUtil::CreateDir(folder.Path("maintain/import.1")));
    const std::string damaged(8192, '\x5a');
    WriteFile(folder.Path("maintain/import.1/Entity"), damaged);
    WriteFile(folder.Path("maintain/import.pending"), "import.1/Entity\n");
    const auto before = Snapshot(folder.Path());
    QStringList notices, files;
    QString error;
    {
        CRefusingVolume volume(folder.Path("maintain/import.1"), ZUT_FAULT_READ_ONLY);
        ASSERT_TRUE(orka6300::PendingImport::Apply(error, notices, files)) << error.toStdString();
    }
    ASSERT_EQ(notices.size(), 1);
    const std::string told = notices[0].toStdString();
    EXPECT_THAT(told, ::testing::StartsWith("The waiting import could not be applied now: " +
                                            folder.Path("maintain/import.1/Entity") + " ("));
    EXPECT_THAT(told, HasSubstr("; it cannot be set aside: cannot move " + folder.Path("maintain/import.1") +
                                ": Read-only file system)"));
    EXPECT_THAT(told, ::testing::EndsWith("the import stays waiting for the next start. Its folder is on a read-only "
                                          "volume. Make the folder writable, then start the program again."));
    EXPECT_TRUE(Snapshot(folder.Path()) == before) << "a file changed, moved or was left";

    notices.clear();
    ASSERT_TRUE(orka6300::PendingImport::Apply(error, notices, files)) << error.toStdString();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_THAT(notices[0].toStdString(), HasSubstr("the import is set aside in "));
    std::vector<std::string> aside;
    for (const std::string& name : List(folder.Path("maintain")))
        if (name.compare(0, 17, "set-aside-import.") == 0)
            aside.push_back(name);
    ASSERT_EQ(aside.size(), 1u);
    const std::string kept = folder.Path("maintain/" + aside[0] + "/");
    EXPECT_EQ(ReadFile(kept + "import.1/Entity"), damaged);
    EXPECT_EQ(ReadFile(kept + "import.pending"), "import.1/Entity\n");
    EXPECT_FALSE(Exists(folder.Path("maintain/import.1")));
    EXPECT_FALSE(Exists(folder.Path("maintain/import.pending")));
}
