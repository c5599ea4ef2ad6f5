// The settings files of the devices file's devices: what the client wrote to
// a device survives the program's restart, as a real device keeps it. The
// device's defaults come back when its file is deleted.
#include "Media.h"

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <cstring>

#include "zut/zut.h"

namespace VexSim {
namespace detail {

// Address and port together pick the file, so two ports of one address keep separate settings.
// Address a::1 with port 80 gives settings-a__1-80.json.
std::string SettingsFileName(const Device& device)
{
    std::string name = "settings-" + device.address + "-" + std::to_string(device.port) + ".json";
    // The cast is needed because isalnum is undefined for negative char values. Slashes and colons
    // become underscores, so the name stays a single path component.
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-')
            c = '_';
    return name;
}

// Lays the file's values over the state the device already has; a block the file doesn't list is
// left alone. A file that can't be opened changes nothing and prints nothing.
void LoadSettings(DeviceState& device)
{
    QFile file(QString::fromStdString(device.settingsPath));
    if (device.settingsPath.empty() || !file.open(QIODevice::ReadOnly))
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    // Text that doesn't parse, an empty file included, yields a null document and ends here too,
    // before the device is touched.
    if (!doc.isObject()) {
        std::fprintf(stderr, "VexNetSDK: the settings file %s is not read\n", device.settingsPath.c_str());
        return;
    }
    const QJsonObject root = doc.object();
    for (const QJsonValue& v : root.value("blocks").toArray()) {
        const QJsonObject o = v.toObject();
        // Read as a double because toInt would return 0 for a command above the int range. A
        // missing command also gives 0 and is skipped below.
        const unsigned int key = static_cast<unsigned int>(o.value("command").toDouble());
        const QByteArray data = QByteArray::fromHex(o.value("data").toString().toLatin1());
        if (key != 0 && !data.isEmpty())
            device.blocks[{key, o.value("channel").toInt()}] =
                std::vector<unsigned char>(data.constBegin(), data.constEnd());
    }
    const QJsonArray outputs = root.value("alarmOutputs").toArray();
    // SaveSettings puts -1 first, so an empty array here means the file has no output states and
    // the current ones stay. [-1, 2] clears all outputs, then turns on output 2; the range check
    // drops the -1.
    if (!outputs.isEmpty()) {
        std::memset(device.alarmOut, 0, sizeof(device.alarmOut));
        for (const QJsonValue& v : outputs) {
            const int output = v.toInt(-1);
            if (output >= 0 && output < static_cast<int>(sizeof(device.alarmOut)))
                device.alarmOut[output] = 1;
        }
    }
    LoadPtzSettings(DeviceKey(device.cfg.address, device.cfg.port), root.value("ptz").toArray());
}

// Rewrites the whole file from the present state, so a change must be in the device before this is
// called.
bool SaveSettings(const DeviceState& device)
{
    if (device.settingsPath.empty())
        return true;
    QJsonArray blocks;
    for (const auto& block : device.blocks) {
        const QByteArray data(reinterpret_cast<const char*>(block.second.data()),
                              static_cast<int>(block.second.size()));
        blocks.append(QJsonObject{{"command", static_cast<double>(block.first.first)},
                                  {"channel", block.first.second},
                                  {"data", QString::fromLatin1(data.toHex())}});
    }
    QJsonArray outputs{-1}; // never empty: all outputs off is a setting too
    for (int i = 0; i < static_cast<int>(sizeof(device.alarmOut)); ++i)
        if (device.alarmOut[i])
            outputs.append(i);
    const QJsonObject root{{"blocks", blocks},
                           {"alarmOutputs", outputs},
                           {"ptz", PtzSettings(DeviceKey(device.cfg.address, device.cfg.port))}};
    // Whole or not at all: a refused write keeps the settings written before.
    const QByteArray text = QJsonDocument(root).toJson(QJsonDocument::Indented);
    if (ZUT_WriteFileWhole(device.settingsPath.c_str(), text.constData(), std::size_t(text.size()), ZUT_MODE_OF_FILE) ==
        0)
        return true;
    std::fprintf(stderr, "VexNetSDK: cannot write the settings file %s: %s\n", device.settingsPath.c_str(),
                 std::strerror(ZUT_GetLastError()));
    return false;
}

bool KeepBlock(DeviceState& device, const std::pair<unsigned int, int>& key, std::vector<unsigned char> bytes)
{
    auto& blocks = device.blocks;
    const auto earlier = blocks.find(key);
    const bool had = earlier != blocks.end();
    // Copied before the assignment below, which overwrites the vector that the iterator points to.
    std::vector<unsigned char> before = had ? earlier->second : std::vector<unsigned char>();
    blocks[key] = std::move(bytes);
    if (SaveSettings(device))
        return Succeed();
    // Undoes the change so that memory again matches the file. A key that was new is erased, not
    // left with an empty block.
    if (had)
        blocks[key] = std::move(before);
    else
        blocks.erase(key);
    return Fail(VEX_OPERATE_FAILED);
}

} // namespace detail
} // namespace VexSim
