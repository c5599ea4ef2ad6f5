// The demo installation's simulated devices answer every capability set they
// carry a file for, and each answer reads whole.
#include "Base/Log.h"
#include "CapabilitySet/AlarmAbility.h"
#include "CapabilitySet/BasicCapability.h"
#include "CapabilitySet/EventAbility.h"
#include "CapabilitySet/FishEyeAbility.h"
#include "CapabilitySet/JpegCaptureAbility.h"
#include "CapabilitySet/RecordAbility.h"
#include "CapabilitySet/VideoPicAbility.h"
#include "VexNetSDK/VexNetSDK.h"
#include "VexNetSDK/VexSim.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace CapabilitySet;
using Base::details::CLogCapture;

namespace {

// The path is built from the test data variable alone. Without it the path would start at the file
// system root, as there is no fallback directory here.
QString DevicesDir()
{
    return QDir(qEnvironmentVariable("ORKA6300_TEST_DATA") + "/../../demo/program/devices").absolutePath();
}

// Reads one set from the device; true when the exchange worked and the last
// member of the answer was reached (an answer out of order loses it).
bool ReadsWhole(const QString& kind, int login)
{
    // The getters need somewhere to put an error code. The test relies on their return value and
    // on the members read.
    unsigned int error = 0;
    if (kind == "basic") {
        // Members are read in a fixed order, so finding a late one such as needReboot shows that
        // nothing before it halted the reading.
        BasicCapability a;
        return BasicCapability::GetBasicCapability(a, error, login) && a.hardwareCapability.present &&
               a.softwareCapability.needReboot.present;
    }
    if (kind == "event") {
        EventAbility a;
        // Any one of the three members is enough here, on top of the ability itself being present.
        return EventAbility::GetEventAbility(a, error, login, 1) && a.present &&
               (a.alarmOut.present || a.faceDetection.present || a.track.present);
    }
    if (kind == "videopic") {
        VideoPicAbility a;
        return VideoPicAbility::GetVideoPicAbility(a, error, login, 1, "") && a.motionDetection.present &&
               a.motionDetection.displayMotion.present && a.videoInputEffect.present;
    }
    if (kind == "alarm") {
        AlarmAbility a;
        return AlarmAbility::GetAlarmAbility(a, error, login, 1) && a.channelEntry.pirAlarm.present &&
               a.channelEntry.callHelpAlarm.present;
    }
    if (kind == "record") {
        RecordAbility a;
        // RecordScheduleNum is tested by value, so a schedule count of 0 fails this check just as
        // a missing one does.
        return RecordAbility::GetRecordAbility(a, error, login) && a.RecordScheduleNum > 0 && a.playBack.present &&
               a.playBack.controlSpeed.present;
    }
    if (kind == "fisheye") {
        FishEyeAbility a;
        return FishEyeAbility::GetFishEyeAbility(a, error, login, 1, "") && a.chipCorrect.present &&
               a.motionDetectTrack.present;
    }
    if (kind == "jpeg") {
        JpegCaptureAbility a;
        return JpegCaptureAbility::GetJpegCaptureAbility(a, error, login, 1, "") && a.manualCapture.present &&
               a.schedCapture.timingCap.present && a.schedCapture.eventCap.capTimes.present;
    }
    // A new kind of answer file needs its own branch above; until then its name fails the test
    // here.
    ADD_FAILURE() << "unknown answer file kind " << kind.toStdString();
    return false;
}

} // namespace

TEST(DemoAbilities, EveryDemoAnswerReadsWhole)
{
    VexSim::Reset();
    ASSERT_TRUE(VEX_Init());
    const QString dir = DevicesDir();
    // The same file is read twice: the simulator loads its devices from it, and the test parses it
    // below to learn each device's login data and answer folder.
    ASSERT_TRUE(VexSim::LoadDevicesFile((dir + "/devices.json").toStdString()));

    QFile file(dir + "/devices.json");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonArray devices = QJsonDocument::fromJson(file.readAll()).object().value("devices").toArray();
    // An empty list would let the loop pass without checking a single answer.
    ASSERT_FALSE(devices.isEmpty());

    int answers = 0;
    for (const QJsonValue& value : devices) {
        const QJsonObject device = value.toObject();
        const QString folder = device.value("abilities").toString();
        // A device without an answer folder has no files to check, so it isn't even logged in to.
        if (folder.isEmpty())
            continue;
        SCOPED_TRACE(folder.toStdString());
        VEX_DEVICEINFO_V30 info{};
        // Port 8000 and user "admin" stand in where the entry gives none. The temporary byte
        // arrays live until the end of this statement, which keeps the constData pointers valid
        // during the call.
        const int login = VEX_Login_V30(device.value("address").toString().toUtf8().constData(),
                                        static_cast<unsigned short>(device.value("port").toInt(8000)),
                                        device.value("user").toString("admin").toUtf8().constData(),
                                        device.value("password").toString().toUtf8().constData(), &info);
        ASSERT_GE(login, 0);
        for (const QString& name : QDir(dir + "/abilities/" + folder).entryList({"*.xml"}, QDir::Files)) {
            SCOPED_TRACE(name.toStdString());
            // A fresh capture for each file ties every logged line to the file named in the trace.
            CLogCapture log;
            // The kind is the file name up to the first dot and then up to the first dash, so
            // record-2.xml would be read as "record". One device can thus carry several files of a
            // kind.
            EXPECT_TRUE(ReadsWhole(name.section('.', 0, 0).section('-', 0, 0), login));
            // No unknown option words and nothing that fails to parse.
            for (const auto& line : log.Lines())
                ADD_FAILURE() << line.message;
            ++answers;
        }
    }
    // This counts files over all devices, not distinct kinds. It catches a folder that is missing
    // or was renamed, which would otherwise just yield an empty file list.
    EXPECT_GE(answers, 7);
    VexSim::Reset();
}
