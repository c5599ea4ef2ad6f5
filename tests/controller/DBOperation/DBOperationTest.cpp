// The database check at start (conversion of earlier versions), export and
// import, and the zip layer under them.

#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <csignal>
#include <map>
#include <random>

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include "Base/FileUtil.h"
#include "Base/Log.h"
#include "Base/TimeUtil.h"
#include "DatabaseUpdate/DBUpdate.h"
#include "DatabaseUpdate/DBVersion.h"
#include "DatabaseUpdate/ZipAndUnzip.h"
#include "tests/support/FaultVfs.h"
#include "tests/support/PluginStoreFake.h"
#include "tests/support/TestFolder.h"
#include "tests/support/Slowdown.h"
#include "UiDataController/DBOperation.h"
#include "controller/DBOperation/DBCheckImpl.h"
#include "controller/DBOperation/DBExportImpl.h"
#include "controller/DBOperation/DBImportImpl.h"
#include "controller/DBOperation/PendingImport.h"
#include "controller/DBOperation/PluginFiles.h"
#include "logical/Common/RowField.h"
#include "logical/Common/SecretStore.h"
#include "logical/Entity/DatabaseSession/StorageServerSession.h"
#include "logical/System/DatabaseSession/EmailSession.h"

using namespace localdata_test;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testsupport::CPluginStoreSource;

namespace {

const std::int64_t kLogTime = 1400000000;

// An earlier-version "NetSys.db" in the program folder. Versions before
// 1.0.3.0 lack CameraInfo.ProtocolType and UserInfo.LoginCount.
std::string MakeNetSys(const CProgramFolder& folder, const std::string& version)
{
    const std::string path = folder.Path("NetSys.db");
    WriteFile(path, ReadFile(folder.Path("maintain/NetSys.db.benchmark")));
    Exec(path,
         "INSERT INTO GroupInfo VALUES (1, 'Lobby', 0), (2, 'Yard''s', 1);"
         "INSERT INTO CameraInfo VALUES (1, 1, 'Door', 2, 'enc', 0, 1, 0), (2, 2, 'Gate', 3, 'enc', 1, 1, 0);"
         "INSERT INTO AlarmInInfo VALUES (1, 1, 'Smoke', 5, 'enc', 0);"
         "INSERT INTO UserInfo VALUES (1, 'YWRtaW4=', 'cGFzcw==', 1, 7);"
         "INSERT INTO UserRight VALUES (1, 404, -1, -1, '');"
         "INSERT INTO SysParam (LogKeepDays, VideoPath) VALUES (45, '/video');"
         "INSERT INTO SysLogInfo VALUES (1, 3, 1400000000, 'admin', 1);"
         "INSERT INTO AlarmLogInfo (LogID, LogType, OccurTime, DeviceName) VALUES (1, 2, 1400000000, 'dvr');"
         "INSERT INTO EncodeDeviceInfo VALUES (4, 'dvr', 3, '127.0.0.11', 8000, 'admin', 'RGVtby5SZWM4', 2),"
         " (9, 'cam', 1, '127.0.0.21', 8001, 'op', 'RGVtby5DYW0x', 1), (12, 'spare', 3, '127.0.0.31', 8000, '', '', 0);"
         "INSERT INTO DecodeDeviceInfo (DeviceID, DeviceName) VALUES (1, 'decoder-netsys');"
         "INSERT INTO EmapInfo VALUES (1, 'Site', 'site.png');"
         "INSERT INTO MainViewInfo VALUES (1, 'Entrance view', 9);"
         "UPDATE DBVersion SET Version = '" +
             version + "';");
    if (version == "1.0.2.0")
        Exec(path, "ALTER TABLE CameraInfo DROP COLUMN ProtocolType; ALTER TABLE UserInfo DROP COLUMN LoginCount;");
    return path;
}

std::string MakeResourceSys(const CProgramFolder& folder)
{
    const std::string path = folder.Path("ResourceSys.db");
    WriteFile(path, ReadFile(folder.Path("maintain/ResourceSys.db.benchmark")));
    Exec(path, "INSERT INTO DecodeDeviceInfo (DeviceID, DeviceName) VALUES (7, 'decoder-rs');"
               "INSERT INTO TVWallInfo (WallID, WallName) VALUES (1, 'Main wall');"
               "INSERT INTO TVWallScreen VALUES (1, 1, 7, 0);");
    return path;
}

std::vector<std::string> Matching(const std::string& dir, const std::string& part)
{
    std::vector<std::string> found;
    for (const std::string& name : List(dir))
        if (name.find(part) != std::string::npos)
            found.push_back(name);
    return found;
}

int RunCheck(QString* error = nullptr)
{
    UiDataController::CDBCheckOperation operation(new orka6300::CDBCheckImpl);
    const int result = operation.Exec();
    if (error)
        *error = operation.GetLastErrorMsg();
    return result;
}

int RunExport(const std::string& zip)
{
    UiDataController::CDBExportOperation operation(new orka6300::CDBExportImpl);
    operation.SetExportedFile(QString::fromStdString(zip));
    return operation.Exec();
}

// replacing: the import may replace one that waits for the next start.
int RunImport(const std::string& file, QString* error = nullptr, bool replacing = false)
{
    auto* import = new orka6300::CDBImportImpl;
    orka6300::PendingImport::WaitingImport waiting;
    if (replacing && orka6300::PendingImport::FindWaiting(waiting))
        import->ReplaceWaiting(waiting.list);
    UiDataController::CDBImportOperation operation(import);
    operation.SetImportedFile(QString::fromStdString(file));
    const int result = operation.Exec();
    if (error)
        *error = operation.GetLastErrorMsg();
    return result;
}

struct ZipEntry
{
    std::string name;
    std::string content;
    bool link;
};

void MakeZip(const std::string& path, const std::vector<ZipEntry>& entries)
{
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const ZipEntry& entry : entries) {
        char* data = static_cast<char*>(malloc(entry.content.size() + 1));
        memcpy(data, entry.content.data(), entry.content.size());
        zip_source_t* source = zip_source_buffer(archive, data, entry.content.size(), 1);
        const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0) << entry.name;
        if (entry.link)
            zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777) << 16);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

// Rewrites the unpacked size every header of a zip declares: a zip bomb's
// headers without its gigabytes.
void DeclareSize(const std::string& zip, std::uint32_t size)
{
    std::string bytes = ReadFile(zip);
    auto put = [&](std::size_t at) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>((size >> (8 * i)) & 0xff);
    };
    for (std::size_t at = 0; at + 30 < bytes.size(); ++at) {
        if (bytes.compare(at, 4, "PK\x03\x04") == 0)
            put(at + 22);
        else if (bytes.compare(at, 4, "PK\x01\x02") == 0)
            put(at + 24);
    }
    WriteFile(zip, bytes);
}

unsigned Mode(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// The one sealed text a query gives, opened with the program folder's key.
std::string Unsealed(const std::string& file, const std::string& sql)
{
    const std::vector<std::string> stored = Column(file, sql);
    std::string clear;
    if (stored.size() != 1 || !orka6300::SecretStore::Unseal(stored[0], clear))
        return "<unreadable>";
    return clear;
}

// The program folder's own key, made as the first sealed secret makes it.
std::string MakeOwnKey(const CProgramFolder& folder)
{
    std::string sealed;
    EXPECT_TRUE(orka6300::SecretStore::Seal("own", sealed));
    return ReadFile(folder.Path("SecretKey"));
}

// What a crash of a store in write-ahead-log mode leaves: the file and its
// log beside it, the statements' rows only in the log.
void LeaveWriteAheadLog(const std::string& file, const std::string& sql)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const std::string copy = scratch.path().toStdString() + "/store";
    WriteFile(copy, ReadFile(file));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(copy.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, ("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; " + sql).c_str(), nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    // Taken while the connection is open, as a kill would leave them.
    WriteFile(file, ReadFile(copy));
    WriteFile(file + "-wal", ReadFile(copy + "-wal"));
    sqlite3_close(db);
}

// Every file below dir with its bytes (the program log aside).
std::map<std::string, std::string> Contents(const std::string& dir)
{
    std::map<std::string, std::string> files;
    QDirIterator it(QString::fromStdString(dir), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const std::string path = it.next().toStdString();
        const std::string name = path.substr(dir.size());
        if (name.compare(0, 4, "log/") != 0)
            files[name] = ReadFile(path);
    }
    return files;
}

// The files the waiting import lists, by name.
std::vector<std::string> Waiting(const CProgramFolder& folder)
{
    std::vector<std::string> names;
    std::vector<std::string> listed;
    EXPECT_TRUE(DatabaseUpdate::ReadPendingBatch(folder.Path("maintain/"), listed));
    for (const std::string& line : listed)
        names.push_back(line.substr(line.rfind('/') + 1));
    std::sort(names.begin(), names.end());
    return names;
}

// What imports keep under maintain/ ("import.<n>", "import.pending", ...).
std::vector<std::string> Imports(const CProgramFolder& folder)
{
    std::vector<std::string> names;
    for (const std::string& name : List(folder.Path("maintain")))
        if (name.compare(0, 7, "import.") == 0)
            names.push_back(name);
    return names;
}

ino_t Inode(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The repository's earlier-version fixture as a "NetSys.db" at path.
void MakeEarlierFixture(const CProgramFolder& folder, const std::string& path)
{
    WriteFile(path, ReadFile(folder.Path("maintain/NetSys.db.benchmark")));
    Exec(path, ReadFile(EARLIER_FIXTURE));
}

// A zip of the folder's configuration files, each changed by `change`
// (given the file's copy) when one is given for its name.
void MakeChangedZip(const CProgramFolder& folder, const std::string& zip,
                    const std::map<std::string, std::function<void(const std::string&)>>& changes)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    std::vector<ZipEntry> entries;
    for (const char* name : {"EncodeDevice", "Entity", "Setup.xml", "System"}) {
        const std::string copy = scratch.path().toStdString() + "/" + name;
        WriteFile(copy, ReadFile(folder.Path(name)));
        const auto change = changes.find(name);
        if (change != changes.end())
            change->second(copy);
        entries.push_back({name, ReadFile(copy), false});
    }
    MakeZip(zip, entries);
}

std::string Noise(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

// The users of a "System" database as "ID,Name,Password,Role", each
// password hash shown as "argon2id(p)" when it verifies against p, the
// password of the expected row at its place written that way.
std::vector<std::string> Users(const std::string& system, const std::vector<std::string>& expected)
{
    // "|" is in no Base64 text and no hash.
    std::vector<std::string> rows =
        Column(system, "SELECT ID || '|' || Name || '|' || Password || '|' || Role || '|' FROM User ORDER BY ID");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::vector<std::string> fields;
        for (std::size_t at = 0, next; (next = rows[i].find('|', at)) != std::string::npos; at = next + 1)
            fields.push_back(rows[i].substr(at, next - at));
        if (fields.size() != 4)
            continue;
        if (orka6300::SecretStore::IsPasswordHash(fields[2])) {
            const std::string want = i < expected.size() ? expected[i] : std::string();
            const std::size_t open = want.find(",argon2id("), close = want.find("),", open);
            const std::string clear = open == std::string::npos || close == std::string::npos
                                          ? ""
                                          : want.substr(open + 10, close - open - 10);
            fields[2] = "argon2id(" +
                        (orka6300::SecretStore::VerifyPasswordHash(fields[2], clear) ? clear : std::string("?")) + ")";
        }
        rows[i] = fields[0] + "," + fields[1] + "," + fields[2] + "," + fields[3];
    }
    return rows;
}

} // namespace

TEST(DBVersionTest, ComparesPartByPartFromTheFirst)
{
    using DatabaseUpdate::CNetSysDBVersion;
    struct Case
    {
        const char* a;
        const char* b;
        int compare;
    } cases[] = {
        {"1.0.3.0", "1.0.3.0", 0},  {"1.0.2.9", "1.0.3.0", -1}, {"2.0.0.0", "1.9.9.9", 1},
        {"1.0.10.0", "1.0.9.0", 1}, {"0.0.0.1", "0.0.0.0", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CNetSysDBVersion(c.a).Compare(CNetSysDBVersion(c.b)), c.compare) << c.a << " vs " << c.b;
        EXPECT_EQ(DatabaseUpdate::IsNetSysVersionLess(CNetSysDBVersion(c.a), CNetSysDBVersion(c.b)), c.compare < 0);
    }
    for (const char* bad : {"", "1.0.3", "1.0.3.0.1", "1.a.3.0", "1.0.3.70000", "1..3.0"})
        EXPECT_FALSE(CNetSysDBVersion(bad).IsValid()) << bad;
}

TEST(DBCheckTest, FolderWithoutEarlierDatabasesPassesAndRecreatesAMissingDatabase)
{
    CProgramFolder folder;
    ASSERT_TRUE(folder.IsValid());
    ASSERT_EQ(::unlink(folder.Path("Local").c_str()), 0);
    // An installer may leave the reference copies readable by all.
    ASSERT_EQ(::chmod(folder.Path("maintain/Local.benchmark").c_str(), 0644), 0);
    EXPECT_EQ(RunCheck(), 0);
    EXPECT_EQ(Scalar(folder.Path("Local"), "SELECT count(*) FROM sqlite_master WHERE name = 'AlarmLog'"), 1);
    EXPECT_EQ(Mode(folder.Path("Local")), 0600u);

    ASSERT_EQ(::unlink(folder.Path("System").c_str()), 0);
    ASSERT_EQ(::unlink(folder.Path("maintain/System.benchmark").c_str()), 0);
    QString error;
    EXPECT_NE(RunCheck(&error), 0);
    EXPECT_EQ(error, "Failed to copy benchmark database, benchmark database is not existed.");
}

// The log store keeps a write-ahead log beside "Local". The check takes in
// the log a crash left (the file alone then holds every row, and readers of
// it make no log beside it); a log whose file was removed is no part of the
// file made in its place.
TEST(DBCheckTest, WriteAheadLogLeftBesideAStoreIsFoldedInAndOneOfARemovedStoreIsDropped)
{
    CProgramFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const std::string local = folder.Path("Local");
    const std::string row =
        "INSERT INTO SystemLog (LogType, OccurTime, UserName, UserID) VALUES (1, '2024-01-01 00:00:00', 'kept', 7);";
    LeaveWriteAheadLog(local, row);
    ASSERT_TRUE(Exists(local + "-wal"));
    EXPECT_EQ(RunCheck(), 0);
    for (const char* companion : {"-wal", "-shm"})
        EXPECT_FALSE(Exists(local + companion)) << companion;
    QTemporaryDir alone;
    ASSERT_TRUE(alone.isValid());
    WriteFile(alone.path().toStdString() + "/Local", ReadFile(local));
    EXPECT_EQ(Scalar(alone.path().toStdString() + "/Local", "SELECT count(*) FROM SystemLog WHERE UserName = 'kept'"),
              1);

    LeaveWriteAheadLog(local, "DELETE FROM SystemLog; " + row);
    ASSERT_EQ(::unlink(local.c_str()), 0);
    EXPECT_EQ(RunCheck(), 0);
    EXPECT_FALSE(Exists(local + "-wal"));
    EXPECT_THAT(Column(local, "PRAGMA integrity_check"), ElementsAre("ok"));
    EXPECT_EQ(Scalar(local, "SELECT count(*) FROM SystemLog"), 0);
}

// A live store, or a waiting import, that is no sound database of its kind
// stops the start; the error and the log name the file, which stays as it was.
TEST(DBCheckTest, DamagedOrForeignStoreStopsTheStartAndIsLeftAsItIs)
{
    struct Case
    {
        const char* label;
        const char* file; // the file the error names
        void (*damage)(const CProgramFolder&);
    } const cases[] = {
        {"truncated Entity", "Entity",
         [](const CProgramFolder& f) {
             const std::string whole = ReadFile(f.Path("Entity"));
             WriteFile(f.Path("Entity"), whole.substr(0, whole.size() / 2));
         }},
        {"random System", "System",
         [](const CProgramFolder& f) {
             std::string noise(8192, '\0');
             for (std::size_t i = 0; i < noise.size(); ++i)
                 noise[i] = static_cast<char>((i * 7919 + 13) % 251);
             WriteFile(f.Path("System"), noise);
         }},
        {"empty Local", "Local", [](const CProgramFolder& f) { WriteFile(f.Path("Local"), ""); }},
        {"Entity a folder", "Entity",
         [](const CProgramFolder& f) {
             ASSERT_EQ(::unlink(f.Path("Entity").c_str()), 0);
             ASSERT_EQ(::mkdir(f.Path("Entity").c_str(), 0700), 0);
         }},
        {"damaged waiting import", "maintain/System",
         [](const CProgramFolder& f) {
             WriteFile(f.Path("maintain/System"), "not a database at all, just text");
             WriteFile(f.Path("maintain/System.pending"), "");
         }},
    };
    for (const Case& c : cases) {
        CProgramFolder folder;
        ASSERT_TRUE(folder.IsValid());
        c.damage(folder);
        std::vector<std::string> before;
        for (const char* name : {"Entity", "System", "Local", "maintain/System"})
            before.push_back(Exists(folder.Path(name)) ? ReadFile(folder.Path(name)) : "<none>");

        Base::details::CLogCapture log;
        QString error;
        EXPECT_NE(RunCheck(&error), 0) << c.label;
        EXPECT_THAT(error.toStdString(), HasSubstr(folder.Path(c.file) + " (")) << c.label;
        // Named once: the reason in brackets says what is wrong, not where.
        EXPECT_EQ(error.count(QString::fromStdString(folder.Path(c.file))), 1) << c.label << error.toStdString();
        EXPECT_TRUE(log.Contains(Base::details::LogLevel::Error, folder.Path(c.file) + " (", "jw"))
            << c.label << error.toStdString();
        std::vector<std::string> after;
        for (const char* name : {"Entity", "System", "Local", "maintain/System"})
            after.push_back(Exists(folder.Path(name)) ? ReadFile(folder.Path(name)) : "<none>");
        EXPECT_TRUE(after == before) << c.label;
    }
}

// On the program folder as the build lays it out, with every reference copy
// it ships: the upgrade path (older than the reference copy) and the direct copy.
class EarlierVersionStartTest : public ::testing::TestWithParam<const char*>
{};

TEST_P(EarlierVersionStartTest, ConvertsIntoEveryStoreAndKeepsTheBackup)
{
    CProgramFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const bool older = std::string(GetParam()) == "1.0.2.0";
    const std::string netSys = MakeNetSys(folder, GetParam());
    const std::string original = ReadFile(netSys);
    MakeResourceSys(folder);
    // The installation's own logs and file index (the system log's row still
    // in the log a crash left): they stay, the converted logs join them.
    const std::string converted = Base::TimeUtil::TimeT2StrDatetime(kLogTime);
    const struct
    {
        const char* table;
        const char* row;
        std::vector<std::string> after; // LogType/FileName and OccurTime by ID
    } local[] = {
        {"AlarmLog",
         "(LogType, OccurTime, DeviceName) VALUES (5, '2024-03-01 10:00:00', 'yard')",
         {"5,2024-03-01 10:00:00", "2," + converted}},
        {"OperationLog", "(LogType, OccurTime) VALUES (3, '2024-03-01 10:01:00')", {"3,2024-03-01 10:01:00"}},
        {"SystemLog",
         "(LogType, OccurTime) VALUES (9, '2020-01-01 00:00:00')",
         {"9,2020-01-01 00:00:00", "3," + converted}},
        {"PictureFile", "(FileName, OccurTime) VALUES ('a.jpg', '2024-03-01 10:02:00')", {"a.jpg,2024-03-01 10:02:00"}},
        {"VideoFile", "(FileName, OccurTime) VALUES ('b.mp4', '2024-03-01 10:03:00')", {"b.mp4,2024-03-01 10:03:00"}},
    };
    for (const auto& row : local) {
        const std::string insert = std::string("INSERT INTO ") + row.table + " " + row.row;
        if (std::string(row.table) == "SystemLog")
            LeaveWriteAheadLog(folder.Path("Local"), insert);
        else
            Exec(folder.Path("Local"), insert);
    }
    auto localRows = [&](const std::string& table) {
        const std::string first = table.find("File") != std::string::npos ? "FileName" : "LogType";
        return Column(folder.Path("Local"), "SELECT " + first + " || ',' || OccurTime FROM " + table + " ORDER BY ID");
    };

    auto* check = new orka6300::CDBCheckImpl;
    UiDataController::CDBCheckOperation operation(check);
    Base::details::CLogCapture log;
    ASSERT_EQ(operation.Exec(), 0) << operation.GetLastErrorMsg().toStdString();

    const std::string entity = folder.Path("Entity");
    EXPECT_THAT(Column(entity, "SELECT Name FROM Grouping ORDER BY Sequence"), ElementsAre("Lobby", "Yard's"));
    EXPECT_THAT(
        Column(entity, "SELECT Name || ',' || ChannelID || ',' || PID || ',' || ProtocolType FROM Camera ORDER BY ID"),
        ElementsAre(older ? "Door,2,enc,0" : "Door,2,enc,1", older ? "Gate,3,enc,0" : "Gate,3,enc,1"));
    EXPECT_THAT(Column(entity, "SELECT Name FROM AlarmInputNode"), ElementsAre("Smoke"));
    const std::string system = folder.Path("System");
    // The first start has no super user of its own: the earlier administrator becomes it.
    // Its password arrives as the hash of the one it held.
    EXPECT_THAT(Users(system, {"1,YWRtaW4=,argon2id(pass),0"}), ElementsAre("1,YWRtaW4=,argon2id(pass),0"));
    EXPECT_EQ(Scalar(system, "SELECT LoginTimes FROM User"), older ? 0 : 7);
    EXPECT_EQ(Scalar(system, "SELECT LogRetentionTime FROM System"), 45);
    EXPECT_EQ(Scalar(system, "SELECT count(*) FROM UserPermission WHERE PermissionType = 404"), 1);
    for (const auto& row : local)
        EXPECT_EQ(localRows(row.table), row.after) << row.table;
    EXPECT_FALSE(Exists(folder.Path("Local-wal")));

    // The encoding devices arrive in the plug-in's own tables with their
    // logins; their channels are numbered so that the cameras' channel IDs
    // (Door: the recorder's second, Gate: the camera's first) find them.
    const std::string encode = folder.Path("maintain/EncodeDevice");
    EXPECT_THAT(Column(encode,
                       "SELECT ID || ',' || Name || ',' || LoginMode || ',' || Address || ':' || Port || ',' || "
                       "UserName || ',' || Password FROM Device ORDER BY ID"),
                ElementsAre("4,dvr,0,127.0.0.11:8000,admin,RGVtby5SZWM4", "9,cam,0,127.0.0.21:8001,op,RGVtby5DYW0x",
                            "12,spare,0,127.0.0.31:8000,,"));
    EXPECT_THAT(Column(encode, "SELECT ID || '=' || DeviceID || '/' || ChannelNo FROM Channel ORDER BY ID"),
                ElementsAre("1=4/1", "2=4/2", "3=9/1"));
    EXPECT_EQ(Scalar(encode, "SELECT count(*) FROM AlarmInput") + Scalar(encode, "SELECT count(*) FROM Setting"), 0);
    // The stores of plug-ins this build does not ship wait under maintain/;
    // the resource database converts after the installation database and wins.
    EXPECT_THAT(Column(folder.Path("maintain/DecodeDevice"), "SELECT DeviceName FROM DecodeDeviceInfo"),
                ElementsAre("decoder-rs"));
    EXPECT_THAT(Column(folder.Path("maintain/Emap"), "SELECT MapName || ',' || PicturePath FROM EmapInfo"),
                ElementsAre("Site,site.png"));
    EXPECT_THAT(Column(folder.Path("maintain/MainView"), "SELECT ViewName || ',' || Layout FROM MainViewInfo"),
                ElementsAre("Entrance view,9"));
    EXPECT_THAT(Column(folder.Path("maintain/TVWall"), "SELECT WallName FROM TVWallInfo"), ElementsAre("Main wall"));
    EXPECT_EQ(Scalar(folder.Path("maintain/TVWall"), "SELECT DecodeOutputID FROM TVWallScreen"), 7);

    EXPECT_FALSE(Exists(netSys));
    const std::vector<std::string> backups = Matching(folder.Path(), "NetSys.db.bak.");
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(ReadFile(folder.Path(backups[0])), original);
    const std::vector<std::string> resourceBackups = Matching(folder.Path(), "ResourceSys.db.bak.");
    ASSERT_EQ(resourceBackups.size(), 1u);
    // Each converted file is told, with the name it is kept under, and logged.
    const std::string told = "The earlier database %1 was converted into this installation; it is kept as %2.";
    auto notice = [&](const std::string& input, const std::string& backup) {
        return QString::fromStdString(told).arg(QString::fromStdString(folder.Path(input)),
                                                QString::fromStdString(folder.Path(backup)));
    };
    EXPECT_EQ(check->GetNotices(),
              QStringList({notice("NetSys.db", backups[0]), notice("ResourceSys.db", resourceBackups[0])}));
    for (const std::string& input : {std::string("NetSys.db"), std::string("ResourceSys.db")}) {
        const std::string backup = input == "NetSys.db" ? backups[0] : resourceBackups[0];
        EXPECT_TRUE(log.Contains(
            Base::details::LogLevel::Info,
            "Converted the earlier database " + folder.Path(input) + "; kept as " + folder.Path(backup), "jw"))
            << input;
    }
    EXPECT_FALSE(Exists(folder.Path("maintain/NetSys.db")));
    // The converted copies of the live stores are in, and go.
    for (const char* live : {"Entity", "System", "Local"}) {
        EXPECT_FALSE(Exists(folder.Path(std::string("maintain/") + live + ".pending"))) << live;
        EXPECT_FALSE(Exists(folder.Path(std::string("maintain/") + live))) << live;
    }
    // The plug-ins' stores wait for their plug-in.
    for (const char* store : {"EncodeDevice", "DecodeDevice", "Emap", "MainView", "TVWall"})
        EXPECT_TRUE(Exists(folder.Path(std::string("maintain/") + store + ".pending"))) << store;

    // The next start finds nothing to convert, keeps what changed since, and
    // tells nothing.
    Exec(entity, "INSERT INTO Grouping (ID, Name, Sequence) VALUES (3, 'New', 2)");
    auto* next = new orka6300::CDBCheckImpl;
    UiDataController::CDBCheckOperation nextStart(next);
    ASSERT_EQ(nextStart.Exec(), 0);
    EXPECT_TRUE(next->GetNotices().isEmpty());
    EXPECT_EQ(Scalar(entity, "SELECT count(*) FROM Grouping"), 3);
    for (const auto& row : local)
        EXPECT_EQ(localRows(row.table), row.after) << row.table;
}

INSTANTIATE_TEST_SUITE_P(Versions, EarlierVersionStartTest, ::testing::Values("1.0.2.0", "1.0.4.0"));

TEST(DBCheckTest, FailedConversionReportsFailureAndLeavesTheOriginalIntact)
{
    CProgramFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const std::string netSys = MakeNetSys(folder, "1.0.4.0");
    Exec(netSys, "ALTER TABLE CameraInfo DROP COLUMN CameraIndex;"); // damaged: the Entity conversion fails
    const std::string original = ReadFile(netSys);
    const std::string liveEntity = ReadFile(folder.Path("Entity"));

    Base::details::CLogCapture log;
    QString error;
    EXPECT_NE(RunCheck(&error), 0);
    EXPECT_THAT(error.toStdString(), HasSubstr("CameraIndex"));
    EXPECT_TRUE(log.Contains(Base::details::LogLevel::Error, "Faile to FromNetSysToEntity, error code: ", "jw"));

    EXPECT_EQ(ReadFile(netSys), original);
    EXPECT_TRUE(Matching(folder.Path(), ".bak.").empty());
    EXPECT_EQ(ReadFile(folder.Path("Entity")), liveEntity);
    for (const char* target : {"Entity", "System", "Local", "NetSys.db"})
        EXPECT_FALSE(Exists(folder.Path(std::string("maintain/") + target))) << target;
    EXPECT_TRUE(Matching(folder.Path("maintain"), ".pending").empty());
}

// A converted database that cannot be marked to wait for its live database
// would never arrive while the input already carries its backup name.
TEST(DBCheckTest, ConvertedDatabaseThatCannotWaitFailsTheCheckAndKeepsTheInput)
{
    struct Case
    {
        const char* label;
        const char* blocked; // the waiting mark that cannot be written
        bool resourceSys;
    } const cases[] = {
        {"NetSys, live database", "maintain/Entity.pending", false},
        {"NetSys, plug-in store", "maintain/MainView.pending", false},
        {"ResourceSys", "maintain/TVWall.pending", true},
    };
    for (const Case& c : cases) {
        CProgramFolder folder;
        ASSERT_TRUE(folder.IsValid());
        const std::string input = c.resourceSys ? MakeResourceSys(folder) : MakeNetSys(folder, "1.0.4.0");
        const std::string original = ReadFile(input);
        // A non-empty folder under the mark's name: neither written nor removed.
        ASSERT_EQ(::mkdir(folder.Path(c.blocked).c_str(), 0700), 0);
        WriteFile(folder.Path(c.blocked) + "/x", "");

        QString error;
        EXPECT_NE(RunCheck(&error), 0) << c.label;
        EXPECT_EQ(error, "Failed to replace database, unable to copy database.") << c.label;
        EXPECT_TRUE(ReadFile(input) == original) << c.label;
        EXPECT_TRUE(Matching(folder.Path(), ".bak.").empty()) << c.label;
        EXPECT_EQ(Matching(folder.Path("maintain"), ".pending").size(), 1u) << c.label; // the blocking folder
    }
}

TEST(DBCheckTest, MissingReferenceCopyOfATargetStopsTheUpgrade)
{
    CProgramFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const std::string netSys = MakeNetSys(folder, "1.0.4.0");
    ASSERT_EQ(::unlink(folder.Path("maintain/Emap.benchmark").c_str()), 0);
    QString error;
    EXPECT_NE(RunCheck(&error), 0);
    EXPECT_EQ(error, "Failed to copy benchmark database, benchmark database is not existed.");
    EXPECT_TRUE(Exists(netSys));
    EXPECT_FALSE(Exists(folder.Path("maintain/Entity")));
    EXPECT_EQ(Scalar(folder.Path("Entity"), "SELECT count(*) FROM Grouping"), 0);
}

TEST(DBImportTest, ExportThenImportOnAFreshProgramFolderRestoresTheConfiguration)
{
    QTemporaryDir out;
    const std::string zip = out.path().toStdString() + "/config.zip";
    const char* groups = "SELECT ID || ',' || Name || ',' || Sequence FROM Grouping ORDER BY ID";
    const char* cameras = "SELECT ID || ',' || GroupID || ',' || Name || ',' || ChannelID FROM Camera ORDER BY ID";
    const char* users = "SELECT ID || ',' || Name || ',' || Role FROM User ORDER BY ID";
    const char* settings = "SELECT LogRetentionTime || ',' || VideoSavedPath FROM System";
    std::vector<std::string> expected[4];
    {
        CProgramFolder source;
        ASSERT_TRUE(source.IsValid());
        Exec(source.Path("Entity"),
             "INSERT INTO Grouping VALUES (1, 'Hall', 0), (2, 'Roof', 1);"
             "INSERT INTO Camera (ID, GroupID, Name, ChannelID, PID) VALUES (5, 2, 'Cam', 9, 'enc');");
        Exec(source.Path("System"),
             "INSERT INTO User (ID, Name, Password, Role) VALUES (1, 'YWRtaW4=', 'hash', 0), (2, 'b3A=', 'h2', 2);"
             "INSERT INTO System VALUES (14, 1, 30, 0, 0, 1, 0, 0, 0, 0, 0, '00:00:00', 0, '/clips', '/pics', '/p', "
             "'', '', '', '', '');");
        // The log store as a running client leaves it: its rows in the log beside it.
        LeaveWriteAheadLog(source.Path("Local"),
                           "INSERT INTO SystemLog (LogType, OccurTime) VALUES (1, '2024-01-01 00:00:00')");
        WriteFile(source.Path("Setup.xml"), "<Setup><Language>en</Language></Setup>");
        const char* queries[] = {groups, cameras, users};
        for (int i = 0; i < 3; ++i)
            expected[i] = Column(source.Path(i == 2 ? "System" : "Entity"), queries[i]);
        expected[3] = Column(source.Path("System"), settings);
        ASSERT_EQ(RunExport(zip), 0);

        // The zip holds the configuration, never the logs.
        DatabaseUpdate::CZipAndUnzip unzip;
        const std::string listed = out.path().toStdString() + "/listed";
        ASSERT_EQ(unzip.UnCompressFromZipToFiles(zip, listed, ""), 1);
        EXPECT_THAT(List(listed), ElementsAre("Entity", "Setup.xml", "System"));
    }

    CProgramFolder target;
    ASSERT_TRUE(target.IsValid());
    LeaveWriteAheadLog(target.Path("Local"),
                       "INSERT INTO SystemLog (LogType, OccurTime) VALUES (2, '2024-02-02 00:00:00')");
    QString error;
    const std::string setup = ReadFile(target.Path("Setup.xml"));
    ASSERT_EQ(RunImport(zip, &error), 0) << error.toStdString();
    EXPECT_EQ(ReadFile(target.Path("Setup.xml")), setup);
    EXPECT_EQ(List(out.path().toStdString()), (std::vector<std::string>{"config.zip", "listed"}));
    // The files arrive with the check of the next start.
    ASSERT_EQ(RunCheck(&error), 0) << error.toStdString();
    EXPECT_EQ(ReadFile(target.Path("Setup.xml")), "<Setup><Language>en</Language></Setup>");
    EXPECT_EQ(Column(target.Path("Entity"), groups), expected[0]);
    EXPECT_EQ(Column(target.Path("Entity"), cameras), expected[1]);
    EXPECT_EQ(Column(target.Path("System"), users), expected[2]);
    EXPECT_EQ(Column(target.Path("System"), settings), expected[3]);
    // The target keeps its own logs, folded into its file.
    EXPECT_THAT(Column(target.Path("Local"), "SELECT LogType FROM SystemLog"), ElementsAre("2"));
    EXPECT_FALSE(Exists(target.Path("Local-wal")));
}

// An export replaces an earlier zip its user may write; one its user may not
// write it never replaces, as the checked writer never does: it says so and
// what to do, and the zip stays as it was. The file's right is refused
// through the file layer's seam (root may write any file).
TEST(DBImportTest, ExportReplacesAnExistingZipItsUserMayWrite)
{
    for (const bool writable : {true, false}) {
        SCOPED_TRACE(writable ? "writable" : "not writable");
        CProgramFolder folder;
        ASSERT_TRUE(folder.IsValid());
        QTemporaryDir out;
        const std::string zip = out.path().toStdString() + "/config.zip";
        WriteFile(zip, "old");
        UiDataController::CDBExportOperation operation(new orka6300::CDBExportImpl);
        operation.SetExportedFile(QString::fromStdString(zip));
        {
            std::unique_ptr<testsupport::CRefusingVolume> denied;
            if (!writable)
                denied = std::make_unique<testsupport::CRefusingVolume>(zip, ZUT_FAULT_DENIED);
            EXPECT_EQ(operation.Exec() == 0, writable);
        }
        EXPECT_EQ(ReadFile(zip) == "old", !writable);
        EXPECT_EQ(List(out.path().toStdString()), std::vector<std::string>{"config.zip"});
        EXPECT_THAT(Matching(folder.Path("maintain"), "export."), ElementsAre());
        if (!writable) {
            EXPECT_EQ(operation.GetLastErrorMsg().toStdString(),
                      "Failed to export the configuration to " + zip +
                          ". The user the program runs as may not write that file. Give that user the right to write "
                          "it, or choose another name, then export again. The earlier file " +
                          zip + " is kept as it was.");
        }
    }
}

// The same by the system's own rights, the export run as another user than
// root in a child: the user's own read-only zip, and another user's zip in a
// folder every user may write (where the rename alone would replace it), are
// refused and stay as they were; the user's own writable zip is replaced.
TEST(DBImportTest, ExportRefusesAZipItsUserMayNotWriteByItsRights)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to run the export as another user";
    }
    const uid_t other = 65534;
    CProgramFolder folder;
    ASSERT_TRUE(folder.IsValid());
    // The program folder is the other user's, as an installation of its own.
    const QString top = QString::fromStdString(folder.Path()).chopped(1);
    ASSERT_EQ(0, lchown(top.toLocal8Bit().constData(), other, other));
    for (QDirIterator it(top, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
         it.hasNext();)
        ASSERT_EQ(0, lchown(it.next().toLocal8Bit().constData(), other, other));
    QTemporaryDir out;
    const std::string shared = out.path().toStdString() + "/shared/";
    ASSERT_EQ(0, chmod(out.path().toLocal8Bit().constData(), 0755));
    ASSERT_EQ(0, mkdir(shared.c_str(), 0777));
    ASSERT_EQ(0, chmod(shared.c_str(), 0777));
    const struct
    {
        const char* label;
        const char* name;
        uid_t owner;
        mode_t mode;
        bool replaced;
    } cases[] = {
        {"the user's own read-only zip", "own.zip", other, 0444, false},
        {"another user's zip in a shared folder", "theirs.zip", 0, 0644, false},
        {"the user's own writable zip", "mine.zip", other, 0644, true},
    };
    for (const auto& c : cases) {
        const std::string zip = shared + c.name;
        WriteFile(zip, "old");
        ASSERT_EQ(0, chown(zip.c_str(), c.owner, c.owner));
        ASSERT_EQ(0, chmod(zip.c_str(), c.mode));
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string zip = shared + c.name;
        int told[2];
        ASSERT_EQ(0, pipe(told));
        const pid_t child = fork();
        ASSERT_NE(-1, child);
        if (child == 0) {
            ::close(told[0]);
            if (setresgid(other, other, other) != 0 || setresuid(other, other, other) != 0)
                _exit(255);
            UiDataController::CDBExportOperation operation(new orka6300::CDBExportImpl);
            operation.SetExportedFile(QString::fromStdString(zip));
            const int result = operation.Exec();
            const QByteArray error = operation.GetLastErrorMsg().toUtf8();
            const bool sent = ::write(told[1], error.constData(), std::size_t(error.size())) == error.size();
            _exit(sent ? result : 254);
        }
        ::close(told[1]);
        std::string error;
        char buffer[1024];
        for (ssize_t n; (n = ::read(told[0], buffer, sizeof buffer)) != 0;)
            if (n > 0)
                error.append(buffer, std::size_t(n));
            else if (errno != EINTR)
                break;
        ::close(told[0]);
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0));
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.replaced ? 0 : 1) << error;
        if (c.replaced) {
            EXPECT_EQ(ReadFile(zip).substr(0, 2), "PK");
            EXPECT_EQ(error, "");
        } else {
            EXPECT_EQ(ReadFile(zip), "old");
            EXPECT_EQ(error, "Failed to export the configuration to " + zip +
                                 ". The user the program runs as may not write that file. Give that user the right "
                                 "to write it, or choose another name, then export again. The earlier file " +
                                 zip + " is kept as it was.");
        }
    }
    EXPECT_EQ(List(shared), (std::vector<std::string>{"mine.zip", "own.zip", "theirs.zip"}));
    EXPECT_THAT(Matching(folder.Path("maintain"), "export."), ElementsAre());
}

// A store written by another connection while it is exported: its copy in
// the zip is sound, holds every committed write whole (also one still only
// in the log beside the store) and none that is open, and the import takes
// the zip.
TEST(DBImportTest, StoreWrittenWhileItIsExportedArrivesWithEachWriteWholeOrNotAtAll)
{
    struct Case
    {
        const char* store;
        // false: a rollback journal, and the write's pages spill into the
        // file before its commit, which comes once the export finds the
        // store locked; true: a write-ahead log holding a committed write,
        // and the next write held open.
        bool writeAheadLog;
    } const cases[] = {{"EncodeDevice", false}, {"Entity", true}};
    CPluginStoreSource plugin;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.store);
        QTemporaryDir out;
        const std::string zip = out.path().toStdString() + "/config.zip";
        {
            CProgramFolder source;
            ASSERT_TRUE(source.IsValid());
            const std::string store = source.Path(c.store);
            Exec(
                store,
                "CREATE TABLE Written (Batch INTEGER, Filler BLOB); INSERT INTO Written VALUES (0, x'00'), (0, x'00')");
            const auto batch = [](int n) {
                // More pages than the writer's cache holds.
                return "WITH RECURSIVE i(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM i WHERE n < 200) "
                       "INSERT INTO Written SELECT " +
                       std::to_string(n) + ", randomblob(500) FROM i";
            };
            testsupport::InstallFaultVfs(); // before the writer opens
            sqlite3* writer = nullptr;
            ASSERT_EQ(sqlite3_open(store.c_str(), &writer), SQLITE_OK);
            const auto run = [writer](const std::string& sql) {
                return sqlite3_exec(writer, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
            };
            int commits = 0;
            if (c.writeAheadLog) {
                ASSERT_TRUE(run("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; " + batch(1)));
                ASSERT_TRUE(run("BEGIN; " + batch(2)));
            } else {
                const long long before = QFileInfo(QString::fromStdString(store)).size();
                ASSERT_TRUE(run("PRAGMA cache_size = 2; BEGIN; " + batch(1)));
                ASSERT_GT(QFileInfo(QString::fromStdString(store)).size(), before); // spilled
                testsupport::SetRefusedLockHook([&](const std::string& path) {
                    if (path == store && commits++ == 0) {
                        EXPECT_TRUE(run("COMMIT"));
                    }
                });
            }
            const int result = RunExport(zip);
            testsupport::SetRefusedLockHook(nullptr);
            run(c.writeAheadLog ? "ROLLBACK" : "COMMIT");
            sqlite3_close(writer);
            ASSERT_EQ(result, 0);
            EXPECT_EQ(commits, c.writeAheadLog ? 0 : 1);

            DatabaseUpdate::CZipAndUnzip unzip;
            const std::string listed = out.path().toStdString() + "/listed";
            ASSERT_EQ(unzip.UnCompressFromZipToFiles(zip, listed, ""), 1);
            EXPECT_THAT(List(listed), ElementsAre("EncodeDevice", "Entity", "Setup.xml", "System"));
            const std::string copy = listed + "/" + c.store;
            EXPECT_THAT(Column(copy, "PRAGMA integrity_check"), ElementsAre("ok"));
            EXPECT_THAT(Column(copy, "SELECT Batch || ':' || count(*) FROM Written GROUP BY Batch"),
                        ElementsAre("0:2", "1:200"));
            Base::FileUtil::DeleteDir(listed);
        }
        CProgramFolder target;
        ASSERT_TRUE(target.IsValid());
        QString error;
        EXPECT_EQ(RunImport(zip, &error), 0) << error.toStdString();
    }
}

// An export that cannot be made whole names its cause and leaves the
// earlier zip of the same name as it was, with no working folder and no part
// of the new zip beside it or in the program folder.
TEST(DBImportTest, FailedExportNamesItsCauseAndLeavesTheEarlierZipAsItWas)
{
    CSmallVolume volume("2m");
    if (!volume.Mounted()) {
        GTEST_SKIP() << volume.Why();
    }
    CPluginStoreSource plugin;
    struct Case
    {
        const char* label;
        std::function<void(const CProgramFolder&)> prepare;
        std::function<void(const std::string& zip, const std::string& told)> check;
    };
    std::unique_ptr<CVolumeFiller> filler;
    const std::string full = volume.Path() + "/config.zip";
    const Case cases[] = {
        {"damaged store", [](const CProgramFolder& folder) { WriteFile(folder.Path("Entity"), Noise(57344, 7)); },
         [&](const std::string&, const std::string& told) {
             EXPECT_THAT(told, ::testing::StartsWith("Failed to export the configuration, this file is damaged: " +
                                                     Base::FileUtil::GetCurExeDirUtf8() + "Entity ("));
         }},
        {"profile that is no XML document",
         [](const CProgramFolder& folder) { WriteFile(folder.Path("Setup.xml"), "<Setup><Language>en</Setup>"); },
         [&](const std::string&, const std::string& told) {
             EXPECT_THAT(told, ::testing::StartsWith("Failed to export the configuration, this file is damaged: " +
                                                     Base::FileUtil::GetCurExeDirUtf8() + "Setup.xml ("));
         }},
        {"full volume", [&](const CProgramFolder&) { filler.reset(new CVolumeFiller(volume.Path() + "/filler")); },
         [&](const std::string& zip, const std::string& told) {
             EXPECT_THAT(told, HasSubstr(" to " + zip + ". The volume holding it is full ("));
         }},
        // The copies fit, the zip beside them does not.
        {"volume full at the zip",
         [](const CProgramFolder& folder) {
             Exec(folder.Path("Entity"), "CREATE TABLE Bulk (B BLOB); INSERT INTO Bulk VALUES (randomblob(3000000))");
         },
         [&](const std::string& zip, const std::string& told) {
             EXPECT_THAT(told, ::testing::StartsWith("Failed to export the configuration to " + zip));
             EXPECT_THAT(told, ::testing::AnyOf(HasSubstr("The volume holding it is full"),
                                                HasSubstr("No space left on device")));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CProgramFolder folder;
        ASSERT_TRUE(folder.IsValid());
        const std::string earlier = Noise(10972, 5);
        WriteFile(full, earlier);
        c.prepare(folder);
        const std::vector<std::string> before = List(volume.Path());
        UiDataController::CDBExportOperation operation(new orka6300::CDBExportImpl);
        operation.SetExportedFile(QString::fromStdString(full));
        EXPECT_NE(operation.Exec(), 0);
        const std::string told = operation.GetLastErrorMsg().toStdString();
        c.check(full, told);
        EXPECT_THAT(told, ::testing::EndsWith(" The earlier file " + full + " is kept as it was."));
        EXPECT_EQ(List(volume.Path()), before);
        EXPECT_TRUE(ReadFile(full) == earlier);
        EXPECT_THAT(Matching(folder.Path("maintain"), "export."), ElementsAre());
        filler.reset();
    }
}

TEST(DBImportTest, UnrecognisedOrDamagedContentFails)
{
    CProgramFolder folder;
    ASSERT_TRUE(folder.IsValid());
    QTemporaryDir out;
    const std::string dir = out.path().toStdString();
    QString error;

    // Only the logs: nothing the import knows.
    MakeZip(dir + "/logs.zip", {{"Local", ReadFile(folder.Path("Local")), false}});
    EXPECT_NE(RunImport(dir + "/logs.zip", &error), 0);
    EXPECT_EQ(error.toStdString(),
              "Failed to import database, no valid databasees. Not a database or profile this program knows: Local. "
              "Choose a zip this program exported, then import again.\nNothing was imported from " +
                  dir + "/logs.zip.");
    EXPECT_EQ(List(dir), std::vector<std::string>{"logs.zip"});

    // "Entity" comes first and is accepted; the damaged "System" then
    // refuses the whole import.
    const std::vector<std::string> maintain = List(folder.Path("maintain"));
    MakeZip(dir + "/mixed.zip", {{"System", "not a database at all, just text", false},
                                 {"Entity", ReadFile(folder.Path("Entity")), false}});
    EXPECT_NE(RunImport(dir + "/mixed.zip", &error), 0);
    EXPECT_THAT(error.toStdString(), HasSubstr("System"));
    EXPECT_EQ(List(folder.Path("maintain")), maintain);

    EXPECT_NE(RunImport(dir + "/broken.zip", &error), 0); // no such file
    EXPECT_EQ(error.toStdString(), "The file " + dir +
                                       "/broken.zip is not there: choose the zip again, then import again.\n"
                                       "Nothing was imported from " +
                                       dir + "/broken.zip.");
}

// A profile with a huge attribute list on one element is refused before the
// reader sees it (the reader's attribute checks are quadratic).
TEST(DBImportTest, ProfileWithAnOverfullElementIsRefused)
{
    CProgramFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const std::string before = ReadFile(folder.Path("Setup.xml"));
    std::string xml = "<Setup><Language";
    for (int i = 0; i < 100000; ++i)
        xml += " a" + std::to_string(i) + "=\"\"";
    QTemporaryDir out;
    const std::string zip = out.path().toStdString() + "/profile.zip";
    MakeZip(zip, {{"Setup.xml", xml + ">en</Language></Setup>", false}});
    QString error;
    EXPECT_NE(RunImport(zip, &error), 0);
    EXPECT_EQ(error.toStdString(),
              "Failed to import profile, the file is not a valid profile: Setup.xml. Choose a zip this program "
              "exported, then import again.\nNothing was imported from " +
                  zip + ".");
    EXPECT_EQ(ReadFile(folder.Path("Setup.xml")), before);
}

TEST(DBImportTest, AccessDatabaseFailsWithAClearMessage)
{
    CProgramFolder folder;
    ASSERT_TRUE(folder.IsValid());
    WriteFile(folder.Path("NetSys.mdb"), "Standard Jet DB");
    QString error;
    EXPECT_NE(RunImport(folder.Path("NetSys.mdb"), &error), 0);
    // The README quotes it.
    EXPECT_EQ(error.toStdString(), "Failed to import database, error code:Access databases (NetSys.mdb) are not "
                                   "converted: convert the file with an earlier version first, then import the "
                                   "NetSys.db it makes. File: " +
                                       folder.Path("NetSys.mdb") + "\nNothing was imported from " +
                                       folder.Path("NetSys.mdb") + ".");
    EXPECT_FALSE(Exists(folder.Path("maintain/NetSys.db")));
    EXPECT_TRUE(Matching(folder.Path("maintain"), "import.").empty());
}

TEST(DBImportTest, SingleEarlierDatabaseIsConvertedWithoutBackupAndArrivesAtTheNextStart)
{
    CProgramFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const std::string netSys = MakeNetSys(folder, "1.0.2.0");
    ASSERT_EQ(::rename(netSys.c_str(), folder.Path("old-install.db").c_str()), 0);
    Exec(folder.Path("Local"), "INSERT INTO SystemLog (LogType, OccurTime) VALUES (1, '2024-01-01 00:00:00')");

    QString error;
    ASSERT_EQ(RunImport(folder.Path("old-install.db"), &error), 0) << error.toStdString();
    EXPECT_TRUE(Exists(folder.Path("old-install.db")));
    EXPECT_TRUE(Matching(folder.Path(), ".bak.").empty());
    ASSERT_EQ(RunCheck(&error), 0) << error.toStdString();
    EXPECT_THAT(Column(folder.Path("Entity"), "SELECT Name FROM Grouping ORDER BY ID"), ElementsAre("Lobby", "Yard's"));
    // Logs are never carried over by an import.
    EXPECT_EQ(Scalar(folder.Path("Local"), "SELECT count(*) FROM SystemLog"), 1);
}

TEST(DBImportTest, HostileZipChangesNothingOutsideItsFolder)
{
    struct Case
    {
        const char* label;
        std::vector<ZipEntry> entries;
        std::string told; // why, in the operator's words
    };
    const std::string outside = "The zip holds a file named to land outside the folder it is unpacked in: ";
    const std::vector<Case> cases = {
        {"parent", {{"../evil", "x", false}}, outside + "../evil."},
        {"nested parent", {{"sub/../../evil", "x", false}}, outside + "sub/../../evil."},
        {"absolute", {{"/tmp/orka-evil-absolute", "x", false}}, outside + "/tmp/orka-evil-absolute."},
        {"backslash", {{"..\\evil", "x", false}}, outside + "..\\evil."},
        {"drive", {{"C:evil", "x", false}}, outside + "C:evil."},
        {"link",
         {{"link", "..", true}, {"link/evil", "x", false}},
         "The zip holds a link, which an import never unpacks: link."},
    };
    for (const Case& c : cases) {
        CProgramFolder folder;
        ASSERT_TRUE(folder.IsValid());
        QTemporaryDir out;
        const std::string dir = out.path().toStdString();
        std::vector<ZipEntry> entries = c.entries;
        entries.insert(entries.begin(), {"Entity", ReadFile(folder.Path("Entity")), false});
        MakeZip(dir + "/hostile.zip", entries);
        const std::vector<std::string> programBefore = List(folder.Path());

        // Refused whole, before the harmless first entry is written.
        DatabaseUpdate::CZipAndUnzip unzip;
        EXPECT_NE(unzip.UnCompressFromZipToFiles(dir + "/hostile.zip", dir + "/direct", ""), 1) << c.label;
        EXPECT_FALSE(Exists(dir + "/direct")) << c.label;

        QString error;
        EXPECT_NE(RunImport(dir + "/hostile.zip", &error), 0) << c.label;
        EXPECT_THAT(error.toStdString(),
                    ::testing::StartsWith(c.told + " Choose a zip this program exported, then import again.\n"))
            << c.label;
        EXPECT_EQ(List(dir), std::vector<std::string>{"hostile.zip"}) << c.label;
        EXPECT_EQ(List(folder.Path()), programBefore) << c.label;
        EXPECT_TRUE(Matching(folder.Path("maintain"), ".pending").empty()) << c.label;
        EXPECT_FALSE(Exists("/tmp/orka-evil-absolute")) << c.label;
    }
}

// Archives that would unpack to more than any real configuration are refused
// from their headers alone: nothing is written, and the answer says why.
TEST(DBImportTest, OversizedZipIsRefusedBeforeAnythingIsWritten)
{
    using DatabaseUpdate::CZipAndUnzip;
    struct Case
    {
        const char* label;
        int entries;
        std::uint32_t declared; // every entry's declared unpacked size, 0 to keep the real one
        const char* reason;
        const char* told; // in the operator's words, sizes as a person reads them
    } const cases[] = {
        {"entry too large", 1, static_cast<std::uint32_t>(CZipAndUnzip::kMaxEntrySize + 1), "entry too large: e0",
         "The zip's file e0 unpacks to 256.01 MB, more than the 256.00 MB a file of an import may have."},
        {"total too large", 3, static_cast<std::uint32_t>(CZipAndUnzip::kMaxEntrySize), "archive too large",
         "The zip unpacks to more than the 512.00 MB an import may have."},
        {"too many entries", static_cast<int>(CZipAndUnzip::kMaxEntries) + 1, 0, "too many entries: 257",
         "The zip holds 257 files, more than the 256 an import takes."},
    };
    for (const Case& c : cases) {
        CProgramFolder folder;
        ASSERT_TRUE(folder.IsValid());
        QTemporaryDir out;
        const std::string dir = out.path().toStdString();
        std::vector<ZipEntry> entries;
        for (int i = 0; i < c.entries; ++i)
            entries.push_back({"e" + std::to_string(i), std::string(1000, 'z'), false});
        MakeZip(dir + "/bomb.zip", entries);
        if (c.declared)
            DeclareSize(dir + "/bomb.zip", c.declared);
        const std::vector<std::string> before = List(folder.Path()), maintainBefore = List(folder.Path("maintain"));

        CZipAndUnzip unzip;
        EXPECT_NE(unzip.UnCompressFromZipToFiles(dir + "/bomb.zip", dir + "/direct", ""), 1) << c.label;
        EXPECT_THAT(unzip.GetLastErrorMsg(), HasSubstr(c.reason)) << c.label;
        EXPECT_FALSE(Exists(dir + "/direct")) << c.label;

        QString error;
        EXPECT_NE(RunImport(dir + "/bomb.zip", &error), 0) << c.label;
        EXPECT_THAT(
            error.toStdString(),
            ::testing::StartsWith(std::string(c.told) + " Choose a zip this program exported, then import again.\n"))
            << c.label;
        EXPECT_EQ(List(folder.Path()), before) << c.label;
        EXPECT_EQ(List(folder.Path("maintain")), maintainBefore) << c.label;
    }
}

// The refusal says what is needed and where, in whole MiB that agree with
// it, naming a folder that is still there: the program folder, not the
// import's own, which goes with the refusal.
TEST(DBImportTest, ZipThatDoesNotFitTheVolumeIsRefusedBeforeAnythingIsWritten)
{
    CSmallVolume volume("16m");
    if (!volume.Mounted()) {
        GTEST_SKIP() << "no size-limited folder: mounting needs privileges";
    }
    QTemporaryDir out;
    const std::string zip = out.path().toStdString() + "/big.zip";
    MakeZip(zip, {{"Entity", std::string(1000, 'z'), false}});
    DeclareSize(zip, (20u << 20) - 1000); // within the bounds, beyond the volume
    DatabaseUpdate::CZipAndUnzip unzip;
    EXPECT_NE(unzip.UnCompressFromZipToFiles(zip, volume.Path() + "/dest/zip", ""), 1);
    const ::testing::Matcher<std::string> told = ::testing::MatchesRegex(
        "([0-9]+) MiB free on the volume of " + volume.Path() + ": the zip needs 20 MiB and 64 MiB are kept free");
    EXPECT_THAT(unzip.GetLastErrorMsg(), told);
    EXPECT_TRUE(List(volume.Path()).empty());

    ASSERT_TRUE(volume.HoldProgramDatabases());
    ASSERT_EQ(::mkdir((volume.Path() + "/maintain").c_str(), 0700), 0);
    QString error;
    EXPECT_NE(RunImport(zip, &error), 0);
    const std::vector<std::string> lines = {error.section('\n', 0, 0).toStdString(),
                                            error.section('\n', 1).toStdString()};
    const std::string first = "Failed to import database, the volume has too little free space: ";
    const std::string then = ". Free space on it, then import again.";
    EXPECT_THAT(lines[0], ::testing::StartsWith(first));
    EXPECT_THAT(lines[0], ::testing::EndsWith(then));
    const std::string reason = lines[0].substr(std::min(lines[0].size(), first.size()),
                                               lines[0].size() - std::min(lines[0].size(), first.size() + then.size()));
    EXPECT_THAT(reason, told);
    EXPECT_LE(std::atoi(reason.c_str()), 16);
    EXPECT_EQ(lines[1], "Nothing was imported from " + zip + ".");
    EXPECT_TRUE(List(volume.Path() + "/maintain").empty());
}

// A plug-in's file in an exported zip goes to that plug-in's store at the
// next start, owner-only like every store with sealed secrets.
TEST(DBImportTest, PluginFilesTravelWithTheExport)
{
    CPluginStoreSource plugin;
    QTemporaryDir out;
    const std::string zip = out.path().toStdString() + "/config.zip";
    {
        CProgramFolder source;
        ASSERT_TRUE(source.IsValid());
        Exec(source.Path("EncodeDevice"), "CREATE TABLE Travel (Name TEXT); INSERT INTO Travel VALUES ('exported')");
        ASSERT_EQ(RunExport(zip), 0);
    }
    CProgramFolder target;
    ASSERT_TRUE(target.IsValid());
    const std::string store = ReadFile(target.Path("EncodeDevice"));
    QString error;
    ASSERT_EQ(RunImport(zip, &error), 0) << error.toStdString();
    EXPECT_EQ(ReadFile(target.Path("EncodeDevice")), store);
    ASSERT_EQ(RunCheck(&error), 0) << error.toStdString();
    EXPECT_THAT(Column(target.Path("EncodeDevice"), "SELECT Name FROM Travel"), ElementsAre("exported"));
    EXPECT_EQ(Mode(target.Path("EncodeDevice")), 0600u);
}

// Credentials sealed with the exporting installation's key open on a fresh
// installation (own key) once the next start has installed the zip's key.
TEST(DBImportTest, SecretKeyTravelsWithItsDatabases)
{
    struct Secret
    {
        const char* file;
        const char* query;
        const char* clear;
    } const secrets[] = {
        {"System", "SELECT SMTPUserName FROM Email", "alarm@example.com"},
        {"System", "SELECT SMTPPwd FROM Email", "mail-P\xc3\xa4sswort"},
        {"Entity", "SELECT UserName FROM StorageServer", "nvr-admin"},
        {"Entity", "SELECT UserPwd FROM StorageServer", "s3cr3t"},
    };
    QTemporaryDir out;
    const std::string zip = out.path().toStdString() + "/config.zip";
    std::string sourceKey;
    {
        CProgramFolder source;
        ASSERT_TRUE(source.IsValid());
        // The sessions' connections stay on this folder's files for the
        // process: no other test here uses them.
        orka6300::EmailParamStruct mail;
        mail.SMTPAddr = "smtp.example.com";
        mail.SMTPUserName = secrets[0].clear;
        mail.SMTPPwd = secrets[1].clear;
        ASSERT_TRUE(orka6300::EmailSession::ClearAndInsert(mail));
        orka6300::StorageServerInfo server;
        server.ID = 1;
        orka6300::CopyToRowField(server.Name, "NVR");
        orka6300::CopyToRowField(server.UserName, secrets[2].clear);
        orka6300::CopyToRowField(server.UserPwd, secrets[3].clear);
        EXPECT_TRUE(orka6300::StorageServerSession::Insert(server));
        sourceKey = ReadFile(source.Path("SecretKey"));
        ASSERT_EQ(sourceKey.size(), orka6300::SecretStore::kKeyFileSize);
        ASSERT_EQ(RunExport(zip), 0);
    }
    EXPECT_EQ(Mode(zip), 0600u);
    DatabaseUpdate::CZipAndUnzip unzip;
    const std::string listed = out.path().toStdString() + "/listed";
    ASSERT_EQ(unzip.UnCompressFromZipToFiles(zip, listed, ""), 1);
    EXPECT_THAT(List(listed), ElementsAre("Entity", "SecretKey", "Setup.xml", "System"));
    EXPECT_EQ(ReadFile(listed + "/SecretKey"), sourceKey);

    CProgramFolder target;
    ASSERT_TRUE(target.IsValid());
    const std::string ownKey = MakeOwnKey(target);
    ASSERT_NE(ownKey, sourceKey);
    QString error;
    ASSERT_EQ(RunImport(zip, &error), 0) << error.toStdString();
    // The running program keeps its key until its databases change; the
    // zip's key waits with them, the owner's alone.
    EXPECT_EQ(ReadFile(target.Path("SecretKey")), ownKey);
    EXPECT_THAT(Waiting(target), ElementsAre("Entity", "SecretKey", "Setup.xml", "System"));
    std::vector<std::string> lines;
    ASSERT_TRUE(DatabaseUpdate::ReadPendingBatch(target.Path("maintain/"), lines));
    for (const std::string& line : lines) {
        if (line.size() > 9 && line.compare(line.size() - 10, 10, "/SecretKey") == 0) {
            EXPECT_EQ(ReadFile(target.Path("maintain/" + line)), sourceKey);
            EXPECT_EQ(Mode(target.Path("maintain/" + line)), 0600u);
        }
    }

    // The next start; this process had read the old key already.
    ASSERT_EQ(RunCheck(&error), 0) << error.toStdString();
    EXPECT_EQ(ReadFile(target.Path("SecretKey")), sourceKey);
    EXPECT_EQ(Mode(target.Path("SecretKey")), 0600u);
    EXPECT_THAT(Matching(target.Path("maintain"), "SecretKey"), ElementsAre("SecretKey.old"));
    EXPECT_EQ(ReadFile(target.Path("maintain/SecretKey.old")), ownKey);
    for (const Secret& secret : secrets)
        EXPECT_EQ(Unsealed(target.Path(secret.file), secret.query), secret.clear) << secret.query;
}

// Passwords sealed by another installation come with the key that opens
// them, or not at all: its export without the key file is refused, naming
// the store whose passwords would not open, with every file unchanged; with
// its key every device's password opens after the next start. This
// installation's own export opens with its own key, with the key file or
// without it.
TEST(DBImportTest, PasswordsSealedElsewhereComeOnlyWithTheirKey)
{
    CPluginStoreSource plugin;
    QTemporaryDir out;
    const std::string dir = out.path().toStdString();
    // Seals the devices' passwords with the folder's own key, then exports
    // with the key file and without it.
    auto exportBoth = [&](const CProgramFolder& folder, const std::string& tag) {
        orka6300::SecretStore::ForgetKey();
        for (int id = 1; id <= 3; ++id) {
            std::string sealed;
            ASSERT_TRUE(orka6300::SecretStore::Seal(tag + std::to_string(id), sealed));
            Exec(folder.Path("EncodeDevice"),
                 "UPDATE Device SET Password = '" + sealed + "' WHERE ID = " + std::to_string(id));
        }
        ASSERT_EQ(RunExport(dir + "/" + tag + "-with-key.zip"), 0);
        DatabaseUpdate::CZipAndUnzip unzip;
        const std::string listed = dir + "/" + tag + "-listed";
        ASSERT_EQ(unzip.UnCompressFromZipToFiles(dir + "/" + tag + "-with-key.zip", listed, ""), 1);
        ASSERT_THAT(List(listed), ::testing::Contains("SecretKey"));
        std::vector<ZipEntry> entries;
        for (const std::string& name : List(listed))
            if (name != "SecretKey")
                entries.push_back({name, ReadFile(listed + "/" + name), false});
        MakeZip(dir + "/" + tag + "-without-key.zip", entries);
    };
    {
        CProgramFolder other;
        ASSERT_TRUE(other.IsValid());
        exportBoth(other, "other");
    }
    const struct
    {
        const char* zip;
        const char* error;     // nullptr: accepted
        const char* passwords; // whose passwords the devices then hold
    } cases[] = {
        {"other-without-key.zip",
         "Failed to import database, the passwords in this file were sealed by another installation and the file "
         "holds no key: EncodeDevice. Choose the zip that installation exported, which holds its key, then import "
         "again.\nNothing was imported from ",
         "own"},
        {"other-with-key.zip", nullptr, "other"},
        {"own-without-key.zip", nullptr, "own"},
        {"own-with-key.zip", nullptr, "own"},
    };
    for (const auto& c : cases) {
        CProgramFolder folder;
        ASSERT_TRUE(folder.IsValid());
        exportBoth(folder, "own");
        const std::map<std::string, std::string> before = Contents(folder.Path());
        QString error;
        EXPECT_EQ(RunImport(dir + "/" + c.zip, &error) == 0, c.error == nullptr) << c.zip << error.toStdString();
        if (c.error) {
            EXPECT_EQ(error.toStdString(), c.error + dir + "/" + c.zip + ".") << c.zip;
            EXPECT_TRUE(Contents(folder.Path()) == before) << c.zip;
        }
        ASSERT_EQ(RunCheck(&error), 0) << c.zip << error.toStdString();
        orka6300::SecretStore::ForgetKey();
        for (int id = 1; id <= 3; ++id)
            EXPECT_EQ(
                Unsealed(folder.Path("EncodeDevice"), "SELECT Password FROM Device WHERE ID = " + std::to_string(id)),
                c.passwords + std::to_string(id))
                << c.zip << ", device " << id;
    }
}

// The key waits exactly when databases from its zip wait, and only with
// every present store that holds sealed secrets: a key that replaced the
// one of a store left in place would lock that store's secrets away. A
// damaged key fails the import with nothing changed. The replaced key is
// kept.
// A hard kill at any moment of an import, then at any moment of the next
// start: the live files stay as they were until the start, and the starts
// bring all of the zip (the profile and the plug-in's store too) or none of
// it, each secret opening with the key that came with it.
TEST(DBImportTest, KillDuringAnImportOrItsStartLeavesAllOfItOrNone)
{
    // Fills a program folder's files: a group, the storage-server and
    // e-mail passwords sealed with the folder's own key, the profile and the
    // plug-in's store.
    auto fill = [](const CProgramFolder& folder, const std::string& tag) {
        orka6300::SecretStore::ForgetKey();
        std::string server, mail;
        ASSERT_TRUE(orka6300::SecretStore::Seal(tag + " server", server));
        ASSERT_TRUE(orka6300::SecretStore::Seal(tag + " mail", mail));
        Exec(folder.Path("Entity"), "INSERT INTO Grouping (ID, Name, Sequence) VALUES (1, '" + tag +
                                        "', 0);"
                                        "INSERT INTO StorageServer (ID, Name, UserPwd) VALUES (1, 'NVR', '" +
                                        server + "')");
        Exec(folder.Path("System"),
             "DELETE FROM Email; INSERT INTO Email (SMTPAddr, SMTPPwd) VALUES ('" + tag + "', '" + mail + "')");
        WriteFile(folder.Path("Setup.xml"), "<Setup><Tag><Value>" + tag + "</Value></Tag></Setup>");
        Exec(folder.Path("EncodeDevice"), "CREATE TABLE Tag (Name TEXT); INSERT INTO Tag VALUES ('" + tag + "')");
    };
    // Runs the import child (or the start's check, "--check") and kills it
    // `at` ns after it is ready; at < 0 lets it end and gives its time.
    auto run = [](const CProgramFolder& folder, const QString& what, qint64 at, bool& killed) -> qint64 {
        QProcess child;
        child.start(IMPORT_CHILD, {QString::fromStdString(folder.Path()), what});
        EXPECT_TRUE(child.waitForReadyRead(TestSupport::ScaledMs(10000)));
        EXPECT_EQ(child.readLine().trimmed(), "ready");
        QElapsedTimer timer;
        timer.start();
        if (at < 0) {
            EXPECT_TRUE(child.waitForFinished(TestSupport::ScaledMs(10000)));
            const qint64 took = timer.nsecsElapsed();
            EXPECT_EQ(child.readAll().trimmed(), "done 0");
            return took;
        }
        while (timer.nsecsElapsed() < at) {
        }
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        EXPECT_TRUE(child.waitForFinished(TestSupport::ScaledMs(10000)));
        killed = !child.readAll().contains("done");
        return 0;
    };
    CPluginStoreSource plugin;
    QTemporaryDir out;
    const std::string zip = out.path().toStdString() + "/config.zip";
    {
        CProgramFolder source;
        ASSERT_TRUE(source.IsValid());
        fill(source, "zip");
        ASSERT_EQ(RunExport(zip), 0);
    }

    std::mt19937 random(20261212);
    qint64 importNs = 0, checkNs = 0; // the first round runs both to their end and times them
    int killedImports = 0, killedChecks = 0;
    for (int round = 0; round < 25; ++round) {
        CProgramFolder target;
        ASSERT_TRUE(target.IsValid());
        fill(target, "own");
        const std::vector<std::string> stores = {"Entity", "System", "Local", "EncodeDevice", "SecretKey", "Setup.xml"};
        std::vector<std::string> before;
        for (const std::string& store : stores)
            before.push_back(ReadFile(target.Path(store)));

        bool killed = false;
        if (round == 0)
            importNs = run(target, QString::fromStdString(zip), -1, killed);
        else
            run(target, QString::fromStdString(zip), std::uniform_int_distribution<qint64>(0, importNs)(random),
                killed);
        killedImports += killed ? 1 : 0;
        for (std::size_t i = 0; i < stores.size(); ++i)
            EXPECT_TRUE(ReadFile(target.Path(stores[i])) == before[i]) << stores[i] << ", round " << round;

        killed = false;
        if (round == 0)
            checkNs = run(target, QStringLiteral("--check"), -1, killed);
        else
            run(target, QStringLiteral("--check"), std::uniform_int_distribution<qint64>(0, checkNs)(random), killed);
        killedChecks += killed ? 1 : 0;

        orka6300::SecretStore::ForgetKey();
        QString error;
        ASSERT_EQ(RunCheck(&error), 0) << "round " << round << ": " << error.toStdString();
        orka6300::SecretStore::ForgetKey();
        const std::vector<std::string> group = Column(target.Path("Entity"), "SELECT Name FROM Grouping");
        ASSERT_EQ(group.size(), 1u);
        const std::string tag = group[0];
        EXPECT_TRUE(round > 0 || tag == "zip");
        EXPECT_THAT(Column(target.Path("System"), "SELECT SMTPAddr FROM Email"), ElementsAre(tag)) << round;
        EXPECT_EQ(Unsealed(target.Path("Entity"), "SELECT UserPwd FROM StorageServer"), tag + " server") << round;
        EXPECT_EQ(Unsealed(target.Path("System"), "SELECT SMTPPwd FROM Email"), tag + " mail") << round;
        EXPECT_EQ(ReadFile(target.Path("Setup.xml")), "<Setup><Tag><Value>" + tag + "</Value></Tag></Setup>") << round;
        EXPECT_THAT(Column(target.Path("EncodeDevice"), "SELECT Name FROM Tag"), ElementsAre(tag)) << round;
        // Nothing of the import is left behind.
        EXPECT_THAT(Matching(target.Path("maintain"), "import."), ElementsAre()) << round;
        EXPECT_THAT(Matching(target.Path(), ".staged"), ElementsAre()) << round;
    }
    // Kills did land while the import and the start ran.
    EXPECT_GT(killedImports, 0);
    EXPECT_GT(killedChecks, 0);
}

// A list of waiting files as an earlier build left it when it stopped before
// marking each: the next start takes them, and only names of maintain/ count.
TEST(DBCheckTest, ImportStoppedWhileMarkingIsFinishedByTheNextStart)
{
    CProgramFolder folder;
    ASSERT_TRUE(folder.IsValid());
    WriteFile(folder.Path("maintain/Entity"), ReadFile(folder.Path("Entity")));
    Exec(folder.Path("maintain/Entity"), "INSERT INTO Grouping (ID, Name, Sequence) VALUES (1, 'Imported', 0)");
    WriteFile(folder.Path("maintain/import.pending"), "Entity\n../Entity\n");

    QString error;
    ASSERT_EQ(RunCheck(&error), 0) << error.toStdString();
    EXPECT_THAT(Column(folder.Path("Entity"), "SELECT Name FROM Grouping"), ElementsAre("Imported"));
    EXPECT_TRUE(Matching(folder.Path("maintain"), "pending").empty());
    EXPECT_FALSE(Exists(folder.Path("Entity.pending")));
}

// The logs a conversion brings join the installation's own once: a start
// that stopped after adding them, before the converted copy was let go,
// leaves it waiting, and the next start adds none of its rows twice.
TEST(DBCheckTest, ConvertedLogsTakenAgainAddNothingTwice)
{
    const struct
    {
        const char* table;
        const char* first; // the column shown beside OccurTime
        const char* own;
        const char* converted;
    } tables[] = {
        {"AlarmLog", "LogType", "5", "2"},
        {"OperationLog", "LogType", "3", "4"},
        {"SystemLog", "LogType", "9", "3"},
        {"PictureFile", "FileName", "own.jpg", "old.jpg"},
        {"VideoFile", "FileName", "own.mp4", "old.mp4"},
    };
    const std::string ownTime = "2024-03-01 10:00:00", convertedTime = "2014-05-13 16:53:20";
    CProgramFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const std::string waiting = folder.Path("maintain/Local");
    WriteFile(waiting, ReadFile(folder.Path("maintain/Local.benchmark")));
    for (const auto& t : tables) {
        const std::string insert = std::string("INSERT INTO ") + t.table + " (" + t.first + ", OccurTime) VALUES ('";
        Exec(folder.Path("Local"), insert + t.own + "', '" + ownTime + "')");
        Exec(waiting, insert + t.converted + "', '" + convertedTime + "')");
    }
    const std::string converted = ReadFile(waiting);
    for (int start = 1; start <= 2; ++start) {
        WriteFile(waiting, converted);
        WriteFile(waiting + ".pending", "");
        QString error;
        ASSERT_EQ(RunCheck(&error), 0) << "start " << start << ": " << error.toStdString();
        for (const auto& t : tables)
            EXPECT_THAT(Column(folder.Path("Local"), std::string("SELECT ") + t.first + " || ',' || OccurTime FROM " +
                                                         t.table + " ORDER BY ID"),
                        ElementsAre(t.own + ("," + ownTime), t.converted + ("," + convertedTime)))
                << t.table << ", start " << start;
    }
}

TEST(DBImportTest, SecretKeyWaitsOnlyWithItsDatabases)
{
    class CDatabase : public orka6300::IManagerPluginDatabase
    {
    public:
        bool ImportFile(const QString&) override { return true; }
        bool IsStoreFile(const QString&, std::string&) override { return true; }
        void GetFileNames(std::vector<std::string>& names) override { names = {"EncodeDevice"}; }
    } pluginDatabase;

    const std::string zipKey(orka6300::SecretStore::kKeyFileSize, 'k');
    struct Case
    {
        const char* label;
        std::string key; // "" for none
        bool entity;
        const char* system; // nullptr for none, "db" for a valid one, else its (damaged) content
        bool profile;
        bool earlierKeyWaits; // a key of an earlier import waits already
        bool plugin;          // the folder holds the plug-in's store
        bool pluginInZip;
        bool ok;
        bool keyWaits;
        const char* error; // part of the answer of a failure, or nullptr
    };
    const char* noKey = "Failed to import database, the secret key file is not valid.";
    const char* partial =
        "Failed to import database, the secret key file comes without these databases whose secrets it would replace:";
    const std::vector<Case> cases = {
        {"with its databases", zipKey, true, "db", false, false, false, false, true, true, nullptr},
        {"with Entity only", zipKey, true, nullptr, false, false, false, false, false, false, partial},
        {"with System only", zipKey, false, "db", false, false, false, false, false, false, partial},
        {"without the plug-in store", zipKey, true, "db", false, false, true, false, false, false, partial},
        {"with every store", zipKey, true, "db", false, false, true, true, true, true, nullptr},
        {"short key", zipKey.substr(1), true, "db", false, false, false, false, false, false, noKey},
        {"long key", zipKey + "k", true, "db", false, false, false, false, false, false, noKey},
        {"key alone", zipKey, false, nullptr, false, false, false, false, false, false, nullptr},
        {"key with the profile only", zipKey, false, nullptr, true, false, false, false, true, false, nullptr},
        {"damaged System after Entity", zipKey, true, "not a database", false, false, false, false, false, false,
         nullptr},
        {"databases without a key", "", true, "db", false, true, false, false, true, false, nullptr},
    };
    for (const Case& c : cases) {
        CProgramFolder folder;
        ASSERT_TRUE(folder.IsValid());
        const std::string ownKey = MakeOwnKey(folder);
        orka6300::SetManagerPluginFileSource(nullptr);
        if (c.plugin) {
            WriteFile(folder.Path("EncodeDevice"), "plug-in store");
            orka6300::SetManagerPluginFileSource(
                [&](orka6300::ManagerPluginFileMap& files) { files["EncodeDevice"] = &pluginDatabase; });
        }
        QTemporaryDir out;
        const std::string dir = out.path().toStdString();
        QString error;
        if (c.earlierKeyWaits) {
            MakeZip(dir + "/earlier.zip", {{"Entity", ReadFile(folder.Path("Entity")), false},
                                           {"System", ReadFile(folder.Path("System")), false},
                                           {"SecretKey", std::string(zipKey.size(), 'e'), false}});
            ASSERT_EQ(RunImport(dir + "/earlier.zip", &error), 0) << c.label << error.toStdString();
            ASSERT_THAT(Waiting(folder), ::testing::Contains("SecretKey")) << c.label;
        }
        std::vector<ZipEntry> entries;
        if (!c.key.empty())
            entries.push_back({"SecretKey", c.key, false});
        if (c.entity)
            entries.push_back({"Entity", ReadFile(folder.Path("Entity")), false});
        if (c.system)
            entries.push_back(
                {"System", c.system == std::string("db") ? ReadFile(folder.Path("System")) : c.system, false});
        if (c.profile)
            entries.push_back({"Setup.xml", "<Setup/>", false});
        if (c.pluginInZip)
            entries.push_back({"EncodeDevice", "plug-in store", false});
        MakeZip(dir + "/config.zip", entries);
        const std::vector<std::string> before = List(folder.Path()), maintainBefore = List(folder.Path("maintain"));

        EXPECT_EQ(RunImport(dir + "/config.zip", &error, true) == 0, c.ok) << c.label << error.toStdString();
        EXPECT_EQ(ReadFile(folder.Path("SecretKey")), ownKey) << c.label;
        const std::vector<std::string> waiting = Waiting(folder);
        EXPECT_EQ(std::count(waiting.begin(), waiting.end(), "SecretKey") == 1,
                  c.keyWaits || (!c.ok && c.earlierKeyWaits))
            << c.label;
        if (!c.ok) {
            EXPECT_EQ(List(folder.Path()), before) << c.label;
            EXPECT_EQ(List(folder.Path("maintain")), maintainBefore) << c.label;
        }
        if (c.error) {
            EXPECT_THAT(error.toStdString(), ::testing::StartsWith(c.error)) << c.label;
        }

        ASSERT_EQ(RunCheck(&error), 0) << c.label << error.toStdString();
        EXPECT_EQ(ReadFile(folder.Path("SecretKey")), c.keyWaits ? zipKey : ownKey) << c.label;
        EXPECT_TRUE(Matching(folder.Path("maintain"), ".pending").empty()) << c.label;
        EXPECT_EQ(Exists(folder.Path("maintain/SecretKey.old")), c.keyWaits) << c.label;
        if (c.keyWaits) {
            EXPECT_EQ(ReadFile(folder.Path("maintain/SecretKey.old")), ownKey) << c.label;
            EXPECT_EQ(Mode(folder.Path("maintain/SecretKey.old")), 0600u) << c.label;
        }
    }
    orka6300::SetManagerPluginFileSource(nullptr);
}

// One refused file refuses the whole import: every file of the program
// folder stays as it was byte for byte (an import accepted before, waiting
// for the next start, too), and the next start brings only that earlier
// import. The answer names the chosen file and the refused one, never the
// unpacked copy. A store with every table, which the next start still could
// not take (a column it needs is missing), is refused too, with the cause.
TEST(DBImportTest, RefusedFileRefusesTheWholeImportAndChangesNoFile)
{
    CPluginStoreSource plugin;
    const std::string noise = Noise(8192, 7);
    auto damage = [&](const std::string& copy) { WriteFile(copy, noise); };
    const struct
    {
        const char* refused;
        std::function<void(const std::string&)> change;
        const char* cause; // in the answer, when given
    } cases[] = {
        {"System", damage, nullptr},
        {"EncodeDevice", damage, nullptr},
        {"Entity", damage, nullptr},
        {"Setup.xml", [](const std::string& copy) { WriteFile(copy, "<Setup><WebServerPort>"); }, nullptr},
        {"System",
         [](const std::string& copy) {
             Exec(copy, "INSERT INTO User (ID, Name, Password, Role) VALUES (1, 'b3A=', 'h', 0);"
                        "ALTER TABLE User DROP COLUMN Password");
         },
         "Failed to import database, this installation cannot take the file: System (NOT NULL constraint failed: "
         "User.Password)"},
    };
    for (const auto& c : cases) {
        CProgramFolder folder;
        ASSERT_TRUE(folder.IsValid());
        QTemporaryDir out;
        const std::string dir = out.path().toStdString();
        std::string entity = dir + "/Entity";
        WriteFile(entity, ReadFile(folder.Path("Entity")));
        Exec(entity, "INSERT INTO Grouping (ID, Name, Sequence) VALUES (1, 'Earlier import', 0)");
        MakeZip(dir + "/earlier.zip", {{"Entity", ReadFile(entity), false}});
        QString error;
        ASSERT_EQ(RunImport(dir + "/earlier.zip", &error), 0) << error.toStdString();

        // Every file changed, as an operator would in a copy of an exported zip.
        std::map<std::string, std::function<void(const std::string&)>> changes = {
            {"Setup.xml",
             [](const std::string& copy) {
                 std::string xml = ReadFile(copy);
                 const std::size_t at = xml.find("<Value>8080</Value>");
                 ASSERT_NE(at, std::string::npos);
                 WriteFile(copy, xml.replace(at, 19, "<Value>8099</Value>"));
             }},
            {"EncodeDevice",
             [](const std::string& copy) {
                 Exec(copy, "CREATE TABLE Yard (Name TEXT); INSERT INTO Yard VALUES ('Yard-FROM-ZIP')");
             }},
            {"Entity",
             [](const std::string& copy) {
                 Exec(copy, "INSERT INTO Grouping (ID, Name, Sequence) VALUES (1, 'From zip', 0)");
             }},
            {"System", [](const std::string& copy) { Exec(copy, "UPDATE System SET LogRetentionTime = 3"); }},
        };
        changes[c.refused] = c.change;
        const std::string zip = dir + "/config-copy.zip";
        MakeChangedZip(folder, zip, changes);
        const std::map<std::string, std::string> before = Contents(folder.Path());

        EXPECT_NE(RunImport(zip, &error), 0) << c.refused;
        EXPECT_THAT(error.toStdString(), HasSubstr(std::string(": ") + c.refused)) << error.toStdString();
        if (c.cause) {
            EXPECT_THAT(error.toStdString(), ::testing::StartsWith(c.cause));
        }
        EXPECT_THAT(error.toStdString(), HasSubstr("Nothing was imported from " + zip + "."));
        EXPECT_THAT(error.toStdString(), ::testing::Not(HasSubstr("import."))) << error.toStdString();
        EXPECT_TRUE(Contents(folder.Path()) == before) << c.refused;

        ASSERT_EQ(RunCheck(&error), 0) << c.refused << ": " << error.toStdString();
        for (const char* name : {"Setup.xml", "EncodeDevice", "System"})
            EXPECT_TRUE(ReadFile(folder.Path(name)) == before.at(name)) << c.refused << ", " << name;
        EXPECT_THAT(Column(folder.Path("Entity"), "SELECT Name FROM Grouping"), ElementsAre("Earlier import"))
            << c.refused;
    }
}

// Importing the zip just exported replaces no file: the next start finds
// every waiting file equal to its live one and leaves the live one alone.
TEST(DBImportTest, UnchangedZipRewritesNoFile)
{
    CPluginStoreSource plugin;
    CProgramFolder folder;
    ASSERT_TRUE(folder.IsValid());
    QTemporaryDir out;
    const std::string zip = out.path().toStdString() + "/config.zip";
    ASSERT_EQ(RunExport(zip), 0);
    const std::vector<std::string> names = {"Setup.xml", "EncodeDevice", "Entity", "System"};
    std::vector<std::string> before;
    std::vector<ino_t> inodes;
    for (const std::string& name : names) {
        before.push_back(ReadFile(folder.Path(name)));
        inodes.push_back(Inode(folder.Path(name)));
    }
    QString error;
    ASSERT_EQ(RunImport(zip, &error), 0) << error.toStdString();
    ASSERT_EQ(RunCheck(&error), 0) << error.toStdString();
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_TRUE(ReadFile(folder.Path(names[i])) == before[i]) << names[i];
        EXPECT_EQ(Inode(folder.Path(names[i])), inodes[i]) << names[i];
    }
    EXPECT_TRUE(Matching(folder.Path("maintain"), "import.").empty());
}

// A waiting import the start cannot take because maintain/ cannot be
// written stays waiting and is told with the true cause and what to do; a
// start that can write there applies it.
TEST(DBCheckTest, WaitingImportWhoseFolderCannotBeWrittenIsToldWithItsCause)
{
    const struct
    {
        const char* label;
        ZUT_Fault fault;
        const char* cause;
    } cases[] = {
        {"read-only volume", ZUT_FAULT_READ_ONLY,
         "Its folder is on a read-only volume. Make the folder writable, then start the program again."},
        {"folder not writable", ZUT_FAULT_NOT_WRITABLE,
         "Its folder is not writable. Make the folder writable for the user the program runs as, then start the "
         "program again."},
    };
    CPluginStoreSource plugin;
    for (const auto& c : cases) {
        CProgramFolder folder;
        ASSERT_TRUE(folder.IsValid());
        QTemporaryDir out;
        const std::string zip = out.path().toStdString() + "/config.zip";
        MakeChangedZip(folder, zip, {{"Entity", [](const std::string& copy) {
                                          Exec(copy, "INSERT INTO Grouping (ID, Name, Sequence) VALUES (1, 'Z', 0)");
                                      }}});
        QString error;
        ASSERT_EQ(RunImport(zip, &error), 0) << c.label << error.toStdString();
        {
            testsupport::CRefusingVolume refusing(folder.Path("maintain"), c.fault);
            auto* check = new orka6300::CDBCheckImpl;
            UiDataController::CDBCheckOperation start(check);
            ASSERT_EQ(start.Exec(), 0) << c.label << start.GetLastErrorMsg().toStdString();
            ASSERT_EQ(check->GetNotices().size(), 1) << c.label;
            EXPECT_THAT(check->GetNotices()[0].toStdString(),
                        ::testing::EndsWith("The installation is as it was; the import stays waiting for the next "
                                            "start. " +
                                            std::string(c.cause)))
                << c.label;
        }
        QString told;
        ASSERT_EQ(RunCheck(&told), 0) << c.label << told.toStdString();
        EXPECT_EQ(Scalar(folder.Path("Entity"), "SELECT count(*) FROM Grouping WHERE Name = 'Z'"), 1) << c.label;
    }
}

// A waiting import the start cannot take never stops the start. One whose
// file cannot be made ready or is not what reads it takes (a database
// damaged since, or one an earlier build accepted that the live database
// does not take; a plug-in's store damaged since, checked as its plug-in
// reads it; a profile cut short) is set aside whole, kept for inspection,
// and told: every live file stays as it was, and later starts pass it by.
// One the installation cannot take now (its staged copy cannot be written,
// the volume too full for the imported rows) stays waiting, is told, and
// arrives whole at a start that can take it.
TEST(DBCheckTest, WaitingImportThatCannotBeTakenIsToldAndTheStartGoesOn)
{
    std::unique_ptr<testsupport::CRefusingVolume> refusing;
    const struct
    {
        const char* label;
        const char* file; // the waiting file spoilt, or the live file whose staged copy is blocked
        std::function<void(const std::string&)> spoil;
        bool setAside;
        const char* why;                              // part of the reason told, when given
        std::function<void(const std::string&)> heal; // of the live file, before the start that takes it
    } cases[] = {
        {"damaged since", "System",
         [](const std::string& waiting) {
             const std::string whole = ReadFile(waiting);
             WriteFile(waiting, whole.substr(0, whole.size() / 2));
         },
         true, nullptr, nullptr},
        {"accepted by an earlier build", "System",
         [](const std::string& waiting) {
             Exec(waiting, "INSERT INTO User (ID, Name, Password, Role) VALUES (1, 'b3A=', 'h', 0);"
                           "ALTER TABLE User DROP COLUMN Password");
         },
         true, "NOT NULL constraint failed: User.Password", nullptr},
        {"staged copy blocked", "Entity",
         [](const std::string& live) {
             ASSERT_EQ(::mkdir((live + ".staged").c_str(), 0700), 0);
             WriteFile(live + ".staged/x", "");
         },
         false, "cannot copy ", [](const std::string& live) { Base::FileUtil::DeleteDir(live + ".staged"); }},
        {"plug-in store damaged since", "EncodeDevice",
         [](const std::string& waiting) { WriteFile(waiting, Noise(40960, 3)); }, true, "file is not a database",
         nullptr},
        {"profile cut short", "Setup.xml",
         [](const std::string& waiting) {
             const std::string whole = ReadFile(waiting);
             WriteFile(waiting, whole.substr(0, whole.size() - 9));
         },
         true, "line 1: ", nullptr},
        // Room for the copy of the live store, none for the rows imported into it.
        {"volume full for the imported rows", "Entity",
         [&](const std::string& live) {
             refusing.reset(new testsupport::CRefusingVolume(live + ".staged-journal", ZUT_FAULT_FULL, 2 << 20));
         },
         false, "database or disk is full", [&](const std::string&) { refusing.reset(); }},
    };
    CPluginStoreSource plugin;
    for (const auto& c : cases) {
        CProgramFolder folder;
        ASSERT_TRUE(folder.IsValid());
        QTemporaryDir out;
        const std::string zip = out.path().toStdString() + "/config.zip";
        MakeChangedZip(
            folder, zip,
            {{"Setup.xml", [](const std::string& copy) { WriteFile(copy, "<Setup><Port>1</Port></Setup>"); }},
             {"EncodeDevice", [](const std::string& copy) { Exec(copy, "CREATE TABLE Yard (Name TEXT)"); }},
             {"Entity", [](const std::string& copy) {
                  Exec(copy, "INSERT INTO Grouping (ID, Name, Sequence) VALUES (1, 'From zip', 0)");
              }}});
        QString error;
        ASSERT_EQ(RunImport(zip, &error), 0) << c.label << error.toStdString();
        std::vector<std::string> lines;
        ASSERT_TRUE(DatabaseUpdate::ReadPendingBatch(folder.Path("maintain/"), lines));
        std::string listed;
        for (const std::string& line : lines)
            if (line.substr(line.rfind('/') + 1) == c.file)
                listed = line;
        ASSERT_FALSE(listed.empty()) << c.label;
        c.spoil(c.setAside ? folder.Path("maintain/" + listed) : folder.Path(c.file));
        std::map<std::string, std::string> before = Contents(folder.Path());

        auto* check = new orka6300::CDBCheckImpl;
        UiDataController::CDBCheckOperation start(check);
        ASSERT_EQ(start.Exec(), 0) << c.label << start.GetLastErrorMsg().toStdString();
        ASSERT_EQ(check->GetNotices().size(), 1) << c.label;
        const std::string told = check->GetNotices()[0].toStdString();
        // Every file of the program folder as it was, but what moved under maintain/.
        std::map<std::string, std::string> after = Contents(folder.Path());
        if (c.setAside) {
            const std::vector<std::string> aside = Matching(folder.Path("maintain"), "set-aside-import.");
            ASSERT_EQ(aside.size(), 1u) << c.label;
            const std::string kept = folder.Path("maintain/" + aside[0]);
            EXPECT_THAT(told,
                        ::testing::StartsWith("The waiting import could not be applied: " + kept + "/" + listed + " ("))
                << c.label;
            EXPECT_THAT(
                told, ::testing::EndsWith("). The installation is as it was; the import is set aside in " + kept + "."))
                << c.label;
            if (c.why) {
                EXPECT_THAT(told, HasSubstr(c.why)) << c.label;
            }
            EXPECT_EQ(check->GetNoticeFiles(),
                      QStringList({QString::fromStdString(kept + "/" + listed), QString::fromStdString(kept)}))
                << c.label;
            for (auto it = before.begin(); it != before.end();) {
                const std::string name = it->first;
                if (name.compare(0, 16, "maintain/import.") == 0) {
                    EXPECT_EQ(after["maintain/" + aside[0] + name.substr(8)], it->second) << c.label << name;
                    after.erase("maintain/" + aside[0] + name.substr(8));
                    it = before.erase(it);
                } else {
                    ++it;
                }
            }
            EXPECT_THAT(Imports(folder), ElementsAre()) << c.label;
        } else {
            EXPECT_THAT(told, ::testing::StartsWith("The waiting import could not be applied now: " +
                                                    folder.Path("maintain/" + listed) + " ("))
                << c.label;
            EXPECT_THAT(told, ::testing::EndsWith(
                                  "). The installation is as it was; the import stays waiting for the next start."))
                << c.label;
            EXPECT_THAT(told, HasSubstr(c.why)) << c.label;
        }
        EXPECT_TRUE(after == before) << c.label;

        // The next start: one set aside is passed by; one left waiting arrives whole.
        if (!c.setAside)
            c.heal(folder.Path(c.file));
        auto* next = new orka6300::CDBCheckImpl;
        UiDataController::CDBCheckOperation nextStart(next);
        ASSERT_EQ(nextStart.Exec(), 0) << c.label << nextStart.GetLastErrorMsg().toStdString();
        EXPECT_TRUE(next->GetNotices().isEmpty()) << c.label;
        EXPECT_EQ(ReadFile(folder.Path("Setup.xml")) == "<Setup><Port>1</Port></Setup>", !c.setAside) << c.label;
        EXPECT_EQ(Scalar(folder.Path("EncodeDevice"), "SELECT count(*) FROM sqlite_master WHERE name = 'Yard'"),
                  c.setAside ? 0 : 1)
            << c.label;
        EXPECT_EQ(Column(folder.Path("Entity"), "SELECT Name FROM Grouping"),
                  c.setAside ? std::vector<std::string>() : std::vector<std::string>{"From zip"})
            << c.label;
        EXPECT_THAT(Imports(folder), ElementsAre()) << c.label;
        EXPECT_TRUE(Matching(folder.Path(), ".staged").empty()) << c.label;
    }
}

// Whatever an import or a conversion brings, the installation ends with
// exactly one super user (role 0): the imported one, else the current one
// (kept first, the others' IDs and rights moved behind it), else the first
// imported administrator (or user). The earlier version's passwords arrive
// as hashes of the passwords they held.
TEST(DBImportTest, EveryImportOrConversionLeavesExactlyOneSuperUser)
{
    const char* rights = "SELECT UserID || ':' || PermissionType FROM UserPermission ORDER BY UserID";
    const std::string boss = "INSERT INTO User (ID, Name, Password, Role, LoginTimes) VALUES (1, 'boss', 'H', 0, 4)";
    const std::string admin =
        "INSERT INTO User (ID, Name, Password, Role, LoginTimes) VALUES (1, 'YWRtaW4=', 'H', 0, 4)";
    enum Kind
    {
        ImportFixture,  // the earlier-version fixture imported
        ImportSystem,   // a "System" of these users imported
        ConvertAtStart, // an earlier "NetSys.db" of these users in the program folder
    };
    const struct
    {
        const char* label;
        std::string live; // the current users
        Kind kind;
        std::string brought; // the users the import or conversion brings
        std::vector<std::string> users;
        std::vector<std::string> rights;
        long long mark; // the largest ID a deleted user had, after (0: not asked)
    } cases[] = {
        {"earlier fixture, current super user kept",
         boss,
         ImportFixture,
         "",
         {"1,boss,H,0", "2,YWRtaW4=,argon2id(pass),1"},
         {},
         0},
        {"operators with rights and a deleted ID moved behind the kept one",
         boss + "; INSERT INTO User (ID, Name, Password, Role) VALUES (2, 'old', 'O', 2);"
                "CREATE TABLE UserIDMark (LastID INTEGER NOT NULL); INSERT INTO UserIDMark VALUES (2)",
         ImportSystem,
         "INSERT INTO User (ID, Name, Password, Role) VALUES (1, 'op', 'P', 2), (3, 'op2', 'Q', 1);"
         "INSERT INTO UserPermission (UserID, PermissionType) VALUES (1, 404), (3, 406);"
         "CREATE TABLE IF NOT EXISTS UserIDMark (LastID INTEGER NOT NULL); DELETE FROM UserIDMark;"
         "INSERT INTO UserIDMark VALUES (5)",
         {"1,boss,H,0", "2,op,P,2", "4,op2,Q,1"},
         {"2:404", "4:406"},
         6},
        {"imported super user replaces the current one",
         boss,
         ImportSystem,
         "INSERT INTO User (ID, Name, Password, Role) VALUES (1, 'zip', 'Z', 0), (2, 'op', 'P', 2)",
         {"1,zip,Z,0", "2,op,P,2"},
         {},
         0},
        {"two imported super users: the first stays",
         boss,
         ImportSystem,
         "INSERT INTO User (ID, Name, Password, Role) VALUES (2, 'b', 'B', 0), (1, 'op', 'P', 2), (3, 'c', 'C', 0)",
         {"1,op,P,2", "2,b,B,0", "3,c,C,1"},
         {},
         0},
        {"conversion at the first start: the first administrator",
         "",
         ConvertAtStart,
         "INSERT INTO UserInfo VALUES (1, 'op', 'cA==', 2, 0), (2, 'adm', 'cQ==', 1, 0), (3, 'adm2', 'cg==', 1, 0)",
         {"1,op,argon2id(p),2", "2,adm,argon2id(q),0", "3,adm2,argon2id(r),1"},
         {},
         0},
        {"conversion at the first start, operators only",
         "",
         ConvertAtStart,
         "INSERT INTO UserInfo VALUES (4, 'op', 'cA==', 2, 0), (5, 'op2', 'cQ==', 2, 0)",
         {"4,op,argon2id(p),0", "5,op2,argon2id(q),2"},
         {},
         0},
        {"conversion at start keeps the current super user",
         boss,
         ConvertAtStart,
         "INSERT INTO UserInfo VALUES (1, 'adm', 'cQ==', 1, 0)",
         {"1,boss,H,0", "2,adm,argon2id(q),1"},
         {},
         0},
        // A user left out as the kept super user's namesake is gone as a
        // deleted one is: its ID, which the logs may name, is never given again.
        {"imported namesake of the kept super user, moved behind him and left out",
         admin,
         ImportSystem,
         "INSERT INTO User (ID, Name, Password, Role) VALUES (1, 'op', 'P', 2), (2, 'YWRtaW4=', 'A', 1);"
         "INSERT INTO UserPermission (UserID, PermissionType) VALUES (1, 404), (2, 406)",
         {"1,YWRtaW4=,H,0", "2,op,P,2"},
         {"2:404"},
         3},
        {"converted namesake of the kept super user left out",
         admin,
         ConvertAtStart,
         "INSERT INTO UserInfo VALUES (2, 'op', 'cA==', 2, 0), (3, 'YWRtaW4=', 'cQ==', 1, 0)",
         {"1,YWRtaW4=,H,0", "2,op,argon2id(p),2"},
         {},
         3},
        {"two imported users of one name: the later one left out",
         boss,
         ImportSystem,
         "INSERT INTO User (ID, Name, Password, Role) VALUES (1, 'zip', 'Z', 0), (2, 'b3A=', 'P', 2), "
         "(3, 'T1A=', 'Q', 2)",
         {"1,zip,Z,0", "2,b3A=,P,2"},
         {},
         3},
    };
    for (const auto& c : cases) {
        CProgramFolder folder;
        ASSERT_TRUE(folder.IsValid());
        Exec(folder.Path("System"), "DELETE FROM User; DELETE FROM UserPermission");
        if (!c.live.empty())
            Exec(folder.Path("System"), c.live);
        QTemporaryDir out;
        const std::string dir = out.path().toStdString();
        QString error;
        if (c.kind == ImportFixture) {
            MakeEarlierFixture(folder, dir + "/NetSys.db");
            ASSERT_EQ(RunImport(dir + "/NetSys.db", &error), 0) << c.label << error.toStdString();
        } else if (c.kind == ImportSystem) {
            const std::string system = dir + "/System";
            WriteFile(system, ReadFile(folder.Path("System")));
            Exec(system, "DELETE FROM User; DELETE FROM UserPermission; " + c.brought);
            MakeZip(dir + "/config.zip", {{"System", ReadFile(system), false}});
            ASSERT_EQ(RunImport(dir + "/config.zip", &error), 0) << c.label << error.toStdString();
        } else {
            const std::string netSys = folder.Path("NetSys.db");
            WriteFile(netSys, ReadFile(folder.Path("maintain/NetSys.db.benchmark")));
            Exec(netSys, c.brought);
        }
        ASSERT_EQ(RunCheck(&error), 0) << c.label << error.toStdString();
        EXPECT_EQ(Users(folder.Path("System"), c.users), c.users) << c.label;
        EXPECT_EQ(Column(folder.Path("System"), rights), c.rights) << c.label;
        if (c.mark) {
            EXPECT_EQ(Scalar(folder.Path("System"), "SELECT MAX(LastID) FROM UserIDMark"), c.mark) << c.label;
        }
    }
}

// The logs an earlier database brings at a conversion at start stay their
// users' (the log search tells a user's logs by ID): when the users' IDs move
// up behind the kept super user, the logs' IDs move with them. A log of a
// user left out keeps that user's ID, which no new user gets.
TEST(DBImportTest, ConvertedLogsStayTheirUsersWhenTheirIDsMove)
{
    const char* logs = "INSERT INTO SysLogInfo (LogType, OccurTime, UserName, UserID) VALUES "
                       "(1, 1700000000, 'first', %1), (1, 1700000001, 'second', %2), (1, 1700000002, 'none', -1)";
    const struct
    {
        const char* label;
        const char* live; // the current users
        const char* brought;
        QString logs;
        std::vector<std::string> users;
        std::vector<std::string> logged; // UserID:UserName of the logs, after
    } cases[] = {
        {"IDs moved behind the kept super user",
         "INSERT INTO User (ID, Name, Password, Role) VALUES (1, 'boss', 'H', 0)",
         "INSERT INTO UserInfo VALUES (1, 'first', 'cQ==', 1, 0), (2, 'second', 'cA==', 2, 0)",
         QString(logs).arg(1).arg(2),
         {"1:boss", "2:first", "3:second"},
         {"-1:none", "2:first", "3:second"}},
        {"IDs past the kept super user's, the namesake left out",
         "INSERT INTO User (ID, Name, Password, Role) VALUES (1, 'Zmlyc3Q=', 'H', 0)",
         "INSERT INTO UserInfo VALUES (3, 'Zmlyc3Q=', 'cQ==', 1, 0), (2, 'second', 'cA==', 2, 0)",
         QString(logs).arg(3).arg(2),
         {"1:Zmlyc3Q=", "2:second"},
         {"-1:none", "2:second", "3:first"}},
        {"the first start: no user kept",
         "",
         "INSERT INTO UserInfo VALUES (4, 'first', 'cQ==', 1, 0), (5, 'second', 'cA==', 2, 0)",
         QString(logs).arg(4).arg(5),
         {"4:first", "5:second"},
         {"-1:none", "4:first", "5:second"}},
    };
    for (const auto& c : cases) {
        CProgramFolder folder;
        ASSERT_TRUE(folder.IsValid());
        Exec(folder.Path("System"), std::string("DELETE FROM User; ") + c.live);
        const std::string netSys = folder.Path("NetSys.db");
        WriteFile(netSys, ReadFile(folder.Path("maintain/NetSys.db.benchmark")));
        Exec(netSys, std::string(c.brought) + "; " + c.logs.toStdString());
        QString error;
        ASSERT_EQ(RunCheck(&error), 0) << c.label << error.toStdString();
        EXPECT_EQ(Column(folder.Path("System"), "SELECT ID || ':' || Name FROM User ORDER BY ID"), c.users) << c.label;
        EXPECT_EQ(Column(folder.Path("Local"), "SELECT UserID || ':' || UserName FROM SystemLog ORDER BY UserID"),
                  c.logged)
            << c.label;
    }
}

// One user a name: an earlier database imported, or converted at start,
// beside a current super user of the same name as Add User compares names
// (whatever the case) brings that user as the same person: left out with its
// rights, and said so; the super user stays the one of that name, with his
// password. The database's other users keep theirs and their rights.
TEST(DBImportTest, ImportedUserOfTheKeptSuperUsersNameIsLeftOutWithItsRights)
{
    std::string hash;
    ASSERT_TRUE(orka6300::SecretStore::HashPassword("Boss.Pass1", hash));
    const struct
    {
        bool atStart;
        const char* name;
        const char* stored; // Base64, as the User table keeps names
    } cases[] = {
        {false, "admin", "YWRtaW4="},
        {false, "Admin", "QWRtaW4="},
        {true, "admin", "YWRtaW4="},
        {true, "Admin", "QWRtaW4="},
    };
    const char* told = "Imported users left out with their rights, as a user of the same name is kept: admin.";
    for (const auto& c : cases) {
        const std::string label = std::string(c.atStart ? "converted beside " : "imported beside ") + c.name;
        CProgramFolder folder;
        ASSERT_TRUE(folder.IsValid());
        Exec(folder.Path("System"), "DELETE FROM User; DELETE FROM UserPermission; INSERT INTO User (ID, Name, "
                                    "Password, Role) VALUES (1, '" +
                                        std::string(c.stored) + "', '" + hash + "', 0)");
        QTemporaryDir out;
        const std::string netSys = c.atStart ? folder.Path("NetSys.db") : out.path().toStdString() + "/NetSys.db";
        // The fixture's administrator "admin" with a right, and an operator with one.
        MakeEarlierFixture(folder, netSys);
        Exec(netSys, "INSERT INTO UserInfo VALUES (2, 'b3A=', 'b3AucGFzcw==', 2, 0);"
                     "INSERT INTO UserRight VALUES (1, 404, -1, -1, ''), (2, 406, -1, -1, '');");
        if (!c.atStart) {
            auto* import = new orka6300::CDBImportImpl;
            UiDataController::CDBImportOperation operation(import);
            operation.SetImportedFile(QString::fromStdString(netSys));
            ASSERT_EQ(operation.Exec(), 0) << label << operation.GetLastErrorMsg().toStdString();
            EXPECT_EQ(import->LeftOutUsers().join(',').toStdString(), "admin") << label;
        }
        auto* check = new orka6300::CDBCheckImpl;
        UiDataController::CDBCheckOperation start(check);
        ASSERT_EQ(start.Exec(), 0) << label << start.GetLastErrorMsg().toStdString();
        EXPECT_EQ(check->GetNotices().contains(told), c.atStart) << label;

        const std::vector<std::string> users = {std::string("1,") + c.stored + ",argon2id(Boss.Pass1),0",
                                                "3,b3A=,argon2id(op.pass),2"};
        EXPECT_EQ(Users(folder.Path("System"), users), users) << label;
        EXPECT_THAT(Column(folder.Path("System"), "SELECT UserID || ':' || PermissionType FROM UserPermission"),
                    ElementsAre("3:406"))
            << label;
    }
}

// A sound import the start cannot take as the volume holds too little room
// for the rows it brings (room for the copy of the live store) stays
// waiting, with every live file as it was and the cause told, and arrives
// whole at the first start with room again.
TEST(DBCheckTest, SoundImportOnAVolumeTooFullAtTheStartStaysWaitingUntilThereIsRoom)
{
    CSmallVolume volume("24m");
    if (!volume.Mounted()) {
        GTEST_SKIP() << volume.Why();
    }
    ASSERT_TRUE(volume.HoldProgramDatabases());
    const std::string dir = volume.Path() + "/";
    ASSERT_TRUE(Base::FileUtil::CreateDir(dir + "maintain/import.1"));
    const std::string waiting = dir + "maintain/import.1/Entity";
    WriteFile(waiting, ReadFile(dir + "Entity"));
    Exec(waiting, "WITH RECURSIVE i(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM i WHERE n < 30000) "
                  "INSERT INTO Grouping (ID, Name, Sequence) SELECT n, hex(randomblob(100)), n FROM i");
    WriteFile(dir + "maintain/import.pending", "import.1/Entity\n");
    std::map<std::string, std::string> before = Contents(dir);

    // 2 MiB left free.
    struct statvfs fs;
    ASSERT_EQ(::statvfs(dir.c_str(), &fs), 0);
    const unsigned long long free = static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize;
    ASSERT_GT(free, 3ull << 20);
    WriteFile(dir + "filler", std::string(free - (2ull << 20), 'f'));
    QStringList notices, files;
    QString error;
    ASSERT_TRUE(orka6300::PendingImport::Apply(error, notices, files)) << error.toStdString();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_THAT(notices[0].toStdString(),
                ::testing::StartsWith("The waiting import could not be applied now: " + waiting + " ("));
    EXPECT_THAT(notices[0].toStdString(), HasSubstr("database or disk is full"));
    EXPECT_THAT(notices[0].toStdString(),
                ::testing::EndsWith("The installation is as it was; the import stays waiting for the next start."));
    std::remove((dir + "filler").c_str());
    EXPECT_TRUE(Contents(dir) == before) << "a file changed, moved or was left";

    notices.clear();
    ASSERT_TRUE(orka6300::PendingImport::Apply(error, notices, files)) << error.toStdString();
    EXPECT_TRUE(notices.isEmpty()) << notices.join(" ").toStdString();
    EXPECT_EQ(Scalar(dir + "Entity", "SELECT count(*) FROM Grouping"), 30000);
    EXPECT_THAT(Matching(dir + "maintain", "import"), ElementsAre());
}

// An export killed on the way (working copies made, the zip half written,
// the zip whole but not yet in place) leaves the earlier zip of the same
// name as it was; the next start clears what it left, beside the zip and in
// the program folder.
TEST(DBImportTest, ExportKilledOnTheWayLeavesTheEarlierZipAndTheNextStartClearsWhatItLeft)
{
    QTemporaryDir out;
    const std::string zip = out.path().toStdString() + "/config.zip";
    for (const char* step : {"copied", "zipping", "zipped"}) {
        SCOPED_TRACE(step);
        CProgramFolder folder;
        ASSERT_TRUE(folder.IsValid());
        // Enough to zip that the zip is seen half written.
        Exec(folder.Path("Entity"), "CREATE TABLE Bulk (B BLOB); INSERT INTO Bulk VALUES (randomblob(3000000))");
        const std::string earlier = Noise(10972, 11);
        WriteFile(zip, earlier);

        QProcess child;
        child.start(IMPORT_CHILD, {QString::fromStdString(folder.Path()), QStringLiteral("--export"),
                                   QString::fromStdString(zip), QString::fromLatin1(step)});
        ASSERT_TRUE(child.waitForReadyRead(TestSupport::ScaledMs(10000)));
        EXPECT_EQ(child.readLine().trimmed(), "ready");
        QByteArray line;
        while (line.isEmpty() && child.state() == QProcess::Running) {
            if (child.canReadLine() || child.waitForReadyRead(TestSupport::ScaledMs(30000)))
                line = child.readLine().trimmed();
            else
                break;
        }
        ASSERT_EQ(line.toStdString(), std::string("at ") + step) << child.readAllStandardError().toStdString();
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished(TestSupport::ScaledMs(10000)));

        EXPECT_TRUE(ReadFile(zip) == earlier);
        EXPECT_THAT(Matching(folder.Path("maintain"), "export."), ::testing::SizeIs(1));
        EXPECT_EQ(List(out.path().toStdString()).size(), std::string(step) == "copied" ? 1u : 2u);
        QString error;
        ASSERT_EQ(RunCheck(&error), 0) << error.toStdString();
        EXPECT_TRUE(ReadFile(zip) == earlier);
        EXPECT_THAT(List(out.path().toStdString()), ElementsAre("config.zip"));
        EXPECT_THAT(Matching(folder.Path("maintain"), "export."), ElementsAre());
    }
}

// A second import while one waits for the next start replaces it only with
// the caller's word: without it the new import is refused, naming the
// waiting one, and every file stays as it was; with it the new one waits
// alone. The waiting import tells where it came from, when, and its files.
TEST(DBImportTest, ImportWhileAnotherWaitsReplacesItOnlyWhenAllowed)
{
    CPluginStoreSource plugin;
    CProgramFolder folder;
    ASSERT_TRUE(folder.IsValid());
    QTemporaryDir out;
    const std::string first = out.path().toStdString() + "/whole.zip";
    const std::string second = out.path().toStdString() + "/port.zip";
    MakeChangedZip(folder, first, {{"Entity", [](const std::string& copy) {
                                        Exec(copy, "INSERT INTO Grouping (ID, Name, Sequence) VALUES (1, 'A', 0)");
                                    }}});
    MakeZip(second, {{"Setup.xml", "<Setup><WebServerPort>8099</WebServerPort></Setup>", false}});
    QString error;
    {
        Base::TimeUtil::CTestClock clock(1700000000);
        ASSERT_EQ(RunImport(first, &error), 0) << error.toStdString();
    }
    orka6300::PendingImport::WaitingImport waiting;
    ASSERT_TRUE(orka6300::PendingImport::FindWaiting(waiting));
    EXPECT_EQ(waiting.source.toStdString(), first);
    EXPECT_EQ(waiting.made, 1700000000);
    QStringList files = waiting.files;
    files.sort();
    EXPECT_EQ(files, QStringList({"EncodeDevice", "Entity", "Setup.xml", "System"}));

    const std::map<std::string, std::string> before = Contents(folder.Path());
    EXPECT_NE(RunImport(second, &error), 0);
    EXPECT_EQ(error.toStdString(), "Failed to import database, another import is waiting for the next start: " + first +
                                       ". It is kept; import again to replace it.\nNothing was imported from " +
                                       second + ".");
    EXPECT_TRUE(Contents(folder.Path()) == before) << "a file changed or was left";

    auto* replacing = new orka6300::CDBImportImpl;
    replacing->ReplaceWaiting(waiting.list);
    UiDataController::CDBImportOperation operation(replacing);
    operation.SetImportedFile(QString::fromStdString(second));
    ASSERT_EQ(operation.Exec(), 0) << operation.GetLastErrorMsg().toStdString();
    ASSERT_TRUE(orka6300::PendingImport::FindWaiting(waiting));
    EXPECT_EQ(waiting.source.toStdString(), second);
    EXPECT_EQ(waiting.files, QStringList({"Setup.xml"}));
    ASSERT_EQ(RunCheck(&error), 0) << error.toStdString();
    EXPECT_EQ(ReadFile(folder.Path("Setup.xml")), "<Setup><WebServerPort>8099</WebServerPort></Setup>");
    EXPECT_THAT(Column(folder.Path("Entity"), "SELECT Name FROM Grouping"), ElementsAre());
}
