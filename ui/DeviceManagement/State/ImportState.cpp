/*
 * Turns the outcomes of importing or moving cameras and alarm inputs into one notice, works out
 * where they go, and tracks pictures still awaited. A run object is fed one outcome per element
 * through Record and asked for its Notice at the end; CImportRun also supplies each insert
 * position from its count of successes. CPictureWait keeps channel IDs per key plus a tick shared
 * by all waiting labels, which FinishPass resets once no key is left.
 */
#include "ImportState.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace DeviceManagement {

namespace {

// The entity model's codes of a kind: total limit, already in the group, group limit.
struct KindCodes
{
    int totalFull;
    int exists;
    int groupFull;
};

// These codes are compared only for failures of category 0; both Record methods test the category
// first.
KindCodes CodesOf(ImportKind kind)
{
    return kind == ImportKind::Camera ? KindCodes{201, 204, 212} : KindCodes{202, 205, 213};
}

QString PageText(const char* text) { return QCoreApplication::translate("CImportResource", text); }
QString TreeText(const char* text) { return QCoreApplication::translate("CImportGroupWidget", text); }

// The translator is passed in because the import run and the move run look up the same sentences
// in different translation contexts.
QString TotalFullReason(ImportKind kind, QString (*tr)(const char*))
{
    return kind == ImportKind::Camera ? tr("Already has maximum cameras.") : tr("Already has maximum alarm inputs.");
}

QString GroupFullReason(ImportKind kind, QString (*tr)(const char*))
{
    return kind == ImportKind::Camera ? tr("This group has maximum cameras.")
                                      : tr("This group has maximum alarm inputs.");
}

// A listed entry for a failure the entity model's codes do not explain.
QString WithCause(const QString& name, const ElementOutcome& outcome, QString (*tr)(const char*))
{
    const QString cause = outcome.kind == ElementOutcome::NotAvailable ? tr("not available") : outcome.errorText;
    return cause.isEmpty() ? name : name + ": " + cause;
}

// The failure text, a blank, the reason, a blank, "Failed list:", then one name a line.
QString FailureText(const QString& head, const QString& reason, const QStringList& names, QString (*tr)(const char*))
{
    QString text = head + " " + reason + " " + tr("Failed list:") + "\n";
    for (const QString& name : names)
        text += name + "\n";
    return text;
}

} // namespace

// Import

CImportRun::CImportRun(ImportKind kind, int insertPosition) : m_kind(kind), m_insertPosition(insertPosition) {}

// Only successes advance the position, so skipped elements leave no gaps: starting at 3, after two
// imports and one duplicate the next goes to 5. A start of -1 is handed on unchanged.
int CImportRun::NextPosition() const { return m_insertPosition == -1 ? -1 : m_insertPosition + m_imported; }

void CImportRun::Record(const QString& deviceName, const QString& elementName, const ElementOutcome& outcome)
{
    const QString name = deviceName + " " + elementName;
    // Once a limit was hit, later elements are listed as failed without looking at their outcome.
    if (m_stopped) {
        m_failed << name;
        return;
    }
    if (outcome.kind == ElementOutcome::Done) {
        ++m_imported;
        return;
    }
    if (outcome.kind == ElementOutcome::Failed && outcome.category == 0) {
        const KindCodes codes = CodesOf(m_kind);
        // A duplicate is counted, not listed as failed; Notice needs the count.
        if (outcome.code == codes.exists) {
            ++m_existing;
            return;
        }
        if (outcome.code == codes.totalFull || outcome.code == codes.groupFull) {
            // A limit replaces any reason kept so far, while an ordinary error below is kept only
            // if it is the first.
            m_reason =
                outcome.code == codes.totalFull ? TotalFullReason(m_kind, PageText) : GroupFullReason(m_kind, PageText);
            m_stopped = true;
        } else if (m_reason.isEmpty()) {
            m_reason = outcome.errorText;
        }
        m_failed << name;
        return;
    }
    // Such a failure carries its cause in its own entry and leaves the shared reason alone.
    m_failed << WithCause(name, outcome, PageText);
}

void CImportRun::ListUntried(const QString& deviceName, const QString& elementName)
{
    // One entry here is enough to make Notice report a failure, even if everything tried went in.
    m_failed << deviceName + " " + elementName;
}

ImportNotice CImportRun::Notice(int listLength, bool wholeDevice) const
{
    ImportNotice notice;
    if (!m_failed.isEmpty()) {
        notice.failure = true;
        notice.text = FailureText(PageText("Import failed!"), m_reason, m_failed, PageText);
        return notice;
    }
    // The duplicate text needs every listed element to be a duplicate: 3 of 3 gives it, 2 of 3
    // counts as success.
    if (m_existing != listLength) {
        notice.text = PageText("Import succeed!");
    } else if (m_kind == ImportKind::Camera) {
        notice.text = wholeDevice ? PageText("All channel(s) of this device are already existed in the group.")
                                  : PageText("The selected channel(s) are already existed in the group.");
    } else {
        notice.text = wholeDevice ? PageText("All alarm input(s) of this device are already existed in the group.")
                                  : PageText("The selected alarm input(s) are already existed in the group.");
    }
    return notice;
}

// Move

CMoveRun::CMoveRun(ImportKind kind) : m_kind(kind) {}

// Unlike the import, a limit doesn't end the run: each later outcome is still judged, and a later
// limit replaces the reason of an earlier one.
void CMoveRun::Record(const QString& elementName, const ElementOutcome& outcome)
{
    if (outcome.kind == ElementOutcome::Done)
        return;
    if (outcome.kind == ElementOutcome::Failed && outcome.category == 0) {
        const KindCodes codes = CodesOf(m_kind);
        if (outcome.code == codes.exists) {
            ++m_existing;
            return;
        }
        if (outcome.code == codes.totalFull)
            m_reason = TotalFullReason(m_kind, TreeText);
        else if (outcome.code == codes.groupFull)
            m_reason = GroupFullReason(m_kind, TreeText);
        else if (m_reason.isEmpty())
            m_reason = outcome.errorText;
        m_failed << elementName;
        return;
    }
    m_failed << WithCause(elementName, outcome, TreeText);
}

// The text stays empty when nothing failed and at least one element was not a duplicate. The test
// for a positive count keeps an empty selection, where 0 equals 0, from being reported as
// duplicates.
ImportNotice CMoveRun::Notice(int selectedCount) const
{
    ImportNotice notice;
    if (!m_failed.isEmpty())
        notice.text = FailureText(TreeText("Operating failed!"), m_reason, m_failed, TreeText);
    else if (m_existing == selectedCount && selectedCount > 0)
        notice.text = m_kind == ImportKind::Camera ? TreeText("Camera already exists.")
                                                   : TreeText("Alarm input has already existed.");
    return notice;
}

// Gives the index at which the moved ID stands before the reference once it has been taken out of
// the order. In 10, 20, 30, 40, moving 10 before 30 gives 1, since its removal shifts 30 down;
// moving 40 before 20 also gives 1. A reference of -1, or one not in the order, means the end,
// here 3 for 10. An unknown moved ID gives -1.
int MovePosition(const std::vector<int>& order, int moved, int reference)
{
    const auto from = std::find(order.begin(), order.end(), moved);
    if (from == order.end())
        return -1;
    const auto to = reference == -1 ? order.end() : std::find(order.begin(), order.end(), reference);
    const int f = static_cast<int>(from - order.begin());
    const int r = static_cast<int>(to - order.begin());
    return f < r ? r - 1 : r;
}

ImportTarget ChooseImportTarget(const QModelIndex& current, const QModelIndexList& selected)
{
    ImportTarget target;
    if (!current.isValid()) {
        target.notice = QObject::tr("Please select a group.");
        return target;
    }
    // Several rows are refused only if the first selected one is top-level; with several children
    // the current one decides.
    if (selected.size() > 1 && !selected.first().parent().isValid()) {
        target.notice = QObject::tr("Please select a single group.");
        return target;
    }
    // A row with a parent is an element of a group, and a top-level row is the group itself.
    const QModelIndex group = current.parent().isValid() ? current.parent() : current;
    target.accepted = true;
    target.groupID = group.data(442).isValid() ? static_cast<int>(group.data(442).toUInt()) : -1;
    // Inserts right after the current element, so row 2 gives 3; a chosen group gives -1.
    target.position = current.parent().isValid() ? current.row() + 1 : -1;
    return target;
}

// Picture wait

void CPictureWait::Await(const Key& key, const QList<unsigned>& channelIDs)
{
    // An empty list must not create the key, since any key present keeps FinishPass from
    // succeeding.
    if (!channelIDs.isEmpty())
        m_pending[key].append(channelIDs);
}

void CPictureWait::AddInserted(const Key& key, const QList<unsigned>& channelIDs)
{
    // Extends only a key already awaited; it never starts a wait.
    auto it = m_pending.find(key);
    if (it != m_pending.end())
        it->second.append(channelIDs);
}

void CPictureWait::RemoveChannels(const Key& key, const QList<unsigned>& channelIDs)
{
    auto it = m_pending.find(key);
    if (it == m_pending.end())
        return;
    // The key stays even when its last channel goes, so it still counts as pending until Drop.
    for (unsigned id : channelIDs)
        it->second.removeOne(id);
}

void CPictureWait::Drop(const Key& key) { m_pending.erase(key); }

QList<CPictureWait::Key> CPictureWait::Keys() const
{
    QList<Key> keys;
    for (const auto& entry : m_pending)
        keys << entry.first;
    return keys;
}

QList<unsigned> CPictureWait::Channels(const Key& key) const
{
    auto it = m_pending.find(key);
    return it == m_pending.end() ? QList<unsigned>() : it->second;
}

// Goes through the cells once and collects their paths. Step's labels hold one action per cell
// that has a label, in cell order, so their indexes differ from those of the cells when some have
// none.
CPictureWait::Step CPictureWait::Advance(const QList<Slot>& cells, const QString& placeholder,
                                         const std::function<bool(const QString&)>& exists)
{
    // A picture whose file is missing is replaced by the placeholder, which then counts as a path.
    auto shown = [&](const QVariant& picture) {
        const QString path = picture.toString();
        return path.isEmpty() || !exists(path) ? placeholder : path;
    };
    Step step;
    for (const Slot& slot : cells) {
        LabelAction action;
        if (slot.hasLabel) {
            if (!slot.labelPath.isEmpty() && exists(slot.labelPath)) {
                step.paths << slot.labelPath;
            } else if (slot.rowValid && slot.picture.isValid()) {
                action.kind = LabelAction::Show;
                action.path = shown(slot.picture);
                step.paths << action.path;
            } else if (slot.rowValid) {
                action.kind = LabelAction::Wait;
                // The tick runs on across labels and calls: after a reset, two waiting labels get
                // 1 and 2.
                action.tick = ++m_tick;
            }
            step.labels << action;
        } else if (slot.rowValid && slot.picture.isValid()) {
            step.paths << shown(slot.picture);
        }
    }
    // Each cell adds at most one path, so equal sizes mean none is still waiting or without a
    // valid row; 3 paths for 4 cells is incomplete.
    step.complete = step.paths.size() == cells.size();
    return step;
}

bool CPictureWait::FinishPass()
{
    if (!m_pending.empty())
        return false;
    m_tick = 0;
    return true;
}

bool DeletePictureInFolder(const QString& path, const QString& folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    const QFileInfo file(path);
    // Tested before the path is resolved, because the canonical path would name the link's target
    // instead.
    if (file.isSymLink() || !file.isFile())
        return false;
    // Both paths are resolved, so links and ".." parts can't make an outside file look inside; a
    // path that doesn't exist resolves to an empty string.
    const QString root = QFileInfo(folder).canonicalFilePath();
    const QString real = file.canonicalFilePath();
    // The added slash ends the folder name: without it, a file in "/pics2" would pass for one in
    // "/pics".
    if (root.isEmpty() || real.isEmpty() || !real.startsWith(QDir(root).absolutePath() + "/"))
        return false;
    return QFile::remove(real);
}

} // namespace DeviceManagement
