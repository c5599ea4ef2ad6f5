// UserManageBench [rounds]: the user dialog over a generated installation of
// 64 recorders of 16 channels, 1024 cameras in 256 groups (the logic layer
// with the encoding-device plug-in running). An administrator who holds
// every right opens an operator's modify dialog, checks "Preview" (granting
// it on every camera) and saves; beside it, the same list stored through the
// configuration layer alone (CUser::SetPermissions). Medians over the rounds
// (default 5), each with the machine's load; aim: each step under 200 ms.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <QApplication>

#include "bench/common/Stored.h"
#include "UiDataController/Models/DeviceManager.h"
#include "UiDataController/Models/GroupMgr.h"
#include "UiDataController/PublicClientController.h"
#include "UiDataController/UserCom.h"
#include "bench/common/BenchController.h"
#include "bench/common/BenchLogic.h"
#include "bench/common/ProcessStats.h"
#include "bench/common/Timing.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/Permission.h"
#include "logical/Config/UserConfig.h"
#include "logical/Entity/GroupManager.h"
#include "ui/UserManage/Model/UserPmsModel.h"
#include "ui/UserManage/State/PermissionRules.h"
#include "ui/UserManage/UserConfigDialog.h"

using namespace orka6300;

namespace {

using BenchCommon::Clock;
using BenchCommon::Median;
using BenchCommon::Ms;
using BenchCommon::WaitFor;

// One timed step. Add appends to both vectors, so they stay equally long and every time is paired
// with the load read when it was recorded.
struct Step
{
    std::vector<double> ms;
    std::vector<double> load;
    void Add(double value)
    {
        ms.push_back(value);
        load.push_back(BenchCommon::LoadAverage());
    }
};

// max_element on an empty vector returns end(), which must not be read, hence the 0.0.
void Print(const char* name, const Step& step)
{
    std::printf("  %-44s %8.1f ms  (max %8.1f ms)  load %.1f\n", name, Median(step.ms),
                step.ms.empty() ? 0.0 : *std::max_element(step.ms.begin(), step.ms.end()), Median(step.load));
}

} // namespace

int main(int argc, char** argv)
{
    // QApplication chooses its platform plug-in while it is constructed, so the variable has to be
    // set before it. A value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // atoi turns text that is not a number into 0, and max lifts 0 and negative values to 1, so
    // "abc" runs one round rather than the default five.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    // Recorders and channels keep the shape's defaults. 256 groups of 4 cameras make 1024, the
    // most Generate accepts without pastGroupedCameraLimit.
    Installation::Shape shape;
    shape.groups = 256;
    shape.camerasPerGroup = 4;
    Installation::CBenchLogic logic("orka-usermanage-bench", shape);
    if (!logic.Ok())
        return 1;
    const int cameras = shape.groups * shape.camerasPerGroup;
    if (!WaitFor([&] { return GetGroupManager()->GetCameraCount() >= unsigned(cameras); }, 120000)) {
        std::fprintf(stderr, "the installation did not come up\n");
        return 1;
    }

    // The data controller and the user interface's managers, as the client makes them.
    Installation::CBenchController client;
    CDeviceManager::Instance();
    GetGroupMgr();
    std::vector<int> ids;
    WaitFor(
        [&] {
            GetGroupMgr()->GetAllCameraIds(ids);
            return ids.size() >= unsigned(cameras);
        },
        60000);

    CUserConfig* users = GetConfigManager()->GetUserConfig();
    const bool root = static_cast<bool>(users->AddUser("root", "Root.Pass1", UserRole::SuperUser));
    CUser* admin = users->AddUser("adm", "Admin.Pass1", UserRole::Administrator).User();
    CUser* op = users->AddUser("op", "op", UserRole::Operator).User();
    if (!root || admin == nullptr || op == nullptr) {
        std::fprintf(stderr, "the users could not be made\n");
        return 1;
    }
    // The administrator holds every listed type on every object.
    const DeviceSupport support = CurrentDeviceSupport();
    QList<int> listed;
    for (int type : GetRolePermissionTypes(UserRole::Administrator))
        if (IsPermissionTypeListed(type, support))
            listed << type;
    const Orka6300::PermissionList all =
        Orka6300::DefaultPermissions(UserRole::Administrator, listed, CollectPermissionObjects());
    // Stored before the login, so that the administrator already holds the rights when the dialogs
    // open.
    bench::Stored(admin->SetPermissions(all).Answer(), "the administrator's rights");
    users->Login("adm", "Admin.Pass1");
    std::printf("installation: %d recorders of %d channels, %u groups, %zu cameras in groups; the administrator "
                "holds %zu rights\n",
                shape.recorders, shape.channelsPerRecorder, GetGroupManager()->GetGroupCount(), ids.size(), all.size());

    Step open, check, save, dialogTotal, baseline;
    std::vector<UserPermissionInfo> granted;
    for (int round = 0; round < rounds; ++round) {
        // Clearing the operator's rights before the clock starts makes each round begin alike,
        // with nothing granted by the round before.
        bench::Stored(op->SetPermissions({}).Answer(), "the operator's rights");
        const Clock::time_point start = Clock::now();
        {
            CUserConfigDlg dialog(1, op, nullptr);
            dialog.show();
            // Runs the events that show() left pending, so that their work counts as opening; no
            // exec() does it here.
            QCoreApplication::processEvents();
            const Clock::time_point opened = Clock::now();
            CUserPmsModel* types = dialog.SourceModel();
            QModelIndex preview;
            for (int row = 0; row < types->rowCount(); ++row)
                if (types->index(row, 0).data().toString() == GetPermissionText(Permission::Preview))
                    preview = types->index(row, 0);
            // The check goes through the model, as an edit in the view would, and the events it
            // leaves pending are counted in this step.
            types->setData(preview, Qt::Checked, Qt::CheckStateRole);
            QCoreApplication::processEvents();
            const Clock::time_point checked = Clock::now();
            dialog.OnSaveBtnClicked();
            const Clock::time_point saved = Clock::now();
            // The steps share their end points, so within one round they add up: open 60, check 50
            // and save 30 give a total of 140. The printed medians need not, as each may come from
            // a different round.
            open.Add(Ms(opened - start));
            check.Add(Ms(checked - opened));
            save.Add(Ms(saved - checked));
            dialogTotal.Add(Ms(saved - start));
            if (dialog.result() != QDialog::Accepted)
                std::fprintf(stderr, "round %d: the save was refused\n", round);
        }
        // Reads back what the dialog saved, which is the list the baseline stores. Events left
        // over from the dialog are handled before the baseline's clock starts.
        op->GetPermissions(granted);
        QCoreApplication::processEvents();

        // The same list through the configuration layer alone.
        bench::Stored(op->SetPermissions({}).Answer(), "the operator's rights");
        const Clock::time_point plain = Clock::now();
        // The answer is kept and checked only after the time is taken, so that the check does not
        // count in the baseline.
        const orka6300::UserWrite stored = op->SetPermissions(granted);
        baseline.Add(Ms(Clock::now() - plain));
        bench::Stored(stored.Answer(), "the operator's rights");
    }
    std::printf("medians over %d rounds, %zu rights stored each time (aim: each under 200 ms)\n", rounds,
                granted.size());
    Print("open the operator's modify dialog", open);
    Print("check \"Preview\" (every camera)", check);
    Print("save (checks, user information, rights)", save);
    Print("the dialog from open to saved", dialogTotal);
    Print("baseline: CUser::SetPermissions alone", baseline);

    // The controller goes while the delegates in client still exist. On return client is destroyed
    // before logic, which stops the logic layer and removes the folder; app goes last.
    CPublicClientController::DeleteInstance();
    return 0;
}
