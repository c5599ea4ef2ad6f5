#include "ui/OrkaApplication/ConfigUpgrade.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "OrkaGUIToolkit/Core/FileUtil.h"
#include "OrkaGUIToolkit/Core/GenericDS.h"
#include "UiDataController/ClientConfigManager.h"
#include "UiDataController/UiDBVersion.h"

namespace Orka6300 {

namespace {

const char kNoBenchmark[] = "Failed to copy benchmark xml, benchmark xml is not existed.";
const char kNoReplace[] = "Failed to replace xml, unable to copy xml.";

UiDataController::CDBVersion VersionOf(const OrkaGUIToolkit::CGenericDS& ds)
{
    return UiDataController::CDBVersion(ds.GetAttribute(ds.GetRoot(), "Version").toStdString());
}

// Copies through a temporary file renamed over the target, so that the
// target is never missing or half written.
bool CopyReplacing(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray data = in.readAll();
    if (in.error() != QFileDevice::NoError || out.write(data) != data.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

bool Exists(const QString& path) { return QFileInfo(path).isFile(); }

bool IsNewer(const QString& candidate, const QString& current)
{
    if (!Exists(candidate) || !Exists(current))
        return false;
    OrkaGUIToolkit::CGenericDS a;
    OrkaGUIToolkit::CGenericDS b;
    if (!a.LoadXML(candidate) || !b.LoadXML(current))
        return false;
    return VersionOf(a) > VersionOf(b);
}

bool KeptByTarget(const QString& name)
{
    using M = UiDataController::CClientConfigManager;
    for (int item : {int(M::StartPicture), int(M::Skin), int(M::LayoutPlugin), int(M::StatusBarPicture)}) {
        if (name == M::GetKeyName(item))
            return true;
    }
    return false;
}

// The source's values into the target; fromWorkingCopy: a target newer than
// the source is refused and the four display items keep the target's values.
bool Merge(const QString& source, const QString& target, bool fromWorkingCopy)
{
    if (!Exists(source))
        return false;
    if (!Exists(target))
        return CopyReplacing(source, target);
    OrkaGUIToolkit::CGenericDS src;
    OrkaGUIToolkit::CGenericDS dst;
    if (!src.LoadXML(source) || !dst.LoadXML(target))
        return false;
    const UiDataController::CDBVersion sourceVersion = VersionOf(src);
    const UiDataController::CDBVersion targetVersion = VersionOf(dst);
    if (fromWorkingCopy) {
        if (targetVersion > sourceVersion)
            return false;
    } else if (targetVersion < sourceVersion) {
        return true;
    }
    const OrkaGUIToolkit::CGenericDS::Node root = dst.GetRoot();
    const int count = dst.GetChildCount(root);
    for (int i = 0; i < count; ++i) {
        const OrkaGUIToolkit::CGenericDS::Node item = dst.GetChild(root, i);
        const QString name = dst.GetName(item);
        if (fromWorkingCopy && KeptByTarget(name))
            continue;
        QString value;
        if (!src.GetValue(src.GetChild(src.GetChild(src.GetRoot(), name), "Value"), value))
            continue;
        OrkaGUIToolkit::CGenericDS::Node valueNode = dst.GetChild(item, "Value");
        if (valueNode == nullptr)
            valueNode = dst.AddChild(item, "Value");
        dst.SetValue(valueNode, value);
    }
    return dst.SaveXML(target);
}

} // namespace

bool UpgradeSetupXml(const SetupXmlFiles& files, QString& error)
{
    // At most two rounds: a restored or merged working copy is checked once more.
    for (int round = 0; round < 2; ++round) {
        if (!Exists(files.current)) {
            if (Exists(files.working)) {
                if (CopyReplacing(files.working, files.current) && QFile::remove(files.working))
                    continue;
                return true;
            }
            if (!CopyReplacing(files.benchmark, files.current)) {
                error = QString::fromLatin1(kNoBenchmark);
                return false;
            }
            return true;
        }
        if (Exists(files.working)) {
            const bool merged = Merge(files.working, files.current, true);
            QFile::remove(files.working);
            if (merged)
                continue;
            return true;
        }
        if (!IsNewer(files.benchmark, files.current))
            return true;
        if (!CopyReplacing(files.benchmark, files.working)) {
            error = QString::fromLatin1(kNoBenchmark);
            return true;
        }
        Merge(files.current, files.working, false);
        if (!CopyReplacing(files.working, files.current)) {
            // The merged working copy stays: the next start restores it.
            error = QString::fromLatin1(kNoReplace);
            return false;
        }
        QFile::remove(files.working);
        return true;
    }
    return true;
}

bool CConfigUpgradeManager::Upgrade(QString& error)
{
    SetupXmlFiles files;
    files.current = OrkaGUIToolkit::GetTargetPathFile("Setup.xml");
    files.working = OrkaGUIToolkit::GetTargetPathFile("maintain/Setup.xml");
    files.benchmark = OrkaGUIToolkit::GetTargetPathFile("maintain/Setup.xml.benchmark");
    return UpgradeSetupXml(files, error);
}

} // namespace Orka6300
