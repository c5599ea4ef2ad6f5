// The plug-in's start on a program folder: a fresh folder gets its store
// from the reference copy and starts with no device; a store that cannot be
// opened stops the start with the reason, and nothing is overwritten.

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <sys/stat.h>

#include <QFile>
#include <QMetaObject>
#include <gtest/gtest.h>

#include "EncodeDeviceManager.h"
#include "EncodeDevicePlugin.h"
#include "EncodeDeviceStore.h"
#include "Base/FileUtil.h"
#include "Base/Log.h"
#include "logical/Common/SecretStore.h"
#include "logical/Delegate/GroupInterfaces.h"
#include "logical/Delegate/ServerInterfaces.h"
#include "tests/support/FaultVfs.h"
#include "zut/zut.h"
#include "tests/support/TestFolder.h"

namespace {

using orka6300::EncodeDevice::CDatabaseFiles;
using orka6300::EncodeDevice::CDeviceStore;
using orka6300::EncodeDevice::CEncodeDevicePlugin;
using orka6300::EncodeDevice::CManager;

std::vector<int> DeviceIDs(CEncodeDevicePlugin& plugin)
{
    auto* manager = dynamic_cast<CManager*>(plugin.GetDeviceManager());
    return manager != nullptr ? manager->GetDeviceIDs() : std::vector<int>{-1};
}

TEST(EncodeDevicePluginTest, FreshFolderGetsTheStoreFromItsReferenceCopy)
{
    localdata_test::CProgramFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const std::string store = folder.Path("EncodeDevice");
    ASSERT_TRUE(QFile::remove(QString::fromStdString(store)));

    CEncodeDevicePlugin plugin;
    ASSERT_TRUE(plugin.Prepare()) << plugin.GetPrepareError();
    EXPECT_TRUE(plugin.GetPrepareError().empty());
    EXPECT_TRUE(DeviceIDs(plugin).empty());
    struct stat info;
    ASSERT_EQ(::stat(store.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(localdata_test::Scalar(store, "SELECT COUNT(*) FROM Device"), 0);
    EXPECT_NE(plugin.GetResourcePage(), nullptr);
    plugin.Release();

    // The next start reads the store it made.
    CEncodeDevicePlugin again;
    ASSERT_TRUE(again.Prepare()) << again.GetPrepareError();
    again.Release();
}

TEST(EncodeDevicePluginTest, StoreThatCannotBeOpenedStopsTheStartWithItsReason)
{
    localdata_test::CProgramFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const std::string store = folder.Path("EncodeDevice");
    const std::string reference = folder.Path("maintain/EncodeDevice.benchmark");

    const struct
    {
        const char* what;
        const char* content; // null: no store file
        bool keepReference;
        const char* reason;
    } cases[] = {
        {"damaged", "this is not a database", true, "file is not a database"},
        {"missing with its reference copy", nullptr, false, "is missing and so is its reference copy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(QString::fromStdString(store));
        if (c.content != nullptr)
            localdata_test::WriteFile(store, c.content);
        if (!c.keepReference)
            QFile::remove(QString::fromStdString(reference));

        CEncodeDevicePlugin plugin;
        EXPECT_FALSE(plugin.Prepare());
        const std::string error = plugin.GetPrepareError();
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_NE(error.find(store), std::string::npos) << error;
        EXPECT_EQ(plugin.GetDeviceManager(), nullptr);
        if (c.content != nullptr)
            EXPECT_EQ(localdata_test::ReadFile(store), c.content) << "left as it was";
        else
            EXPECT_FALSE(localdata_test::Exists(store));
    }
}

// A write that fails part-way leaves the store as it was: the device's
// channels and alarm inputs stay when the device itself cannot be removed,
// and a missing store is reported, not created.
TEST(EncodeDevicePluginTest, FailedStoreWriteChangesNothing)
{
    localdata_test::CProgramFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const std::string path = folder.Path("EncodeDevice");
    const CDeviceStore store(path);
    localdata_test::Exec(path, "INSERT INTO Device (ID, Name) VALUES (900, 'Kept');"
                               "INSERT INTO Channel (ID, DeviceID, ChannelNo, Name) VALUES (9001, 900, 1, 'C1');"
                               "INSERT INTO AlarmInput (ID, DeviceID, AlarmInputNo, Name) VALUES (9001, 900, 0, 'A1');"
                               "CREATE TRIGGER KeepDevice BEFORE DELETE ON Device WHEN old.ID = 900 "
                               "BEGIN SELECT RAISE(ABORT, 'device is kept'); END;");

    const orka6300::StoreResult kept = store.DeleteDevice(900);
    EXPECT_FALSE(kept);
    EXPECT_NE(kept.Failure().message.find("device is kept"), std::string::npos) << kept.Failure().message;
    EXPECT_EQ(localdata_test::Scalar(path, "SELECT COUNT(*) FROM Channel WHERE DeviceID = 900"), 1);
    EXPECT_EQ(localdata_test::Scalar(path, "SELECT COUNT(*) FROM AlarmInput WHERE DeviceID = 900"), 1);

    const std::string missing = folder.Path("NoStore");
    const orka6300::StoreResult none = CDeviceStore(missing).DeleteDevice(900);
    EXPECT_FALSE(none);
    EXPECT_NE(none.Failure().message.find("no such file"), std::string::npos) << none.Failure().message;
    EXPECT_FALSE(localdata_test::Exists(missing));
}

// The store is replaced only by a whole copy: a store taken from an export,
// or the reference copy a missing store is made from, on a volume that
// refuses leaves the earlier store byte for byte (or none), nothing beside it,
// and says which file and why; on a volume the plan refuses and on a real one.
TEST(EncodeDevicePluginTest, AStoreCopyTheVolumeRefusesKeepsTheEarlierStore)
{
    localdata_test::CProgramFolder other;
    ASSERT_TRUE(other.IsValid());
    const std::string exported = other.Path("EncodeDevice");
    localdata_test::Exec(exported, "INSERT INTO Device (ID, Name) VALUES (900, 'Elsewhere')");
    localdata_test::CProgramFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const std::string reference = folder.Path("maintain/EncodeDevice.benchmark");

    // In the program folder, while what refuse() returns lives: the export
    // taken over the store, or (make) a missing store made.
    const auto expectRefused = [&](const std::string& program, bool make, int cause,
                                   const std::function<std::shared_ptr<void>()>& refuse, const std::string& label) {
        Base::FileUtil::InitCurExeDirUtf8(program + "/");
        const std::string store = program + (make ? "/Made" : "/EncodeDevice");
        const std::string earlier = localdata_test::ReadFile(store);
        const std::vector<std::string> before = localdata_test::List(program);
        Base::details::CLogCapture log;
        std::string error;
        {
            const std::shared_ptr<void> refused = refuse();
            if (make)
                EXPECT_FALSE(CDeviceStore(store).CreateFromReference(reference, error)) << label;
            else
                EXPECT_FALSE(CDatabaseFiles().ImportFile(QString::fromStdString(exported))) << label;
        }
        if (make)
            EXPECT_EQ(error,
                      "Cannot make the device store " + store + " from " + reference + ": " + std::strerror(cause))
                << label;
        else
            EXPECT_TRUE(log.Contains(Base::details::LogLevel::Error, store + ": " + std::strerror(cause))) << label;
        EXPECT_EQ(localdata_test::Exists(store), !make) << label;
        EXPECT_TRUE(localdata_test::ReadFile(store) == earlier) << label << ": the store was replaced";
        EXPECT_EQ(localdata_test::List(program), before) << label;
    };
    // Copied in pieces of 64 KiB.
    const auto writes = [](const std::string& path) { return (localdata_test::ReadFile(path).size() + 65535) / 65536; };
    for (const bool make : {false, true})
        for (const testsupport::Refusal& r : testsupport::WholeFileRefusals(writes(make ? reference : exported)))
            expectRefused(
                folder.Path(), make, testsupport::RefusedWith(r.fault),
                [&] { return std::make_shared<testsupport::CRefusingVolume>(folder.Path(), r.fault, r.value); },
                std::string(r.label) + (make ? ", made" : ", taken"));

    localdata_test::CSmallVolume volume("1m");
    if (!volume.Mounted()) {
        GTEST_SKIP() << "not tried on a real volume: " << volume.Why();
    }
    ASSERT_EQ(0, ZUT_CopyFile(folder.Path("EncodeDevice").c_str(), (volume.Path() + "/EncodeDevice").c_str(), 0));
    for (const bool make : {false, true})
        expectRefused(
            volume.Path(), make, ENOSPC,
            [&] { return std::make_shared<localdata_test::CVolumeFiller>(volume.Path() + "/filler"); },
            make ? "a real full volume, made" : "a real full volume, taken");
    ASSERT_TRUE(volume.MakeReadOnly());
    for (const bool make : {false, true})
        expectRefused(
            volume.Path(), make, EROFS, [] { return std::shared_ptr<void>(); },
            make ? "a real read-only volume, made" : "a real read-only volume, taken");
    Base::FileUtil::InitCurExeDirUtf8(folder.Path());
}

// A store made before linkage records were kept gains their table at the
// plug-in's start, its rows untouched; a record set on a channel, an alarm
// input or a device is read back after the next start, only for the kinds
// each keeps, and goes with its device.
TEST(EncodeDevicePluginTest, ClientLinkageIsStoredPerKindAndSurvivesARestart)
{
    localdata_test::CProgramFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const std::string path = folder.Path("EncodeDevice");
    localdata_test::Exec(path,
                         "DROP TABLE IF EXISTS Linkage;"
                         "INSERT INTO Device (ID, Name) VALUES (900, 'Kept');"
                         "INSERT INTO Channel (ID, DeviceID, ChannelNo, Name) VALUES (9001, 900, 1, 'C1');"
                         "INSERT INTO AlarmInput (ID, DeviceID, AlarmInputNo, Name) VALUES (9001, 900, 0, 'A1');");
    const ClientLinkageFlags motion(true, false, false, true, false, 9001);
    const ClientLinkageFlags sensor(false, true, false, false, true, -1);
    const ClientLinkageFlags hddFull(true, true, false, false, false, -1);
    {
        CEncodeDevicePlugin plugin;
        ASSERT_TRUE(plugin.Prepare()) << plugin.GetPrepareError();
        const std::vector<int> ids = DeviceIDs(plugin);
        EXPECT_NE(std::find(ids.begin(), ids.end(), 900), ids.end());
        auto* manager = dynamic_cast<CManager*>(plugin.GetDeviceManager());
        ASSERT_NE(manager, nullptr);
        orka6300::IAbstractChannel* channel = manager->GetChannel(9001);
        orka6300::IAbstractAlarmInput* input = manager->GetAlarmInput(9001);
        orka6300::IAbstractDevice* device = manager->GetAbstractDevice(900);
        ASSERT_TRUE(channel && input && device);
        ClientLinkageFlags read(true, true, true, true, true, 5);
        ASSERT_TRUE(channel->GetParam(&read, 11));
        EXPECT_FALSE(read.AudioWarning || read.AlarmAutoPreview);
        EXPECT_EQ(read.LinkCameraID, -1);
        ClientLinkageFlags copy = motion;
        EXPECT_TRUE(channel->SetParam(&copy, 11));
        copy = sensor;
        EXPECT_TRUE(input->SetParam(&copy, 0));
        EXPECT_TRUE(device->SetRecordParam(20, &hddFull));
        // Each keeps only its own kinds.
        EXPECT_FALSE(channel->SetParam(&copy, 0));
        EXPECT_FALSE(channel->GetParam(&read, 20));
        EXPECT_FALSE(input->SetParam(&copy, 11));
        EXPECT_FALSE(device->SetRecordParam(11, &hddFull));
        EXPECT_FALSE(device->GetRecordParam(&read, 30));
        manager->ReleaseChannel(channel);
        manager->ReleaseAlarmInput(input);
        manager->ReleaseAbstractDevice(device);
        plugin.Release();
    }
    EXPECT_EQ(localdata_test::Scalar(path, "SELECT COUNT(*) FROM Linkage"), 3);
    EXPECT_EQ(localdata_test::Scalar(path, "SELECT COUNT(*) FROM Channel WHERE DeviceID = 900"), 1);

    CEncodeDevicePlugin again;
    ASSERT_TRUE(again.Prepare()) << again.GetPrepareError();
    auto* manager = dynamic_cast<CManager*>(again.GetDeviceManager());
    ASSERT_NE(manager, nullptr);
    ClientLinkageFlags read;
    ASSERT_TRUE(manager->GetLinkage(orka6300::EncodeDevice::LinkageOwner::Channel, 9001, 11, read));
    EXPECT_EQ(std::memcmp(&read, &motion, sizeof read), 0);
    ASSERT_TRUE(manager->GetLinkage(orka6300::EncodeDevice::LinkageOwner::AlarmInput, 9001, 0, read));
    EXPECT_TRUE(read.EmailLinkage && read.WarningOnMonitor && !read.AudioWarning);
    ASSERT_TRUE(manager->GetLinkage(orka6300::EncodeDevice::LinkageOwner::Device, 900, 20, read));
    EXPECT_TRUE(read.AudioWarning && read.EmailLinkage);
    EXPECT_FALSE(manager->GetLinkage(orka6300::EncodeDevice::LinkageOwner::Channel, 4242, 11, read));
    again.Release();

    const orka6300::StoreResult deleted = CDeviceStore(path).DeleteDevice(900);
    ASSERT_TRUE(deleted) << deleted.Failure().message;
    EXPECT_EQ(localdata_test::Scalar(path, "SELECT COUNT(*) FROM Linkage"), 0);
}

// A channel's storage server is kept in the store (one from before gains its
// table at the first write) and set again at the next start; a choice the
// store refuses leaves the channel as it was; it goes with its device.
TEST(EncodeDevicePluginTest, ChannelStorageServerIsStoredAndSetAgainAtTheNextStart)
{
    localdata_test::CProgramFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const std::string path = folder.Path("EncodeDevice");
    localdata_test::Exec(path, "DROP TABLE IF EXISTS ChannelStorageServer;"
                               "INSERT INTO Device (ID, Name) VALUES (900, 'Kept');"
                               "INSERT INTO Channel (ID, DeviceID, ChannelNo, Name) VALUES "
                               "(9001, 900, 1, 'C1'), (9002, 900, 2, 'C2');");
    const auto storageServerOf = [](CEncodeDevicePlugin& plugin, int channelID) {
        auto* manager = dynamic_cast<CManager*>(plugin.GetDeviceManager());
        return manager != nullptr ? manager->GetStorageServerID(channelID) : -2;
    };
    {
        CEncodeDevicePlugin plugin;
        ASSERT_TRUE(plugin.Prepare()) << plugin.GetPrepareError();
        auto* manager = dynamic_cast<CManager*>(plugin.GetDeviceManager());
        ASSERT_NE(manager, nullptr);
        orka6300::IAbstractChannel* first = manager->GetChannel(9001);
        orka6300::IAbstractChannel* second = manager->GetChannel(9002);
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first->GetStorageServerID(), -1);
        EXPECT_TRUE(first->SetStorageServerID(7));
        EXPECT_TRUE(second->SetStorageServerID(8));
        EXPECT_TRUE(second->SetStorageServerID(-1)) << "none again";

        localdata_test::Exec(path, "CREATE TRIGGER Refuse BEFORE INSERT ON ChannelStorageServer "
                                   "BEGIN SELECT RAISE(ABORT, 'choice refused'); END;");
        const orka6300::WriteAnswer refused = first->SetStorageServerID(9);
        EXPECT_FALSE(refused);
        EXPECT_EQ(refused.Code(), 0);
        EXPECT_EQ(refused.Store(), path);
        EXPECT_NE(refused.Stored().Failure().message.find("choice refused"), std::string::npos);
        EXPECT_EQ(first->GetStorageServerID(), 7) << "a refused choice is not kept for the run";
        localdata_test::Exec(path, "DROP TRIGGER Refuse;");
        manager->ReleaseChannel(first);
        manager->ReleaseChannel(second);
        plugin.Release();
    }

    CEncodeDevicePlugin again;
    ASSERT_TRUE(again.Prepare()) << again.GetPrepareError();
    EXPECT_EQ(storageServerOf(again, 9001), 7);
    EXPECT_EQ(storageServerOf(again, 9002), -1);
    again.Release();

    const orka6300::StoreResult deleted = CDeviceStore(path).DeleteDevice(900);
    ASSERT_TRUE(deleted) << deleted.Failure().message;
    EXPECT_EQ(localdata_test::Scalar(path, "SELECT COUNT(*) FROM ChannelStorageServer"), 0);
}

// The names of a channel's presets are kept in the store (one from before
// gains its table at the first write) as the local 8-bit text given, and read
// again at the next start; a name the store refuses leaves the earlier one
// and answers with the store's cause; a removed name and a removed device
// take their rows with them.
TEST(EncodeDevicePluginTest, PresetNamesAreStoredAndReadAgainAtTheNextStart)
{
    localdata_test::CProgramFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const std::string path = folder.Path("EncodeDevice");
    localdata_test::Exec(path, "DROP TABLE IF EXISTS ChannelPresetName;"
                               "INSERT INTO Device (ID, Name) VALUES (900, 'Kept'), (901, 'Other');"
                               "INSERT INTO Channel (ID, DeviceID, ChannelNo, Name) VALUES "
                               "(9001, 900, 1, 'C1'), (9002, 900, 2, 'C2'), (9101, 901, 1, 'D1');");
    // Bytes of an 8-bit code page that are no UTF-8, and SQL's own quote.
    const std::string local = "S\xFC"
                              "dtor'); DROP TABLE Channel; --";
    const auto ptz = [](CEncodeDevicePlugin& plugin, int channelID) -> orka6300::IChannelPtzState* {
        auto* manager = dynamic_cast<CManager*>(plugin.GetDeviceManager());
        return manager != nullptr ? manager->GetPtzState(channelID) : nullptr;
    };
    {
        CEncodeDevicePlugin plugin;
        ASSERT_TRUE(plugin.Prepare()) << plugin.GetPrepareError();
        orka6300::IChannelPtzState* first = ptz(plugin, 9001);
        orka6300::IChannelPtzState* other = ptz(plugin, 9101);
        ASSERT_TRUE(first && other);
        EXPECT_TRUE(first->SetPresetName(1, "Gate"));
        EXPECT_TRUE(first->SetPresetName(255, local));
        EXPECT_TRUE(first->SetPresetName(7, "Door"));
        EXPECT_TRUE(first->SetPresetName(7, std::string())) << "removed";
        EXPECT_TRUE(other->SetPresetName(3, "Yard"));
        EXPECT_EQ(first->SetPresetName(256, "Beyond").Code(), 3);

        localdata_test::Exec(path, "CREATE TRIGGER Refuse BEFORE INSERT ON ChannelPresetName "
                                   "BEGIN SELECT RAISE(ABORT, 'name refused'); END;");
        const orka6300::WriteAnswer refused = first->SetPresetName(1, "Gate 2");
        EXPECT_FALSE(refused);
        EXPECT_EQ(refused.Code(), 0);
        EXPECT_EQ(refused.Store(), path);
        EXPECT_NE(refused.Stored().Failure().message.find("name refused"), std::string::npos);
        EXPECT_EQ(first->GetPresetName(1), "Gate") << "a refused name is not kept for the run";
        localdata_test::Exec(path, "DROP TRIGGER Refuse;");
        plugin.Release();
    }

    CEncodeDevicePlugin again;
    ASSERT_TRUE(again.Prepare()) << again.GetPrepareError();
    orka6300::IChannelPtzState* first = ptz(again, 9001);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetPresetName(1), "Gate");
    EXPECT_EQ(first->GetPresetName(255), local);
    EXPECT_EQ(first->GetPresetName(7), "");
    EXPECT_EQ(ptz(again, 9002)->GetPresetName(1), "");
    EXPECT_EQ(ptz(again, 9101)->GetPresetName(3), "Yard");
    again.Release();
    EXPECT_EQ(localdata_test::Scalar(path, "SELECT COUNT(*) FROM ChannelPresetName"), 3);

    const orka6300::StoreResult deleted = CDeviceStore(path).DeleteDevice(900);
    ASSERT_TRUE(deleted) << deleted.Failure().message;
    EXPECT_EQ(localdata_test::Column(path, "SELECT ChannelID || '/' || Preset FROM ChannelPresetName"),
              std::vector<std::string>{"9101/3"});
}

// The devices of a fresh store become groups once; a device whose group the
// store refused keeps the import for the next start, while a device the
// import did not run for (the entity model's code) does not.
TEST(EncodeDevicePluginTest, GroupImportIsMarkedDoneOnlyOnceEveryDeviceWasStored)
{
    class CImportGroup : public orka6300::IImportGroup
    {
    public:
        explicit CImportGroup(orka6300::WriteAnswer second) : m_second(std::move(second)) {}
        orka6300::WriteAnswer ImportGroup(int deviceID, const std::string&, int, bool) override
        {
            devices.push_back(deviceID);
            return deviceID == 902 ? m_second : orka6300::WriteAnswer();
        }
        std::vector<int> devices;

    private:
        orka6300::WriteAnswer m_second;
    };
    const struct
    {
        const char* what;
        orka6300::WriteAnswer second;
        int marked;
    } cases[] = {
        {"both stored", orka6300::WriteAnswer(), 1},
        {"the store refused", orka6300::StoreResult::Refused({13, 28, "database or disk is full"}), 0},
        {"not run", orka6300::WriteAnswer::Code(103), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        localdata_test::CProgramFolder folder;
        ASSERT_TRUE(folder.IsValid());
        const std::string path = folder.Path("EncodeDevice");
        localdata_test::Exec(path, "INSERT INTO Device (ID, Name) VALUES (901, 'One'), (902, 'Two');"
                                   "INSERT OR REPLACE INTO Setting (Name, Value) VALUES ('GroupsImported', '0');");
        CImportGroup imports(c.second);
        CEncodeDevicePlugin plugin;
        plugin.SetImportGroup(&imports);
        ASSERT_TRUE(plugin.Prepare()) << plugin.GetPrepareError();
        ASSERT_TRUE(QMetaObject::invokeMethod(&plugin, "ImportGroupsOnce", Qt::DirectConnection));
        for (int device : {901, 902})
            EXPECT_NE(std::find(imports.devices.begin(), imports.devices.end(), device), imports.devices.end());
        EXPECT_EQ(localdata_test::Scalar(path, "SELECT Value FROM Setting WHERE Name = 'GroupsImported'"), c.marked);
        plugin.Release();
    }
}

// The import's check of a store takes another installation's store, whose
// passwords this installation's key does not open, without a word in the
// log: the key that will be live is the zip's, and the import tries the
// passwords with that one. Once the store is live, a password that does not
// open is logged.
TEST(EncodeDevicePluginTest, ImportCheckOfAStoreReadsNoPassword)
{
    localdata_test::CProgramFolder other;
    ASSERT_TRUE(other.IsValid());
    std::string sealed;
    ASSERT_TRUE(orka6300::SecretStore::Seal("Demo.Rec8", sealed));
    const std::string exported = other.Path("EncodeDevice");
    localdata_test::Exec(exported,
                         "INSERT INTO Device (ID, Name, Password) VALUES (900, 'Elsewhere', '" + sealed + "')");

    localdata_test::CProgramFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const char* unread = "The password of device 900 cannot be read";
    Base::details::CLogCapture log;
    CDatabaseFiles files;
    std::string why;
    EXPECT_TRUE(files.IsStoreFile(QString::fromStdString(exported), why)) << why;
    EXPECT_EQ(log.Count(unread), 0);
    localdata_test::WriteFile(folder.Path("maintain/NotAStore"), "this is not a database");
    EXPECT_FALSE(files.IsStoreFile(QString::fromStdString(folder.Path("maintain/NotAStore")), why));
    EXPECT_NE(why.find("file is not a database"), std::string::npos) << why;

    localdata_test::WriteFile(folder.Path("EncodeDevice"), localdata_test::ReadFile(exported));
    CEncodeDevicePlugin plugin;
    ASSERT_TRUE(plugin.Prepare()) << plugin.GetPrepareError();
    EXPECT_EQ(log.Count(unread), 1);
    plugin.Release();
}

} // namespace
