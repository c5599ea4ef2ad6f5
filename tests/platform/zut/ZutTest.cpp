#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/FaultVfs.h"
#include "tests/support/TestFolder.h"
#include "zut/zut.h"

namespace {

// Opens the FIFO to write once a reader waits in its open (a blocking open
// for writing returns then). -1 past a bound far beyond a busy machine.
int OpenOnceReaderWaits(const std::string& fifo)
{
    auto opened = std::async(std::launch::async, [fifo] { return open(fifo.c_str(), O_WRONLY); });
    if (opened.wait_for(std::chrono::minutes(2)) == std::future_status::ready)
        return opened.get();
    // No reader came: be one, so that the open returns, and fail.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    const int fd = opened.get();
    if (fd >= 0)
        close(fd);
    if (reader >= 0)
        close(reader);
    return -1;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ZutFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/orka-zut-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(tmpl));
        dir = std::string(tmpl) + "/";
    }
    void TearDown() override { std::system(("rm -rf " + dir).c_str()); }
    std::string dir;
};

mode_t ModeOf(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}
} // namespace

TEST(Zut, MutexAndGuardSerialise)
{
    ZUT_Mutex mutex;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                ZUT_Guard guard(mutex);
                ++counter;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(80000, counter);

    // The holder may take it again.
    ZUT_Guard outer(mutex);
    {
        ZUT_Guard inner(&mutex);
    }
    outer.Release();
    EXPECT_TRUE(mutex.TryLock());
    mutex.Unlock();
}

TEST(Zut, SleepAndTicks)
{
    const unsigned long long a = ZUT_GetTickCount();
    ZUT_Sleep(20);
    const unsigned long long b = ZUT_GetTickCount();
    EXPECT_GE(b - a, 19u);
}

TEST(Zut, OutputDebugWritesToStandardError)
{
    testing::internal::CaptureStderr();
    ZUT_OutputDebug(" ======= sqlite error, code[%d], message[%s] ======= ", 14, "unable to open");
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(" ======= sqlite error, code[14], message[unable to open] ======= ", out);
}

TEST(Zut, LastErrorIsPerThread)
{
    ZUT_SetLastError(0);
    std::thread t([] {
        EXPECT_EQ(-1, ZUT_DeleteFile("/nonexistent/orka/file"));
        EXPECT_NE(0, ZUT_GetLastError());
    });
    t.join();
    EXPECT_EQ(0, ZUT_GetLastError());
}

TEST(Zut, InetPton)
{
    unsigned char v4[4];
    EXPECT_EQ(1, ZUT_InetPton(ZUT_AF_INET, "192.168.1.64", v4));
    EXPECT_EQ(192, v4[0]);
    EXPECT_EQ(64, v4[3]);
    EXPECT_EQ(-1, ZUT_InetPton(ZUT_AF_INET, "nvr.example", v4));
    EXPECT_EQ(-1, ZUT_InetPton(ZUT_AF_INET, "1.2.3", v4));
    EXPECT_EQ(-1, ZUT_InetPton(ZUT_AF_INET, "::1", v4));
    unsigned char v6[16];
    EXPECT_EQ(1, ZUT_InetPton(ZUT_AF_INET6, "::1", v6));
    EXPECT_EQ(1, v6[15]);
    EXPECT_EQ(-1, ZUT_InetPton(99, "1.2.3.4", v4));
}

TEST(Zut, AddressInfoCarriesCallerFamilies)
{
    ZUT_AddrInfo* list = nullptr;
    ASSERT_EQ(0, ZUT_GetAddressInfo("127.0.0.1", nullptr, nullptr, &list));
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(2, list->ai_family);
    EXPECT_EQ(4u, list->ai_addrlen);
    EXPECT_EQ(127, list->ai_address[0]);
    EXPECT_EQ(1, list->ai_address[3]);
    EXPECT_EQ(AF_INET, list->ai_addr->sa_family); // the host's value for socket calls
    ZUT_FreeAddressInfo(list);

    list = nullptr;
    ASSERT_EQ(0, ZUT_GetAddressInfo("::1", nullptr, nullptr, &list));
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(23, list->ai_family);
    EXPECT_EQ(16u, list->ai_addrlen);
    EXPECT_EQ(1, list->ai_address[15]);
    EXPECT_EQ(AF_INET6, list->ai_addr->sa_family);
    ZUT_FreeAddressInfo(list);

    // localhost: every entry is of family 2 or 23.
    list = nullptr;
    ASSERT_EQ(0, ZUT_GetAddressInfo("localhost", nullptr, nullptr, &list));
    int n = 0;
    for (ZUT_AddrInfo* a = list; a != nullptr; a = a->ai_next, ++n)
        EXPECT_TRUE(a->ai_family == 2 || a->ai_family == 23) << a->ai_family;
    EXPECT_GT(n, 0);
    ZUT_FreeAddressInfo(list);

    // Hints restrict the family.
    ZUT_AddrInfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_family = ZUT_AF_INET;
    list = nullptr;
    ASSERT_EQ(0, ZUT_GetAddressInfo("localhost", "80", &hints, &list));
    for (ZUT_AddrInfo* a = list; a != nullptr; a = a->ai_next)
        EXPECT_EQ(2, a->ai_family);
    ZUT_FreeAddressInfo(list);
    ZUT_FreeAddressInfo(nullptr);
}

TEST(Zut, AddressInfoFailureSetsLastError)
{
    ZUT_AddrInfo* list = reinterpret_cast<ZUT_AddrInfo*>(0x1);
    ZUT_SetLastError(0);
    EXPECT_EQ(-1, ZUT_GetAddressInfo("name.that.does.not.exist.invalid", nullptr, nullptr, &list));
    EXPECT_EQ(nullptr, list);
    EXPECT_NE(0, ZUT_GetLastError());
    EXPECT_EQ(-1, ZUT_GetAddressInfo(nullptr, nullptr, nullptr, &list));
}

// A FIFO as source or destination is refused at once and never opened: a
// peer waiting on its other end stays waiting (an open would have let it go
// and the copy would have read or written through it).
TEST_F(ZutFiles, CopyRefusesAFifoWithoutOpeningIt)
{
    const std::string source = dir + "in.fifo", target = dir + "out.fifo", plain = dir + "plain.bin";
    ASSERT_EQ(0, mkfifo(source.c_str(), 0600));
    ASSERT_EQ(0, mkfifo(target.c_str(), 0600));
    {
        std::ofstream(plain) << "data";
    }
    std::atomic<bool> writerMet{false}, readerMet{false};
    std::thread writer([&] {
        const int fd = open(source.c_str(), O_WRONLY); // waits for a reader
        writerMet = fd >= 0;
        if (fd >= 0)
            close(fd);
    });
    std::thread reader([&] {
        const int fd = open(target.c_str(), O_RDONLY); // waits for a writer
        readerMet = fd >= 0;
        if (fd >= 0)
            close(fd);
    });
    EXPECT_EQ(-1, ZUT_CopyFile(source.c_str(), (dir + "copy.bin").c_str(), 0));
    EXPECT_EQ(-1, ZUT_CopyFile(plain.c_str(), target.c_str(), 0));
    EXPECT_EQ(-1, access((dir + "copy.bin").c_str(), F_OK));
    EXPECT_EQ(-1, ZUT_CopyFile("/dev/null", (dir + "null.bin").c_str(), 0)) << "a device is no file either";
    EXPECT_FALSE(writerMet.load());
    EXPECT_FALSE(readerMet.load());
    // Let the peers go.
    const int r = open(source.c_str(), O_RDONLY | O_NONBLOCK);
    writer.join();
    // The reader thread's open returns once a writer opens.
    const int w = OpenOnceReaderWaits(target);
    reader.join();
    if (r >= 0)
        close(r);
    if (w >= 0)
        close(w);
}

TEST_F(ZutFiles, CopyRenameDelete)
{
    const std::string a = dir + "a.bin", b = dir + "b.bin", c = dir + "c.bin";
    {
        std::ofstream out(a, std::ios::binary);
        for (int i = 0; i < 200000; ++i)
            out.put(static_cast<char>(i * 7));
    }
    EXPECT_EQ(0, ZUT_CopyFile(a.c_str(), b.c_str(), 1));
    EXPECT_EQ(ReadFile(a), ReadFile(b));
    // fail-if-exists
    EXPECT_EQ(-1, ZUT_CopyFile(a.c_str(), b.c_str(), 1));
    {
        std::ofstream(c) << "short";
    }
    EXPECT_EQ(0, ZUT_CopyFile(c.c_str(), b.c_str(), 0)); // replaces
    EXPECT_EQ("short", ReadFile(b));
    EXPECT_EQ(-1, ZUT_CopyFile((dir + "missing").c_str(), b.c_str(), 0));
    EXPECT_EQ(-1, ZUT_CopyFile(dir.c_str(), (dir + "d").c_str(), 0)); // a folder is no file

    EXPECT_EQ(0, ZUT_RenameFile(b.c_str(), (dir + "renamed.bin").c_str()));
    EXPECT_EQ(-1, access(b.c_str(), F_OK));
    EXPECT_EQ("short", ReadFile(dir + "renamed.bin"));
    EXPECT_EQ(-1, ZUT_RenameFile(b.c_str(), c.c_str()));

    // The no-replace rename keeps a taken name's file and its own.
    {
        std::ofstream(b) << "other";
    }
    EXPECT_EQ(-1, ZUT_RenameFileNoReplace(b.c_str(), (dir + "renamed.bin").c_str()));
    EXPECT_EQ(EEXIST, ZUT_GetLastError());
    EXPECT_EQ("short", ReadFile(dir + "renamed.bin"));
    EXPECT_EQ("other", ReadFile(b));
    EXPECT_EQ(0, ZUT_RenameFileNoReplace(b.c_str(), (dir + "free.bin").c_str()));
    EXPECT_EQ(-1, access(b.c_str(), F_OK));
    EXPECT_EQ("other", ReadFile(dir + "free.bin"));

    EXPECT_EQ(0, ZUT_DeleteFile(c.c_str()));
    EXPECT_EQ(-1, ZUT_DeleteFile(c.c_str()));
    EXPECT_NE(0, ZUT_GetLastError());
}

// A planned fault makes the file functions answer as the refusing disk
// would, on the folder planned and below it; what was there stays whole and
// no part of a copy or a write is left.
TEST_F(ZutFiles, PlannedFaultsRefuseAsTheDiskWouldAndLeaveNoPart)
{
    const std::string folder = dir + "program", kept = folder + "/kept", source = dir + "source";
    ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
    std::ofstream(kept) << "kept";
    {
        std::ofstream out(source, std::ios::binary);
        for (int i = 0; i < 200000; ++i)
            out.put(static_cast<char>(i));
    }
    struct Case
    {
        const char* label;
        ZUT_Fault fault;
        const char* planned;     // below the folder
        int copy, write, remove; // errno of each (0: done)
        ZUT_FileProblem problem;
    } const cases[] = {
        {"full", ZUT_FAULT_FULL, "", ENOSPC, ENOSPC, 0, ZUT_FILE_VOLUME_FULL},
        {"read-only volume", ZUT_FAULT_READ_ONLY, "", EROFS, EROFS, EROFS, ZUT_FILE_READ_ONLY_VOLUME},
        {"folder not writable", ZUT_FAULT_NOT_WRITABLE, "", EACCES, EACCES, EACCES, ZUT_FILE_FOLDER_NOT_WRITABLE},
        // A file its user may not write is not replaced either.
        {"file denied", ZUT_FAULT_DENIED, "/kept", 0, EACCES, 0, ZUT_FILE_NOT_READABLE},
        {"an I/O error at the first write", ZUT_FAULT_IO_ERROR, "", EIO, 0, 0, ZUT_FILE_OK},
    };
    for (const Case& c : cases) {
        ZUT_PlanFault((folder + c.planned).c_str(), c.fault, 1);
        const std::string copy = folder + "/copy";
        EXPECT_EQ(c.copy == 0 ? 0 : -1, ZUT_CopyFile(source.c_str(), copy.c_str(), 0)) << c.label;
        EXPECT_EQ(c.copy, c.copy == 0 ? 0 : ZUT_GetLastError()) << c.label;
        EXPECT_EQ(c.copy == 0 ? 0 : -1, access(copy.c_str(), F_OK)) << c.label << ": a part of the copy is left";
        unlink(copy.c_str());
        // Over the file that was there: the write lands whole or not at all.
        const std::string text = "new";
        EXPECT_EQ(c.write == 0 ? 0 : -1, ZUT_WriteFileWhole(kept.c_str(), text.data(), text.size(), 0600)) << c.label;
        EXPECT_EQ(c.write, c.write == 0 ? 0 : ZUT_GetLastError()) << c.label;
        EXPECT_EQ(c.write == 0 ? "new" : "kept", ReadFile(kept)) << c.label;
        EXPECT_EQ(-1, access((kept + ".part").c_str(), F_OK)) << c.label;
        unsigned long long free = 0;
        EXPECT_EQ(c.problem, ZUT_FindFileProblem(kept.c_str(), &free)) << c.label;
        if (c.fault == ZUT_FAULT_FULL) {
            EXPECT_EQ(1u, free);
        }
        const std::string spare = folder + "/spare";
        ZUT_ClearFaults();
        std::ofstream(spare) << "spare";
        ZUT_PlanFault((folder + c.planned).c_str(), c.fault, 1);
        EXPECT_EQ(c.remove == 0 ? 0 : -1, ZUT_DeleteFile(spare.c_str())) << c.label;
        EXPECT_EQ(c.remove, c.remove == 0 ? 0 : ZUT_GetLastError()) << c.label;
        ZUT_ClearFaults();
        unlink(spare.c_str());
        std::ofstream(kept) << "kept";
    }
    // Cleared, the disk answers again.
    EXPECT_EQ(ZUT_FILE_OK, ZUT_FindFileProblem(kept.c_str(), nullptr));
    EXPECT_EQ(0, ZUT_CopyFile(source.c_str(), (folder + "/copy").c_str(), 0));
}

// A file written in pieces replaces the earlier one only once whole: a
// piece refused (an I/O error at the chosen write, a full volume), a writer
// ended without its commit and a path that names a folder all leave the
// earlier file byte for byte and no part.
TEST_F(ZutFiles, WholeFileWriterReplacesOnlyWithAWholeSuccessor)
{
    const std::string folder = dir + "program", path = folder + "/backup.xml";
    ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
    std::ofstream(path) << "earlier";
    const std::vector<std::string> pieces = {"<a>", std::string(100000, 'x'), "</a>"};
    auto write = [&](const std::string& target, bool commit) {
        ZUT_WholeFileWriter writer;
        int rc = writer.Open(target.c_str(), ZUT_MODE_OF_FILE);
        for (const std::string& piece : pieces)
            rc = rc != 0 ? rc : writer.Write(piece.data(), piece.size());
        if (rc == 0 && commit)
            rc = writer.Commit();
        return rc == 0 ? 0 : writer.Error();
    };
    struct Case
    {
        const char* label;
        ZUT_Fault fault;
        unsigned long long value;
        int error;
    } const cases[] = {
        {"an I/O error at the first piece", ZUT_FAULT_IO_ERROR, 1, EIO},
        {"an I/O error at the last piece", ZUT_FAULT_IO_ERROR, 3, EIO},
        {"a full volume", ZUT_FAULT_FULL, 0, ENOSPC},
        {"a read-only volume", ZUT_FAULT_READ_ONLY, 0, EROFS},
        {"a folder not writable", ZUT_FAULT_NOT_WRITABLE, 0, EACCES},
        {"a failed flush to the disk", ZUT_FAULT_SYNC_ERROR, 1, EIO},
    };
    for (const Case& c : cases) {
        ZUT_PlanFault(folder.c_str(), c.fault, c.value);
        EXPECT_EQ(c.error, write(path, true)) << c.label;
        ZUT_ClearFaults();
        EXPECT_EQ("earlier", ReadFile(path)) << c.label;
        EXPECT_EQ(-1, access((path + ".part").c_str(), F_OK)) << c.label;
    }
    EXPECT_EQ(0, write(path, false));
    EXPECT_EQ("earlier", ReadFile(path)) << "no commit, no replacement";
    EXPECT_EQ(-1, access((path + ".part").c_str(), F_OK));
    for (const std::string& named : {folder, folder + "/"}) {
        EXPECT_EQ(EISDIR, write(named, true)) << named;
        EXPECT_EQ(-1, access((named + ".part").c_str(), F_OK)) << named;
    }
    ASSERT_EQ(0, chmod(path.c_str(), 0640));
    ASSERT_EQ(0, write(path, true));
    EXPECT_EQ(pieces[0] + pieces[1] + pieces[2], ReadFile(path));
    struct stat st;
    ASSERT_EQ(0, stat(path.c_str(), &st));
    EXPECT_EQ(0640u, st.st_mode & 0777) << "the file keeps its mode";
}

// A copy replaces a file only once whole: refused at any point the earlier
// file stays byte for byte with no part beside it, on a volume the plan
// refuses and on a real one; a copy that may not replace leaves an existing
// file alone. Done, the file keeps its mode whatever the umask.
TEST_F(ZutFiles, CopyReplacesOnlyWithAWholeCopy)
{
    const std::string folder = dir + "program", target = folder + "/target", source = dir + "source";
    ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
    std::string content;
    for (int i = 0; i < 200000; ++i)
        content += static_cast<char>(i * 7);
    std::ofstream(source, std::ios::binary) << content;
    // Copied in pieces of 64 KiB: the fourth is the last.
    for (const testsupport::Refusal& r : testsupport::WholeFileRefusals(4)) {
        std::ofstream(target) << "earlier";
        ZUT_PlanFault(folder.c_str(), r.fault, r.value);
        EXPECT_EQ(-1, ZUT_CopyFile(source.c_str(), target.c_str(), 0)) << r.label;
        EXPECT_EQ(testsupport::RefusedWith(r.fault), ZUT_GetLastError()) << r.label;
        ZUT_ClearFaults();
        EXPECT_EQ("earlier", ReadFile(target)) << r.label;
        EXPECT_EQ(std::vector<std::string>{"target"}, localdata_test::List(folder)) << r.label;
    }
    EXPECT_EQ(-1, ZUT_CopyFile(source.c_str(), target.c_str(), 1));
    EXPECT_EQ(EEXIST, ZUT_GetLastError());
    EXPECT_EQ("earlier", ReadFile(target));

    ASSERT_EQ(0, chmod(target.c_str(), 0644));
    const mode_t umaskBefore = umask(077);
    EXPECT_EQ(0, ZUT_CopyFile(source.c_str(), target.c_str(), 0));
    umask(umaskBefore);
    EXPECT_TRUE(content == ReadFile(target));
    EXPECT_EQ(0644u, ModeOf(target));

    localdata_test::CSmallVolume volume("1m");
    if (!volume.Mounted()) {
        GTEST_SKIP() << "not tried on a real volume: " << volume.Why();
    }
    const std::string onVolume = volume.Path() + "/target";
    std::ofstream(onVolume) << "earlier";
    {
        localdata_test::CVolumeFiller filler(volume.Path() + "/filler");
        EXPECT_EQ(-1, ZUT_CopyFile(source.c_str(), onVolume.c_str(), 0));
        EXPECT_EQ(ENOSPC, ZUT_GetLastError());
    }
    ASSERT_TRUE(volume.MakeReadOnly());
    EXPECT_EQ(-1, ZUT_CopyFile(source.c_str(), onVolume.c_str(), 0));
    EXPECT_EQ(EROFS, ZUT_GetLastError());
    EXPECT_EQ("earlier", ReadFile(onVolume));
    EXPECT_EQ(std::vector<std::string>{"target"}, localdata_test::List(volume.Path()));
}

// A file gets the mode asked for whatever the umask when the mode is exact
// or the replaced file's; a new file's plain mode loses what the umask takes.
TEST_F(ZutFiles, WritersGiveTheModeAskedWhateverTheUmask)
{
    const std::string kept = dir + "kept", exact = dir + "exact", plain = dir + "plain";
    std::ofstream(kept) << "earlier";
    ASSERT_EQ(0, chmod(kept.c_str(), 0644));
    const mode_t umaskBefore = umask(077);
    EXPECT_EQ(0, ZUT_WriteFileWhole(kept.c_str(), "k", 1, ZUT_MODE_OF_FILE));
    EXPECT_EQ(0, ZUT_WriteFileWhole(exact.c_str(), "e", 1, 0640 | ZUT_MODE_EXACT));
    EXPECT_EQ(0, ZUT_WriteFileWhole(plain.c_str(), "p", 1, 0644));
    umask(umaskBefore);
    EXPECT_EQ(0644u, ModeOf(kept)) << "a replaced file keeps its mode";
    EXPECT_EQ(0640u, ModeOf(exact));
    EXPECT_EQ(0600u, ModeOf(plain));
}

// A file made only where none is: one made meanwhile stays, and the part goes.
TEST_F(ZutFiles, CommitNewNeverReplaces)
{
    const std::string path = dir + "key";
    ZUT_WholeFileWriter writer;
    ASSERT_EQ(0, writer.Open(path.c_str(), 0600));
    ASSERT_EQ(0, writer.Write("mine", 4));
    std::ofstream(path) << "theirs";
    EXPECT_EQ(-1, writer.CommitNew());
    EXPECT_EQ(EEXIST, writer.Error());
    EXPECT_EQ("theirs", ReadFile(path));
    EXPECT_EQ(-1, access((path + ".part").c_str(), F_OK));

    ASSERT_EQ(0, unlink(path.c_str()));
    ASSERT_EQ(0, writer.Open(path.c_str(), 0600));
    ASSERT_EQ(0, writer.Write("mine", 4));
    EXPECT_EQ(0, writer.CommitNew());
    EXPECT_EQ("mine", ReadFile(path));
}

// Two writers of one path each write whole: whatever a Commit says, the path
// holds one writer's whole content, never a mix or a cut one, and no part is
// left beside it.
TEST_F(ZutFiles, TwoWritersOfOnePathNeverLeaveAMixOrACutFile)
{
    const std::string path = dir + "shared";
    constexpr std::size_t kPiece = 16384, kPieces = 4;
    std::atomic<int> broken{0}, written{0};
    auto run = [&](char mark) {
        const std::string piece(kPiece, mark);
        for (int round = 0; round < 300; ++round) {
            ZUT_WholeFileWriter writer;
            int rc = writer.Open(path.c_str(), 0600);
            for (std::size_t i = 0; i < kPieces && rc == 0; ++i)
                rc = writer.Write(piece.data(), piece.size());
            if (rc != 0 || writer.Commit() != 0)
                continue;
            ++written;
            const std::string now = ReadFile(path);
            const bool whole = now.size() == kPiece * kPieces && now.find_first_not_of(now[0]) == std::string::npos &&
                               (now[0] == 'a' || now[0] == 'b');
            if (!whole)
                ++broken;
        }
    };
    std::thread a(run, 'a');
    run('b');
    a.join();
    EXPECT_EQ(0, broken.load()) << "of " << written.load() << " writes told done";
    EXPECT_EQ(600, written.load()) << "each writer has a part of its own";
    EXPECT_EQ(std::vector<std::string>{"shared"}, localdata_test::List(dir));
}

// A file named as the writer's part could be is another's: writing, copying
// and a writer ended without its commit leave it as it was.
TEST_F(ZutFiles, WritersLeaveAFileNamedAsTheirPartAlone)
{
    const std::string path = dir + "config", foreign = path + ".part", source = dir + "source";
    std::ofstream(source) << "source";
    std::ofstream(foreign) << "foreign";
    EXPECT_EQ(0, ZUT_WriteFileWhole(path.c_str(), "whole", 5, 0600));
    EXPECT_EQ("whole", ReadFile(path));
    EXPECT_EQ(0, ZUT_CopyFile(source.c_str(), path.c_str(), 0));
    EXPECT_EQ("source", ReadFile(path));
    {
        ZUT_WholeFileWriter writer;
        ASSERT_EQ(0, writer.Open(path.c_str(), 0600));
        ASSERT_EQ(0, writer.Write("x", 1));
    }
    EXPECT_EQ("source", ReadFile(path));
    EXPECT_EQ("foreign", ReadFile(foreign));
    EXPECT_EQ((std::vector<std::string>{"config", "config.part", "source"}), localdata_test::List(dir));
}

// On a volume without unnamed files a writer's part has a name: one killed
// before its commit leaves it. The next write of its path removes it (by
// the whole-file writer or a part made for a library), and only it: a live
// writer's part, a dead one's of another path and files merely named alike
// stay, and the live writer still commits.
TEST_F(ZutFiles, ADeadWritersPartGoesAtTheNextWriteOfItsPath)
{
    const std::string path = dir + "config", other = dir + "other";
    ZUT_PlanFault(dir.c_str(), ZUT_FAULT_NO_UNNAMED_FILES);
    auto partsOf = [&](const std::string& name) {
        const std::regex part(name + "\\.[0-9]+-[0-9]+\\.part");
        std::vector<std::string> parts;
        for (const std::string& entry : localdata_test::List(dir))
            if (std::regex_match(entry, part))
                parts.push_back(entry);
        return parts;
    };
    auto startsWith = [](const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; };

    // A live writer in another process, its part made and written, waits for the word to commit.
    struct LiveWriter
    {
        int ready[2] = {-1, -1}, go[2] = {-1, -1};
        pid_t pid = -1;
        ~LiveWriter()
        {
            for (int fd : {ready[0], ready[1], go[0], go[1]})
                if (fd >= 0)
                    close(fd);
            if (pid > 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
    } live;
    ASSERT_EQ(0, pipe(live.ready));
    ASSERT_EQ(0, pipe(live.go));
    live.pid = fork();
    ASSERT_NE(-1, live.pid);
    if (live.pid == 0) {
        close(live.ready[0]);
        close(live.go[1]);
        ZUT_WholeFileWriter writer;
        char byte = 0;
        const bool opened = writer.Open(path.c_str(), 0600) == 0 && writer.Write("live", 4) == 0;
        if (write(live.ready[1], "r", 1) != 1 || read(live.go[0], &byte, 1) != 1 || !opened)
            _exit(1);
        _exit(writer.Commit() == 0 ? 0 : 2);
    }
    close(live.ready[1]);
    close(live.go[0]);
    live.ready[1] = live.go[0] = -1;
    char byte = 0;
    ASSERT_EQ(1, read(live.ready[0], &byte, 1));
    const std::string livePart = "config." + std::to_string(live.pid) + "-";

    // Writers killed before their commit, of this path and of another.
    auto killedWriter = [&](const std::string& target) {
        const pid_t child = fork();
        if (child == 0) {
            ZUT_WholeFileWriter writer;
            if (writer.Open(target.c_str(), 0600) != 0 || writer.Write("cut", 3) != 0)
                _exit(1);
            raise(SIGKILL);
        }
        int status = 0;
        EXPECT_EQ(child, waitpid(child, &status, 0));
        EXPECT_TRUE(WIFSIGNALED(status)) << "the writer failed before its part was made";
        return child;
    };
    const std::string deadPart = "config." + std::to_string(killedWriter(path)) + "-";
    killedWriter(other);
    std::vector<std::string> parts = partsOf("config");
    ASSERT_EQ(2u, parts.size());
    EXPECT_TRUE(startsWith(parts[0], livePart) != startsWith(parts[1], livePart));
    EXPECT_TRUE(startsWith(parts[0], deadPart) != startsWith(parts[1], deadPart));
    ASSERT_EQ(1u, partsOf("other").size());
    const std::string deadPid = deadPart.substr(7, deadPart.size() - 8);
    const std::vector<std::string> alike = {"config.part", "config." + deadPid + ".part",
                                            "config.x" + deadPid + "-1.part", "configx." + deadPid + "-1.part"};
    for (const std::string& name : alike)
        std::ofstream(dir + name) << "alike";

    EXPECT_EQ(0, ZUT_WriteFileWhole(path.c_str(), "whole", 5, 0600));
    EXPECT_EQ("whole", ReadFile(path));
    parts = partsOf("config");
    ASSERT_EQ(1u, parts.size()) << "the dead writer's part goes";
    EXPECT_TRUE(startsWith(parts[0], livePart)) << "the live writer's stays";
    EXPECT_EQ(1u, partsOf("other").size()) << "another path's";
    for (const std::string& name : alike)
        EXPECT_EQ("alike", ReadFile(dir + name)) << name;

    ASSERT_EQ(1, write(live.go[1], "g", 1));
    int status = 0;
    ASSERT_EQ(live.pid, waitpid(live.pid, &status, 0));
    live.pid = -1;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status)) << "the live writer's commit";
    EXPECT_EQ("live", ReadFile(path));

    // A part made for a library clears the dead ones of its path too, on a volume with unnamed files as well.
    ZUT_ClearFaults();
    const std::string made = ZUT_MakePartFile(other.c_str(), 0600);
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(std::vector<std::string>{made.substr(dir.size())}, partsOf("other"));
    ASSERT_EQ(0, unlink(made.c_str()));
    for (const std::string& name : alike)
        ASSERT_EQ(0, unlink((dir + name).c_str()));
    EXPECT_EQ(std::vector<std::string>{"config"}, localdata_test::List(dir));
}

// A file its user may not write is not replaced (EACCES), as the system
// would refuse writing it in place: the user's own read-only file, and
// another user's file in a folder every user may write. Root may write
// either, so the writers run as another user in a child.
TEST_F(ZutFiles, WritersRefuseAFileTheirUserMayNotWrite)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to run the writers as another user";
    }
    const uid_t other = 65534;
    const std::string shared = dir + "shared/", own = shared + "own", theirs = shared + "theirs",
                      mine = shared + "mine", source = shared + "source";
    ASSERT_EQ(0, chmod(dir.c_str(), 0755));
    ASSERT_EQ(0, mkdir(shared.c_str(), 0777));
    ASSERT_EQ(0, chmod(shared.c_str(), 0777));
    for (const std::string& file : {own, theirs, mine, source})
        std::ofstream(file) << "earlier";
    ASSERT_EQ(0, chmod(own.c_str(), 0444));
    ASSERT_EQ(0, chmod(theirs.c_str(), 0644));
    ASSERT_EQ(0, chmod(source.c_str(), 0644));
    ASSERT_EQ(0, chown(own.c_str(), other, other));
    ASSERT_EQ(0, chown(mine.c_str(), other, other));
    struct Case
    {
        const char* label;
        const std::string& path;
        int error;
    } const cases[] = {
        {"the user's own read-only file", own, EACCES},
        {"another user's file in a shared folder", theirs, EACCES},
        {"the user's own writable file", mine, 0},
    };
    for (const Case& c : cases) {
        // Each writer's answer as the child's exit code: the errno, 0 for done;
        // and the check that a library's own writer asks first.
        for (int how = 0; how < 4; ++how) {
            const pid_t child = fork();
            ASSERT_NE(-1, child);
            if (child == 0) {
                if (setresgid(other, other, other) != 0 || setresuid(other, other, other) != 0)
                    _exit(255);
                int rc = 0;
                if (how == 0) {
                    rc = ZUT_WriteFileWhole(c.path.c_str(), "new", 3, ZUT_MODE_OF_FILE);
                } else if (how == 1) {
                    rc = ZUT_CopyFile(source.c_str(), c.path.c_str(), 0);
                } else if (how == 2) {
                    _exit(ZUT_CheckReplaceable(c.path.c_str()));
                } else {
                    ZUT_WholeFileWriter writer;
                    rc = writer.Open(c.path.c_str(), ZUT_MODE_OF_FILE) == 0 && writer.Write("new", 3) == 0
                             ? writer.Commit()
                             : -1;
                    _exit(rc == 0 ? 0 : writer.Error());
                }
                _exit(rc == 0 ? 0 : ZUT_GetLastError());
            }
            int status = 0;
            ASSERT_EQ(child, waitpid(child, &status, 0));
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(c.error, WEXITSTATUS(status)) << c.label << ", writer " << how;
            if (c.error != 0) {
                EXPECT_EQ("earlier", ReadFile(c.path)) << c.label << ", writer " << how;
            }
        }
    }
    EXPECT_EQ((std::vector<std::string>{"mine", "own", "source", "theirs"}), localdata_test::List(shared));
}

// Each writer flushes its part to the disk before the rename puts it in
// place: a cut file never replaces a whole one after a power loss.
TEST_F(ZutFiles, WritersFlushThePartBeforeTheRename)
{
    const std::string path = dir + "config", source = dir + "source";
    std::ofstream(source) << "source";
    struct Case
    {
        const char* label;
        std::function<int()> write;
    } const cases[] = {
        {"whole file", [&] { return ZUT_WriteFileWhole(path.c_str(), "whole", 5, 0600); }},
        {"copy", [&] { return ZUT_CopyFile(source.c_str(), path.c_str(), 0); }},
        {"new file only",
         [&] {
             unlink(path.c_str());
             ZUT_WholeFileWriter writer;
             return writer.Open(path.c_str(), 0600) == 0 && writer.Write("new", 3) == 0 ? writer.CommitNew() : -1;
         }},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<ZUT_FileOp, std::string>> ops;
        ZUT_WatchFileOps([&](ZUT_FileOp op, const std::string& at) {
            if (at.compare(0, path.size(), path) == 0)
                ops.emplace_back(op, at);
        });
        EXPECT_EQ(0, c.write()) << c.label;
        ZUT_WatchFileOps(nullptr);
        // The part's flush, then its rename away (its removal from its name).
        std::string part;
        std::size_t synced = ops.size(), renamed = ops.size();
        for (std::size_t i = 0; i < ops.size(); ++i) {
            if (ops[i].first == ZUT_OP_SYNC && ops[i].second != path && synced == ops.size()) {
                synced = i;
                part = ops[i].second;
            }
            if (ops[i].first == ZUT_OP_REMOVE && ops[i].second == part)
                renamed = i;
        }
        ASSERT_LT(synced, ops.size()) << c.label << ": the part was never flushed";
        EXPECT_LT(synced, renamed) << c.label << ": flushed, then renamed";
    }
}

// The fault of an I/O error is met by the chosen write alone.
TEST_F(ZutFiles, PlannedIOErrorHitsTheChosenWriteOnly)
{
    const std::string file = dir + "file";
    ZUT_PlanFault(file.c_str(), ZUT_FAULT_IO_ERROR, 3);
    std::vector<int> errors;
    for (int i = 0; i < 5; ++i)
        errors.push_back(ZUT_PlannedError(file.c_str(), i % 2 ? ZUT_OP_WRITE : ZUT_OP_GROW));
    ZUT_ClearFaults();
    EXPECT_EQ((std::vector<int>{0, 0, EIO, 0, 0}), errors);
    EXPECT_EQ(0, ZUT_PlannedError((dir + "other").c_str(), ZUT_OP_GROW));
}

// An append lands whole after the bytes there, or not at all: a failure
// midway (an I/O error at its second piece) cuts the file back, and a file it
// made goes. A FIFO, a device or a link is refused: a peer waiting on the
// FIFO's other end stays waiting, and what a link points at stays as it was.
TEST_F(ZutFiles, AppendLandsWholeOrNotAtAll)
{
    const std::string file = dir + "queue", made = dir + "made", fifo = dir + "fifo", link = dir + "link";
    {
        std::ofstream(file) << "first\n";
    }
    EXPECT_EQ(0, ZUT_AppendFileSynced(file.c_str(), "second\n", 7, 0600));
    EXPECT_EQ("first\nsecond\n", ReadFile(file));
    EXPECT_EQ(0, ZUT_AppendFileSynced(made.c_str(), "new\n", 4, 0600));
    struct stat st;
    ASSERT_EQ(0, stat(made.c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777u);
    EXPECT_EQ("new\n", ReadFile(made));

    const std::string large(200000, 'x');
    ZUT_PlanFault(dir.c_str(), ZUT_FAULT_IO_ERROR, 2);
    EXPECT_EQ(-1, ZUT_AppendFileSynced(file.c_str(), large.data(), large.size(), 0600));
    EXPECT_EQ(EIO, ZUT_GetLastError());
    ZUT_ClearFaults();
    // Not printed on a failure: it may hold the large bytes.
    EXPECT_TRUE(ReadFile(file) == "first\nsecond\n") << "the piece written before the failure is cut off";
    ZUT_PlanFault(dir.c_str(), ZUT_FAULT_FULL, 0);
    EXPECT_EQ(-1, ZUT_AppendFileSynced((dir + "none").c_str(), "x", 1, 0600));
    EXPECT_EQ(ENOSPC, ZUT_GetLastError());
    ZUT_ClearFaults();
    EXPECT_EQ(-1, access((dir + "none").c_str(), F_OK)) << "a file it made goes";

    ASSERT_EQ(0, symlink(file.c_str(), link.c_str()));
    EXPECT_EQ(-1, ZUT_AppendFileSynced(link.c_str(), "x", 1, 0600));
    EXPECT_EQ("first\nsecond\n", ReadFile(file));
    EXPECT_EQ(-1, ZUT_AppendFileSynced("/dev/null", "x", 1, 0600));
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    std::atomic<bool> readerMet{false};
    std::thread reader([&] {
        const int fd = open(fifo.c_str(), O_RDONLY); // waits for a writer
        readerMet = fd >= 0;
        if (fd >= 0)
            close(fd);
    });
    EXPECT_EQ(-1, ZUT_AppendFileSynced(fifo.c_str(), "x", 1, 0600));
    EXPECT_FALSE(readerMet.load());
    // Let the reader go once it is in its open.
    const int w = OpenOnceReaderWaits(fifo);
    reader.join();
    if (w >= 0)
        close(w);
}

TEST(Zut, DynamicLibraries)
{
    ZUT_DSO_HANDLE h = ZUT_LoadDSo("libm.so.6");
    ASSERT_NE(nullptr, h);
    typedef double (*CosFn)(double);
    CosFn f = reinterpret_cast<CosFn>(ZUT_GetDSoSym(h, "cos"));
    ASSERT_NE(nullptr, f);
    EXPECT_DOUBLE_EQ(1.0, f(0.0));
    EXPECT_EQ(nullptr, ZUT_GetDSoSym(h, "no_such_symbol_orka"));
    EXPECT_STRNE("", ZUT_DSoError());
    EXPECT_EQ(0, ZUT_UnloadDSo(h));

    EXPECT_EQ(nullptr, ZUT_LoadDSo("PACKET.dll"));
    EXPECT_STRNE("", ZUT_DSoError());
    EXPECT_EQ(-1, ZUT_UnloadDSo(nullptr));
}
