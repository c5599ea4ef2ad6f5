/*
 * Gives a test program its own writable copy of the program folder: before the tests it copies the
 * template into a temporary directory, points the file utilities there and starts three message
 * loops, which it stops afterwards. The helpers further down rewrite the plug-in list and devices
 * file of that copy or query its databases. They share the folder path that SetUp fills, so they
 * work only after it has run. The plug-in list is kept in memory as first read, so restoring it
 * does not depend on what an earlier test wrote.
 */
#include "AssemblyEnvironment.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>

#include <netinet/in.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Base/FileUtil.h"
#include "Base/MessageLoop.h"
#include "logical/Common/BaseDBConn.h"
#include "tests/support/MediaWait.h"

namespace assembly {

namespace {

// Empty until SetUp has copied the folder; its closing "/" lets the helpers append a relative name
// directly.
std::string g_dir;
QByteArray g_shippedPluginList;
bool g_onTmpfs = false;

// Walks files only and creates their parent folders on the way, so an empty folder of the source
// does not appear in the copy. The first failure ends the walk and leaves what was copied so far.
bool CopyTree(const QString& from, const QString& to)
{
    QDir target(to);
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString relative = QDir(from).relativeFilePath(source);
        if (!target.mkpath(QFileInfo(relative).path()) || !QFile::copy(source, target.filePath(relative)))
            return false;
        // QFile::copy takes over the source's permissions, so files from a read-only template
        // could not be rewritten by the tests without this.
        QFile::setPermissions(target.filePath(relative), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return true;
}

// A UDP port free on loopback now.
int FreeUdpPort()
{
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof local;
    // The port is left 0 in the address, so bind lets the system pick a free one and getsockname
    // reads back which it was.
    const bool ok = bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
                    getsockname(s, reinterpret_cast<sockaddr*>(&local), &length) == 0;
    close(s);
    // The port arrives in network byte order: bytes 0x9C 0x40 become 40000. A failed bind or
    // lookup gives 0.
    return ok ? ntohs(local.sin_port) : 0;
}

// GoogleTest owns the registered object and calls SetUp before the tests and TearDown after them.
class CProgramDirEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString templateDir = qEnvironmentVariable("ORKA6300_PROGRAM_TEMPLATE");
        ASSERT_FALSE(templateDir.isEmpty());
        // A run that fills the program folder's volume gets a volume of its own.
        const QByteArray tmpfsSize = qgetenv("ORKA_TEST_PROGRAM_TMPFS");
        // The mount must come before the copy, since mounting over a filled folder would hide its
        // files. A refused mount does not fail the run: the copy then lies in the ordinary
        // temporary directory and ProgramOnTmpfs answers false.
        if (!tmpfsSize.isEmpty()) {
            const QByteArray options = "size=" + tmpfsSize + ",mode=0700";
            g_onTmpfs = ::mount("tmpfs", m_dir.path().toLocal8Bit().constData(), "tmpfs", 0, options.constData()) == 0;
            if (g_onTmpfs)
                std::printf("The program folder is on a tmpfs of its own (%s)\n", tmpfsSize.constData());
            else
                std::printf("The program folder is not on a tmpfs of its own: mounting one was refused (%s)\n",
                            std::strerror(errno));
        }
        ASSERT_TRUE(CopyTree(templateDir, m_dir.path()));
        g_dir = m_dir.path().toStdString() + "/";
        Base::FileUtil::InitCurExeDirUtf8(g_dir);
        // The simulated devices' discovery and the client's on a port of this process's own.
        qputenv("ORKA6300_DISCOVERY_PORT", QByteArray::number(FreeUdpPort()));
        QFile list(QString::fromStdString(g_dir + "Plugin.xml"));
        ASSERT_TRUE(list.open(QIODevice::ReadOnly));
        g_shippedPluginList = list.readAll();
        // The platform loops the application starts before the logic layer.
        Base::CSingleton<Base::CMessageLoopForNotify>::Instance().Start();
        Base::CSingleton<Base::CMessageLoopForCleanup>::Instance().Start();
        Base::CSingleton<Base::CMessageLoopForNetSDK>::Instance().Start();
    }

    void TearDown() override
    {
        Base::CSingleton<Base::CMessageLoopForNotify>::Instance().Stop();
        Base::CSingleton<Base::CMessageLoopForCleanup>::Instance().Stop();
        Base::CSingleton<Base::CMessageLoopForNetSDK>::Instance().Stop();
        // The stores stay open to the process's end: the volume goes with their last file.
        if (g_onTmpfs)
            ::umount2(m_dir.path().toLocal8Bit().constData(), MNT_DETACH);
    }

private:
    // Its destructor removes the folder, after TearDown has detached a mounted volume from it.
    QTemporaryDir m_dir;
};

::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new CProgramDirEnvironment);

} // namespace

std::string ProgramDir() { return g_dir; }

bool ProgramOnTmpfs() { return g_onTmpfs; }

void WritePluginList(const std::string& xml)
{
    QFile list(QString::fromStdString(g_dir + "Plugin.xml"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
    list.write(xml.data(), static_cast<qint64>(xml.size()));
}

// Added plug-ins get ids from 100 in the order given: two managers become 100 and 101, placed just
// before the closing tag. With no managers the shipped text is written back unchanged.
void RestorePluginList(const std::vector<std::string>& managers)
{
    QString list = QString::fromUtf8(g_shippedPluginList);
    QString added;
    for (std::size_t i = 0; i < managers.size(); ++i)
        added += QStringLiteral("  <Plugin id=\"%1\" type=\"manager\">%2</Plugin>\n")
                     .arg(100 + static_cast<int>(i))
                     .arg(QString::fromStdString(managers[i]));
    list.replace(QStringLiteral("</PluginList>"), added + QStringLiteral("</PluginList>"));
    WritePluginList(list.toStdString());
}

// Filters the list as it stands now, not the shipped one, so it belongs after RestorePluginList,
// which would bring the entries back. It works line by line, so an entry is dropped only where its
// type attribute stands, and whatever shares that line goes too.
void DropApplicationPlugins()
{
    QFile list(QString::fromStdString(g_dir + "Plugin.xml"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    QByteArray kept;
    for (const QByteArray& line : list.readAll().split('\n'))
        if (!line.contains("type=\"application\""))
            kept += line + '\n';
    list.close();
    WritePluginList(kept.toStdString());
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs) { return TestSupport::WaitFor(done, timeoutMs); }

std::string QueryText(const std::string& database, const std::string& sql)
{
    sqlite3* db = nullptr;
    std::string result;
    // Opened read-only, so a wrong file name does not create an empty database. A failed open, a
    // bad statement, no row and a NULL column all give an empty string.
    if (sqlite3_open_v2((g_dir + database).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0) != nullptr)
            result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        // The statement must be finalized before the close, which would otherwise refuse as busy.
        // Both calls accept null, so the failure paths need no branches.
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return result;
}

bool SilenceDemoAlarms()
{
    QFile devices(QString::fromStdString(g_dir + "devices/devices.json"));
    if (!devices.open(QIODevice::ReadOnly))
        return false;
    QJsonObject root = QJsonDocument::fromJson(devices.readAll()).object();
    devices.close();
    QJsonArray list = root.value("devices").toArray();
    for (int i = 0; i < list.size(); ++i) {
        QJsonObject device = list[i].toObject();
        device.remove("alarmEverySeconds");
        // The object taken from the array is a copy, so the change has to be stored back, and
        // likewise the array into the root below.
        list[i] = device;
    }
    root.insert("devices", list);
    if (!devices.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return devices.write(QJsonDocument(root).toJson()) > 0;
}

std::string QueryLocal(const std::string& sql)
{
    Sqlite3DO::CSQLite3Recordset rows;
    // A failed query and an empty result look the same to the caller: an empty string.
    if (!orka6300::GetLocalDBConn()->Execute(sql, rows) || rows.IsEOF())
        return std::string();
    return rows.GetStringField(0);
}

} // namespace assembly
