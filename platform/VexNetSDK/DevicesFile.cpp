// Reads the devices file: the simulated devices with their settings, logs and
// resolve-server entries; ability answers come from XML files beside it
// (abilities/<folder>/<kind>.xml, or <kind>-<channel>.xml for one channel).
#include "SimState.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <ctime>

namespace VexSim {
namespace detail {

namespace {

std::string Text(const QJsonObject& o, const char* key, const std::string& fallback = {})
{
    // A key that is absent and a key that holds another type look the same to the caller: both
    // give the fallback. A string that is present but empty is returned as it is.
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString().toStdString() : fallback;
}

int Number(const QJsonObject& o, const char* key, int fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    // The string branch parses with base 0, so the prefix picks the base: "0x10" gives 16, "010"
    // gives 8 and "10" gives 10. Text that does not parse gives the fallback, not 0.
    if (v.isString()) {
        bool ok = false;
        const int n = v.toString().toInt(&ok, 0); // "0x4000" as well as "16384"
        return ok ? n : fallback;
    }
    // A JSON number with a fraction, such as 1.5, also gives the fallback, because
    // QJsonValue::toInt accepts whole numbers only.
    return v.isDouble() ? v.toInt(fallback) : fallback;
}

// A count that sizes what the simulation holds: 0 to max; a larger one is
// cut to max (with a note), a negative one reads as the fallback.
int Count(const QJsonObject& o, const char* key, int fallback, int max)
{
    const int n = Number(o, key, fallback);
    // The fallback is returned without being held to max, so a caller must pass one that is
    // already in range; those here pass 0 or 1.
    if (n < 0)
        return fallback;
    if (n > max) {
        std::fprintf(stderr, "VexNetSDK: %s %d is cut to %d\n", key, n, max);
        return max;
    }
    return n;
}

// Far above any real device, far below what exhausts memory.
constexpr int kMaxGeneratedLogs = 100000;
constexpr int kMaxChannels = 512;

VEX_TIME ToSdkTime(const QDateTime& t)
{
    // The fields are copied without any zone conversion, so a log time appears in searches exactly
    // as it is written in the devices file.
    VEX_TIME time{};
    time.dwYear = static_cast<uint32_t>(t.date().year());
    time.dwMonth = static_cast<uint32_t>(t.date().month());
    time.dwDay = static_cast<uint32_t>(t.date().day());
    time.dwHour = static_cast<uint32_t>(t.time().hour());
    time.dwMinute = static_cast<uint32_t>(t.time().minute());
    time.dwSecond = static_cast<uint32_t>(t.time().second());
    return time;
}

// The wall-clock time of the moment given in seconds since the epoch.
// localtime_r reads the zone once; a QDateTime in local time re-reads it on
// every step, which for thousands of generated records slowed the start.
VEX_TIME ToSdkTime(std::time_t seconds)
{
    std::tm local{};
    localtime_r(&seconds, &local);
    VEX_TIME time{};
    // std::tm counts years from 1900 and months from 0: March 2024 is held as 124 and 2, and
    // becomes 2024 and 3.
    time.dwYear = static_cast<uint32_t>(local.tm_year + 1900);
    time.dwMonth = static_cast<uint32_t>(local.tm_mon + 1);
    time.dwDay = static_cast<uint32_t>(local.tm_mday);
    time.dwHour = static_cast<uint32_t>(local.tm_hour);
    time.dwMinute = static_cast<uint32_t>(local.tm_min);
    time.dwSecond = static_cast<uint32_t>(local.tm_sec);
    return time;
}

bool ReadLog(const QJsonObject& o, LogEntry& entry)
{
    // A missing "time" reads as empty text, which does not match the format, so the record is
    // rejected the same way as one with a malformed date. Nothing has been written to entry at
    // that point, and the callers drop the record.
    const QDateTime time = QDateTime::fromString(QString::fromStdString(Text(o, "time")), "yyyy-MM-dd HH:mm:ss");
    if (!time.isValid())
        return false;
    entry.time = ToSdkTime(time);
    entry.major = static_cast<unsigned int>(Number(o, "major", 0));
    entry.minor = static_cast<unsigned int>(Number(o, "minor", 0));
    entry.localUser = Text(o, "localUser");
    entry.remoteUser = Text(o, "remoteUser");
    entry.remoteHost = Text(o, "remoteHost");
    entry.channel = static_cast<unsigned int>(Number(o, "channel", 0));
    entry.info = Text(o, "info");
    entry.smart = o.value(QLatin1String("smart")).toBool(false);
    entry.board = Number(o, "board", 255);
    return true;
}

// A run of ordinary device log records ending now, newest last, so that a
// search over the last days finds them.
std::vector<LogEntry> GeneratedLogs(const QJsonObject& o, const Device& device)
{
    // One row of the repeating pattern below. The channel flag says whether records of this kind
    // name a channel or concern the device as a whole.
    struct Kind
    {
        unsigned int major;
        unsigned int minor;
        bool channel;
        const char* info;
    };
    static const Kind kinds[] = {
        {3, 0x70, false, "Remote login"},
        {1, 0x3, true, "Motion detection started"},
        {1, 0x4, true, "Motion detection stopped"},
        {4, 0xa3, true, "Recording started"},
        {4, 0xa4, true, "Recording stopped"},
        {1, 0x1, false, "Alarm input triggered"},
        {2, 0x21, true, "Video signal lost\nCheck the camera cable"},
        {3, 0x71, false, "Remote logout"},
    };
    // A device without "generatedLogs" passes an empty object, which gives a count of 0 and so an
    // empty list.
    const int count = Count(o, "count", 0, kMaxGeneratedLogs);
    // At least one second apart, so that the times rise strictly from record to record.
    const int interval = std::max(1, Number(o, "intervalSeconds", 60));
    const std::time_t now = static_cast<std::time_t>(QDateTime::currentSecsSinceEpoch());
    std::vector<LogEntry> logs;
    logs.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const Kind& kind = kinds[i % (sizeof(kinds) / sizeof(kinds[0]))];
        LogEntry entry;
        // Counts back from now: with 3 records 60 seconds apart, i = 0 lies 120 seconds ago, i = 1
        // lies 60 seconds ago and i = 2 is now. The cast comes before the multiplication because
        // 99999 records at a long interval, say a day, exceed what an int holds.
        entry.time = ToSdkTime(now - static_cast<std::time_t>(count - 1 - i) * interval);
        entry.major = kind.major;
        entry.minor = kind.minor;
        // The rows with major 3 are the remote login and logout, the ones that have a user and a
        // host to name.
        if (kind.major == 3) {
            entry.remoteUser = device.userName;
            entry.remoteHost = "127.0.0.1";
        }
        // The channel follows the record number, not the kind: with 4 channels starting at 1,
        // record 1 gets channel 2 and record 4 gets channel 1 again. The test on channels also
        // keeps the remainder from dividing by zero.
        if (kind.channel && device.channels > 0)
            entry.channel = static_cast<unsigned int>(device.startChannel + i % device.channels);
        entry.info = kind.info;
        logs.push_back(entry);
    }
    return logs;
}

// "WIDTHxHEIGHT"; even sizes from 64 x 64 to 3840 x 2160, else the default stays.
void ReadSize(const QJsonObject& o, const char* key, int& width, int& height)
{
    // A missing key yields a single empty part and leaves quietly, since the setting is optional;
    // the note further down is for text that has two parts but no usable size. Width and height
    // are assigned together at the end, so a bad height never leaves a new width behind.
    const QStringList parts = QString::fromStdString(Text(o, key)).split('x');
    if (parts.size() != 2)
        return;
    bool okW = false;
    bool okH = false;
    const int w = parts[0].toInt(&okW);
    const int h = parts[1].toInt(&okH);
    if (!okW || !okH || w < 64 || h < 64 || w > 3840 || h > 2160 || w % 2 || h % 2) {
        std::fprintf(stderr, "VexNetSDK: %s \"%s\" is no stream size\n", key, Text(o, key).c_str());
        return;
    }
    width = w;
    height = h;
}

// "recording": {"days": D, "fileMinutes": M, "labelEveryHours": H}: every
// channel records continuously from D days ago, with a label every H hours.
void ReadRecording(const QJsonObject& o, const Device& d)
{
    const QJsonObject r = o.value(QLatin1String("recording")).toObject();
    // An absent object and an empty one both mean no recording. One key is enough to turn it on:
    // {"days": 1} alone gives files of 10 minutes and no labels.
    if (r.isEmpty())
        return;
    const long long now = static_cast<long long>(QDateTime::currentSecsSinceEpoch());
    const int days = std::max(0, Number(r, "days", 1));
    // The lower limit of one minute matters for the division that follows, which would fail on a
    // length of zero.
    const int fileSeconds = std::max(1, Number(r, "fileMinutes", 10)) * 60;
    const int labelHours = Number(r, "labelEveryHours", 0);
    // The start is rounded down to a whole multiple of the file length, so file borders fall on
    // round clock steps. With files of 600 seconds, one day back from second 1000000 is 913600,
    // which becomes 1522 * 600 = 913200. The LL suffix makes the product of days and seconds 64
    // bits wide.
    const long long since = (now - days * 86400LL) / fileSeconds * fileSeconds;
    std::vector<int> channels;
    for (int i = 0; i < d.channels; ++i)
        channels.push_back(d.startChannel + i);
    for (int i = 0; i < d.ipChannels; ++i)
        channels.push_back(d.startIpChannel + i);
    for (int channel : channels) {
        SetContinuousRecording(d.address, d.port, channel, since, fileSeconds);
        // The first label lies half an hour after the start and the rest follow at the given step:
        // every 6 hours gives 0:30, 6:30, 12:30 and so on, up to but not including now. The test
        // on labelHours has to stay in the condition, because a step of zero would never reach
        // now.
        for (long long t = since + 1800; labelHours > 0 && t < now; t += labelHours * 3600LL)
            AddLabel(d.address, d.port, channel, t,
                     QDateTime::fromSecsSinceEpoch(t).toString("'Round' hh:mm").toStdString());
    }
}

Device ReadDevice(const QJsonObject& o)
{
    // Only fills a Device from the JSON and registers nothing; the caller passes the result to
    // AddDevice. Keys that are missing take the defaults given here.
    Device d;
    d.name = Text(o, "name");
    d.address = Text(o, "address");
    d.port = static_cast<unsigned short>(Number(o, "port", 8000));
    d.userName = Text(o, "user", "admin");
    d.password = Text(o, "password");
    d.serial = Text(o, "serial");
    d.typeCode = Number(o, "typeCode", 0);
    d.channels = Count(o, "channels", 0, kMaxChannels);
    d.startChannel = Number(o, "startChannel", 1);
    d.ipChannels = Count(o, "ipChannels", 0, kMaxChannels);
    d.startIpChannel = Number(o, "startIpChannel", 33);
    // At most one, so a value of 4 is cut to 1 with the usual note.
    d.zeroChannels = Count(o, "zeroChannels", 0, 1);
    d.alarmInputs = Count(o, "alarmInputs", 0, kMaxChannels);
    d.alarmOutputs = Count(o, "alarmOutputs", 0, kMaxChannels);
    d.ipAlarmInputs = Count(o, "ipAlarmInputs", 0, kMaxChannels);
    d.ipAlarmOutputs = Count(o, "ipAlarmOutputs", 0, kMaxChannels);
    d.audioChannels = Count(o, "audioChannels", 1, kMaxChannels);
    d.matrix = o.value(QLatin1String("matrix")).toBool(false);
    d.online = o.value(QLatin1String("online")).toBool(true);
    d.alarmEverySeconds = Number(o, "alarmEverySeconds", 0);
    d.logsPerFind = Count(o, "logsPerFind", 0, kMaxGeneratedLogs);
    d.logsFindLimit = Count(o, "logsFindLimit", 0, kMaxGeneratedLogs);
    d.busyPollsPerFind = Count(o, "busyPollsPerFind", 0, kMaxGeneratedLogs);
    // An entry that is not an object still adds a disk, with zeros in it, so the positions in the
    // list match those in the file.
    for (const QJsonValue& v : o.value(QLatin1String("disks")).toArray()) {
        const QJsonObject disk = v.toObject();
        d.disks.push_back({static_cast<unsigned int>(Number(disk, "capacityMB", 0)),
                           static_cast<unsigned int>(Number(disk, "freeMB", 0)),
                           static_cast<unsigned int>(Number(disk, "state", 0))});
    }
    for (const QJsonValue& v : o.value(QLatin1String("captureResolutions")).toArray()) {
        const QJsonObject r = v.toObject();
        d.captureResolutions.emplace_back(Number(r, "value", 0), Text(r, "name"));
    }
    // These entries must be plain JSON numbers. Unlike Number, toInt does not take "0x10" or other
    // text, and gives 0 for it.
    for (const QJsonValue& v : o.value(QLatin1String("auxAlarmEntries")).toArray())
        d.auxAlarmEntries.push_back(v.toInt());
    // The sizes a new Device starts with are the defaults here: ReadSize changes them only when
    // the text is valid.
    ReadSize(o, "mainStream", d.mainWidth, d.mainHeight);
    ReadSize(o, "subStream", d.subWidth, d.subHeight);
    for (const QJsonValue& v : o.value(QLatin1String("ptzChannels")).toArray())
        d.ptzChannels.push_back(v.toInt());
    const QJsonObject lan = o.value(QLatin1String("discovery")).toObject();
    if (!lan.isEmpty()) {
        DiscoveryIdentity& id = d.discovery;
        // With a value of 0, also the result when the key is left out of the object, the discovery
        // responder does not answer for this device.
        id.deviceType = Number(lan, "deviceType", 0);
        id.mac = Text(lan, "mac");
        // Passing the current mask as the fallback keeps the default set by the type when the file
        // names none.
        id.mask = Text(lan, "mask", id.mask);
        id.gateway = Text(lan, "gateway");
        id.hasGateway = lan.value(QLatin1String("hasGateway")).toBool(false);
        id.softwareVersion = Text(lan, "softwareVersion");
        id.description = Text(lan, "description");
        id.restoreCode = Text(lan, "restoreCode");
        id.defaultPassword = Text(lan, "defaultPassword");
    }
    return d;
}

// abilities/<folder>/<kind>.xml and <kind>-<channel>.xml
void LoadAbilities(const QDir& devicesDir, const std::string& folder, const Device& d)
{
    if (folder.empty())
        return;
    // The folder name comes from the file: keep it inside abilities/.
    const QString name = QString::fromStdString(folder);
    // The folder is the device's name when the file has no "abilities" key, so a device called
    // "Hall/2" loads no answers unless it names a folder explicitly.
    if (name.contains('/') || name.contains('\\') || name == ".." || name == ".")
        return;
    const QDir dir(devicesDir.filePath("abilities/" + name));
    for (const QFileInfo& file : dir.entryInfoList({"*.xml"}, QDir::Files)) {
        const QString base = file.completeBaseName();
        // The last dash separates the channel, so a kind may contain dashes itself: "event-caps-2"
        // is kind "event-caps" for channel 2. When the text after that dash is no number, the file
        // is skipped.
        const int dash = base.lastIndexOf('-');
        // Stays -1 for a file that applies to no single channel.
        int channel = -1;
        QString kind = base;
        if (dash > 0) {
            bool ok = false;
            channel = base.mid(dash + 1).toInt(&ok);
            if (!ok)
                continue;
            kind = base.left(dash);
        }
        QFile in(file.filePath());
        if (!in.open(QIODevice::ReadOnly))
            continue;
        SetAbility(d.address, d.port, kind.toStdString(), in.readAll().toStdString(), channel);
    }
}

} // namespace

bool LoadDevicesFileImpl(const std::string& path)
{
    // Fails only when the file cannot be read or its top level is no JSON object. Past that point
    // a bad entry is skipped or given defaults, and the result is still true.
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "VexNetSDK: cannot read the devices file %s\n", path.c_str());
        return false;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    // This refuses a valid document whose top level is an array as well as one that does not
    // parse.
    if (!doc.isObject()) {
        std::fprintf(stderr, "VexNetSDK: devices file %s: %s at offset %d\n", path.c_str(),
                     error.errorString().toUtf8().constData(), error.offset);
        return false;
    }
    // Ability folders and settings files are found relative to the devices file, not to the
    // working directory. The path is absolute, so a stored settingsPath still holds after the
    // process changes directory.
    const QDir devicesDir = QFileInfo(file).absoluteDir();
    const QJsonObject root = doc.object();
    {
        const int port = Number(root.value(QLatin1String("discovery")).toObject(), "port", 0);
        Network& net = Net();
        std::lock_guard<std::mutex> lock(net.mutex);
        // The range is checked before the cast, which would otherwise wrap: 70000 would turn into
        // port 4464. Zero stands for no discovery, and StartDiscovery refuses it.
        net.discoveryPort = port > 0 && port <= 65535 ? static_cast<unsigned short>(port) : 0;
    }
    for (const QJsonValue& v : root.value(QLatin1String("devices")).toArray()) {
        const QJsonObject o = v.toObject();
        const Device device = ReadDevice(o);
        // All that follows refers to the device by address and port, so it must be registered
        // first; when that fails, its abilities, recordings and logs are left out too.
        if (!AddDevice(device))
            continue;
        LoadAbilities(devicesDir, Text(o, "abilities", device.name), device);
        ReadRecording(o, device);
        for (const QJsonValue& log : o.value(QLatin1String("logs")).toArray()) {
            LogEntry entry;
            if (ReadLog(log.toObject(), entry))
                AddLog(device.address, device.port, entry);
        }
        for (const QJsonValue& log : o.value(QLatin1String("matrixLogs")).toArray()) {
            LogEntry entry;
            if (ReadLog(log.toObject(), entry))
                AddMatrixLog(device.address, device.port, entry);
        }
        // These come after the records written out under "logs", and a device may have both.
        for (const LogEntry& entry : GeneratedLogs(o.value(QLatin1String("generatedLogs")).toObject(), device))
            AddLog(device.address, device.port, entry);
        // An entry that is no number becomes -1, so it is not mistaken for an output numbered 0.
        for (const QJsonValue& out : o.value(QLatin1String("alarmOutputsOn")).toArray())
            SetAlarmOutState(device.address, device.port, out.toInt(-1), true);
        {
            Network& net = Net();
            std::lock_guard<std::mutex> lock(net.mutex);
            // The local device is only what was read from the file; the registered state has to be
            // looked up by its key, with the network mutex held.
            auto it = net.devices.find(DeviceKey(device.address, device.port));
            if (it != net.devices.end()) {
                it->second->settingsPath =
                    devicesDir.filePath(QString::fromStdString(SettingsFileName(device))).toStdString();
                // Runs while the network mutex is held. That mutex is not recursive, so
                // LoadSettings must not lock it again.
                LoadSettings(*it->second);
            }
        }
    }
    for (const QJsonValue& v : root.value(QLatin1String("resolveServers")).toArray()) {
        const QJsonObject server = v.toObject();
        for (const QJsonValue& e : server.value(QLatin1String("entries")).toArray()) {
            const QJsonObject entry = e.toObject();
            // The server's own address and port are repeated with each entry, so a server with an
            // empty list adds nothing.
            AddResolveEntry(Text(server, "address"), static_cast<unsigned short>(Number(server, "port", 7071)),
                            Text(entry, "name"), Text(entry, "serial"), Text(entry, "deviceAddress"),
                            static_cast<unsigned short>(Number(entry, "devicePort", 8000)));
        }
    }
    return true;
}

} // namespace detail
} // namespace VexSim
