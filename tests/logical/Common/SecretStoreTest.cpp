// The installation's key file is replaced only by a whole key, its owner's
// alone, and never written through a link.

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "Base/FileUtil.h"
#include "Base/Log.h"
#include "logical/Common/SecretStore.h"
#include "tests/support/FaultVfs.h"
#include "tests/support/TestFolder.h"

namespace {

namespace SecretStore = orka6300::SecretStore;
using localdata_test::List;
using localdata_test::ReadFile;
using localdata_test::WriteFile;

const std::string kEarlierKey(SecretStore::kKeyFileSize, 'e');
const std::string kSourceKey(SecretStore::kKeyFileSize, 's');

class SecretStoreTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    void TearDown() override
    {
        SecretStore::ForgetKey();
        Base::FileUtil::InitCurExeDirUtf8(std::string());
    }
    // A program folder of its own below the test's folder, the program's
    // while the test runs.
    std::string ProgramFolder(const std::string& name)
    {
        const std::string folder = m_dir.path().toStdString() + "/" + name;
        EXPECT_TRUE(Base::FileUtil::CreateDir(folder));
        Base::FileUtil::InitCurExeDirUtf8(folder + "/");
        SecretStore::ForgetKey();
        return folder;
    }
    // The key file a copy replaces, in the folder.
    void LayEarlierKey(const std::string& folder)
    {
        WriteFile(m_dir.path().toStdString() + "/source", kSourceKey);
        WriteFile(folder + "/copied", kEarlierKey);
    }
    // A key copied over an earlier one and a first key made in a folder
    // the volume refuses (refuse() plans it, or fills a real volume, for
    // the scope of what it returns, once for each): the earlier key stays byte for byte,
    // none is made, nothing is left beside them, and the log names the file
    // and the cause.
    template <class Refuse>
    void ExpectRefused(const std::string& folder, Refuse refuse, int cause, const std::string& label)
    {
        const std::string target = folder + "/copied";
        Base::FileUtil::InitCurExeDirUtf8(folder + "/");
        SecretStore::ForgetKey();
        Base::details::CLogCapture log;
        std::string sealed;
        {
            const auto refusal = refuse();
            EXPECT_FALSE(SecretStore::CopyKeyFile(m_dir.path().toStdString() + "/source", target)) << label;
        }
        {
            const auto refusal = refuse();
            EXPECT_FALSE(SecretStore::Seal("secret", sealed)) << label;
        }
        EXPECT_EQ(ReadFile(target), kEarlierKey) << label;
        EXPECT_EQ(List(folder), std::vector<std::string>{"copied"}) << label;
        for (const std::string& file : {target, SecretStore::KeyFilePath()})
            EXPECT_TRUE(log.Contains(Base::details::LogLevel::Error, file + ": " + std::strerror(cause)))
                << label << ": " << file;
    }

    QTemporaryDir m_dir;
};

TEST_F(SecretStoreTest, AKeyTheVolumeRefusesKeepsTheEarlierFileAndIsLogged)
{
    // A key is one write.
    int number = 0;
    for (const testsupport::Refusal& r : testsupport::WholeFileRefusals(1)) {
        const std::string folder = ProgramFolder("case" + std::to_string(++number));
        LayEarlierKey(folder);
        ExpectRefused(
            folder, [&] { return std::make_shared<testsupport::CRefusingVolume>(folder, r.fault, r.value); },
            testsupport::RefusedWith(r.fault), r.label);
    }

    localdata_test::CSmallVolume volume("1m");
    if (!volume.Mounted()) {
        GTEST_SKIP() << "not tried on a real volume: " << volume.Why();
    }
    LayEarlierKey(volume.Path());
    ExpectRefused(
        volume.Path(), [&] { return std::make_shared<localdata_test::CVolumeFiller>(volume.Path() + "/filler"); },
        ENOSPC, "a real full volume");
    ASSERT_TRUE(volume.MakeReadOnly());
    ExpectRefused(
        volume.Path(), [] { return std::shared_ptr<void>(); }, EROFS, "a real read-only volume");
}

// Whatever the umask, and with links where the key and its part go.
TEST_F(SecretStoreTest, TheKeyFileIsItsOwnersAloneAndNeverWrittenThroughALink)
{
    const std::string folder = ProgramFolder("program");
    const std::string source = folder + "/source", target = folder + "/copied", victim = folder + "/victim";
    WriteFile(source, kSourceKey);
    WriteFile(victim, "victim");
    ASSERT_EQ(0, ::symlink(victim.c_str(), target.c_str()));
    ASSERT_EQ(0, ::symlink(victim.c_str(), (SecretStore::KeyFilePath() + ".part").c_str()));
    const mode_t umaskBefore = ::umask(0277);
    const bool copied = SecretStore::CopyKeyFile(source, target);
    std::string sealed;
    const bool made = SecretStore::Seal("secret", sealed);
    ::umask(umaskBefore);
    ASSERT_TRUE(copied);
    ASSERT_TRUE(made);
    EXPECT_EQ(ReadFile(victim), "victim");
    EXPECT_EQ(ReadFile(target), kSourceKey);
    for (const std::string& file : {target, SecretStore::KeyFilePath()}) {
        struct stat st;
        ASSERT_EQ(0, ::lstat(file.c_str(), &st)) << file;
        EXPECT_TRUE(S_ISREG(st.st_mode)) << file;
        EXPECT_EQ(st.st_mode & 07777, 0600u) << file;
    }
    // The link named like a part is another's: left as it was.
    EXPECT_EQ(List(folder), (std::vector<std::string>{"SecretKey", "SecretKey.part", "copied", "source", "victim"}));
    SecretStore::ForgetKey();
    std::string clear;
    EXPECT_TRUE(SecretStore::Unseal(sealed, clear));
    EXPECT_EQ(clear, "secret");
}

} // namespace
