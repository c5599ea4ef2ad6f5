/*
 * Fills a copied program folder with a made-up installation: a JSON list of simulated devices, the
 * recorder database and the database of groups and cameras. Generate checks the shape, then writes
 * the three in turn and stops at the first failure, with the reason in its error argument. They
 * describe the same recorders because names, addresses, passwords and IDs are worked out from the
 * recorder's index by shared functions; a change to one of these reaches each file that uses it.
 * Each database is rewritten in a single transaction.
 */
#include "Installation.h"

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <sqlite3.h>

#include "Base/Encrypt.h"
#include "logical/Common/SecretStore.h"

namespace orka6300 {
namespace Installation {

const char kEncodePluginID[] = "EncodeDeviceManager";

namespace {

// Also the mark of a generated device: WriteDevicesFile drops the entries that start with it
// before adding its own, so that generating again replaces them instead of doubling them.
const char kAddressPrefix[] = "10.63.";

// The simulated device gets this as it is and the database gets it sealed or encoded, so both have
// to come from here for a login to match.
std::string RecorderPassword(int recorder) { return "Rec." + std::to_string(recorder + 1); }

// Owns one database connection. The open flags leave out SQLITE_OPEN_CREATE, so a missing file is
// an error and not a new, empty database.
class CFile
{
public:
    explicit CFile(const std::string& path)
    {
        if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            // SQLite usually hands out a handle even when opening fails, and it has to be closed.
            // The null then makes IsOpen false, and closing null in the destructor does nothing.
            sqlite3_close(m_db);
            m_db = nullptr;
        }
    }
    ~CFile() { sqlite3_close(m_db); }
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    bool IsOpen() const { return m_db != nullptr; }
    std::string Error() const { return m_db ? sqlite3_errmsg(m_db) : "cannot open"; }
    bool Exec(const char* sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    // One statement run once per call of Row with its values bound in order.
    class CStatement
    {
    public:
        // A statement that cannot be prepared leaves m_stmt null, so the error shows as false from
        // the first Row.
        CStatement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr); }
        ~CStatement() { sqlite3_finalize(m_stmt); }
        CStatement(const CStatement&) = delete;
        CStatement& operator=(const CStatement&) = delete;

        template <class... Values>
        bool Row(const Values&... values)
        {
            if (m_stmt == nullptr)
                return false;
            // A statement that has been stepped must be reset before new values can be bound to
            // it.
            sqlite3_reset(m_stmt);
            // The fold over the comma operator runs left to right, so the first value goes to
            // parameter 1, the next to 2, in the order of the question marks.
            int column = 0;
            (Bind(++column, values), ...);
            return sqlite3_step(m_stmt) == SQLITE_DONE;
        }

    private:
        void Bind(int column, int value) { sqlite3_bind_int(m_stmt, column, value); }
        void Bind(int column, const std::string& value)
        {
            // SQLITE_TRANSIENT makes SQLite take its own copy, so the binding does not depend on
            // how long the string lives.
            sqlite3_bind_text(m_stmt, column, value.c_str(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        }

        sqlite3_stmt* m_stmt = nullptr;
    };

    // CStatement cannot be copied; returning it as a temporary builds it directly in the caller's
    // variable.
    CStatement Prepare(const char* sql) { return CStatement(m_db, sql); }

private:
    sqlite3* m_db = nullptr;
};

// Returns false so that a caller can set the reason and leave in one statement, or chain it after
// ||.
bool Fail(std::string& error, const std::string& what)
{
    error = what;
    return false;
}

bool WriteDevicesFile(const QString& path, const Shape& shape, std::string& error)
{
    // A file that is missing or does not parse leaves root empty, and the list starts afresh.
    // Otherwise the root's other keys are written back unchanged.
    QJsonObject root;
    QFile in(path);
    if (in.open(QIODevice::ReadOnly))
        root = QJsonDocument::fromJson(in.readAll()).object();
    in.close();
    QJsonArray devices;
    for (const QJsonValue& device : root.value("devices").toArray())
        if (!device.toObject().value("address").toString().startsWith(kAddressPrefix))
            devices.append(device); // the folder's other simulated devices stay
    for (int r = 0; r < shape.recorders; ++r) {
        QJsonObject device;
        device["name"] = QString::fromStdString(RecorderName(r));
        device["address"] = QString::fromStdString(RecorderAddress(r));
        device["port"] = 8000;
        device["user"] = "admin";
        device["password"] = QString::fromStdString(RecorderPassword(r));
        device["serial"] = QString::fromStdString(RecorderSerial(r));
        device["typeCode"] = 96;
        device["channels"] = shape.channelsPerRecorder;
        device["startChannel"] = 1;
        device["alarmInputs"] = shape.alarmInputsPerRecorder;
        device["abilities"] = "";
        devices.append(device);
    }
    root["devices"] = devices;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(QJsonDocument(root).toJson()) < 0)
        return Fail(error, "cannot write " + path.toStdString());
    return true;
}

bool WriteStore(const std::string& path, const Shape& shape, std::string& error)
{
    CFile db(path);
    if (!db.IsOpen())
        return Fail(error, "cannot open " + path);
    if (!db.Exec("BEGIN; DELETE FROM Device; DELETE FROM Channel; DELETE FROM AlarmInput;"
                 "INSERT OR REPLACE INTO Setting (Name, Value) VALUES ('GroupsImported', '1');"))
        return Fail(error, path + ": " + db.Error());
    {
        // The inner block finalizes the statements before COMMIT. On an early return they go
        // before db as well, and closing the connection then rolls the open transaction back.
        auto device = db.Prepare("INSERT INTO Device (ID, Name, Address, Port, UserName, Password) "
                                 "VALUES (?, ?, ?, 8000, 'admin', ?)");
        auto channel = db.Prepare("INSERT INTO Channel (ID, DeviceID, ChannelNo, Name) VALUES (?, ?, ?, ?)");
        auto input = db.Prepare("INSERT INTO AlarmInput (ID, DeviceID, AlarmInputNo, Name) VALUES (?, ?, ?, ?)");
        for (int r = 0; r < shape.recorders; ++r) {
            std::string stored;
            const bool ok = shape.sealedPasswords ? SecretStore::Seal(RecorderPassword(r), stored)
                                                  : Base::Encrypt::Base64Encode(stored, RecorderPassword(r));
            if (!ok || !device.Row(DeviceID(r), RecorderName(r), RecorderAddress(r), stored))
                return Fail(error, path + ": " + db.Error());
            for (int c = 0; c < shape.channelsPerRecorder; ++c)
                if (!channel.Row(ChannelID(shape, r, c), DeviceID(r), c + 1, "Camera " + std::to_string(c + 1)))
                    return Fail(error, path + ": " + db.Error());
            // Input numbers start at 0 within a recorder, unlike channel numbers, while IDs run on
            // across recorders: with 4 inputs each, r = 2 and a = 1 give ID 10.
            for (int a = 0; a < shape.alarmInputsPerRecorder; ++a)
                if (!input.Row(r * shape.alarmInputsPerRecorder + a + 1, DeviceID(r), a,
                               "Alarm In " + std::to_string(a + 1)))
                    return Fail(error, path + ": " + db.Error());
        }
    }
    return db.Exec("COMMIT") || Fail(error, path + ": " + db.Error());
}

bool WriteGroups(const std::string& path, const Shape& shape, std::string& error)
{
    CFile db(path);
    if (!db.IsOpen())
        return Fail(error, "cannot open " + path);
    if (!db.Exec("BEGIN; DELETE FROM Grouping; DELETE FROM Camera; DELETE FROM AlarmInputNode;"))
        return Fail(error, path + ": " + db.Error());
    {
        auto group = db.Prepare("INSERT INTO Grouping (ID, Name, Sequence) VALUES (?, ?, ?)");
        auto camera = db.Prepare("INSERT INTO Camera (ID, GroupID, Name, ChannelID, PID, Sequence) "
                                 "VALUES (?, ?, ?, ?, ?, ?)");
        const int perGroup = CamerasPerGroup(shape);
        // The count is cut to what the groups can hold. It is 0 when there are no recorders,
        // channels or groups, so the divisions in the loop never meet a zero divisor.
        const int cameras = std::min(shape.recorders * shape.channelsPerRecorder, perGroup * shape.groups);
        for (int g = 0; g < shape.groups + shape.emptyGroups; ++g)
            if (!group.Row(g + 1, "Group " + std::to_string(g + 1), g))
                return Fail(error, path + ": " + db.Error());
        // Cameras fill the groups in recorder order. With 16 channels and 4 cameras a group, i =
        // 37 is recorder index 2, channel index 5, in group 10 at sequence 1.
        for (int i = 0; shape.groups > 0 && i < cameras; ++i) {
            const int r = i / shape.channelsPerRecorder;
            const int c = i % shape.channelsPerRecorder;
            if (!camera.Row(i + 1, i / perGroup + 1, GroupedCameraName(shape, i), ChannelID(shape, r, c),
                            std::string(kEncodePluginID), i % perGroup))
                return Fail(error, path + ": " + db.Error());
        }
    }
    return db.Exec("COMMIT") || Fail(error, path + ": " + db.Error());
}

} // namespace

std::string CopyProgramFolder(const std::string& from, const std::string& name)
{
    std::error_code error;
    // TMPDIR when set, as the machine's user asked.
    const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    std::string pattern = ((error ? std::filesystem::path("/tmp") : temp) / (name + "-XXXXXX")).string();
    // mkdtemp creates the folder and writes its final name over the X's in pattern, so runs at the
    // same time get separate folders.
    if (!mkdtemp(&pattern[0])) {
        std::perror("mkdtemp");
        return std::string();
    }
    std::filesystem::copy(from, pattern, std::filesystem::copy_options::recursive, error);
    if (error) {
        // Printed before remove_all, which overwrites error. The half-made copy is removed, and
        // the empty result tells the caller.
        std::fprintf(stderr, "cannot copy %s: %s\n", from.c_str(), error.message().c_str());
        std::filesystem::remove_all(pattern, error);
        return std::string();
    }
    return pattern;
}

// Each value of the third number covers 250 recorders: index 251 ends in 1 and 2. Generate's limit
// of 250 * 250 recorders keeps the third number at 249 or less.
std::string RecorderAddress(int index)
{
    return kAddressPrefix + std::to_string(index / 250) + "." + std::to_string(index % 250 + 1);
}

std::string RecorderName(int index) { return "Recorder " + std::to_string(index + 1); }

std::string RecorderSerial(int index) { return QString("GEN%1").arg(index + 1, 8, 10, QChar('0')).toStdString(); }

int CamerasPerGroup(const Shape& shape)
{
    const int cameras = shape.recorders * shape.channelsPerRecorder;
    if (shape.camerasPerGroup > 0)
        return shape.camerasPerGroup;
    // Rounds up so that every camera finds a place: 1024 cameras over 100 groups give 11 each,
    // which fills 93 groups, puts one camera in the next and leaves the last six empty.
    return shape.groups > 0 ? (cameras + shape.groups - 1) / shape.groups : 0;
}

std::string GroupedCameraName(const Shape& shape, int index)
{
    // Keeps the divisor above zero for a shape without channels.
    const int channels = std::max(1, shape.channelsPerRecorder);
    return RecorderName(index / channels) + " Camera " + std::to_string(index % channels + 1);
}

bool Generate(const std::string& programDir, const Shape& shape, std::string& error)
{
    if (shape.recorders < 0 || shape.recorders > 250 * 250 || shape.channelsPerRecorder < 0 ||
        shape.channelsPerRecorder > 64 || shape.alarmInputsPerRecorder < 0 || shape.groups < 0 ||
        shape.camerasPerGroup < 0 || shape.emptyGroups < 0)
        return Fail(error, "shape out of range");
    // The same number of cameras as WriteGroups will write, worked out in long because
    // camerasPerGroup has no upper bound yet at this point.
    const long inGroups =
        std::min<long>(long(shape.recorders) * shape.channelsPerRecorder, long(CamerasPerGroup(shape)) * shape.groups);
    // pastGroupedCameraLimit lifts only the limit of 1024 cameras; 256 groups and 64 cameras a
    // group hold regardless.
    if (shape.groups > 256 || (shape.groups > 0 && CamerasPerGroup(shape) > 64) ||
        (inGroups > 1024 && !shape.pastGroupedCameraLimit))
        return Fail(error, "shape beyond the entity model's limits");
    const QDir dir(QString::fromStdString(programDir));
    return WriteDevicesFile(dir.filePath("devices/devices.json"), shape, error) &&
           WriteStore(dir.filePath("EncodeDevice").toStdString(), shape, error) &&
           WriteGroups(dir.filePath("Entity").toStdString(), shape, error);
}

} // namespace Installation
} // namespace orka6300
