#pragma once

// The program folder and small file helpers.

#include <memory>

#include <QIODevice>
#include <QString>
#include <QStringList>

class QObject;

namespace OrkaGUIToolkit {

// The program folder (Base::FileUtil::GetCurExeDirUtf8: ORKA6300_HOME,
// --data-dir or the executable's folder), ending in "/".
QString GetTargetPath();
// The file name joined to the program folder.
QString GetTargetPathFile(const QString& fileName);

// A file size as the lists show it: bytes below 1 KB ("512 B"), else KB,
// MB, GB or TB of 1024 with two decimals ("1.50 MB"); with roundUp the last
// decimal is rounded up, so a size beyond a bound never reads as the bound.
QString GetFileSize(unsigned long long bytes, bool roundUp = false);

// Blocks the calling thread; no events are processed.
void qSleep(int ms);

// Writes data to path whole or not at all, through the file layer's checked
// writer: every write, the flush to the disk and the rename are checked, and
// the file at path is replaced only by the whole new one (it keeps its mode;
// a new file gets 0666 less the umask). False on failure, with the errno in
// *error; the earlier file stays as it was.
bool WriteFileWhole(const QString& path, const QByteArray& data, int* error = nullptr);

// The same for content written in pieces (an XML writer on it): open() makes
// a part of its own beside path, the writes fill it (buffered), and only
// Commit() puts it at path. Closed or destroyed without a Commit, the part
// goes and path stays as it was. A path that names a folder fails to open.
class CWholeFile : public QIODevice
{
public:
    explicit CWholeFile(const QString& path);
    ~CWholeFile() override;
    bool open(OpenMode mode) override;
    void close() override;
    bool isSequential() const override { return true; }
    // Writes what is buffered, flushes, renames; false on any failure since open().
    bool Commit();
    // The errno of the first failure (0: none).
    int Error() const;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

class CFile
{
public:
    // The texts (UTF-8) of the named files in the folder, joined in list order
    // with a line break between them; a file that cannot be read adds nothing.
    static QString ReadAll(const QStringList& fileNames, const QString& folder);
};

class CPluginFactory
{
public:
    // Loads the Qt plug-in "name" from the folder ("libNAME.so" or "NAME.so")
    // and returns its root object, or null. A name that is empty or holds a
    // path separator or ".." is refused.
    static QObject* Load(const QString& name, const QString& folder);
    // The list form: the name, then the folder.
    static QObject* Load(const QStringList& nameAndFolder);
};

} // namespace OrkaGUIToolkit
