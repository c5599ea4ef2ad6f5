// DeviceModelsBench [rounds]: the device tree with channels and the group
// tree with both categories over a generated installation of 64 recorders of
// 16 channels and 256 groups of 4 cameras (the logic layer with the
// encoding-device plug-in running): the time to build each model and to
// apply a filter text to it, beside the same trees built as plain item
// models and filtered the same way. Medians over the rounds (default 5).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QStandardItemModel>

#include "Base/FileUtil.h"
#include "Base/Log.h"
#include "Base/MessageLoop.h"
#include "Base/Singleton.h"
#include "OrkaGUIToolkit/Models/FilterModels.h"
#include "bench/common/Installation.h"
#include "bench/common/Timing.h"
#include "logical/DeviceManager/DeviceManagerPluginRegistry.h"
#include "logical/Entity/GroupManager.h"
#include "ui/OrkaApplication/InitLogicalObject.h"
#include "logical/NetworkDataHub/NetworkDataHub.h"
#include "UiDataController/Models/DeviceCombinationModels.h"
#include "UiDataController/Models/GroupMgrModels.h"
#include "UiDataController/DeviceModels.h"

using namespace orka6300;

namespace {

using BenchCommon::Clock;
using BenchCommon::Median;
using BenchCommon::Ms;
using BenchCommon::WaitFor;

template <class T>
T& LoopOf()
{
    return Base::CSingleton<T>::Instance();
}

// The texts an operator types into the filter box, one change each.
const char* const kFilters[] = {"Camera 1", "Recorder-0", "Group 12", "zzz", ""};

struct Figures
{
    double build = 0;
    double filter = 0;
    int rows = 0;
};

int AllRows(const QAbstractItemModel& model, const QModelIndex& parent = QModelIndex())
{
    int rows = model.rowCount(parent);
    for (int row = model.rowCount(parent) - 1; row >= 0; --row)
        rows += AllRows(model, model.index(row, 0, parent));
    return rows;
}

// Builds with `make` and filters through the toolkit's filter proxy, `rounds` times.
Figures Measure(int rounds, const std::function<QAbstractItemModel*()>& make)
{
    std::vector<double> builds, filters;
    int rows = 0;
    for (int round = 0; round < rounds; ++round) {
        const Clock::time_point start = Clock::now();
        std::unique_ptr<QAbstractItemModel> model(make());
        builds.push_back(Ms(Clock::now() - start));
        rows = AllRows(*model);
        OrkaGUIToolkit::CMutilColumnFilterProxyModel proxy;
        proxy.setSourceModel(model.get());
        for (const char* text : kFilters) {
            const Clock::time_point at = Clock::now();
            proxy.SetCoustomFilter(QRegExp(QString(text), Qt::CaseInsensitive, QRegExp::FixedString));
            proxy.rowCount();
            filters.push_back(Ms(Clock::now() - at));
        }
        model.reset();
        QCoreApplication::processEvents();
    }
    return {Median(builds), Median(filters), rows};
}

// The device tree as a plain model: a row per recorder with its channels.
QAbstractItemModel* PlainDeviceTree(const Installation::Shape& shape)
{
    auto* model = new QStandardItemModel;
    for (int r = 0; r < shape.recorders; ++r) {
        auto* device = new QStandardItem(QString("Recorder-%1").arg(r));
        for (int c = 0; c < shape.channelsPerRecorder; ++c)
            device->appendRow(new QStandardItem(QString("Camera %1").arg(c + 1)));
        model->appendRow(device);
    }
    return model;
}

// The group tree as a plain model: a row per group, its two categories, the
// cameras in three columns.
QAbstractItemModel* PlainGroupTree(const Installation::Shape& shape)
{
    auto* model = new QStandardItemModel;
    const int perGroup = shape.recorders * shape.channelsPerRecorder / shape.groups;
    for (int g = 0; g < shape.groups; ++g) {
        auto* group = new QStandardItem(QString("Group %1").arg(g + 1));
        auto* channels = new QStandardItem("Encode Channel");
        for (int c = 0; c < perGroup; ++c)
            channels->appendRow({new QStandardItem(QString("Recorder-%1 Camera %2").arg(g).arg(c + 1)),
                                 new QStandardItem("10.0.0.1"), new QStandardItem("SN")});
        group->appendRow(channels);
        group->appendRow(new QStandardItem("Alarm Input"));
        model->appendRow(group);
    }
    return model;
}

void Print(const char* name, const Figures& model, const Figures& plain)
{
    std::printf("%-34s build %8.1f ms (plain %6.1f ms, x%.1f)   filter change %7.2f ms (plain %5.2f ms, x%.1f)   "
                "%d rows\n",
                name, model.build, plain.build, plain.build > 0 ? model.build / plain.build : 0, model.filter,
                plain.filter, plain.filter > 0 ? model.filter / plain.filter : 0, model.rows);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    const std::string folder = Installation::CopyProgramFolder(ORKA_PROGRAM_DIR, "orka-devicemodels-bench");
    if (folder.empty())
        return 1;
    // The copy goes when the run ends, however it ends.
    struct RemoveFolder
    {
        const std::string& folder;
        ~RemoveFolder()
        {
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        }
    } removeFolder{folder};
    Installation::Shape shape;
    shape.groups = 256;
    shape.camerasPerGroup = 4;
    std::string error;
    if (!Installation::Generate(folder, shape, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    Base::FileUtil::InitCurExeDirUtf8(folder + "/");
    Base::details::CLog::InitLog();
    LoopOf<Base::CMessageLoopForNetSDK>().Start();
    LoopOf<Base::CMessageLoopForCleanup>().Start();
    LoopOf<Base::CMessageLoopForNotify>().Start();
    CNetworkDataHub hub;
    GetDeviceManagerPluginRegistry()->SetNetworkDataHub(&hub);
    Orka6300::CInitLogicalObject logic;
    if (!logic.InitLogical()) {
        std::fprintf(stderr, "the logic layer did not start\n");
        return 1;
    }
    logic.LoadPlugins();
    const int cameras = shape.groups * shape.camerasPerGroup;
    const bool ready = WaitFor(
        [&] {
            UiDataController::CIEncodeDeviceMgrModel devices(UiDataController::EncodeDeviceParam{true, false, false},
                                                            GetDeviceManagerPluginRegistry()->GetEncodeDeviceManager());
            return GetGroupManager()->GetCameraCount() >= unsigned(cameras) && devices.rowCount() >= shape.recorders;
        },
        60000);
    std::printf("installation: %d recorders of %d channels, %u groups, %u cameras in groups%s\n", shape.recorders,
                shape.channelsPerRecorder, GetGroupManager()->GetGroupCount(), GetGroupManager()->GetCameraCount(),
                ready ? "" : " (not all came up)");
    std::printf("medians over %d rounds; a filter change is one of %zu texts typed into the filter box; "
                "aim: build < 200 ms, filter change < 20 ms\n",
                rounds, sizeof(kFilters) / sizeof(kFilters[0]));

    Print("device tree with channels", Measure(rounds, [] { return new CEncodeDeviceCombinationModel; }),
          Measure(rounds, [&] { return PlainDeviceTree(shape); }));
    Print("group tree with both categories", Measure(rounds, [] { return new CGroupMgrModel; }),
          Measure(rounds, [&] { return PlainGroupTree(shape); }));
    Print("groups with their cameras", Measure(rounds, [] { return new CEncodeGroupMgrModel; }),
          Measure(rounds, [&] { return PlainGroupTree(shape); }));

    logic.UnloadPlugins();
    logic.UninitLogical();
    GetDeviceManagerPluginRegistry()->SetNetworkDataHub(nullptr);
    LoopOf<Base::CMessageLoopForNotify>().Stop();
    LoopOf<Base::CMessageLoopForCleanup>().Stop();
    LoopOf<Base::CMessageLoopForNetSDK>().Stop();
    return 0;
}
