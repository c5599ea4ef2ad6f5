#include "ui/OrkaApplication/ConfigUpgrade.h"

#include <cerrno>
#include <cstring>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include "OrkaGUIToolkit/Core/FileUtil.h"
#include "OrkaGUIToolkit/Core/GenericDS.h"
#include "UiDataController/ClientConfigManager.h"
#include "UiDataController/StorageProblem.h"
#include "UiDataController/UiDBVersion.h"

namespace Orka6300 {

namespace {

const char kNoBenchmark[] = "Failed to copy benchmark xml, benchmark xml is not existed.";
const char kNoReplace[] = "Failed to replace xml, unable to copy xml.";

UiDataController::CDBVersion VersionOf(const OrkaGUIToolkit::CGenericDS& ds)
{
    return UiDataController::CDBVersion(ds.GetAttribute(ds.GetRoot(), "Version").toStdString());
}

// A file of the upgrade that could not be written: which, why and what to do.
QString FailedWriteText(const QString& file, int error)
{
    return UiDataController::StorageFailureText(
        QCoreApplication::translate("CConfigUpgradeManager", "The client configuration could not be written:"),
        QFile::encodeName(file).toStdString(),
        orka6300::StoreFailure{0, error, std::strerror(error != 0 ? error : EIO)},
        QCoreApplication::translate("CConfigUpgradeManager", "start the program again"));
}

enum class Outcome
{
    Done,
    NotDone,     // nothing to read, or refused: nothing was written
    WriteFailed, // the target could not be written and is as it was
};

// Copies whole or not at all, so that the target is never missing or half
// written; error gets the errno of a failed write.
Outcome CopyReplacing(const QString& source, const QString& target, int& error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return Outcome::NotDone;
    const QByteArray data = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return Outcome::NotDone;
    return OrkaGUIToolkit::WriteFileWhole(target, data, &error) ? Outcome::Done : Outcome::WriteFailed;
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
Outcome Merge(const QString& source, const QString& target, bool fromWorkingCopy, int& error)
{
    if (!Exists(source))
        return Outcome::NotDone;
    if (!Exists(target))
        return CopyReplacing(source, target, error);
    OrkaGUIToolkit::CGenericDS src;
    OrkaGUIToolkit::CGenericDS dst;
    if (!src.LoadXML(source) || !dst.LoadXML(target))
        return Outcome::NotDone;
    const UiDataController::CDBVersion sourceVersion = VersionOf(src);
    const UiDataController::CDBVersion targetVersion = VersionOf(dst);
    if (fromWorkingCopy) {
        if (targetVersion > sourceVersion)
            return Outcome::NotDone;
    } else if (targetVersion < sourceVersion) {
        return Outcome::Done;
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
    return dst.SaveXML(target, &error) ? Outcome::Done : Outcome::WriteFailed;
}

} // namespace

bool UpgradeSetupXml(const SetupXmlFiles& files, QString& error, bool* writeFailed)
{
    int written = 0;
    // A failed write is named with its cause.
    const auto WriteFailureText = [&](const QString& file, int code) {
        if (writeFailed != nullptr)
            *writeFailed = true;
        return FailedWriteText(file, code);
    };
    // At most two rounds: a restored or merged working copy is checked once more.
    for (int round = 0; round < 2; ++round) {
        if (!Exists(files.current)) {
            if (Exists(files.working)) {
                const Outcome restored = CopyReplacing(files.working, files.current, written);
                if (restored == Outcome::Done && QFile::remove(files.working))
                    continue;
                // The working copy stays for the next start.
                if (restored == Outcome::WriteFailed) {
                    error = WriteFailureText(files.current, written);
                    return false;
                }
                return true;
            }
            const Outcome made = CopyReplacing(files.benchmark, files.current, written);
            if (made == Outcome::WriteFailed) {
                error = WriteFailureText(files.current, written);
                return false;
            }
            if (made != Outcome::Done) {
                error = QString::fromLatin1(kNoBenchmark);
                return false;
            }
            return true;
        }
        if (Exists(files.working)) {
            const Outcome merged = Merge(files.working, files.current, true, written);
            // Kept for the next start when the current file could not take it.
            if (merged == Outcome::WriteFailed) {
                error = WriteFailureText(files.current, written);
                return true;
            }
            QFile::remove(files.working);
            if (merged == Outcome::Done)
                continue;
            return true;
        }
        if (!IsNewer(files.benchmark, files.current))
            return true;
        const Outcome copied = CopyReplacing(files.benchmark, files.working, written);
        if (copied != Outcome::Done) {
            error = copied == Outcome::WriteFailed ? WriteFailureText(files.working, written)
                                                   : QString::fromLatin1(kNoBenchmark);
            return true;
        }
        // A working copy without the operator's values must never replace theirs.
        if (Merge(files.current, files.working, false, written) == Outcome::WriteFailed) {
            QFile::remove(files.working);
            error = WriteFailureText(files.working, written);
            return true;
        }
        const Outcome replaced = CopyReplacing(files.working, files.current, written);
        if (replaced != Outcome::Done) {
            // The merged working copy stays: the next start restores it.
            error = replaced == Outcome::WriteFailed ? WriteFailureText(files.current, written)
                                                     : QString::fromLatin1(kNoReplace);
            return false;
        }
        QFile::remove(files.working);
        return true;
    }
    return true;
}

bool CConfigUpgradeManager::Upgrade(QString& error, bool* writeFailed)
{
    SetupXmlFiles files;
    files.current = OrkaGUIToolkit::GetTargetPathFile("Setup.xml");
    files.working = OrkaGUIToolkit::GetTargetPathFile("maintain/Setup.xml");
    files.benchmark = OrkaGUIToolkit::GetTargetPathFile("maintain/Setup.xml.benchmark");
    return UpgradeSetupXml(files, error, writeFailed);
}

} // namespace Orka6300
