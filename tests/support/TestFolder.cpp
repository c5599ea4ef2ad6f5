/*
 * Sets up the surroundings of tests that work on real files: a copy of a program folder taken from
 * a template, a small tmpfs volume that can be filled or made read-only, and plain access to
 * databases and files. The two folder classes hand their path to InitCurExeDirUtf8 once their
 * files are in place. The SQL helpers open a connection of their own for each call and report
 * errors as test failures, while the folder and volume classes report theirs through a flag or a
 * return value.
 */
#include "TestFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include <QDir>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include "Base/FileUtil.h"

namespace localdata_test {

namespace {

// Copies a folder with its subfolders and stops at the first failure, leaving what was copied so
// far.
bool CopyTree(const QString& from, const QString& to)
{
    QDir source(from);
    if (!QDir().mkpath(to))
        return false;
    // Hidden entries are copied too; "." and ".." must stay out, or the recursion would never end.
    for (const QFileInfo& info : source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = to + "/" + info.fileName();
        if (info.isDir() ? !CopyTree(info.filePath(), target) : !QFile::copy(info.filePath(), target))
            return false;
        // QFile::copy carries the source's permissions over, so copies of a read-only template
        // could not be written. Folders need the execute bit to be entered.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return true;
}

struct Db
{
    explicit Db(const std::string& file)
    {
        // Opened without the create flag, so a wrong path is reported as a failure instead of
        // leaving a new empty database behind.
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << "cannot open " << file;
        }
        // Waits up to five seconds for a lock held by another connection before a statement fails
        // as busy.
        sqlite3_busy_timeout(db, 5000);
    }
    ~Db() { sqlite3_close_v2(db); }
    sqlite3* db = nullptr;
};

} // namespace

CProgramFolder::CProgramFolder()
{
    const QByteArray tmpl = qgetenv("ORKA6300_PROGRAM_TEMPLATE");
    // An unset variable, an unusable temporary folder or an incomplete copy leaves m_valid false,
    // and the program directory is then not changed.
    m_valid = m_dir.isValid() && !tmpl.isEmpty() && CopyTree(QString::fromLocal8Bit(tmpl), m_dir.path());
    if (m_valid)
        Base::FileUtil::InitCurExeDirUtf8(m_dir.path().toStdString() + "/");
}

CProgramFolder::~CProgramFolder() = default;

std::string CProgramFolder::Path(const std::string& name) const { return m_dir.path().toStdString() + "/" + name; }

CSmallVolume::CSmallVolume(const char* size)
{
    m_mounted = m_dir.isValid() && ::mount("tmpfs", m_dir.path().toLocal8Bit().constData(), "tmpfs", 0,
                                           (std::string("size=") + size + ",mode=0700").c_str()) == 0;
    if (!m_mounted)
        m_why = std::string("mounting a tmpfs was refused (") + std::strerror(errno) + "): it needs root";
}

// Remounts the volume in place, so files already on it stay readable. The kernel refuses this
// while a file there is open for writing.
bool CSmallVolume::MakeReadOnly() const
{
    return m_mounted &&
           ::mount(nullptr, m_dir.path().toLocal8Bit().constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

CSmallVolume::~CSmallVolume()
{
    // A lazy unmount succeeds even when files on the volume are still open. It runs in the
    // destructor's body, before m_dir is destroyed.
    if (m_mounted)
        ::umount2(m_dir.path().toLocal8Bit().constData(), MNT_DETACH);
}

// False at the first file that cannot be copied, for instance because the volume is too small.
// QFile::copy does not overwrite, so a second call on the same volume fails as well.
bool CSmallVolume::HoldProgramDatabases() const
{
    const QString from = qEnvironmentVariable("ORKA6300_PROGRAM_TEMPLATE") + "/";
    for (const char* name : {"Entity", "System", "Local"})
        if (!QFile::copy(from + name, m_dir.path() + "/" + name))
            return false;
    Base::FileUtil::InitCurExeDirUtf8(Path() + "/");
    return true;
}

// The file keeps the space taken after its descriptor is closed; the destructor's unlink gives it
// back.
CVolumeFiller::CVolumeFiller(const std::string& path) : m_path(path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    static const char block[65536] = {};
    // A short write takes the last bytes, the next one fails: the volume is full.
    while (fd >= 0 && ::write(fd, block, sizeof block) > 0) {
    }
    if (fd >= 0)
        ::close(fd);
}

CVolumeFiller::~CVolumeFiller() { ::unlink(m_path.c_str()); }

void Exec(const std::string& file, const std::string& sql)
{
    Db db(file);
    char* message = nullptr;
    if (sqlite3_exec(db.db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        ADD_FAILURE() << file << ": " << (message ? message : "?") << "\n" << sql;
    }
    // The message was allocated by SQLite and must be freed by it; on success it is null, which
    // sqlite3_free accepts.
    sqlite3_free(message);
}

// Returns the first column of each row as text. A NULL becomes an empty string, so the two look
// the same to the caller.
std::vector<std::string> Column(const std::string& file, const std::string& sql)
{
    Db db(file);
    std::vector<std::string> values;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db.db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << file << ": " << sqlite3_errmsg(db.db) << "\n" << sql;
        return values;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        values.push_back(text ? reinterpret_cast<const char*>(text) : "");
    }
    sqlite3_finalize(stmt);
    return values;
}

// Gives -1 when the query returns no row, which cannot be told from a stored -1. Text that does
// not start with a number makes stoll throw.
std::int64_t Scalar(const std::string& file, const std::string& sql)
{
    const std::vector<std::string> values = Column(file, sql);
    return values.empty() ? -1 : std::stoll(values.front());
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

bool Exists(const std::string& path)
{
    struct stat st;
    // lstat does not follow links, so a symbolic link counts as existing even when its target is
    // gone.
    return ::lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> List(const std::string& dir)
{
    std::vector<std::string> names;
    for (const QString& name : QDir(QString::fromStdString(dir))
                                   .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        names.push_back(name.toStdString());
    // Sorted by bytes, so tests can compare against a fixed list; "B" comes before "a".
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace localdata_test
