/*
 * Offers file helpers: size texts, whole-file writing, paths in the program folder, reading
 * several texts and loading plug-ins. CWholeFile gathers small writes in a memory buffer and hands
 * them to the checked writer in larger blocks. Its order is open(), writes, then Commit(); close()
 * without Commit() gives the content up. The first error sticks until the next open(), so a caller
 * may write on and look only at the result of Commit().
 */
#include "OrkaGUIToolkit/Core/FileUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPluginLoader>
#include <QThread>

#include <cmath>

#include "Base/FileUtil.h"
#include "zut/zut.h"

namespace OrkaGUIToolkit {

QString GetFileSize(unsigned long long bytes, bool roundUp)
{
    if (bytes < 1024ULL)
        return QString::number(bytes) + QStringLiteral(" B");
    static const char* const kUnits[] = {"KB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes) / 1024.0;
    int unit = 0;
    // The unit stops at index 3, the last entry of kUnits, so larger sizes stay in TB. For
    // example, 1536 bytes give 1.50 KB.
    while (value >= 1024.0 && unit < 3) {
        value /= 1024.0;
        ++unit;
    }
    // 1048577 bytes are just over 1 MB: scaled by 100 that is 100.0001, raised to 101 and shown as
    // 1.01 MB; without roundUp it reads 1.00 MB.
    if (roundUp)
        value = std::ceil(value * 100.0) / 100.0;
    return QString::number(value, 'f', 2) + QLatin1Char(' ') + QLatin1String(kUnits[unit]);
}

bool WriteFileWhole(const QString& path, const QByteArray& data, int* error)
{
    const QByteArray file = QFile::encodeName(path);
    if (ZUT_WriteFileWhole(file.constData(), data.constData(), std::size_t(data.size()), ZUT_MODE_OF_FILE) == 0)
        return true;
    if (error != nullptr)
        *error = ZUT_GetLastError();
    return false;
}

struct CWholeFile::Impl
{
    QByteArray path;
    ZUT_WholeFileWriter writer;
    QByteArray buffer;
    int error = 0;

    bool Flush()
    {
        // After an error nothing more is written, yet the buffer is still emptied, so it cannot
        // grow.
        if (error == 0 && !buffer.isEmpty() && writer.Write(buffer.constData(), std::size_t(buffer.size())) != 0)
            error = writer.Error();
        buffer.clear();
        return error == 0;
    }
};

namespace {

// Few calls to the disk for the many small writes of an XML writer.
constexpr int kWholeFileBuffer = 64 * 1024;

} // namespace

CWholeFile::CWholeFile(const QString& path) : m_impl(std::make_unique<Impl>())
{
    m_impl->path = QFile::encodeName(path);
}

// QIODevice's own destructor cannot reach this class's close(), so the part has to be given up
// here.
CWholeFile::~CWholeFile() { close(); }

bool CWholeFile::open(OpenMode mode)
{
    // Write-only: ReadWrite holds the ReadOnly bit and is refused too, as is a second open().
    if ((mode & ReadOnly) != 0 || (mode & WriteOnly) == 0 || isOpen())
        return false;
    m_impl->buffer.clear();
    m_impl->error = 0;
    if (m_impl->writer.Open(m_impl->path.constData(), ZUT_MODE_OF_FILE) != 0) {
        m_impl->error = m_impl->writer.Error();
        return false;
    }
    return QIODevice::open(mode | Unbuffered);
}

void CWholeFile::close()
{
    if (!isOpen())
        return;
    m_impl->writer.Abort();
    m_impl->buffer.clear();
    QIODevice::close();
}

qint64 CWholeFile::writeData(const char* data, qint64 size)
{
    if (m_impl->error != 0)
        return -1;
    m_impl->buffer.append(data, int(size));
    // With writes of 40000 bytes the first stays in the buffer; the second makes 80000, over the
    // limit of 65536, and both go out together.
    if (m_impl->buffer.size() >= kWholeFileBuffer && !m_impl->Flush())
        return -1;
    return size;
}

bool CWholeFile::Commit()
{
    if (!isOpen())
        return false;
    const bool flushed = m_impl->Flush();
    if (flushed && m_impl->writer.Commit() != 0)
        m_impl->error = m_impl->writer.Error();
    // The result is taken before close(), which discards the writer's state but keeps the error
    // for Error().
    const bool committed = flushed && m_impl->error == 0;
    close();
    return committed;
}

int CWholeFile::Error() const { return m_impl->error; }

QString GetTargetPath()
{
    QString path = QString::fromStdString(Base::FileUtil::GetCurExeDirUtf8());
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

QString GetTargetPathFile(const QString& fileName) { return GetTargetPath() + fileName; }

void qSleep(int ms)
{
    // A negative value cast to ulong would become a very long sleep.
    if (ms > 0)
        QThread::msleep(ulong(ms));
}

QString CFile::ReadAll(const QStringList& fileNames, const QString& folder)
{
    const QDir dir(folder);
    QStringList texts;
    for (const QString& name : fileNames) {
        QFile file(dir.filePath(name));
        // An unreadable file adds no line break either, while an empty one that opens still adds
        // its empty entry to the join.
        if (file.open(QIODevice::ReadOnly))
            texts << QString::fromUtf8(file.readAll());
    }
    return texts.join(QLatin1Char('\n'));
}

QObject* CPluginFactory::Load(const QString& name, const QString& folder)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QLatin1String("..")))
        return nullptr;
    const QDir dir(folder);
    for (const QString& file : {QStringLiteral("lib%1.so").arg(name), name + QStringLiteral(".so")}) {
        const QString path = dir.filePath(file);
        if (!QFileInfo(path).isFile())
            continue;
        // The loader's destructor does not unload the library, so the root object outlives this
        // function. If the first file exists but does not load, the second name is still tried.
        QPluginLoader loader(path);
        if (QObject* root = loader.instance())
            return root;
    }
    return nullptr;
}

QObject* CPluginFactory::Load(const QStringList& nameAndFolder)
{
    if (nameAndFolder.size() < 2)
        return nullptr;
    return Load(nameAndFolder.at(0), nameAndFolder.at(1));
}

} // namespace OrkaGUIToolkit
