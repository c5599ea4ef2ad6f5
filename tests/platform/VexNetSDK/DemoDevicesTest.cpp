// The demo installation's simulated devices: VEX_Init loads them from the
// program folder, and each one takes a login and answers its basic ability.
#include "Base/FileUtil.h"
#include "VexNetSDK/VexNetSDK.h"
#include "VexNetSDK/VexSim.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

// Copies file by file, rebuilding each path relative to the source folder, so a directory that
// holds no files is not recreated. QFile::copy does not overwrite, so a target that already exists
// makes this return false; the files copied before that stay in place.
bool CopyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + "/" + QDir(from).relativeFilePath(source);
        // QFile::copy does not create folders, so the parent has to exist first. mkpath also
        // succeeds when it is already there.
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFile::copy(source, target))
            return false;
    }
    return true;
}

// Each test runs on its own temporary copy of the program folder. The expected values come from
// the devices.json in that same copy, so the tests follow the file when devices are added or
// changed.
class DemoDevicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal assertion in SetUp keeps the test body from running, so the tests can rely on a
        // filled m_devices and an initialised SDK.
        const QString tpl = qEnvironmentVariable("ORKA6300_PROGRAM_TEMPLATE");
        ASSERT_FALSE(tpl.isEmpty()) << "ORKA6300_PROGRAM_TEMPLATE is not set";
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(CopyTree(tpl, m_dir.path()));
        // Has to come before VEX_Init, which looks for the devices in the program folder named
        // here.
        Base::FileUtil::InitCurExeDirUtf8(m_dir.path().toStdString());

        QFile file(m_dir.filePath("devices/devices.json"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the demo devices file is missing";
        // Broken JSON or a missing key gives an empty array rather than an error. The assertion
        // below catches that; otherwise the loops over the devices would pass without checking
        // one.
        m_devices = QJsonDocument::fromJson(file.readAll()).object().value("devices").toArray();
        ASSERT_FALSE(m_devices.isEmpty());

        VexSim::Reset();
        ASSERT_TRUE(VEX_Init());
    }
    void TearDown() override { VexSim::Reset(); }

    QTemporaryDir m_dir;
    QJsonArray m_devices;
};

TEST_F(DemoDevicesTest, EveryDeviceLogsInAndAnswersItsBasicAbility)
{
    for (const QJsonValue& value : m_devices) {
        const QJsonObject d = value.toObject();
        const std::string name = d.value("name").toString().toStdString();
        VEX_DEVICEINFO_V30 info{};
        // The temporary byte arrays live until the end of this full expression, so their pointers
        // stay valid for the whole call.
        const int id = VEX_Login_V30(d.value("address").toString().toUtf8().constData(),
                                     static_cast<unsigned short>(d.value("port").toInt()),
                                     d.value("user").toString().toUtf8().constData(),
                                     d.value("password").toString().toUtf8().constData(), &info);
        ASSERT_GE(id, 0) << name << " error " << VEX_GetLastError();
        EXPECT_EQ(d.value("typeCode").toInt(), info.wDevType) << name;

        // The exchange the capability code runs: grow the buffer while it is too small.
        std::string answer;
        // Tries 8192, 16384 and so on up to 81920 bytes, ten sizes in all. Only VEX_NOENOUGH_BUF
        // leads to another try; a different error ends the test. If even the last size is too
        // small, the answer stays empty and both searches below fail.
        for (unsigned int size = 8192; size <= 81920; size += 8192) {
            std::vector<char> out(size, 0);
            if (VEX_GetDeviceAbility(id, VEX_DEVICE_SOFTHARDWARE_ABILITY, nullptr, 0, out.data(), size)) {
                answer = out.data();
                break;
            }
            ASSERT_EQ(VEX_NOENOUGH_BUF, VEX_GetLastError()) << name;
        }
        EXPECT_NE(std::string::npos, answer.find("<BasicCapability")) << name;
        EXPECT_NE(std::string::npos, answer.find("</BasicCapability>")) << name;

        // The alarm input count is read from byte 116 of the 132-byte answer. A single byte holds
        // at most 255, so a larger alarmInputs in the file could not match.
        unsigned char cfg[132] = {};
        EXPECT_TRUE(VEX_GetDVRConfig(id, VEX_GET_DEVICECFG, -1, cfg, sizeof(cfg), nullptr)) << name;
        EXPECT_EQ(d.value("alarmInputs").toInt(), cfg[116]) << name;
        EXPECT_TRUE(VEX_Logout_V30(id));
    }
    // Each device was logged out before the next one logged in, so a count above zero means a
    // logout left its login open.
    EXPECT_EQ(0, VexSim::OpenLoginCount());
}

// What the simulated devices' start cost VEX_Init is kept for benchmarks to print apart; a reset forgets it.
TEST_F(DemoDevicesTest, TheDevicesStartIsMeasured)
{
    // The start measured here is the one VEX_Init made in SetUp. It is read before the Reset
    // below, which sets the figures back to zero.
    const VexSim::DevicesStart start = VexSim::LastDevicesStart();
    EXPECT_EQ(m_devices.size(), start.devices);
    EXPECT_GT(start.cpuNs, 0);
    EXPECT_GT(start.wallNs, 0);
    VexSim::Reset();
    EXPECT_EQ(0, VexSim::LastDevicesStart().devices);
    EXPECT_EQ(0, VexSim::LastDevicesStart().cpuNs);
}

TEST_F(DemoDevicesTest, InstallationHasAStorageServerAlarmsAndLogs)
{
    bool storageServer = false;
    bool alarming = false;
    for (const QJsonValue& value : m_devices) {
        const QJsonObject d = value.toObject();
        const int type = d.value("typeCode").toInt();
        storageServer = storageServer || type == 202 || type == 203;
        // A device without this key reads as 0 and does not count as alarming.
        alarming = alarming || d.value("alarmEverySeconds").toInt() > 0;
    }
    EXPECT_TRUE(storageServer);
    EXPECT_TRUE(alarming);

    // The generated logs end now, so a search over the last day finds some.
    const QJsonObject first = m_devices.first().toObject();
    VEX_DEVICEINFO_V30 info{};
    const int id = VEX_Login_V30(first.value("address").toString().toUtf8().constData(),
                                 static_cast<unsigned short>(first.value("port").toInt()),
                                 first.value("user").toString().toUtf8().constData(),
                                 first.value("password").toString().toUtf8().constData(), &info);
    ASSERT_GE(id, 0);
    const QDateTime now = QDateTime::currentDateTime();
    // Splits a local time into the SDK's fields, dropping the milliseconds.
    auto sdk = [](const QDateTime& t) {
        return VEX_TIME{uint32_t(t.date().year()), uint32_t(t.date().month()),  uint32_t(t.date().day()),
                        uint32_t(t.time().hour()), uint32_t(t.time().minute()), uint32_t(t.time().second())};
    };
    // The end lies a minute ahead, so entries stamped in the current second are not cut off.
    const VEX_TIME start = sdk(now.addDays(-1)), end = sdk(now.addSecs(60));
    const int handle = VEX_FindDVRLog_V30(id, 2, 0, 0, &start, &end, false);
    ASSERT_GE(handle, 0);
    auto record = std::make_unique<VEX_LOG_V30>();
    int found = 0;
    // VEX_ISFINDING means the search is still running, so the loop asks again without counting it;
    // any other status but success ends it. Replies of finding, success, success and then an end
    // code give found = 2.
    for (int status;
         (status = VEX_FindNextLog_V30(handle, record.get())) == VEX_FILE_SUCCESS || status == VEX_ISFINDING;)
        found += status == VEX_FILE_SUCCESS;
    EXPECT_GT(found, 0);
    EXPECT_TRUE(VEX_FindLogClose_V30(handle));
}

} // namespace
