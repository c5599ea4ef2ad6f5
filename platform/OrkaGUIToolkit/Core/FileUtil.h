#pragma once

// The program folder and small file helpers.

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
// MB, GB or TB of 1024 with two decimals ("1.50 MB").
QString GetFileSize(unsigned long long bytes);

// Blocks the calling thread; no events are processed.
void qSleep(int ms);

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
