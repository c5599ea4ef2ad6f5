// DeviceModelsBench [devices] [channels] [rounds] (10000 1 5): the device tree with channels, the group
// tree with both categories and the groups with their cameras, over generated installations of
// devices/8, devices/4, devices/2 and devices recorders of `channels` channels each (so that the growth
// shows), every camera in a group: groups of 4 up to 256 groups, then the cameras dealt evenly into
// 256 (past the 1024 cameras in groups that adds allow; the group manager loads what the store holds,
// up to 64 a group): the time to build each model, to apply a filter text to it, and for the device
// tree the time a "logged in" notice of a device takes on the GUI thread, each beside the same work on
// plain item models of the same rows and texts (so that a filter text matches the same rows), measured
// in turn within the same run, who goes first alternating from round to round (a build's time moved
// with its place in the round). A filter change is timed on the model alone and as an operator's key
// costs it: typed into the filter box of a pop-up over the tree (the toolkit's filter container and tree
// view, as the group combo box's drop-down has them), where each key filters, expands every row found
// (or collapses the tree when the box is emptied) and paints; the plain trees get the same pop-up. The
// groups with their cameras go into it as the client's drop-down has them, behind a "Clear" row in a
// combination model; their plain tree gets a "Clear" row of its own. Each size runs in a process of its own (the logic layer starts once a
// process). `DeviceModelsBench 625 16` shows the same for 10,000 cameras on recorders of 16 channels.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QStandardItemModel>

#include "Base/FileUtil.h"
#include "Base/Log.h"
#include "Base/MessageLoop.h"
#include "Base/Singleton.h"
#include "OrkaGUIToolkit/LocationWidgets.h"
#include "OrkaGUIToolkit/Models/FilterModels.h"
#include "OrkaGUIToolkit/Views.h"
#include "UiDataController/DeviceModels.h"
#include "UiDataController/ItemRoles.h"
#include "UiDataController/Models/DeviceCombinationModels.h"
#include "UiDataController/Models/GroupMgrModels.h"
#include "bench/common/Installation.h"
#include "bench/common/ProcessStats.h"
#include "bench/common/Timing.h"
#include "logical/DeviceManager/DeviceManagerPluginRegistry.h"
#include "logical/Entity/GroupManager.h"
#include "logical/NetworkDataHub/NetworkDataHub.h"
#include "logical/Delegate/ServerInterfaces.h"
#include "logical/Plugin/AbstractDeviceManager.h"
#include "ui/OrkaApplication/InitLogicalObject.h"

using namespace orka6300;

namespace {

using BenchCommon::Clock;
using BenchCommon::InTurn;
using BenchCommon::Median;
using BenchCommon::Ms;
using BenchCommon::ThreadCpuSeconds;
using BenchCommon::WaitFor;

template <class T>
T& LoopOf()
{
    return Base::CSingleton<T>::Instance();
}

// The texts an operator types into the filter box, one change each.
const char* const kFilters[] = {"Camera 1", "Recorder 1", "Group 12", "zzz", ""};

// A span on the wall clock and on the GUI thread's CPU clock.
struct Span
{
    Clock::time_point wall = Clock::now();
    double cpu = ThreadCpuSeconds();
    double WallMs() const { return Ms(Clock::now() - wall); }
    double CpuMs() const { return (ThreadCpuSeconds() - cpu) * 1000; }
};

struct Sample
{
    std::vector<double> wall, cpu;
    void Add(const Span& span)
    {
        wall.push_back(span.WallMs());
        cpu.push_back(span.CpuMs());
    }
    void Add(double wallMs, double cpuMs)
    {
        wall.push_back(wallMs);
        cpu.push_back(cpuMs);
    }
};

struct Figures
{
    Sample build, filter, key, notice;
    int rows = 0;
};

int AllRows(const QAbstractItemModel& model, const QModelIndex& parent = QModelIndex())
{
    int rows = model.rowCount(parent);
    for (int row = model.rowCount(parent) - 1; row >= 0; --row)
        rows += AllRows(model, model.index(row, 0, parent));
    return rows;
}

// One key pressed and released in the box, as a keyboard sends it.
void Key(QWidget* box, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(box, &release);
}

// The texts typed key by key into the filter box of a pop-up over the model, each
// followed by the events it causes (the filter, the tree's expand-all or
// collapse-all, the paint), the box emptied (select all, backspace) before each
// next text: the time of a key, the mean of the round's keys.
void MeasureKeys(Sample& sample, QAbstractItemModel* model)
{
    auto* tree = new OrkaGUIToolkit::CTreeView;
    tree->header()->hide();
    OrkaGUIToolkit::CFilterViewContainer popup(tree, true);
    popup.SetModel(model);
    popup.resize(400, 300);
    popup.show();
    QCoreApplication::processEvents();
    QLineEdit* box = popup.GetFilterEdit();
    int keys = 0;
    const auto press = [&](int key, Qt::KeyboardModifiers modifiers, const QString& text) {
        Key(box, key, modifiers, text);
        QCoreApplication::processEvents();
        ++keys;
    };
    Span span;
    for (const char* text : kFilters) {
        if (!box->text().isEmpty()) {
            press(Qt::Key_A, Qt::ControlModifier, QString());
            press(Qt::Key_Backspace, Qt::NoModifier, QString());
        }
        for (const char* c = text; *c != '\0'; ++c)
            press(Qt::Key_unknown, Qt::NoModifier, QString(QChar(*c)));
    }
    sample.Add(span.WallMs() / keys, span.CpuMs() / keys);
}

// What a pop-up shows of a model: the model itself, or a model made over it
// (owned by the model).
using PopupModel = std::function<QAbstractItemModel*(QAbstractItemModel*)>;
QAbstractItemModel* Itself(QAbstractItemModel* model) { return model; }

// The client's camera drop-down: the groups behind a "Clear" row.
QAbstractItemModel* BehindClearRow(QAbstractItemModel* groups)
{
    auto* combination = new CCombinationModelWithClearItem(groups);
    combination->AddModel(groups);
    return combination;
}

// A plain tree's "Clear" row of its own, first.
QAbstractItemModel* PlainClearRow(QAbstractItemModel* plain)
{
    static_cast<QStandardItemModel*>(plain)->insertRow(0, new QStandardItem("Clear"));
    return plain;
}

// Builds with `make`, filters through the toolkit's filter proxy and types
// into a pop-up over the model, one round.
void MeasureRound(Figures& figures, const std::function<QAbstractItemModel*()>& make, const PopupModel& popup = Itself)
{
    Span build;
    std::unique_ptr<QAbstractItemModel> model(make());
    figures.build.Add(build);
    figures.rows = AllRows(*model);
    OrkaGUIToolkit::CMutilColumnFilterProxyModel proxy;
    proxy.setSourceModel(model.get());
    for (const char* text : kFilters) {
        Span filter;
        proxy.SetCoustomFilter(QRegExp(QString(text), Qt::CaseInsensitive, QRegExp::FixedString));
        proxy.rowCount();
        figures.filter.Add(filter);
    }
    MeasureKeys(figures.key, popup(model.get()));
    model.reset();
    QCoreApplication::processEvents();
}

// The device tree as a plain model: a row per recorder with its channels, and the IDs' rows.
struct PlainDeviceTree : QStandardItemModel
{
    QHash<int, QStandardItem*> rows;
};

PlainDeviceTree* MakePlainDeviceTree(const Installation::Shape& shape)
{
    auto* tree = new PlainDeviceTree;
    for (int r = 0; r < shape.recorders; ++r) {
        auto* device = new QStandardItem(QString::fromStdString(Installation::RecorderName(r)));
        device->setData(Installation::DeviceID(r), UiDataController::DeviceIDRole);
        device->setData(-1, UiDataController::LoginIDRole);
        for (int c = 0; c < shape.channelsPerRecorder; ++c)
            device->appendRow(new QStandardItem(QString("Camera %1").arg(c + 1)));
        tree->appendRow(device);
        tree->rows.insert(Installation::DeviceID(r), device);
    }
    return tree;
}

// A plain notice: the device's row found by ID and its login written on it and its channels.
class CPlainNotices : public QObject
{
    Q_OBJECT

public:
    explicit CPlainNotices(PlainDeviceTree& tree) : m_tree(tree) {}
    Q_INVOKABLE void Apply(int kind, int deviceID)
    {
        QStandardItem* item = m_tree.rows.value(deviceID);
        if (item == nullptr || kind != IDeviceListObserver::DeviceStateChanged)
            return;
        item->setData(deviceID, UiDataController::LoginIDRole);
        for (int row = 0; row < item->rowCount(); ++row)
            item->child(row)->setData(deviceID, UiDataController::LoginIDRole);
    }

private:
    PlainDeviceTree& m_tree;
};

// "Logged in" notices of every device, handed over as the device list hands them (queued, by name, to
// `Apply`) and taken on this thread with a view's filter proxy over the tree: the time of one.
void MeasureNotices(Sample& sample, QObject* receiver, QAbstractItemModel* shown, const std::vector<int>& ids)
{
    OrkaGUIToolkit::CMutilColumnFilterProxyModel proxy;
    proxy.setSourceModel(shown);
    proxy.rowCount();
    QCoreApplication::processEvents();
    Span span;
    for (int id : ids)
        QMetaObject::invokeMethod(receiver, "Apply", Qt::QueuedConnection,
                                  Q_ARG(int, IDeviceListObserver::DeviceStateChanged), Q_ARG(int, id));
    QCoreApplication::sendPostedEvents(receiver);
    const double n = ids.empty() ? 1 : double(ids.size());
    sample.Add(span.WallMs() / n, span.CpuMs() / n);
}

// The group tree as a plain model: a row per group, with its two categories
// or straight under it the cameras, dealt as the installation deals them, in
// three columns that hold the texts the real rows show (name, the recorder's
// address and serial number), so that a filter text matches the same rows.
QAbstractItemModel* PlainGroupTree(const Installation::Shape& shape, bool categories)
{
    auto* model = new QStandardItemModel;
    const int perGroup = Installation::CamerasPerGroup(shape);
    const int cameras = std::min(shape.recorders * shape.channelsPerRecorder, perGroup * shape.groups);
    for (int g = 0; g < shape.groups; ++g) {
        auto* group = new QStandardItem(QString("Group %1").arg(g + 1));
        auto* channels = categories ? new QStandardItem("Encode Channel") : group;
        for (int i = g * perGroup; i < (g + 1) * perGroup && i < cameras; ++i) {
            const int recorder = i / shape.channelsPerRecorder;
            channels->appendRow({new QStandardItem(QString::fromStdString(Installation::GroupedCameraName(shape, i))),
                                 new QStandardItem(QString::fromStdString(Installation::RecorderAddress(recorder))),
                                 new QStandardItem(QString::fromStdString(Installation::RecorderSerial(recorder)))});
        }
        if (categories) {
            group->appendRow(channels);
            group->appendRow(new QStandardItem("Alarm Input"));
        }
        model->appendRow(group);
    }
    return model;
}

// The median over the rounds the client's model went first (even) or second (odd).
double MedianOfRounds(const std::vector<double>& v, int parity)
{
    std::vector<double> some;
    for (std::size_t i = parity; i < v.size(); i += 2)
        some.push_back(v[i]);
    return some.empty() ? 0 : Median(some);
}

void PrintLine(const char* name, const char* what, const Sample& model, const Sample& plain, const char* unit,
               int precision)
{
    const double m = Median(model.cpu), p = Median(plain.cpu);
    std::printf("    %-28s %-13s %9.*f %s (plain %8.*f, x%5.1f)   wall %9.*f (plain %8.*f)\n", name, what, precision, m,
                unit, precision, p, p > 0 ? m / p : 0.0, precision, Median(model.wall), precision, Median(plain.wall));
}

void Print(const char* name, const Figures& model, const Figures& plain)
{
    PrintLine(name, "build", model.build, plain.build, "ms", 1);
    if (model.build.cpu.size() < 2) {
        std::printf("    %-28s one round: who goes first does not alternate, the build ratio cannot be judged\n", "");
    } else {
        const auto ratio = [&](int parity) {
            const double p = MedianOfRounds(plain.build.cpu, parity);
            return p > 0 ? MedianOfRounds(model.build.cpu, parity) / p : 0.0;
        };
        std::printf("    %-28s build x%.1f in the rounds the model went first, x%.1f where the plain one did\n", "",
                    ratio(0), ratio(1));
    }
    PrintLine("", "filter change", model.filter, plain.filter, "ms", 2);
    PrintLine("", "a key, pop-up", model.key, plain.key, "ms", 2);
    if (!model.notice.cpu.empty())
        PrintLine("", "a notice", model.notice, plain.notice, "ms", 4);
    std::printf("    %-28s %d rows; machine load %.1f\n", "", model.rows, BenchCommon::LoadAverage());
    std::fflush(stdout);
}

// The offscreen platform's note at every pop-up shown, which tells nothing of the figures.
QtMessageHandler g_messages = nullptr;
void WithoutSizeHintNotes(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.contains(QLatin1String("propagateSizeHints")))
        return;
    if (g_messages != nullptr)
        g_messages(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

// One installation of `recorders` recorders of `channels` channels: every figure, in this process.
int RunSize(int argc, char** argv, int recorders, int channels, int rounds)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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
    shape.recorders = recorders;
    shape.channelsPerRecorder = channels;
    // Every camera in a group, 4 a group up to 256 groups, then dealt evenly.
    shape.groups = std::min(256, std::max(1, (recorders * channels + 3) / 4));
    shape.camerasPerGroup = 0;
    shape.pastGroupedCameraLimit = true;
    std::string error;
    if (!Installation::Generate(folder, shape, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    Base::FileUtil::InitCurExeDirUtf8(folder + "/");
    Base::details::CLog::InitLog();
    g_messages = qInstallMessageHandler(WithoutSizeHintNotes);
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
    IAbstractEncodeDeviceManager* manager = GetDeviceManagerPluginRegistry()->GetEncodeDeviceManager();
    const int grouped = recorders * channels;
    // Every device listed and logged in, so that no notice of the start runs beside the figures.
    const auto loggedIn = [&] {
        std::vector<IAbstractDevice*> devices;
        if (manager == nullptr || !manager->GetDeviceList(devices))
            return 0;
        int count = 0;
        for (IAbstractDevice* device : devices) {
            count += device->IsLogin() ? 1 : 0;
            manager->ReleaseAbstractDevice(device);
        }
        return count;
    };
    const bool ready = WaitFor(
        [&] { return GetGroupManager()->GetCameraCount() >= unsigned(grouped) && loggedIn() >= recorders; }, 300000);
    WaitFor([] { return false; }, 500); // the last login notices
    std::printf("  %d recorders of %d channels (%d cameras), %u groups, %u cameras in groups%s; load %.1f\n", recorders,
                channels, recorders * channels, GetGroupManager()->GetGroupCount(), GetGroupManager()->GetCameraCount(),
                ready ? "" : " (not all came up)", BenchCommon::LoadAverage());

    Figures devices, plainDevices;
    std::vector<int> ids;
    for (int r = 0; r < recorders; ++r)
        ids.push_back(Installation::DeviceID(r));
    for (int round = 0; round < rounds; ++round) {
        InTurn(
            round, [&] { MeasureRound(devices, [] { return new CEncodeDeviceCombinationModel; }); },
            [&] { MeasureRound(plainDevices, [&] { return MakePlainDeviceTree(shape); }); });
        InTurn(
            round,
            [&] {
                CEncodeDeviceCombinationModel tree;
                MeasureNotices(devices.notice, tree.GetEncodeDeviceMgrModel(), &tree, ids);
            },
            [&] {
                std::unique_ptr<PlainDeviceTree> tree(MakePlainDeviceTree(shape));
                CPlainNotices notices(*tree);
                MeasureNotices(plainDevices.notice, &notices, tree.get(), ids);
            });
    }
    Print("device tree with channels", devices, plainDevices);

    if (shape.groups > 0) {
        Figures whole, encode, plainWhole, plainEncode;
        for (int round = 0; round < rounds; ++round) {
            InTurn(
                round, [&] { MeasureRound(whole, [] { return new CGroupMgrModel; }); },
                [&] { MeasureRound(plainWhole, [&] { return PlainGroupTree(shape, true); }); });
            InTurn(
                round,
                [&] {
                    MeasureRound(
                        encode, [] { return new CEncodeGroupMgrModel; }, BehindClearRow);
                },
                [&] {
                    MeasureRound(
                        plainEncode, [&] { return PlainGroupTree(shape, false); }, PlainClearRow);
                });
        }
        Print("group tree, both categories", whole, plainWhole);
        Print("groups with their cameras", encode, plainEncode);
    }

    logic.UnloadPlugins();
    logic.UninitLogical();
    GetDeviceManagerPluginRegistry()->SetNetworkDataHub(nullptr);
    LoopOf<Base::CMessageLoopForNotify>().Stop();
    LoopOf<Base::CMessageLoopForCleanup>().Stop();
    LoopOf<Base::CMessageLoopForNetSDK>().Stop();
    return ready ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 4 && std::string(argv[1]) == "--size")
        return RunSize(argc, argv, std::atoi(argv[2]), std::atoi(argv[3]), std::max(1, std::atoi(argv[4])));
    QCoreApplication app(argc, argv);
    const int devices = argc > 1 ? std::max(8, std::atoi(argv[1])) : 10000;
    const int channels = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    std::printf("GUI-thread CPU time (medians over %d rounds; wall time beside it), each model beside the same "
                "trees as plain item models, measured in turn, who goes first alternating; a filter change is one of "
                "%zu texts set on the "
                "model's filter proxy alone; a key, pop-up, one key of those texts typed into the filter box of a "
                "pop-up over the tree, with the view's work it causes (the filter, the tree's expand-all, the "
                "paint; the mean of a round's keys); a notice a device's \"logged in\" taken with a filter proxy "
                "over the tree. Aim at 10,000: build <= 200 ms, filter change <= 20 ms, a notice <= 0.05 ms, growth "
                "linear; group trees <= 3x the plain model to build, <= 2x to filter (the plain trees hold the real "
                "rows' texts, so a filter text matches the same rows). Machine load %.1f.\n",
                rounds, sizeof(kFilters) / sizeof(kFilters[0]), BenchCommon::LoadAverage());
    std::fflush(stdout);
    int failed = 0;
    for (int part : {8, 4, 2, 1}) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--size", QString::number(devices / part), QString::number(channels), QString::number(rounds)});
        if (!child.waitForFinished(-1) || child.exitCode() != 0)
            ++failed;
    }
    std::printf("machine load at the end: %.1f\n", BenchCommon::LoadAverage());
    return failed == 0 ? 0 : 1;
}

#include "DeviceModelsBench.moc"
