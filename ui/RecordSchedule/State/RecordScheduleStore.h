#pragma once

// The record schedule page's one state value and the operator's intents on
// it, so that "modified", saving (commit) and dropping edits (revert) live in
// one place. The device work of a load or a save runs on the page's worker
// over State() while the wait dialog keeps the operator out.

#include <QObject>

#include "ui/RecordSchedule/State/RecordScheduleState.h"

class CRecordScheduleStore : public QObject
{
    Q_OBJECT

public:
    explicit CRecordScheduleStore(QObject* parent = nullptr);

    RecordScheduleState& State() { return m_state; }
    const RecordScheduleState& State() const { return m_state; }

    // A template index chosen in one of the three lists (0 encoder record,
    // 1 snapshot, 2 storage server record).
    void ChooseTemplate(int list, int index);
    // The cameras and items of an accepted "Copy to...".
    void SetCopyTargets(const CopyItemFlags& items, const std::vector<int>& cameraIDs);
    // The storage server chosen, with its login and whether it is a CVR.
    void ChooseStorageServer(int storageServerID, int loginID, bool cvr);
    // The HDD of a CVR (-1 "not set") into the camera's status entry.
    void ChooseHdd(int hdd);
    // The page's choices written into the working blocks.
    void Apply(const TemplateChoice& choice);
    bool IsModified() const { return ::IsModified(m_state); }
    // After a read or a successful save: what the device holds now.
    void Commit();
    // Edits dropped: the blocks as read, no copy targets, the old server.
    void Revert();

signals:
    void SignalChanged();

private:
    RecordScheduleState m_state;
};
