// Each capability set read from a realistic fixture answer, and the edge
// cases of its vocabulary.
#include "Base/Log.h"
#include "CapabilitySet/AlarmAbility.h"
#include "CapabilitySet/BasicCapability.h"
#include "CapabilitySet/EventAbility.h"
#include "CapabilitySet/FishEyeAbility.h"
#include "CapabilitySet/JpegCaptureAbility.h"
#include "CapabilitySet/RecordAbility.h"
#include "CapabilitySet/VideoPicAbility.h"
#include "CapabilityTestSupport.h"

#include <gtest/gtest.h>

using namespace CapabilitySet;
using Base::details::CLogCapture;
using Base::details::LogLevel;
using CapabilityTest::Fixture;

namespace {

using Words = std::vector<std::string>;
using Numbers = std::vector<int>;
using Codes = std::vector<unsigned int>;
using Handles = std::vector<AlarmHandleType::HandleType>;
using Captures = std::vector<CaptureType::Type>;

// The conversion wraps to the largest unsigned int, 4294967295 where the type has 32 bits. The
// tests expect this value in unsigned fields that were given nothing, such as alarmTime of an
// AlarmIn that only lists handle types, so it must stay unsigned to compare cleanly with them.
const unsigned int kMinusOne = static_cast<unsigned int>(-1);

// Builds a one-element document by plain concatenation. The body goes in unescaped, so each caller
// must pass well-formed markup, and the root must be the name that the record under test accepts,
// because a different root leaves the whole record absent.
std::string Wrap(const char* root, const std::string& body)
{
    return std::string("<") + root + ">" + body + "</" + root + ">";
}

} // namespace

// ---- basic -------------------------------------------------------------------

TEST(BasicCapabilitySet, Fixture)
{
    // The capture is created before the record because parsing happens in the constructor. Any
    // message logged there would make the check two lines below fail, so it also shows that the
    // fixture holds nothing the reader complains about.
    CLogCapture log;
    const BasicCapability basic(Fixture("basic.xml"));
    EXPECT_TRUE(log.Lines().empty());
    // A failed ASSERT ends the test here, whereas the EXPECT lines let it go on. Without a present
    // root, the field checks that follow would only add noise.
    ASSERT_TRUE(basic.present);

    const HardwareCapability& hw = basic.hardwareCapability;
    EXPECT_TRUE(hw.present);
    EXPECT_EQ(hw.AlarmInPortNum, 16u);
    EXPECT_EQ(hw.AlarmOutPortNum, 4u);
    EXPECT_EQ(hw.RamSize, 1024u);
    EXPECT_EQ(hw.USBVersion, 2);
    EXPECT_EQ(hw.AnalogChannelNum, 16u);
    EXPECT_EQ(hw.IPChannelNum, 16u);
    EXPECT_TRUE(hw.VideoOutSupport);
    EXPECT_FALSE(hw.WiFiSupport);
    EXPECT_EQ(hw.RAIDType, -1);
    EXPECT_TRUE(hw.rs485.present);
    EXPECT_TRUE(hw.rs485.localRs485No.present);
    EXPECT_EQ(hw.rs485.localRs485No.max, 1u);
    // One optional range is missing while sirenNo and sensor are still read, so a gap among the
    // hardware elements must not cost the other ones.
    EXPECT_FALSE(hw.zoneNum.present);
    EXPECT_TRUE(hw.sirenNo.present);
    EXPECT_EQ(hw.sirenNo.max, 2u);
    EXPECT_TRUE(hw.sensor.present);
    EXPECT_EQ(hw.sensor.totalSensorNum, 4u);
    EXPECT_FALSE(hw.sensor.expandSensorNo.present);

    const SoftwareCapability& sw = basic.softwareCapability;
    EXPECT_TRUE(sw.present);
    // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
    // commas in the list would otherwise split it into several macro arguments.
    EXPECT_EQ(sw.DDNSHostType, (Numbers{0, 1, 2}));
    EXPECT_EQ(sw.SNMPVersion, (Numbers{1, 2, 3}));
    EXPECT_TRUE(sw.SmartSearchSupport);
    EXPECT_TRUE(sw.FindFileByEventSupport);
    EXPECT_TRUE(sw.RedundancyRecord);
    EXPECT_TRUE(sw.UploadFTP);
    EXPECT_EQ(sw.MaxLoginNum, 128u);
    EXPECT_TRUE(sw.localVout.present);
    EXPECT_EQ(sw.localVout.mainVoutType.values, (Words{"VGA", "HDMI", "CVBS"}));
    EXPECT_EQ(sw.SingleStorageMaxCap, 4000u);
    EXPECT_TRUE(sw.needReboot.present);
    EXPECT_TRUE(sw.needReboot.AlarmInTypeChange);
    EXPECT_TRUE(sw.needReboot.StandardTypeChange);
    EXPECT_FALSE(sw.needReboot.NetPortChange);
    EXPECT_FALSE(sw.needReboot.EsataUseageChange);

    // Records copy deeply.
    BasicCapability copy;
    // The target already exists, so this runs copy assignment and not the copy constructor. The
    // comparison then reaches a vector three records down, while sw still refers to the source
    // object, so both sides are read from separate records.
    copy = basic;
    EXPECT_EQ(copy.softwareCapability.localVout.mainVoutType.values, sw.localVout.mainVoutType.values);
}

// These cases pin two rules. A record is present only if something inside it was read, and that
// fact travels up to the root. Children are also expected in a fixed order: one may be left out,
// but one that stands out of place hides what follows it.
TEST(BasicCapabilitySet, EdgeCases)
{
    // UploadFTP is the only child, so the elements that may come before it are optional. One flag
    // is enough to make both the software part and the root present, while the hardware part stays
    // absent.
    const BasicCapability onlyFtp(
        Wrap("BasicCapability", "<SoftwareCapability><UploadFTP>1</UploadFTP></SoftwareCapability>"));
    EXPECT_TRUE(onlyFtp.present);
    EXPECT_FALSE(onlyFtp.hardwareCapability.present);
    EXPECT_TRUE(onlyFtp.softwareCapability.UploadFTP);

    // SmartSearchSupport stands ahead of FindFileByEventSupport here. The first is read, the
    // second is then out of turn and stays false, and UploadFTP behind it is not reached either,
    // although all three carry 1.
    const BasicCapability swapped(
        Wrap("BasicCapability",
             "<SoftwareCapability><SmartSearchSupport>1</SmartSearchSupport>"
             "<FindFileByEventSupport>1</FindFileByEventSupport><UploadFTP>1</UploadFTP></SoftwareCapability>"));
    EXPECT_TRUE(swapped.softwareCapability.SmartSearchSupport);
    EXPECT_FALSE(swapped.softwareCapability.FindFileByEventSupport);
    EXPECT_FALSE(swapped.softwareCapability.UploadFTP);

    // An element without text yields an empty list and counts as nothing read. With no other child
    // to set it, presence stays false for the software part and therefore for the root.
    const BasicCapability emptyDdns(
        Wrap("BasicCapability", "<SoftwareCapability><DDNSHostType></DDNSHostType></SoftwareCapability>"));
    EXPECT_TRUE(emptyDdns.softwareCapability.DDNSHostType.empty());
    EXPECT_FALSE(emptyDdns.softwareCapability.present);
    EXPECT_FALSE(emptyDdns.present);

    // The unknown first child is not stepped over, so the valid mainVoutType after it goes unread
    // and LocalVout stays absent.
    const BasicCapability wrongVout(
        Wrap("BasicCapability",
             "<SoftwareCapability><LocalVout><other/><mainVoutType opt=\"VGA\"/></LocalVout></SoftwareCapability>"));
    EXPECT_FALSE(wrongVout.softwareCapability.localVout.present);

    // A single flag makes the NeedReboot record present. Flags that are not mentioned read as
    // false, so false alone does not tell whether the device sent the element.
    const BasicCapability reboot(
        Wrap("BasicCapability", "<SoftwareCapability><NeedReboot><AlarmInTypeChange>1</AlarmInTypeChange></NeedReboot>"
                                "</SoftwareCapability>"));
    const NeedReboot& nr = reboot.softwareCapability.needReboot;
    EXPECT_TRUE(nr.present);
    EXPECT_TRUE(nr.AlarmInTypeChange);
    EXPECT_FALSE(nr.ImportConfigurationFileReboot);
    EXPECT_FALSE(nr.RestoreConfig);
}

// ---- event -------------------------------------------------------------------

TEST(EventAbilitySet, Fixture)
{
    const EventAbility event(Fixture("event.xml"));
    ASSERT_TRUE(event.present);
    EXPECT_EQ(event.channelNO, 1u);
    EXPECT_TRUE(event.exceptionAlarm.present);
    // The option words arrive as numeric codes in the order of the list. Vector equality compares
    // order as well as content, so a reordered fixture would fail here.
    EXPECT_EQ(event.exceptionAlarm.exceptionTypes, (Codes{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(event.exceptionAlarm.handleTypes,
              (Handles{AlarmHandleType::Monitor, AlarmHandleType::Audio, AlarmHandleType::Center,
                       AlarmHandleType::AlarmOut, AlarmHandleType::Picture}));
    EXPECT_TRUE(event.alarmIn.present);
    EXPECT_EQ(event.alarmIn.alarmTime, 8u);
    EXPECT_EQ(event.alarmIn.handleTypes.back(), AlarmHandleType::UploadFtp);
    EXPECT_EQ(event.alarmOut.pulseDurations, (Codes{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(event.faceDetection.detectFaceEnable);
    EXPECT_TRUE(event.faceDetection.detectFaceSensitive.present);
    EXPECT_EQ(event.faceDetection.detectFaceSensitive.max, 5u);
    EXPECT_TRUE(event.track.trackEnable);
    EXPECT_TRUE(event.track.manualTrace.present);
    EXPECT_TRUE(event.track.manualTrace.enabled);
}

// An unset channel is stored as kMinusOne and presence is decided against that value, so text that
// parses to the same number cannot be told apart from a missing channel.
TEST(EventAbilitySet, ChannelNumberMinusOneIsNoChannel)
{
    // 4294967295 is the largest 32-bit unsigned number and equals kMinusOne. The field holds what
    // was sent, yet the record counts as absent because it has no other content.
    const EventAbility none(Wrap("EventAbility", "<channelNO>4294967295</channelNO>"));
    EXPECT_FALSE(none.present);
    EXPECT_EQ(none.channelNO, kMinusOne);

    const EventAbility minus(Wrap("EventAbility", "<channelNO>-1</channelNO>"));
    EXPECT_FALSE(minus.present);

    // Zero is a real channel number. A presence test written as "not zero" would break this case.
    const EventAbility zero(Wrap("EventAbility", "<channelNO>0</channelNO>"));
    EXPECT_TRUE(zero.present);
    EXPECT_EQ(zero.channelNO, 0u);
}

TEST(EventAbilitySet, OptionWordsOutsideTheirTablesAreLoggedAndSkipped)
{
    CLogCapture log;
    // Known words map to codes and unknown ones leave no gap: diskFull gives 0, raid gives 8 and
    // meteorStrike is dropped, so two codes remain. In the same way 5 gives 0, manual gives 7 and
    // 15 is dropped.
    const EventAbility event(Wrap(
        "EventAbility", "<ExceptionAlarm><exceptionType opt=\"diskFull,raid,meteorStrike\"/></ExceptionAlarm>"
                        "<AlarmOut><alarmTime>4294967295</alarmTime><pulseDuration opt=\"5,manual,15\"/></AlarmOut>"));
    EXPECT_TRUE(event.exceptionAlarm.present);
    EXPECT_EQ(event.exceptionAlarm.exceptionTypes, (Codes{0, 8}));
    EXPECT_TRUE(event.alarmOut.present);
    // The time equals the unset marker and so cannot prove that AlarmOut was sent. The pulse
    // durations next to it are what can make the record present.
    EXPECT_EQ(event.alarmOut.alarmTime, kMinusOne);
    EXPECT_EQ(event.alarmOut.pulseDurations, (Codes{0, 7}));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "[meteorStrike] is not exist in 'ExceptionType'.", "RWD"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "[15] is not exist in 'PulseDuration'.", "RWD"));
    // The exact count shows that each unknown word logs one line, and that neither the accepted
    // words nor the extreme alarm time log anything.
    EXPECT_EQ(log.Lines().size(), 2u);
}

TEST(EventAbilitySet, EdgeCases)
{
    // The handle list alone makes AlarmIn present. The missing time keeps kMinusOne, so a reader
    // of alarmTime has to check for that value even when the record is present.
    const EventAbility handles(Wrap("EventAbility", "<AlarmIn><alarmHandleType opt=\"monitor,uploadftp\"/></AlarmIn>"));
    EXPECT_TRUE(handles.alarmIn.present);
    EXPECT_EQ(handles.alarmIn.alarmTime, kMinusOne);
    EXPECT_EQ(handles.alarmIn.handleTypes, (Handles{AlarmHandleType::Monitor, AlarmHandleType::UploadFtp}));

    // A list with both words says that the setting can be switched, so the record is present but
    // the flag stays false. With the single option true, as in the trackFirst case below, the flag
    // becomes true.
    const EventAbility face(
        Wrap("EventAbility", "<FaceDetection><detectFaceEnable opt=\"false,true\"/></FaceDetection>"));
    EXPECT_TRUE(face.faceDetection.present);
    EXPECT_FALSE(face.faceDetection.detectFaceEnable);

    const EventAbility traceTrue(
        Wrap("EventAbility", "<Track><ManualTrace><enabled>true</enabled></ManualTrace></Track>"));
    EXPECT_TRUE(traceTrue.track.present);
    EXPECT_TRUE(traceTrue.track.manualTrace.present);
    EXPECT_TRUE(traceTrue.track.manualTrace.enabled);

    // This element takes the word true. The text 1 still makes ManualTrace present but leaves
    // enabled false, unlike the flags of the basic capability, where 1 means true.
    const EventAbility traceOne(Wrap("EventAbility", "<Track><ManualTrace><enabled>1</enabled></ManualTrace></Track>"));
    EXPECT_TRUE(traceOne.track.manualTrace.present);
    EXPECT_FALSE(traceOne.track.manualTrace.enabled);

    // Track comes before FaceDetection here, which is the wrong way round. Track is read, and the
    // FaceDetection after it is lost even though its content is valid.
    const EventAbility trackFirst(Wrap("EventAbility",
                                       "<Track><trackEnable opt=\"true\"/></Track>"
                                       "<FaceDetection><detectFaceEnable opt=\"true\"/></FaceDetection>"));
    EXPECT_TRUE(trackFirst.track.trackEnable);
    EXPECT_FALSE(trackFirst.faceDetection.present);
}

// ---- video picture -----------------------------------------------------------

TEST(VideoPicAbilitySet, Fixture)
{
    const VideoPicAbility pic(Fixture("videopic.xml"));
    ASSERT_TRUE(pic.present);
    EXPECT_EQ(pic.channelNO, 1u);
    EXPECT_TRUE(pic.osd.channelName.enabled);
    EXPECT_EQ(pic.osd.OSDAttrib.values, (Numbers{1, 2, 3, 4}));
    EXPECT_EQ(pic.osd.FontSize.values, (Words{"16*16", "32*32", "auto"}));
    const MotionDetection& md = pic.motionDetection;
    EXPECT_TRUE(md.present);
    EXPECT_EQ(md.grid.videoFormatP.rowGranularity, 18u);
    EXPECT_EQ(md.grid.videoFormatP.columnGranularity, 22u);
    EXPECT_EQ(md.grid.videoFormatN.rowGranularity, 15u);
    EXPECT_EQ(md.sensitivityLevel.max, 5u);
    EXPECT_EQ(md.alarmTime, 8u);
    EXPECT_EQ(md.alarmHandleType.values.size(), 5u);
    // Both words are kept as a list of choices here, not reduced to one bool as detectFaceEnable
    // is in the event ability.
    EXPECT_EQ(md.displayMotion.values, (Words{"true", "false"}));
    EXPECT_EQ(pic.viLostDetection.alarmTime, 8u);
    const HideDetection& hide = pic.hideDetection;
    EXPECT_EQ(hide.HideAreaNum, 1u);
    EXPECT_TRUE(hide.hideArea.pal.present);
    // The two television standards have different picture heights, 576 lines for PAL and 480 for
    // NTSC, so each keeps its own coordinate range and its own presence. The privacy mask below
    // shows one without the other.
    EXPECT_EQ(hide.hideArea.pal.AreaY.max, 576u);
    EXPECT_EQ(hide.hideArea.ntsc.AreaY.max, 480u);
    EXPECT_EQ(hide.sensitivity.values, (Words{"low", "normal", "high"}));
    EXPECT_EQ(pic.privacyMask.PrivacyMaskAreaNum, 4u);
    EXPECT_FALSE(pic.privacyMask.privacyMaskArea.ntsc.present);
    EXPECT_EQ(pic.videoInputEffect.denoising.max, 100u);
    EXPECT_EQ(pic.videoInputEffect.NotSupport.values, (Words{"hue"}));
    EXPECT_EQ(pic.logoOverlay.logoHeight.max, 128u);
}

TEST(VideoPicAbilitySet, EdgeCases)
{
    // A channel number is enough to make this ability present, while its sections stay absent. The
    // alarm ability treats its channelID differently, so callers must test the section they need
    // and not just the root.
    const VideoPicAbility onlyChannel(Wrap("VideoPicAbility", "<channelNO>3</channelNO>"));
    EXPECT_TRUE(onlyChannel.present);
    EXPECT_FALSE(onlyChannel.osd.present);
    EXPECT_FALSE(onlyChannel.motionDetection.present);
    EXPECT_FALSE(onlyChannel.logoOverlay.present);

    // The empty item between the two commas in "1,2,,3" is dropped, giving three numbers and no
    // zero. VideoFormatP alone is enough to make the grid, the motion section and the root
    // present.
    const VideoPicAbility grid(Wrap("VideoPicAbility",
                                    "<MotionDetection><Grid><VideoFormatP><rowGranularity>18</rowGranularity>"
                                    "<columnGranularity>22</columnGranularity></VideoFormatP></Grid>"
                                    "<trigAlarmOut opt=\"1,2,,3\"/></MotionDetection>"));
    EXPECT_TRUE(grid.present);
    EXPECT_TRUE(grid.motionDetection.present);
    EXPECT_TRUE(grid.motionDetection.grid.present);
    EXPECT_EQ(grid.motionDetection.grid.videoFormatP.rowGranularity, 18u);
    EXPECT_FALSE(grid.motionDetection.grid.videoFormatN.present);
    EXPECT_EQ(grid.motionDetection.trigAlarmOut.values, (Numbers{1, 2, 3}));

    // ChannelName holds only an unknown child and stays absent, but the harm ends there: the
    // element itself is in its place, so OSDHourType after it is still read.
    const VideoPicAbility noEnabled(
        Wrap("VideoPicAbility", "<OSD><ChannelName><other/></ChannelName><OSDHourType opt=\"24hour\"/></OSD>"));
    EXPECT_FALSE(noEnabled.osd.channelName.present);
    EXPECT_TRUE(noEnabled.osd.present);
    EXPECT_TRUE(noEnabled.osd.OSDHourType.present);

    // The sensitivity is read first, which puts HideArea out of turn. HideArea and the alarmTime
    // after it are then left unread, so the time stays 0 although the text says 8. The unset value
    // of this field is 0, not kMinusOne.
    const VideoPicAbility sensitivityFirst(
        Wrap("VideoPicAbility", "<HideDetection><sensitivity opt=\"low\"/><HideArea><id>1</id></HideArea>"
                                "<alarmTime>8</alarmTime></HideDetection>"));
    EXPECT_TRUE(sensitivityFirst.hideDetection.sensitivity.present);
    EXPECT_FALSE(sensitivityFirst.hideDetection.hideArea.present);
    EXPECT_EQ(sensitivityFirst.hideDetection.alarmTime, 0u);
}

// ---- alarm ---------------------------------------------------------------------

TEST(AlarmAbilitySet, Fixture)
{
    const AlarmAbility alarm(Fixture("alarm.xml"));
    ASSERT_TRUE(alarm.present);
    const AlarmChannelEntry& entry = alarm.channelEntry;
    EXPECT_EQ(entry.channelID, 1u);
    EXPECT_TRUE(entry.pirAlarm.present);
    EXPECT_TRUE(entry.pirAlarm.enabled);
    EXPECT_EQ(entry.pirAlarm.handleTypes.back(), AlarmHandleType::WirelessLight);
    EXPECT_TRUE(entry.wirelessAlarm.enabled);
    EXPECT_TRUE(entry.wirelessAlarm.wirelessAlarmID.present);
    EXPECT_EQ(entry.wirelessAlarm.wirelessAlarmID.max, 8u);
    EXPECT_EQ(entry.wirelessAlarm.handleTypes.back(), AlarmHandleType::UploadFtp);
    // "true,false" is a choice, not a state.
    EXPECT_TRUE(entry.callHelpAlarm.present);
    EXPECT_FALSE(entry.callHelpAlarm.enabled);
}

TEST(AlarmAbilitySet, ChannelIdAloneIsNotAnAbility)
{
    // The id is stored, but it does not make the entry or the root present; that takes an alarm
    // section. Code that finds a channelID must therefore still check present.
    const AlarmAbility onlyId(Wrap("AlarmAbility", "<channelEntry><channelID>2</channelID></channelEntry>"));
    EXPECT_FALSE(onlyId.present);
    EXPECT_FALSE(onlyId.channelEntry.present);
    EXPECT_EQ(onlyId.channelEntry.channelID, 2u);
}

// ---- record --------------------------------------------------------------------

TEST(RecordAbilitySet, Fixture)
{
    CLogCapture log;
    const RecordAbility record(Fixture("record.xml"));
    ASSERT_TRUE(record.present);
    EXPECT_TRUE(record.Label);
    EXPECT_FALSE(record.PackRecord);
    EXPECT_EQ(record.RecordScheduleNum, 8u);
    const PlayBack& pb = record.playBack;
    EXPECT_TRUE(pb.present);
    EXPECT_TRUE(pb.controlSpeed.present);
    EXPECT_TRUE(pb.playBackReverseByTime);

    const PlayConvert& pc = pb.playConvert;
    EXPECT_TRUE(pc.VideoEncodeType.present);
    EXPECT_EQ(pc.VideoEncodeType.values, (Numbers{1, 2}));
    // Whether a default was given is kept apart from the values, so a list can be present with or
    // without one. Check hasDefault before using defaultValue.
    EXPECT_TRUE(pc.VideoEncodeType.hasDefault);
    EXPECT_FALSE(pc.VideoEncodeEfficiency.hasDefault);
    EXPECT_TRUE(pc.VideoCabac);
    ASSERT_EQ(pc.videoResolutionList.size(), 3u);
    const VideoResolutionEntry& cif = pc.videoResolutionList[0];
    EXPECT_EQ(cif.Index, 1u);
    EXPECT_EQ(cif.Name, "CIF");
    EXPECT_EQ(cif.VideoFrameRate.size(), 10u);
    // A bitrate comes either as a list or as a range. This entry uses the list, with 512 as the
    // default among 256, 512 and 1024, while the hd entry below uses the range; the form not used
    // stays absent.
    EXPECT_FALSE(cif.videoBitrate.range.present);
    EXPECT_EQ(cif.videoBitrate.rangeList.values, (Numbers{256, 512, 1024}));
    EXPECT_EQ(cif.videoBitrate.rangeList.defaultValue, 512u);
    // The empty entry stays as a cleared record.
    EXPECT_FALSE(pc.videoResolutionList[1].present);
    EXPECT_EQ(pc.videoResolutionList[1].Index, kMinusOne);
    const VideoResolutionEntry& hd = pc.videoResolutionList[2];
    EXPECT_TRUE(hd.videoBitrate.range.present);
    EXPECT_EQ(hd.videoBitrate.range.min, 32u);
    EXPECT_EQ(hd.videoBitrate.range.max, 8192u);
    EXPECT_EQ(hd.videoBitrate.range.defaultValue, 2048u);
    EXPECT_FALSE(hd.videoBitrate.rangeList.present);
    EXPECT_TRUE(pc.IntervalBPFrame.present);

    const TraversingVirtualPlane& line = pb.traversingVirtualPlane;
    EXPECT_EQ(line.alertlineNum, 4u);
    ASSERT_EQ(line.alertLines.size(), 2u); // the empty AlertLine adds nothing
    EXPECT_EQ(line.alertLines[0].crossDirections, (Codes{0, 1, 2}));
    EXPECT_EQ(line.alertLines[1].id, 2);
    EXPECT_EQ(line.alertLines[1].crossDirections, (Codes{0}));
    EXPECT_TRUE(line.alertLines[1].sensitivityLevel.present);
    EXPECT_EQ(line.handleTypes.size(), 5u);
    // The fixture holds one direction word outside the table on purpose of this check, and it must
    // be logged once. The codes compared above contain only the words that were known.
    EXPECT_EQ(log.Count("[upward] is not exist in 'crossDirection'."), 1);

    const FieldDetection& field = pb.fieldDetection;
    EXPECT_EQ(field.intrusiongionNum, 4u);
    ASSERT_EQ(field.intrusionRegions.size(), 1u);
    EXPECT_EQ(field.intrusionRegions[0].regionNum.min, 3u);
    EXPECT_EQ(field.intrusionRegions[0].rate.max, 100u);
    EXPECT_EQ(field.handleTypes, (Handles{AlarmHandleType::Monitor, AlarmHandleType::Audio}));
}

TEST(RecordAbilitySet, EdgeCases)
{
    // Finding the element makes the record present, but only the word true sets the flag, so the
    // text 1 gives a present record with Label false.
    const RecordAbility labelOne(Wrap("RecordAbility", "<Label>1</Label>"));
    EXPECT_TRUE(labelOne.present);
    EXPECT_FALSE(labelOne.Label);

    const RecordAbility onlyPlayback(
        Wrap("RecordAbility", "<PlayBack><playBackReverseByTime>true</playBackReverseByTime></PlayBack>"));
    EXPECT_TRUE(onlyPlayback.present);
    EXPECT_TRUE(onlyPlayback.playBack.playBackReverseByTime);

    // The empty region is skipped and not stored, so the region with id 7 moves to index 0. List
    // positions therefore do not match element positions. The resolution list above behaves the
    // other way and keeps a cleared record.
    const RecordAbility emptyRegion(
        Wrap("RecordAbility", "<PlayBack><FieldDetection><Intrusiongion/><Intrusiongion><id>7</id></Intrusiongion>"
                              "</FieldDetection></PlayBack>"));
    ASSERT_EQ(emptyRegion.playBack.fieldDetection.intrusionRegions.size(), 1u);
    EXPECT_EQ(emptyRegion.playBack.fieldDetection.intrusionRegions[0].id, 7);

    // A list element with no entries counts as nothing read, so neither PlayConvert nor the root
    // becomes present.
    const RecordAbility emptyList(
        Wrap("RecordAbility", "<PlayBack><PlayConvert><VideoResolutionList/></PlayConvert></PlayBack>"));
    EXPECT_FALSE(emptyList.playBack.playConvert.present);
    EXPECT_FALSE(emptyList.present);
}

// ---- fish-eye --------------------------------------------------------------------

TEST(FishEyeAbilitySet, Fixture)
{
    const FishEyeAbility fishEye(Fixture("fisheye.xml"));
    ASSERT_TRUE(fishEye.present);
    EXPECT_EQ(fishEye.channelNO, 1u);
    EXPECT_EQ(fishEye.correctMode.values, (Words{"chip", "software"}));
    EXPECT_EQ(fishEye.mountType.values.size(), 3u);
    ASSERT_TRUE(fishEye.chipCorrect.present);
    const auto& entries = fishEye.chipCorrect.displayMode.entries;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].mountMode, "ceiling");
    EXPECT_EQ(entries[0].mode.values, (Numbers{1, 2}));
    EXPECT_EQ(entries[1].mode.values, (Numbers{3}));
    EXPECT_EQ(fishEye.motionDetectTrack.trackMode.values, (Words{"auto", "manual"}));
}

TEST(FishEyeAbilitySet, EdgeCases)
{
    CLogCapture log;
    // The root name is checked before anything else is taken. The channel number inside is valid,
    // yet the record stays absent and the mismatch is logged.
    const FishEyeAbility requestRoot(Wrap("FishEyeIPCAbility", "<channelNO>1</channelNO>"));
    EXPECT_FALSE(requestRoot.present);
    EXPECT_TRUE(log.Contains("The root element is mismatched with the XML."));

    // The unknown element in front of DisplayMode stops the reading of ChipCorrect, so the entry
    // with id 1 is lost and the root has nothing to make it present.
    const FishEyeAbility wrongChild(Wrap("FishEyeAbility",
                                         "<ChipCorrect><Other/><DisplayMode><DisplayModeEntry><id>1</id>"
                                         "</DisplayModeEntry></DisplayMode></ChipCorrect>"));
    EXPECT_FALSE(wrongChild.chipCorrect.present);
    EXPECT_FALSE(wrongChild.present);

    // An empty opt attribute offers no choices, so it counts the same as a missing element.
    const FishEyeAbility emptyOptions(Wrap("FishEyeAbility", "<correctMode opt=\"\"/>"));
    EXPECT_FALSE(emptyOptions.present);
}

// ---- JPEG capture ----------------------------------------------------------------

TEST(JpegCaptureAbilitySet, Fixture)
{
    CLogCapture log;
    const JpegCaptureAbility jpeg(Fixture("jpeg.xml"));
    ASSERT_TRUE(jpeg.present);
    EXPECT_EQ(jpeg.channelNO, 1);
    ASSERT_EQ(jpeg.manualCapture.resolutionEntries.size(), 2u);
    EXPECT_EQ(jpeg.manualCapture.resolutionEntries[1].resolutionName, "4CIF");
    EXPECT_EQ(jpeg.manualCapture.resolutionEntries[1].index, 2);

    const SchedCapture& sched = jpeg.schedCapture;
    EXPECT_TRUE(sched.present);
    EXPECT_TRUE(sched.hasCaptureParam);
    EXPECT_TRUE(sched.hasScheduleParam);
    const TimingCap& timing = sched.timingCap;
    EXPECT_EQ(timing.intervalUnit, "ms");
    EXPECT_TRUE(timing.interval.present);
    // With the unit ms, 604800000 is seven days: 7 * 24 * 3600 * 1000. It fits in 32 unsigned
    // bits.
    EXPECT_EQ(timing.interval.range.max, 604800000u);
    EXPECT_EQ(timing.interval.options.values, (Numbers{1000, 2000, 5000, 10000}));
    EXPECT_EQ(timing.recorderDuration.max, 60u);
    EXPECT_EQ(timing.dayCapture.captureTypes, (Captures{CaptureType::Timing, CaptureType::Motion, CaptureType::Alarm}));
    EXPECT_EQ(timing.timeSlot.slotNum, 8);
    EXPECT_EQ(timing.timeSlot.captureTypes.size(), 5u);
    EXPECT_TRUE(timing.holidayDay.present);
    // "manual" is no capture type: logged and skipped.
    EXPECT_EQ(timing.holidayTimeSlot.captureTypes, (Captures{CaptureType::Timing}));
    EXPECT_EQ(log.Count("[manual] is not exist in 'CaptureType'."), 1);

    const EventCap& event = sched.eventCap;
    EXPECT_EQ(event.eventTypes, (Numbers{0, 1, 2, 3}));
    EXPECT_EQ(event.resolutionEntries.size(), 1u);
    // An interval can carry a range, a list of options or both. The timing capture above has both,
    // and this one has the range only.
    EXPECT_TRUE(event.interval.range.present);
    EXPECT_FALSE(event.interval.options.present);
    EXPECT_EQ(event.capTimes.max, 10u);
    EXPECT_EQ(event.eventCapChan.values, (Numbers{1, 2, 3, 4}));
    EXPECT_EQ(event.alarmInCapChan.values, (Numbers{1, 2}));
}

TEST(JpegCaptureAbilitySet, EdgeCases)
{
    const JpegCaptureAbility onlyChannel(Wrap("JpegCaptureAbility", "<channelNO>3</channelNO>"));
    EXPECT_TRUE(onlyChannel.present);
    EXPECT_EQ(onlyChannel.channelNO, 3);
    EXPECT_FALSE(onlyChannel.manualCapture.present);
    EXPECT_FALSE(onlyChannel.schedCapture.present);

    // The empty middle entry is dropped, so three elements give two records and the entry with
    // index 5 lands at position 1. One field is enough to keep an entry; its missing name is left
    // as an empty string.
    const JpegCaptureAbility manual(
        Wrap("JpegCaptureAbility",
             "<ManualCapture><ResolutionEntry><resolutionName>CIF</resolutionName><index>0</index></ResolutionEntry>"
             "<ResolutionEntry></ResolutionEntry>"
             "<ResolutionEntry><index>5</index></ResolutionEntry></ManualCapture>"));
    ASSERT_EQ(manual.manualCapture.resolutionEntries.size(), 2u);
    EXPECT_TRUE(manual.manualCapture.resolutionEntries[1].present);
    EXPECT_EQ(manual.manualCapture.resolutionEntries[1].resolutionName, "");
    EXPECT_EQ(manual.manualCapture.resolutionEntries[1].index, 5);
    // No channelNO was sent. This field is compared as a signed number, so its unset value is
    // plain -1 and not kMinusOne.
    EXPECT_EQ(manual.channelNO, -1);

    CLogCapture log;
    // The words motion and PIR map to 0 and 3, and thunder is logged and skipped. Event capture
    // counts as a capture parameter only, so hasCaptureParam is set on the schedule record while
    // hasScheduleParam stays false.
    const JpegCaptureAbility eventOnly(
        Wrap("JpegCaptureAbility",
             "<SchedCapture><EventCap><eventType opt=\"motion,PIR,thunder\"/></EventCap></SchedCapture>"));
    EXPECT_EQ(eventOnly.schedCapture.eventCap.eventTypes, (Numbers{0, 3}));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "[thunder] is not exist in 'EventType'.", "RWD"));
    EXPECT_TRUE(eventOnly.schedCapture.eventCap.present);
    EXPECT_TRUE(eventOnly.schedCapture.present);
    EXPECT_TRUE(eventOnly.present);
    EXPECT_TRUE(eventOnly.schedCapture.hasCaptureParam);
    EXPECT_FALSE(eventOnly.schedCapture.hasScheduleParam);

    // A day's capture type belongs to the schedule side, so only hasScheduleParam is set. The flag
    // is raised on TimingCap and shows up again on SchedCapture, which combines what its parts
    // report.
    const JpegCaptureAbility dayOnly(Wrap(
        "JpegCaptureAbility",
        "<SchedCapture><TimingCap><DayCapture><captureType opt=\"timing\"/></DayCapture></TimingCap></SchedCapture>"));
    EXPECT_TRUE(dayOnly.schedCapture.timingCap.hasScheduleParam);
    EXPECT_FALSE(dayOnly.schedCapture.timingCap.hasCaptureParam);
    EXPECT_TRUE(dayOnly.schedCapture.hasScheduleParam);
    EXPECT_FALSE(dayOnly.schedCapture.hasCaptureParam);

    // Options without limits make the interval present but leave its range absent with both ends
    // 0. Check range.present first, or 0 to 0 looks like a real limit. The interval counts as a
    // capture parameter.
    const JpegCaptureAbility optInterval(
        Wrap("JpegCaptureAbility", "<SchedCapture><TimingCap><interval opt=\"1,2\"/></TimingCap></SchedCapture>"));
    const IntervalElement& interval = optInterval.schedCapture.timingCap.interval;
    EXPECT_TRUE(interval.present);
    EXPECT_FALSE(interval.range.present);
    EXPECT_EQ(interval.range.min, 0u);
    EXPECT_EQ(interval.range.max, 0u);
    EXPECT_TRUE(optInterval.schedCapture.timingCap.hasCaptureParam);

    // HolidayDay is read first, so the TimeSlot behind it is out of turn and stays absent despite
    // its valid slotNum.
    const JpegCaptureAbility holidayFirst(
        Wrap("JpegCaptureAbility", "<SchedCapture><TimingCap><HolidayDay><captureType opt=\"timing\"/></HolidayDay>"
                                   "<TimeSlot><slotNum>8</slotNum></TimeSlot></TimingCap></SchedCapture>"));
    EXPECT_TRUE(holidayFirst.schedCapture.timingCap.holidayDay.present);
    EXPECT_FALSE(holidayFirst.schedCapture.timingCap.timeSlot.present);
}
