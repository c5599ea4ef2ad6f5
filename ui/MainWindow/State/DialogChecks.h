#pragma once

// What the shared dialogs decide when the operator confirms, as plain functions.

#include <array>

#include <QString>

namespace MainWindowCommon {

// One kind of settings of the copy dialog.
struct CopyKind
{
    bool visible = false;
    bool checked = false;
};

// Confirming copies when no kind is offered or at least one offered kind is
// chosen; otherwise the operator is asked to choose.
bool CanCopy(const std::array<CopyKind, 3>& kinds);

// How many kinds the copy dialog shows for that many texts (at most three);
// -1 for none: the kinds stay as they are.
int ShownCopyKinds(int texts);

enum class NameCheck
{
    Empty,     // keeps the dialog open with a hint
    Unchanged, // closes it as rejected: nothing to do
    Accepted,
};

// The name typed (trimmed) against the name the dialog started with.
NameCheck CheckName(const QString& typed, const QString& initial);

// Return, Enter and Select confirm a dialog like its OK button.
bool IsConfirmKey(int key);

// A backup path is taken when it is not empty; its folder and extension are
// for the backup to judge.
bool IsBackupPathGiven(const QString& path);

// A backup path must name a file: not a folder there, nor a path ending in a
// separator, "." or ".." (a hidden ".xml" would be written in the folder).
bool BackupPathNamesAFile(const QString& path);

} // namespace MainWindowCommon
