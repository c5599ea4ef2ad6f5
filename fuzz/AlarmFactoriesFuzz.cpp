// Feeds raw alarm messages of every command code and any length through the
// alarm center's dispatch to the four factories, their parse tasks and a pass.
// The first byte picks the command, the second the sending login; the rest is
// the record as the SDK would hand it over.
#include "Base/Log.h"
#include "VexNetSDK/VexNetSDK.h"
#include "logical/Alarm/AlarmCenter.h"
#include "logical/DeviceManager/DeviceManagerPluginRegistry.h"
#include "tests/support/FakeDevices.h"

#include <log4cxx/level.h>
#include <log4cxx/logger.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace orka6300;

namespace {

const int kCommands[] = {VEX_COMM_ALARM, VEX_COMM_ALARM_V30, VEX_COMM_IPC_AUXALARM_RESULT, VEX_COMM_MATRIX_ALARM,
                         0x1234};

// Login 0: a plain recorder; 1: channels numbered from 33 with a gap and a
// channel of type 2 in the middle; 2: channel numbers below the start channel
// and far beyond the flag tables; 3: no channels and no alarm inputs.
void AddDevices(entitytest::FakeEncodeManager& manager)
{
    const int numbers[4][8] = {{1, 2, 3, 4, 5, 6, 7, 8},
                               {33, 34, 36, 37, 40, 41, 64, 96},
                               {-5, 0, 1, 17, 65, 1000, 2147483647, -2147483647 - 1},
                               {}};
    const int starts[4] = {1, 33, 1, 1};
    for (int login = 0; login < 4; ++login) {
        entitytest::TestDevice d;
        d.device.pid = "{fuzz}";
        d.device.deviceID = login;
        d.device.deviceName = "Device " + std::to_string(login);
        d.device.loginID = login;
        for (int c = 0; login < 3 && c < 8; ++c) {
            AbstractChannelStruct channel;
            channel.pid = d.device.pid;
            channel.deviceID = login;
            channel.deviceOption = starts[login];
            channel.channelID = login * 100 + c;
            channel.channelNo = numbers[login][c];
            channel.channelType = (login == 1 && c == 5) ? 2 : 0;
            channel.channelName = "Ch" + std::to_string(c);
            d.channels.push_back(channel);
            AbstractAlarmInputStruct input;
            input.pid = d.device.pid;
            input.deviceID = login;
            input.absAlarmInputID = login * 100 + 50 + c;
            input.alarmInputNo = c;
            input.alarmInputName = "In" + std::to_string(c);
            d.alarmInputs.push_back(input);
        }
        d.loginAlarmInputs = d.alarmInputs;
        manager.AddDevice(d);
    }
}

entitytest::FakeEncodeManager g_manager("{fuzz}");

CAlarmCenter& Center() { return Base::CSingleton<CAlarmCenter>::Instance(); }

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Base::details::CLog::InitLog(std::string("/nonexistent/log4cxx.properties"));
    log4cxx::Logger::getRootLogger()->setLevel(log4cxx::Level::getOff());
    AddDevices(g_manager);
    GetDeviceManagerPluginRegistry()->SetEncodeDeviceManager(&g_manager);
    Center().InitCenter();
    // The center's passes and the parse thread end before the statics they
    // read are torn down at exit.
    std::atexit([] { Center().UnInitCenter(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int command = kCommands[data[0] % (sizeof(kCommands) / sizeof(kCommands[0]))];
    VEX_ALARMER alarmer = {};
    alarmer.lUserID = static_cast<int8_t>(data[1]) % 6; // logins -5..5; 0..3 are known
    // An exact-size heap copy, so that a read past the reported length shows.
    std::vector<char> record(data + 2, data + size);
    Center().DispatchDeviceMessage(command, &alarmer, record.empty() ? nullptr : record.data(),
                                   static_cast<unsigned>(record.size()));
    GetAlarmWorkThread()->WaitForIdle(10000);
    Center().Run();
    Center().ClearActiveAlarms();
    return 0;
}
