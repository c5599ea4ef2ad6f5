// The exchange with the (simulated) device: the growing answer buffer and its
// retry schedule per kind, the reported errors and log lines, the requests,
// and the alarm set's look-up of the basic capability.
#include "Base/Log.h"
#include "CapabilitySet/AlarmAbility.h"
#include "CapabilitySet/BasicCapability.h"
#include "CapabilitySet/EventAbility.h"
#include "CapabilitySet/FishEyeAbility.h"
#include "CapabilitySet/JpegCaptureAbility.h"
#include "CapabilitySet/RecordAbility.h"
#include "CapabilitySet/VideoPicAbility.h"
#include "CapabilitySet/private/ParseToSDK.h"
#include "CapabilityTestSupport.h"
#include "VexNetSDK/VexNetSDK.h"
#include "VexNetSDK/VexSim.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

using namespace CapabilitySet;
using Base::details::CLogCapture;
using Base::details::LogLevel;
using CapabilityTest::Fixture;

namespace {

using Handles = std::vector<AlarmHandleType::HandleType>;

const char* const kAddress = "192.168.1.64";
const char* const kOtherAddress = "192.168.1.65";
const unsigned short kPort = 8000;

// This answer and the next differ only in the UploadFTP value, which decides whether the alarm set
// gains the upload as a linkage.
const std::string kBasicWithFtp =
    "<BasicCapability><SoftwareCapability><UploadFTP>1</UploadFTP></SoftwareCapability></BasicCapability>";
const std::string kBasicWithoutFtp =
    "<BasicCapability><SoftwareCapability><UploadFTP>0</UploadFTP></SoftwareCapability></BasicCapability>";
// Offers monitor and audio only, so an UploadFtp among the parsed handle types must have come from
// the basic capability.
const std::string kPirAlarm = "<AlarmAbility><channelEntry><channelID>1</channelID><PIRAlarm><enabled opt=\"true\"/>"
                              "<alarmHandleType opt=\"monitor,audio\"/></PIRAlarm></channelEntry></AlarmAbility>";

// Gives each test a reset simulator with one logged-in device and an empty call log. The simulator
// is reset at both ends, so that no test builds on what another one set up.
class CapabilityExchange : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VexSim::Reset();
        ASSERT_TRUE(VEX_Init());
        m_login = AddDevice(kAddress);
        ASSERT_GE(m_login, 0);
        // The checks below count calls, so whatever the set-up itself logged has to go first.
        VexSim::ClearCallLog();
    }
    void TearDown() override { VexSim::Reset(); }

    // Registers a four-channel device at the address and logs in to it. Returns the login ID, or
    // -1 if the simulator does not take the device; callers go on only with an ID of 0 or more.
    static int AddDevice(const char* address)
    {
        VexSim::Device device;
        device.name = address;
        device.address = address;
        device.port = kPort;
        device.password = "cam-pass-1";
        device.channels = 4;
        if (!VexSim::AddDevice(device))
            return -1;
        VEX_DEVICEINFO_V30 info{};
        return VEX_Login_V30(address, kPort, "admin", "cam-pass-1", &info);
    }

    // With the default channel of -1 the answer also reaches requests that name channel 1, as the
    // fixture test relies on. A failed assertion in here leaves only this helper; the calling test
    // runs on.
    static void SetAbility(const char* kind, const std::string& answer, int channel = -1,
                           const char* address = kAddress)
    {
        ASSERT_TRUE(VexSim::SetAbility(address, kPort, kind, answer, channel));
    }

    // Answer buffer sizes of the ability calls so far, in order.
    static std::vector<long long> BufferSizes()
    {
        std::vector<long long> sizes;
        for (const VexSim::Call& call : VexSim::CallLog())
            if (call.function == "VEX_GetDeviceAbility")
                sizes.push_back(call.arg2);
        return sizes;
    }

    int m_login = -1;
};

// One capability kind as the tables below drive it.
struct Kind
{
    const char* name;
    const char* simKind;
    // Reads into a record of its own and reports the result, the error and whether the record
    // holds anything, so one loop can drive record types that have no common base.
    std::function<bool(int login, unsigned int& error, bool& present)> get;
    // Compared with the first argument of the logged calls. The event and record kinds share 17,
    // so the number alone does not tell the kinds apart.
    long long abilityType;
    // Also the step by which each retry enlarges the buffer.
    long long initialSize;
    // Calls made before the exchange gives up, which also bounds the buffer: 10 attempts from 8192
    // end at 81920 bytes.
    int attempts;
    const char* limitDebugPrefix; // "[RWD]" or "[rwd]"
    const char* otherDebugPrefix; // null: other failures are not logged
    const char* logText;          // without the formatted numbers
};

// Hides the record type behind one signature. Ability has to be named by the caller, since it
// cannot be deduced from the lambda, while F is deduced. The lambda is captured by value because
// the returned function outlives this call.
template <typename Ability, typename F>
std::function<bool(int, unsigned int&, bool&)> Getter(F call)
{
    return [call](int login, unsigned int& error, bool& present) {
        Ability ability;
        const bool ok = call(ability, error, login);
        present = ability.present;
        return ok;
    };
}

// The table behind the tests that loop over the kinds. Getters that take a channel ask for channel
// 1; basic and record take none. The alarm kind alone has no prefix for other failures, and its
// name is compared in GrowingBufferSucceedsOnceTheAnswerFits, so renaming it changes what that
// test expects. A new kind also needs a row in the answers of FixtureAnswersArriveWhole.
std::vector<Kind> Kinds()
{
    return {
        {"basic", VexSim::kAbilityBasic, Getter<BasicCapability>([](BasicCapability& a, unsigned int& e, int l) {
             return BasicCapability::GetBasicCapability(a, e, l);
         }),
         1, 8192, 10, "[rwd]", "[rwd]", "failure to CCapabilityApp::GetBasicCapability"},
        {"event", VexSim::kAbilityEvent, Getter<EventAbility>([](EventAbility& a, unsigned int& e, int l) {
             return EventAbility::GetEventAbility(a, e, l, 1);
         }),
         17, 8192, 10, "[RWD]", "[RWD]", "failure to CCapabilityApp::GetEventAbility"},
        {"videopic", VexSim::kAbilityVideoPic, Getter<VideoPicAbility>([](VideoPicAbility& a, unsigned int& e, int l) {
             return VideoPicAbility::GetVideoPicAbility(a, e, l, 1, "");
         }),
         14, 8192, 10, "[rwd]", "[rwd]", "failure to CCapabilityApp::GetVideoPicAbility"},
        {"alarm", VexSim::kAbilityAlarm, Getter<AlarmAbility>([](AlarmAbility& a, unsigned int& e, int l) {
             return AlarmAbility::GetAlarmAbility(a, e, l, 1);
         }),
         10, 8192, 10, "[RWD]", nullptr, "failure to CCapabilityApp::GetAlarmAbility"},
        {"record", VexSim::kAbilityRecord, Getter<RecordAbility>([](RecordAbility& a, unsigned int& e, int l) {
             return RecordAbility::GetRecordAbility(a, e, l);
         }),
         17, 8192, 1000, "[RWD]", "[RWD]", "failure to CCapabilityApp::GetRecordAbility"},
        {"fisheye", VexSim::kAbilityFishEye, Getter<FishEyeAbility>([](FishEyeAbility& a, unsigned int& e, int l) {
             return FishEyeAbility::GetFishEyeAbility(a, e, l, 1, "");
         }),
         0x700, 16384, 1000, "[rwd]", "[rwd]", "Failure to CCapabilityApp::GetFishEyeAbility"},
        {"jpeg", VexSim::kAbilityJpeg, Getter<JpegCaptureAbility>([](JpegCaptureAbility& a, unsigned int& e, int l) {
             return JpegCaptureAbility::GetJpegCaptureAbility(a, e, l, 1, "");
         }),
         15, 8192, 10, "[RWD]", "[rwd]", "failure to CCapabilityApp::GetJpegCaptureAbility"},
    };
}

// Completes an expected log text: login 0 and error 43 append ", userID = [0], error code = [43]".
// The tests search for the result as a whole, so spacing and brackets count.
std::string Numbers(const char* text, int login, int error)
{
    return std::string(text) + ", userID = [" + std::to_string(login) + "], error code = [" + std::to_string(error) +
           "]";
}

} // namespace

// Lets every attempt fail for lack of room and checks the number of calls, the size of each buffer
// and what is reported once at the end.
TEST_F(CapabilityExchange, AnswerThatNeverFitsEndsAtTheLimitWithError43)
{
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        VexSim::ClearCallLog();
        // Plans five failures more than the kind has attempts, 15 against 10 for basic, so the
        // exchange must stop at its own limit and not because the failures ran out.
        VexSim::FailNext("VEX_GetDeviceAbility", kind.attempts + 5, VEX_NOENOUGH_BUF);
        CLogCapture log;
        ::testing::internal::CaptureStderr();
        unsigned int error = 0;
        bool present = true;
        EXPECT_FALSE(kind.get(m_login, error, present));
        const std::string debug = ::testing::internal::GetCapturedStderr();
        // Plans zero failures to take back the five left over, before another kind is tried.
        VexSim::FailNext("VEX_GetDeviceAbility", 0, 0);

        EXPECT_EQ(error, 43u);
        EXPECT_FALSE(present);
        const std::vector<long long> sizes = BufferSizes();
        ASSERT_EQ(sizes.size(), static_cast<size_t>(kind.attempts));
        // Growth is by a fixed step, not by doubling: basic asks with 8192, 16384, 24576 and so on
        // up to 81920.
        for (int i = 0; i < kind.attempts; ++i)
            ASSERT_EQ(sizes[i], kind.initialSize * (i + 1)) << "attempt " << i;
        // Goes through the whole log without filtering by function, so any other logged call with
        // a different first argument would fail here too.
        for (const VexSim::Call& call : VexSim::CallLog())
            EXPECT_EQ(call.arg1, kind.abilityType);

        const std::string text = Numbers(kind.logText, m_login, 43);
        EXPECT_TRUE(log.Contains(LogLevel::Error, text, "[RWD]"));
        // One line for the whole exchange: the retries leave no lines of their own.
        EXPECT_EQ(log.Lines().size(), 1u);
        // The debug output always spells "failure" in lower case.
        EXPECT_NE(debug.find(kind.limitDebugPrefix + ("f" + text.substr(1))), std::string::npos) << debug;
    }
}

TEST_F(CapabilityExchange, GrowingBufferSucceedsOnceTheAnswerFits)
{
    // The second code for "does not fit" grows the buffer the same way.
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        // Well-formed but without anything the records know, so the exchange itself can succeed
        // while present stays false.
        SetAbility(kind.simKind, std::string("<Nothing/>"));
        VexSim::ClearCallLog();
        // Two failures make the third call the first to succeed: basic asks with 8192, 16384 and
        // 24576 bytes, fisheye with 16384, 32768 and 49152.
        VexSim::FailNext("VEX_GetDeviceAbility", 2, VEX_XML_BUF_TOO_SMALL);
        // A start value that neither outcome gives, so the 0 or 23 expected below must have been
        // written by the call.
        unsigned int error = 99;
        bool present = true;
        const bool ok = kind.get(m_login, error, present);
        // The alarm set alone turns an answer without content into a failure.
        EXPECT_EQ(ok, std::string(kind.name) != "alarm");
        EXPECT_EQ(error, ok ? 0u : 23u);
        EXPECT_FALSE(present);
        EXPECT_EQ(BufferSizes(),
                  (std::vector<long long>{kind.initialSize, kind.initialSize * 2, kind.initialSize * 3}));
    }
}

// Only the codes for a short buffer lead to a retry. Any other code ends the exchange after one
// call, and the kind decides how loudly it is reported.
TEST_F(CapabilityExchange, OtherSdkErrorsStopAtOnce)
{
    // The code the SDK raises beside the one the caller must get: the XML ability code arrives as
    // plain 23, the same error an alarm answer without content gives.
    const struct
    {
        unsigned int sdkCode;
        unsigned int reported;
    } codes[] = {{VEX_XML_ABILITY_NOTSUPPORT, 23}, {VEX_NETWORK_FAIL_CONNECT, 7}};
    for (const Kind& kind : Kinds()) {
        for (const auto& code : codes) {
            SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(code.sdkCode));
            VexSim::ClearCallLog();
            VexSim::FailNext("VEX_GetDeviceAbility", 1, code.sdkCode);
            CLogCapture log;
            ::testing::internal::CaptureStderr();
            unsigned int error = 0;
            bool present = true;
            EXPECT_FALSE(kind.get(m_login, error, present));
            const std::string debug = ::testing::internal::GetCapturedStderr();
            EXPECT_EQ(error, code.reported);
            // One call even for the kinds that allow 1000 attempts.
            EXPECT_EQ(BufferSizes().size(), 1u);
            const std::string text = Numbers(kind.logText, m_login, static_cast<int>(code.reported));
            // There are three outcomes: a missing ability gives a debug line only, another failure
            // gives an error line and terminal output, and a kind without a prefix gives neither
            // for both codes.
            if (kind.otherDebugPrefix && code.reported == VEX_NOSUPPORT) {
                // A device without this optional ability: nothing is wrong,
                // so nothing reaches the terminal or the error lines.
                EXPECT_TRUE(log.Contains(LogLevel::Debug, text, "[RWD]"));
                EXPECT_EQ(log.Lines().size(), 1u);
                EXPECT_EQ(debug.find("CCapabilityApp"), std::string::npos) << debug;
            } else if (kind.otherDebugPrefix) {
                EXPECT_TRUE(log.Contains(LogLevel::Error, text, "[RWD]"));
                EXPECT_NE(debug.find(kind.otherDebugPrefix), std::string::npos) << debug;
            } else {
                // The alarm kind reports these failures through its error value alone, although it
                // does log when the buffer limit is reached.
                EXPECT_TRUE(log.Lines().empty());
                EXPECT_EQ(debug.find("GetAlarmAbility"), std::string::npos) << debug;
            }
        }
    }
}

TEST_F(CapabilityExchange, FixtureAnswersArriveWhole)
{
    const struct
    {
        const char* simKind;
        const char* fixture;
    } answers[] = {
        {VexSim::kAbilityBasic, "basic.xml"},       {VexSim::kAbilityEvent, "event.xml"},
        {VexSim::kAbilityVideoPic, "videopic.xml"}, {VexSim::kAbilityAlarm, "alarm.xml"},
        {VexSim::kAbilityRecord, "record.xml"},     {VexSim::kAbilityFishEye, "fisheye.xml"},
        {VexSim::kAbilityJpeg, "jpeg.xml"},
    };
    for (const auto& answer : answers)
        SetAbility(answer.simKind, Fixture(answer.fixture));
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        // Both start values are the opposite of what is expected, so a getter that wrote nothing
        // would be noticed.
        unsigned int error = 99;
        bool present = false;
        EXPECT_TRUE(kind.get(m_login, error, present));
        EXPECT_EQ(error, 0u);
        EXPECT_TRUE(present);
    }

    // A record too big for the first buffers grows the buffer until it fits.
    std::string big = Fixture("record.xml");
    // Spaces between elements lengthen the answer without changing its values, so the schedule
    // count can still be checked. With over 40000 characters it takes at least five buffers of
    // 8192 bytes.
    big.insert(big.find("<Label>"), std::string(40000, ' '));
    SetAbility(VexSim::kAbilityRecord, big);
    // The loop above has already made ability calls, which would spoil the count below.
    VexSim::ClearCallLog();
    RecordAbility record;
    unsigned int error = 0;
    ASSERT_TRUE(RecordAbility::GetRecordAbility(record, error, m_login));
    EXPECT_EQ(record.RecordScheduleNum, 8u);
    // The answer and its terminating zero fit the first multiple of 8192 bytes.
    EXPECT_EQ(BufferSizes().size(), (big.size() + 1 + 8191) / 8192);
}

// Fills a record and then fails a read into the same one: values of the earlier answer must not
// survive to be taken for the new device's.
TEST_F(CapabilityExchange, RecordIsClearedBeforeTheExchange)
{
    SetAbility(VexSim::kAbilityBasic, kBasicWithFtp);
    BasicCapability basic;
    unsigned int error = 0;
    ASSERT_TRUE(BasicCapability::GetBasicCapability(basic, error, m_login));
    EXPECT_TRUE(basic.softwareCapability.UploadFTP);

    // This code is not retried, so a single planned failure is enough to end the exchange.
    VexSim::FailNext("VEX_GetDeviceAbility", 1, VEX_NETWORK_FAIL_CONNECT);
    EXPECT_FALSE(BasicCapability::GetBasicCapability(basic, error, m_login));
    EXPECT_FALSE(basic.present);
    EXPECT_FALSE(basic.softwareCapability.UploadFTP);
}

// Checks the request text first, then that each getter that takes a channel passes its own on to
// the device.
TEST_F(CapabilityExchange, RequestsNameTheChannel)
{
    EXPECT_EQ(ChannelRequest("FishEyeIPCAbility", "channelNO", 1),
              "<FishEyeIPCAbility version=\"2.0\"><channelNO>1</channelNO></FishEyeIPCAbility>");
    // The fourth argument adds an empty element after the channel.
    EXPECT_EQ(ChannelRequest("JpegCaptureAbility", "channelNO", 12, "ManualCapture"),
              "<JpegCaptureAbility version=\"2.0\"><channelNO>12</channelNO><ManualCapture/>"
              "</JpegCaptureAbility>");
    // The alarm request carries its number in channelID, not in channelNO as the two above do, so
    // the element name has to be passed in.
    EXPECT_EQ(ChannelRequest("AlarmAbility", "channelID", 3),
              "<AlarmAbility version=\"2.0\"><channelID>3</channelID></AlarmAbility>");

    // The device answers per channel, so the right channel must reach it.
    SetAbility(VexSim::kAbilityEvent, "<EventAbility><channelNO>1</channelNO></EventAbility>", 1);
    // Channel 1 has an event answer as well, so a getter that asked for the wrong channel would
    // bring back a 1 and be caught by the check of channelNO.
    SetAbility(VexSim::kAbilityEvent, "<EventAbility><channelNO>3</channelNO></EventAbility>", 3);
    SetAbility(VexSim::kAbilityVideoPic, "<VideoPicAbility><channelNO>3</channelNO></VideoPicAbility>", 3);
    SetAbility(VexSim::kAbilityJpeg, "<JpegCaptureAbility><channelNO>3</channelNO></JpegCaptureAbility>", 3);
    SetAbility(VexSim::kAbilityFishEye, "<FishEyeAbility><channelNO>3</channelNO></FishEyeAbility>", 3);
    SetAbility(VexSim::kAbilityAlarm,
               "<AlarmAbility><channelEntry><channelID>3</channelID><PIRAlarm><enabled opt=\"true\"/>"
               "</PIRAlarm></channelEntry></AlarmAbility>",
               3);
    unsigned int error = 0;
    EventAbility event;
    ASSERT_TRUE(EventAbility::GetEventAbility(event, error, m_login, 3));
    EXPECT_EQ(event.channelNO, 3u);
    VideoPicAbility pic;
    ASSERT_TRUE(VideoPicAbility::GetVideoPicAbility(pic, error, m_login, 3, ""));
    EXPECT_EQ(pic.channelNO, 3u);
    JpegCaptureAbility jpeg;
    ASSERT_TRUE(JpegCaptureAbility::GetJpegCaptureAbility(jpeg, error, m_login, 3, ""));
    EXPECT_EQ(jpeg.channelNO, 3);
    FishEyeAbility fishEye;
    ASSERT_TRUE(FishEyeAbility::GetFishEyeAbility(fishEye, error, m_login, 3, ""));
    EXPECT_EQ(fishEye.channelNO, 3u);
    AlarmAbility alarm;
    ASSERT_TRUE(AlarmAbility::GetAlarmAbility(alarm, error, m_login, 3));
    EXPECT_EQ(alarm.channelEntry.channelID, 3u);
}

// An answer that cannot be parsed counts as an event set with nothing in it, but as a failure for
// the alarm set, which must hold at least one alarm to succeed.
TEST_F(CapabilityExchange, UnparsedAnswerStillSucceedsExceptForAlarms)
{
    SetAbility(VexSim::kAbilityEvent, "<EventAbility><channelNO>1</chan");
    SetAbility(VexSim::kAbilityAlarm, "<AlarmAbility><channelEntry><PIRAlarm></Alarm");
    CLogCapture log;
    unsigned int error = 0;
    EventAbility event;
    EXPECT_TRUE(EventAbility::GetEventAbility(event, error, m_login, 1));
    EXPECT_EQ(error, 0u);
    EXPECT_FALSE(event.present);

    AlarmAbility alarm;
    EXPECT_FALSE(AlarmAbility::GetAlarmAbility(alarm, error, m_login, 1));
    EXPECT_EQ(error, 23u);
    // One line from the event read and one from the alarm read. The text is matched just as it is
    // logged, spelling included.
    EXPECT_EQ(log.Count("Cann't parse the XML"), 2);

    // Well-formed answers that hold no alarm: an empty channel entry, an entry with only its ID,
    // and a document of another kind.
    const struct
    {
        const char* answer;
    } empty[] = {
        {"<AlarmAbility><channelEntry/></AlarmAbility>"},
        {"<AlarmAbility><channelEntry><channelID>1</channelID></channelEntry></AlarmAbility>"},
        {"<EventAbility><channelNO>1</channelNO></EventAbility>"},
    };
    for (const auto& e : empty) {
        SetAbility(VexSim::kAbilityAlarm, e.answer);
        // The read before left 23 here, which would hide a failure that sets no error.
        error = 0;
        EXPECT_FALSE(AlarmAbility::GetAlarmAbility(alarm, error, m_login, 1)) << e.answer;
        EXPECT_EQ(error, 23u) << e.answer;
    }
}

// Reading the alarm set leads to a second exchange, for the basic capability. If that one offers
// FTP upload, UploadFtp is added behind the types the alarm answer names.
TEST_F(CapabilityExchange, AlarmLinkageOffersFtpUploadFromTheBasicCapability)
{
    SetAbility(VexSim::kAbilityAlarm, kPirAlarm);
    SetAbility(VexSim::kAbilityBasic, kBasicWithFtp);
    AlarmAbility alarm;
    unsigned int error = 0;
    ASSERT_TRUE(AlarmAbility::GetAlarmAbility(alarm, error, m_login, 1));
    EXPECT_TRUE(alarm.channelEntry.pirAlarm.present);
    EXPECT_TRUE(alarm.channelEntry.pirAlarm.enabled);
    EXPECT_EQ(alarm.channelEntry.pirAlarm.handleTypes,
              (Handles{AlarmHandleType::Monitor, AlarmHandleType::Audio, AlarmHandleType::UploadFtp}));
    // One call for the alarm set and one for the basic capability.
    EXPECT_EQ(BufferSizes().size(), 2u);

    // Without a login ID there is nobody to ask.
    VexSim::ClearCallLog();
    // Parses the text directly, without a device, so only the two types named in it may appear.
    const AlarmAbility offline(kPirAlarm);
    EXPECT_EQ(offline.channelEntry.pirAlarm.handleTypes, (Handles{AlarmHandleType::Monitor, AlarmHandleType::Audio}));
    EXPECT_TRUE(BufferSizes().empty());

    // A failed basic read adds nothing.
    SetAbility(VexSim::kAbilityBasic, kBasicWithoutFtp);
    // The record of the first read is used again, so a size of 2 also shows that its UploadFtp did
    // not stay behind.
    ASSERT_TRUE(AlarmAbility::GetAlarmAbility(alarm, error, m_login, 1));
    EXPECT_EQ(alarm.channelEntry.pirAlarm.handleTypes.size(), 2u);
}

// Two devices read at once must each see their own basic capability.
TEST_F(CapabilityExchange, ParallelAlarmReadsKeepTheirOwnDevice)
{
    const int other = AddDevice(kOtherAddress);
    ASSERT_GE(other, 0);
    SetAbility(VexSim::kAbilityAlarm, kPirAlarm);
    SetAbility(VexSim::kAbilityBasic, kBasicWithFtp);
    // Both devices give the same alarm answer, so only the basic capability can make the counts
    // differ: three types with FTP upload, two without.
    SetAbility(VexSim::kAbilityAlarm, kPirAlarm, -1, kOtherAddress);
    SetAbility(VexSim::kAbilityBasic, kBasicWithoutFtp, -1, kOtherAddress);

    // Both threads count into this, hence the atomic; the one assertion on it runs in the main
    // thread after they have ended.
    std::atomic<int> mixed{0};
    auto reader = [&mixed](int login, size_t expected) {
        // Many rounds, to make it likely that reads of the two devices overlap. Each round has its
        // own record and error, so the threads share nothing of the test's but the counter.
        for (int i = 0; i < 200; ++i) {
            AlarmAbility alarm;
            unsigned int error = 0;
            if (!AlarmAbility::GetAlarmAbility(alarm, error, login, 1) ||
                alarm.channelEntry.pirAlarm.handleTypes.size() != expected)
                ++mixed;
        }
    };
    std::thread withFtp(reader, m_login, 3u);
    std::thread withoutFtp(reader, other, 2u);
    // Both threads must be joined before the counter is read, and before their objects go out of
    // scope: destroying a joinable std::thread ends the program.
    withFtp.join();
    withoutFtp.join();
    EXPECT_EQ(mixed.load(), 0);
}
