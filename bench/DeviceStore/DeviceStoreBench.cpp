// The encoding-device plug-in's first start on a generated store of 4096
// cameras (one per device) whose passwords are still in the earlier Base64
// form: reading the store and sealing every password. Beside it, in the same
// run, a plain loop that seals the same rows one transaction each, and the
// plug-in's later start with nothing left to seal.
//
//   DeviceStoreBench [cameras]     (default 4096)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sqlite3.h>

#include "Base/FileUtil.h"
#include "EncodeDevicePlugin.h"
#include "bench/common/Installation.h"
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

// Every password sealed with one UPDATE in its own transaction, as plain code would.
double SealOneByOne(const std::string& file)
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
    for (const auto& row : rows) {
        std::string clear, sealed;
        SecretStore::Unseal(row.second, clear);
        SecretStore::Seal(clear, sealed);
        sqlite3_reset(write);
        sqlite3_bind_text(write, 1, sealed.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(write, 2, row.first);
        sqlite3_step(write);
    }
    sqlite3_finalize(read);
    sqlite3_finalize(write);
    sqlite3_close(db);
    return MsSince(start);
}

} // namespace

int main(int argc, char** argv)
{
    const int cameras = argc > 1 ? std::max(1, std::atoi(argv[1])) : 4096;
    const fs::path folder = Installation::CopyProgramFolder(ORKA_PROGRAM_DIR, "orka-devicestore-bench");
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
    const std::string store = (folder / "EncodeDevice").string();
    fs::copy_file(store, folder / "EncodeDevice.plain");
    std::string key;
    SecretStore::Seal("warm", key); // the key file exists before either is timed

    const double plainMs = SealOneByOne((folder / "EncodeDevice.plain").string());
    EncodeDevice::CEncodeDevicePlugin first;
    auto start = Clock::now();
    const bool prepared = first.Prepare();
    const double firstMs = MsSince(start);
    first.Release();
    EncodeDevice::CEncodeDevicePlugin later;
    start = Clock::now();
    later.Prepare();
    const double laterMs = MsSince(start);
    later.Release();

    const std::string sealed = Scalar(store, "SELECT COUNT(*) FROM Device WHERE Password LIKE '$sb1$%'");
    std::printf("devices: %d with one camera each, passwords in the earlier form\n", cameras);
    std::printf("first start (read the store, seal every password): %.0f ms, %s sealed%s (goal: under 1 s)\n",
                firstMs, sealed.c_str(), prepared ? "" : ", the store could not be read");
    std::printf("plain loop sealing one transaction per device: %.0f ms\n", plainMs);
    std::printf("later start (nothing to seal): %.0f ms\n", laterMs);
    fs::remove_all(folder);
    return prepared && sealed == std::to_string(cameras) ? 0 : 2;
}
