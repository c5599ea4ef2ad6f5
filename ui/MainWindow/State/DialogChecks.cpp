/*
 * Answers the dialogs' confirm questions from plain values; only the folder test looks at the
 * disk.
 */
#include "ui/MainWindow/State/DialogChecks.h"

#include <QFileInfo>

namespace MainWindowCommon {

bool CanCopy(const std::array<CopyKind, 3>& kinds)
{
    bool shown = false;
    for (const CopyKind& kind : kinds) {
        if (kind.visible && kind.checked)
            return true;
        shown = shown || kind.visible;
    }
    return !shown;
}

int ShownCopyKinds(int texts) { return texts <= 0 ? -1 : (texts > 3 ? 3 : texts); }

NameCheck CheckName(const QString& typed, const QString& initial)
{
    // Only the typed text is trimmed, so " Cam " against an initial "Cam" is unchanged.
    const QString name = typed.trimmed();
    if (name.isEmpty())
        return NameCheck::Empty;
    return name == initial ? NameCheck::Unchanged : NameCheck::Accepted;
}

bool IsConfirmKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select; }

bool IsBackupPathGiven(const QString& path) { return !path.isEmpty(); }

bool BackupPathNamesAFile(const QString& path)
{
    // Without a slash lastIndexOf gives -1, so the name starts at 0 and is the whole path.
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // A path that does not exist yet is no folder and passes.
    return !QFileInfo(path).isDir();
}

} // namespace MainWindowCommon
