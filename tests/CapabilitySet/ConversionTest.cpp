// The option-word conversion tables.
#include "Base/Log.h"
#include "CapabilitySet/AbilityElements.h"
#include "VexNetSDK/VexNetSDK.h"
#include "VexNetSDK/VexSim.h"

#include <gtest/gtest.h>

using namespace CapabilitySet;
using Base::details::CLogCapture;
using Base::details::LogLevel;

namespace {

using Handles = std::vector<AlarmHandleType::HandleType>;

// The present flag follows the word list, so an empty list stands for a missing option attribute.
OptElement<std::string> Options(std::vector<std::string> words)
{
    OptElement<std::string> options;
    // This must come before the move, since words can't be relied on to hold its content
    // afterwards.
    options.present = !words.empty();
    options.values = std::move(words);
    return options;
}

} // namespace

// With login -1 the result comes from the words alone: a lone "monitor" yields just Monitor, while
// the next test shows a logged-in device adding UploadFtp.
TEST(CapabilityConversion, HandleTypesWithoutDevice)
{
    const struct
    {
        std::vector<std::string> words;
        Handles types;
        // One line is expected per unknown word. "Monitor" counts as unknown because the match
        // respects case.
        int logLines;
    } cases[] = {
        {{"monitor", "audio", "uploadftp"},
         {AlarmHandleType::Monitor, AlarmHandleType::Audio, AlarmHandleType::UploadFtp},
         0},
        {{"center", "alarmout", "picture", "wirelesslight"},
         {AlarmHandleType::Center, AlarmHandleType::AlarmOut, AlarmHandleType::Picture, AlarmHandleType::WirelessLight},
         0},
        {{"monitor", "siren"}, {AlarmHandleType::Monitor}, 1},
        {{"monitor", "monitor"}, {AlarmHandleType::Monitor, AlarmHandleType::Monitor}, 0},
        {{"Monitor"}, {}, 1},
    };
    for (const auto& c : cases) {
        CLogCapture log;
        // The seed shows that the converter replaces the list: Center must be gone unless the
        // words name it.
        Handles types = {AlarmHandleType::Center};
        // The return value tells that options were present, not that a word matched, so
        // {"Monitor"} gives true with an empty list.
        EXPECT_TRUE(ConvertHandleTypeFromXmlStr(types, Options(c.words), -1));
        EXPECT_EQ(types, c.types);
        EXPECT_EQ(static_cast<int>(log.Lines().size()), c.logLines);
    }
    CLogCapture log;
    Handles types;
    ConvertHandleTypeFromXmlStr(types, Options({"monitor", "siren"}), -1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "[siren] is not exist in 'alarmHandleType'.", "RWD"));

    // An absent option returns false and still clears the list, so a caller never sees types left
    // from an earlier call.
    types = {AlarmHandleType::Center};
    EXPECT_FALSE(ConvertHandleTypeFromXmlStr(types, OptElement<std::string>(), -1));
    EXPECT_TRUE(types.empty());
}

// The basic answer says UploadFTP is 1, so UploadFtp is appended behind the types the words gave.
TEST(CapabilityConversion, HandleTypesAskTheDeviceForFtpUpload)
{
    VexSim::Reset();
    ASSERT_TRUE(VEX_Init());
    VexSim::Device device;
    device.address = "10.1.1.9";
    device.password = "cam-pass-2";
    ASSERT_TRUE(VexSim::AddDevice(device));
    VEX_DEVICEINFO_V30 info{};
    const int login = VEX_Login_V30("10.1.1.9", 8000, "admin", "cam-pass-2", &info);
    ASSERT_GE(login, 0);
    ASSERT_TRUE(VexSim::SetAbility("10.1.1.9", 8000, VexSim::kAbilityBasic,
                                   "<BasicCapability><SoftwareCapability><UploadFTP>1</UploadFTP>"
                                   "</SoftwareCapability></BasicCapability>"));
    // Dropping the setup calls from the log lets the counts below cover the conversion alone.
    VexSim::ClearCallLog();

    Handles types;
    EXPECT_TRUE(ConvertHandleTypeFromXmlStr(types, Options({"monitor"}), login));
    EXPECT_EQ(types, (Handles{AlarmHandleType::Monitor, AlarmHandleType::UploadFtp}));
    EXPECT_EQ(VexSim::CallCount("VEX_GetDeviceAbility"), 1);

    // Already offered: no exchange.
    VexSim::ClearCallLog();
    // The result list is the same as before, but here UploadFtp comes from the word itself and
    // must not appear twice.
    EXPECT_TRUE(ConvertHandleTypeFromXmlStr(types, Options({"monitor", "uploadftp"}), login));
    EXPECT_EQ(types, (Handles{AlarmHandleType::Monitor, AlarmHandleType::UploadFtp}));
    EXPECT_EQ(VexSim::CallCount("VEX_GetDeviceAbility"), 0);

    // A failing basic read adds nothing and fails nothing.
    VexSim::FailNext("VEX_GetDeviceAbility", 1, VEX_NETWORK_FAIL_CONNECT);
    // The device still offers the upload, yet the forced failure leaves only Audio, and the return
    // value stays true.
    EXPECT_TRUE(ConvertHandleTypeFromXmlStr(types, Options({"audio"}), login));
    EXPECT_EQ(types, (Handles{AlarmHandleType::Audio}));
    VexSim::Reset();
}

TEST(CapabilityConversion, Resolutions)
{
    CLogCapture log;
    std::vector<unsigned int> codes;
    // "Auto" is a known word with code 255. "8K" is unknown and also becomes 255, so three words
    // give three codes and one log line. Unknown handle types are dropped instead.
    EXPECT_TRUE(ConvertResolutionTypeFromXmlStr(codes, Options({"VGA", "Auto", "8K"})));
    EXPECT_EQ(codes, (std::vector<unsigned int>{16, 255, 255}));
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "[8K] is not exist in 'ResolutionType'.", "RWD"));

    // Words match as whole texts, bracketed sizes and slash included, and codes keep the order of
    // the words.
    EXPECT_TRUE(ConvertResolutionTypeFromXmlStr(
        codes, Options({"DCIF", "QVGA(320*240)", "384*288", "1920*1080", "WD1(960*576/960*480)", "1080i"})));
    EXPECT_EQ(codes, (std::vector<unsigned int>{0, 6, 12, 27, 36, 37}));

    EXPECT_FALSE(ConvertResolutionTypeFromXmlStr(codes, OptElement<std::string>()));
    EXPECT_TRUE(codes.empty());
}

TEST(CapabilityConversion, RecordAndCaptureTypes)
{
    CLogCapture log;
    std::vector<RecordType::Type> records;
    EXPECT_TRUE(ConvertRecordTypeFromXmlStr(records, Options({"timing", "vca", "manual"})));
    EXPECT_EQ(records, (std::vector<RecordType::Type>{RecordType::Timing, RecordType::Vca, RecordType::Manual}));
    // Both conversions share this capture, so the log has to be empty before the capture types add
    // their line.
    EXPECT_TRUE(log.Lines().empty());

    std::vector<CaptureType::Type> captures;
    // "manual" is a record type but not a capture type, so it is logged and left out.
    EXPECT_TRUE(ConvertCaptureTypeFromXmlStr(captures, Options({"motionAndAlarm", "manual"})));
    EXPECT_EQ(captures, (std::vector<CaptureType::Type>{CaptureType::MotionAndAlarm}));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "[manual] is not exist in 'CaptureType'.", "RWD"));

    // An unknown word alone still returns true, and the three types read above are gone.
    EXPECT_TRUE(ConvertRecordTypeFromXmlStr(records, Options({"bogus"})));
    EXPECT_TRUE(records.empty());
    EXPECT_FALSE(ConvertRecordTypeFromXmlStr(records, OptElement<std::string>()));
    EXPECT_FALSE(ConvertCaptureTypeFromXmlStr(captures, OptElement<std::string>()));
}
