// The snapshot and clip explorers on a generated installation (64 recorders
// of 16 channels, 1024 cameras in 256 groups of 4) over a Local index of
// 100,000 pictures and 10,000 clips spread over two months: a group search
// over a month, from the click to its first page painted, beside the bare
// index query of the same group and span in the same run, the two taking turns
// to go first, in wall and GUI-thread CPU time; the thumbnails read for each search; resident memory before the
// explorers and after the rounds. The machine's load stands beside each figure.
//
//   ExplorersBench [rounds] [groups]     (default 5 rounds over 8 groups each)

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QDateTimeEdit>
#include <QPushButton>

#include "Base/MallocArenas.h"
#include "Base/TimeUtil.h"
#include "OrkaGUIToolkit/PicLabelList.h"
#include "UiDataController/GroupModels.h"
#include "UiDataController/Models/GroupMgr.h"
#include "bench/common/BenchController.h"
#include "bench/common/BenchLogic.h"
#include "bench/common/ProcessStats.h"
#include "bench/common/Stored.h"
#include "bench/common/Timing.h"
#include "logical/Entity/GroupManager.h"
#include "logical/Local/DatabaseSession/FileSession.h"
#include "logical/Local/LocalData.h"
#include "logical/Local/LocalFile.h"
#include "ui/MainWindow/Common/GroupTree/TreeViewWidget.h"
#include "ui/MainWindow/Title/DisplayWnd/BaseDisplayCtrl.h"
#include "ui/MainWindow/Title/DisplayWnd/Explorer.h"

using namespace orka6300;
using BenchCommon::Clock;
using BenchCommon::Median;
using BenchCommon::MsSince;

namespace {

const int kPictures = 100000;
const int kClips = 10000;
const int kPictureFiles = 512;

void Report(const char* what, const std::vector<double>& ms)
{
    std::printf("  %-52s median %8.2f ms, max %8.2f ms over %zu (load %.2f)\n", what, Median(ms),
                ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end()), ms.size(), BenchCommon::LoadAverage());
}

// The index rows, spread evenly over the cameras and the two months from
// `start`; the rows share a few hundred picture files (a camera's rows
// several of them), clips the ".jpg" beside their name.
void FillIndex(const std::vector<int>& cameras, const QString& folder, std::int64_t start)
{
    QImage picture(704, 576, QImage::Format_RGB32);
    for (int i = 0; i < kPictureFiles; ++i) {
        picture.fill(QColor::fromHsv(i * 7 % 360, 120, 200));
        picture.save(QStringLiteral("%1/shot%2.jpg").arg(folder).arg(i), "JPG", 80);
    }
    const std::int64_t span = 60LL * 86400;
    bench::Stored(PictureFileSession::BeginTransaction(), "The transaction");
    for (int i = 0; i < kPictures; ++i) {
        const std::string path = QStringLiteral("%1/shot%2.jpg").arg(folder).arg(i / 7 % kPictureFiles).toStdString();
        bench::Stored(PictureFileSession::Insert(cameras[std::size_t(i) % cameras.size()], "shot.jpg", path,
                                                 start + span * i / kPictures, 40),
                      "A picture");
    }
    bench::Stored(PictureFileSession::CommitTransaction(), "The commit");
    bench::Stored(VideoFileSession::BeginTransaction(), "The transaction");
    for (int i = 0; i < kClips; ++i) {
        const QString base = QStringLiteral("%1/shot%2").arg(folder).arg(i / 7 % kPictureFiles);
        const std::int64_t t = start + span * i / kClips;
        bench::Stored(VideoFileSession::Insert(cameras[std::size_t(i) % cameras.size()], "shot.mp4",
                                               (base + ".mp4").toStdString(), (base + ".jpg").toStdString(), t, t - 30,
                                               t, 2048),
                      "A clip");
    }
    bench::Stored(VideoFileSession::CommitTransaction(), "The commit");
}

template <class Explorer>
void Measure(const char* kind, int rounds, int groups, std::int64_t from, std::int64_t to, bool pictures)
{
    UiDataController::CIGroupManagerModel* model = GetGroupMgr()->GetEncodeGroupMgrModel();
    Explorer explorer;
    explorer.resize(930, 615);
    explorer.show();
    QCoreApplication::processEvents();
    auto* tree = explorer.template findChild<CTreeViewWidget*>("m_pGroupTreeViewWidget");
    auto* search = explorer.template findChild<QPushButton*>("m_pSearchBtn");
    explorer.template findChild<QDateTimeEdit*>("m_pEditStartDateTime")
        ->setDateTime(QDateTime::fromSecsSinceEpoch(from));
    explorer.template findChild<QDateTimeEdit*>("m_pEditStopDateTime")->setDateTime(QDateTime::fromSecsSinceEpoch(to));
    CBaseDisplayCtrl* control = explorer.GetDisplayCtrl();
    OrkaGUIToolkit::CPicLabelList* list = control->GetPicList();
    ILocalFile* files = GetLocalDataHolder()->GetLocalFile();

    std::vector<double> firstPage, bare, firstPageCpu, bareCpu;
    int listed = 0;
    int reads = 0;
    int searches = 0;
    for (int round = 0; round < rounds; ++round) {
        for (int g = 0; g < groups; ++g) {
            const QModelIndex row = model->index((g * 31 + round) % model->rowCount(), 0);
            const int groupID = model->GetGroup(row) != nullptr ? model->GetGroup(row)->GetID() : -1;
            tree->SetCurrentIndex(row);
            QCoreApplication::processEvents();

            const auto page = [&] {
                const int readsBefore = list->GetPictureReads();
                const Clock::time_point start = Clock::now();
                const double startCpu = BenchCommon::ThreadCpuSeconds();
                search->click();
                // The first page painted.
                list->repaint();
                QCoreApplication::processEvents();
                firstPage.push_back(MsSince(start));
                firstPageCpu.push_back(1000 * (BenchCommon::ThreadCpuSeconds() - startCpu));
                reads += list->GetPictureReads() - readsBefore;
                listed += control->GetFileCount();
            };
            const auto query = [&] {
                const Clock::time_point plain = Clock::now();
                const double plainCpu = BenchCommon::ThreadCpuSeconds();
                if (pictures) {
                    std::vector<PictureFileStruct> rows;
                    files->QueryGroupPictureFiles(rows, groupID, from, to);
                } else {
                    std::vector<VideoFileInfo> rows;
                    files->QueryGroupVideoFiles(rows, groupID, from, to);
                }
                bare.push_back(MsSince(plain));
                bareCpu.push_back(1000 * (BenchCommon::ThreadCpuSeconds() - plainCpu));
            };
            // Who goes first, to pages not read yet, takes turns from search to search.
            BenchCommon::InTurn(searches++, page, query);
        }
    }
    std::printf("%s: %d group searches over a month, %.0f files listed a search, %.1f thumbnails read a search "
                "(page of %d)\n",
                kind, searches, double(listed) / std::max(1, searches), double(reads) / std::max(1, searches),
                list->GetPageSize());
    Report("search to the first page painted", firstPage);
    Report("baseline: the bare group query of the same span", bare);
    std::printf("  ratio of the wall medians %.2f (under 1 s: goal)\n",
                Median(firstPage) / std::max(0.001, Median(bare)));
    // The GUI thread's CPU time: the work both do, which the machine's load
    // does not stretch as it stretches wall time (a busy machine moved the
    // wall ratio between 1.8x and 3.5x from run to run).
    Report("search to the first page painted, thread CPU time", firstPageCpu);
    Report("the bare group query, thread CPU time", bareCpu);
    std::printf("  ratio of the CPU medians %.2f (goal: within 2x the bare query)\n",
                Median(firstPageCpu) / std::max(0.001, Median(bareCpu)));
}

} // namespace

int main(int argc, char** argv)
{
    Base::BoundMallocArenas(); // as the client does
    BenchCommon::OffscreenWithoutDisplay();
    QApplication app(argc, argv);
    const int rounds = BenchCommon::CountArg(argc, argv, 1, 5);
    const int groups = BenchCommon::CountArg(argc, argv, 2, 8);

    const Installation::Shape shape = Installation::Shape::InGroups(256, 4);
    Installation::CBenchLogic logic("orka-explorers-bench", shape);
    if (!logic.Ok())
        return 1;
    const int cameras = shape.groups * shape.camerasPerGroup;
    if (!BenchCommon::WaitFor([&] { return GetGroupManager()->GetCameraCount() >= unsigned(cameras); }, 120000)) {
        std::fprintf(stderr, "the installation did not come up\n");
        return 1;
    }
    Installation::CBenchController client;
    GetGroupMgr();
    std::vector<int> ids;
    BenchCommon::WaitFor(
        [&] {
            GetGroupMgr()->GetAllCameraIds(ids);
            return ids.size() >= unsigned(cameras);
        },
        60000);

    const QString folder = QString::fromStdString((logic.Folder() / "explorer-files").string());
    QDir().mkpath(folder);
    const std::int64_t start = Base::TimeUtil::StrDatetime2TimeT("2026-01-01 00:00:00");
    Clock::time_point t = Clock::now();
    FillIndex(ids, folder, start);
    std::printf("installation: %d cameras in %d groups; index of %d pictures and %d clips over two months filled in "
                "%.0f ms (load %.2f)\n",
                int(ids.size()), shape.groups, kPictures, kClips, MsSince(t), BenchCommon::LoadAverage());

    const long before = BenchCommon::ResidentKB();
    const std::int64_t from = start + 15LL * 86400;
    const std::int64_t to = QDateTime::fromSecsSinceEpoch(from).addMonths(1).toSecsSinceEpoch();
    Measure<CSnapShotExplorer>("pictures", rounds, groups, from, to, true);
    Measure<CVedioExplorer>("clips", rounds, groups, from, to, false);
    QCoreApplication::processEvents();
    std::printf("resident memory: %ld KiB before the explorers, %ld KiB after the rounds\n", before,
                BenchCommon::ResidentKB());

    CGroupMgr::DeleteInstance();
    CPublicClientController::DeleteInstance();
    return 0;
}
