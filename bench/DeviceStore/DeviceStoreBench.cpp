// The encoding-device plug-in's first start on a generated store of 4096
// cameras (one per device) whose passwords are still in the earlier Base64
// form: reading the store and sealing every password. Beside it, in the same
// run and in turn with it, a plain loop that reads the same rows and seals
// them in one transaction, each on a fresh copy of the same store; then the
// plug-in's later start with nothing left to seal.
//
//   DeviceStoreBench [cameras] [rounds]     (4096 3)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "Base/FileUtil.h"
#include "EncodeDevicePlugin.h"
#include "bench/common/Installation.h"
#include "bench/common/ProcessStats.h"
#include "bench/common/Timing.h"
#include "logical/Common/SecretStore.h"

namespace fs = std::filesystem;
using namespace orka6300;
using Clock = std::chrono::steady_clock;

using BenchCommon::MsSince;

namespace {

std::string Scalar(const std::string& file, const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    std::string value;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return value;
}

// The rows read and every password sealed in one transaction, as plain code would.
double SealInOneTransaction(const std::string& file)
{
    const auto start = Clock::now();
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* write = nullptr;
    sqlite3_prepare_v2(db, "SELECT ID, Password FROM Device", -1, &read, nullptr);
    sqlite3_prepare_v2(db, "UPDATE Device SET Password = ?1 WHERE ID = ?2", -1, &write, nullptr);
    std::vector<std::pair<int, std::string>> rows;
    while (sqlite3_step(read) == SQLITE_ROW)
        rows.emplace_back(sqlite3_column_int(read, 0), reinterpret_cast<const char*>(sqlite3_column_text(read, 1)));
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const auto& row : rows) {
        std::string clear, sealed;
        SecretStore::Unseal(row.second, clear);
        SecretStore::Seal(clear, sealed);
        sqlite3_reset(write);
        sqlite3_bind_text(write, 1, sealed.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(write, 2, row.first);
        sqlite3_step(write);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(read);
    sqlite3_finalize(write);
    sqlite3_close(db);
    return MsSince(start);
}

// Removes the folder however main ends.
struct FolderGuard
{
    fs::path folder;
    ~FolderGuard()
    {
        std::error_code ec;
        if (!folder.empty())
            fs::remove_all(folder, ec);
    }
};

} // namespace

int main(int argc, char** argv)
{
    const int cameras = argc > 1 ? std::max(1, std::atoi(argv[1])) : 4096;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const FolderGuard guard{Installation::CopyProgramFolder(ORKA_PROGRAM_DIR, "orka-devicestore-bench")};
    const fs::path& folder = guard.folder;
    if (folder.empty())
        return 1;
    Base::FileUtil::InitCurExeDirUtf8(folder.string() + "/");
    Installation::Shape shape;
    shape.recorders = cameras;
    shape.channelsPerRecorder = 1;
    shape.groups = 0;
    std::string error;
    if (!Installation::Generate(folder.string(), shape, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const fs::path store = folder / "EncodeDevice";
    const fs::path pristine = folder / "EncodeDevice.earlier";
    const fs::path plain = folder / "EncodeDevice.plain";
    fs::copy_file(store, pristine);
    std::string key;
    SecretStore::Seal("warm", key); // the key file exists before either is timed

    // In turn, the order swapped every round, each on a fresh copy of the earlier store.
    std::vector<double> firstMs, plainMs;
    bool prepared = true;
    std::string sealed;
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn == 0) == (round % 2 == 0)) {
                fs::copy_file(pristine, store, fs::copy_options::overwrite_existing);
                EncodeDevice::CEncodeDevicePlugin first;
                const auto start = Clock::now();
                prepared = first.Prepare() && prepared;
                firstMs.push_back(MsSince(start));
                first.Release();
                sealed = Scalar(store.string(), "SELECT COUNT(*) FROM Device WHERE Password LIKE '$sb1$%'");
            } else {
                fs::copy_file(pristine, plain, fs::copy_options::overwrite_existing);
                plainMs.push_back(SealInOneTransaction(plain.string()));
            }
        }
    }
    EncodeDevice::CEncodeDevicePlugin later;
    const auto start = Clock::now();
    later.Prepare();
    const double laterMs = MsSince(start);
    later.Release();

    const double first = BenchCommon::Median(firstMs);
    const double baseline = BenchCommon::Median(plainMs);
    std::printf("devices: %d with one camera each, passwords in the earlier form; %d rounds in turn\n", cameras,
                rounds);
    std::printf("first start (read the store, seal every password): median %.0f ms, %s sealed%s (goal: under 1 s)\n",
                first, sealed.c_str(), prepared ? "" : ", the store could not be read");
    std::printf("plain loop reading the passwords and sealing them in one transaction: median %.0f ms (%.2fx)\n",
                baseline, first / baseline);
    std::printf("later start (nothing to seal): %.0f ms; machine load (1-minute average) %.1f\n", laterMs,
                BenchCommon::LoadAverage());
    return prepared && sealed == std::to_string(cameras) ? 0 : 2;
}
