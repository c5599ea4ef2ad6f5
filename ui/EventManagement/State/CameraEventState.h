#pragma once

// The state of a camera event page: the camera shown, the login in use, the
// device-wide blocks of that login, the event part, holiday block and client
// linkage record each as edited and as loaded, what the device could not be
// read for, the pending copy choice, and the failures of the last save keyed
// by element (default camera names repeat across devices).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "ui/EventManagement/State/EventBlocks.h"
#include "ui/EventManagement/State/EventHelpers.h"

// The elements a save could not write: their IDs, and their names and the
// device's cause (its answer to the refused write, when it gave one) for the
// notice.
class EventFailures
{
public:
    void Clear();
    // Adds the element once; a second failure of it keeps the first place,
    // and gives it the cause when it had none.
    void Add(int elementID, const QString& name, const QString& cause = QString());
    bool Contains(int elementID) const { return m_ids.contains(elementID); }
    bool IsEmpty() const { return m_ids.isEmpty(); }
    QStringList Names() const { return m_names; }
    QList<int> IDs() const { return m_ids; }
    // One line a failed element: its name, and ": " and the cause when there is one.
    QStringList Lines() const;

private:
    QList<int> m_ids;
    QStringList m_names;
    QStringList m_causes;
};

struct CameraEventState
{
    int cameraID = -1; // the camera shown, -1 none
    int channel = -1;
    QString cameraName;
    int deviceLoginID = -1; // the login whose device-wide blocks are held
    // false: the device did not give them; the output and record rows are
    // then unknown, never collected, and the blocks are asked for again.
    bool deviceRead = false;

    EventBlocks::DeviceBlocks device;
    QByteArray part;
    QByteArray loadedPart;
    bool partRead = false; // false: the part was not read and is never written
    QByteArray holiday;
    QByteArray loadedHoliday;
    bool holidayRead = false;
    // The last save's device writes of the shown element the device took.
    bool partTaken = false;
    bool holidayTaken = false;
    QByteArray linkage;
    QByteArray loadedLinkage;

    bool supportHoliday = false;
    int segmentsPerDay = EventBlocks::kSegmentsPerDay;
    bool capability = true; // the page's own capability (the PIR alarm)
    int templateIndex = -1;

    QList<int> copyTargetIDs;
    EventCopyItems copyItems;
    EventFailures failures;
};

// Zeroed blocks of the part's size (and the holiday block's), a fresh linkage
// record, all of them unread.
void ResetBlocks(CameraEventState& state, const EventBlocks::EventPartLayout& layout);
// Edited and loaded differ anywhere, or copy targets wait.
bool IsModified(const CameraEventState& state);
// After a load or a save of the shown camera: the edited state becomes the loaded one.
void CommitLoaded(CameraEventState& state);
// The loaded state back over the edits; the copy choice dropped.
void RestoreLoaded(CameraEventState& state);
// After a save of the shown element that took in part: what the device took
// (state.partTaken, state.holidayTaken) and the linkage when it stands
// become the loaded state, and the page shows the loaded state, as the next
// start reads it.
void CommitStanding(CameraEventState& state, bool linkageStands);
// Any device item (enable, arm schedule, arm regions, sensitivity) chosen.
bool CopiesDeviceItems(const EventCopyItems& items);
bool CopiesClientItems(const EventCopyItems& items);
// Segments a day the editor may hold: the capability's limit when its
// element is there and gives one, never more than a day holds.
int SegmentsPerDay(bool elementPresent, int alarmTime);
