#pragma once

// The plain logic of the resource import page and its group tree: where an
// imported or moved element goes, how each one ended and what the operator is
// told afterwards, the wait for channel pictures that a timer advances, and
// which picture files a refresh may delete.

#include <functional>
#include <map>
#include <utility>
#include <vector>

#include <QList>
#include <QModelIndex>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace DeviceManagement {

// Cameras or alarm inputs.
enum class ImportKind
{
    Camera,
    AlarmInput,
};

// How one element's add or move ended.
struct ElementOutcome
{
    enum Kind
    {
        Done,
        Failed,       // with the last error left by the operation
        NotAvailable, // no channel or alarm-input copy, or no element behind the row
    };

    static ElementOutcome Success() { return ElementOutcome(); }
    static ElementOutcome Failure(int category, int code, const QString& errorText = QString())
    {
        ElementOutcome outcome;
        outcome.kind = Failed;
        outcome.category = category;
        outcome.code = code;
        outcome.errorText = errorText;
        return outcome;
    }
    static ElementOutcome Unavailable()
    {
        ElementOutcome outcome;
        outcome.kind = NotAvailable;
        return outcome;
    }

    Kind kind = Done;
    int category = 0;
    int code = 0;
    // Shown for an error outside category 0 with the element; for one of
    // category 0 (a store that refused) as the reason.
    QString errorText;
};

// What the operator is told: nothing for an empty text; a failure also
// becomes a client event.
struct ImportNotice
{
    QString text;
    bool failure = false;
};

// One import of a list of channels or alarm inputs into a group. The total
// limit and the group limit stop it: that element and all later ones are
// listed. An element already in the group is counted, not listed. Any other
// failure, one outside the entity model's codes and a row without a copy are
// listed with their reason; the text of a failure of the entity model's
// (a store that refused) becomes the reason when no limit gave one.
class CImportRun
{
public:
    // insertPosition -1 appends.
    CImportRun(ImportKind kind, int insertPosition);

    // Where the next element goes: -1, or the insert position plus the
    // elements imported so far.
    int NextPosition() const;
    // After the total or the group limit: the rest is only listed.
    bool IsStopped() const { return m_stopped; }
    // name: the device's and the element's display text.
    void Record(const QString& deviceName, const QString& elementName, const ElementOutcome& outcome);
    // A row after a stop.
    void ListUntried(const QString& deviceName, const QString& elementName);

    int Imported() const { return m_imported; }
    int Existing() const { return m_existing; }
    const QString& Reason() const { return m_reason; }
    const QStringList& FailedList() const { return m_failed; }
    // listLength: rows in the list; wholeDevice: a device imported whole.
    ImportNotice Notice(int listLength, bool wholeDevice) const;

private:
    const ImportKind m_kind;
    const int m_insertPosition;
    int m_imported = 0;
    int m_existing = 0;
    bool m_stopped = false;
    QString m_reason;
    QStringList m_failed;
};

// One move of selected elements into a group (or within it): every element
// is tried; limits set the reason and list it, one already in the target is
// counted.
class CMoveRun
{
public:
    explicit CMoveRun(ImportKind kind);
    void Record(const QString& elementName, const ElementOutcome& outcome);
    int Existing() const { return m_existing; }
    const QStringList& FailedList() const { return m_failed; }
    // selectedCount: the selected rows; empty text: nothing to tell.
    ImportNotice Notice(int selectedCount) const;

private:
    const ImportKind m_kind;
    int m_existing = 0;
    QString m_reason;
    QStringList m_failed;
};

// The position an item takes when moved before the reference item in a list
// of IDs (-1 or an unknown reference: to the end), counted in the list as it
// is before the move; -1 when the moved item is not in the list.
int MovePosition(const std::vector<int>& order, int moved, int reference);

// The group an import goes to: the group tree's current row, or its group
// for an element row (inserting after that element).
struct ImportTarget
{
    bool accepted = false;
    QString notice; // why not
    int groupID = -1;
    int position = -1;
};
// current: the group tree's current index; selected: its selected rows.
// Group rows carry their ID under role 442.
ImportTarget ChooseImportTarget(const QModelIndex& current, const QModelIndexList& selected);

// The awaited channel pictures of the devices of the picture view, keyed by
// (item kind, device ID), and the step count shown on waiting pictures.
class CPictureWait
{
public:
    using Key = std::pair<unsigned, unsigned>;

    // One channel row at a timer step.
    struct Slot
    {
        bool hasLabel = false;
        QString labelPath; // the label's picture now
        bool rowValid = false;
        QVariant picture; // role 496: invalid while awaited
    };
    // What a step does to a label.
    struct LabelAction
    {
        enum Kind
        {
            Keep,
            Show, // the picture at path, waiting display ended
            Wait, // waiting display with the tick
        };
        Kind kind = Keep;
        QString path;
        int tick = 0;
    };
    struct Step
    {
        QList<LabelAction> labels; // one per slot with a label
        QStringList paths;
        bool complete = false; // every channel row has its path: replace the group
    };

    void Await(const Key& key, const QList<unsigned>& channelIDs);
    // Channels inserted into a device that is awaited.
    void AddInserted(const Key& key, const QList<unsigned>& channelIDs);
    // Channels removed: the first occurrence of each.
    void RemoveChannels(const Key& key, const QList<unsigned>& channelIDs);
    void Drop(const Key& key);
    bool IsAwaited(const Key& key) const { return m_pending.count(key) != 0; }
    bool IsEmpty() const { return m_pending.empty(); }
    QList<Key> Keys() const;
    QList<unsigned> Channels(const Key& key) const;
    int Tick() const { return m_tick; }

    // One timer step for one device; placeholder stands for a missing file.
    Step Advance(const QList<Slot>& cells, const QString& placeholder,
                 const std::function<bool(const QString&)>& exists);
    // After a pass: the tick drops to 0 when nothing is awaited; true then
    // (the timer stops).
    bool FinishPass();

private:
    std::map<Key, QList<unsigned>> m_pending;
    int m_tick = 0;
};

// Deletes the picture file a refresh replaces: only a regular file (not a
// link) whose real path lies inside the picture folder. False when nothing
// was deleted.
bool DeletePictureInFolder(const QString& path, const QString& folder);

} // namespace DeviceManagement
