#include "OrkaGUIToolkit/Core/FileUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPluginLoader>
#include <QThread>

#include "Base/FileUtil.h"

namespace OrkaGUIToolkit {

QString GetFileSize(unsigned long long bytes)
{
    if (bytes < 1024ULL)
        return QString::number(bytes) + QStringLiteral(" B");
    static const char* const kUnits[] = {"KB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes) / 1024.0;
    int unit = 0;
    while (value >= 1024.0 && unit < 3) {
        value /= 1024.0;
        ++unit;
    }
    return QString::number(value, 'f', 2) + QLatin1Char(' ') + QLatin1String(kUnits[unit]);
}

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
    if (ms > 0)
        QThread::msleep(ulong(ms));
}

QString CFile::ReadAll(const QStringList& fileNames, const QString& folder)
{
    const QDir dir(folder);
    QStringList texts;
    for (const QString& name : fileNames) {
        QFile file(dir.filePath(name));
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
