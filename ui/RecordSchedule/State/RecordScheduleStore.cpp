/*
 * Passes the operator's intents into one shared state and emits SignalChanged after an accepted
 * change; Apply alone stays silent. The block rules themselves lie in the free functions of
 * RecordScheduleState, and ChooseHdd depends on the CVR flag that ChooseStorageServer sets.
 */
#include "ui/RecordSchedule/State/RecordScheduleStore.h"

CRecordScheduleStore::CRecordScheduleStore(QObject* parent) : QObject(parent) {}

void CRecordScheduleStore::ChooseTemplate(int list, int index)
{
    int* target = list == 0 ? &m_state.recordTemplateIndex
                            : (list == 1 ? &m_state.snapshotTemplateIndex : &m_state.nvrTemplateIndex);
    *target = index;
    emit SignalChanged();
}

void CRecordScheduleStore::SetCopyTargets(const CopyItemFlags& items, const std::vector<int>& cameraIDs)
{
    m_state.copyItems = items;
    m_state.copyTargetIDs = cameraIDs;
    m_state.copyWithoutTarget = cameraIDs.empty();
    emit SignalChanged();
}

void CRecordScheduleStore::ChooseStorageServer(int storageServerID, int loginID, bool cvr)
{
    m_state.storageServerID = storageServerID;
    m_state.ssLoginID = loginID;
    m_state.cvr = cvr;
    emit SignalChanged();
}

void CRecordScheduleStore::ChooseHdd(int hdd)
{
    // Without a CVR or a channel of at least 1 there is no status entry to write, so the call
    // changes nothing and emits no signal.
    if (!m_state.cvr || m_state.nvrChannel < 1)
        return;
    m_state.hddChoice = hdd;
    ChannelTable::SetCvrChannelHdd(m_state.working.cvr, m_state.nvrChannel, hdd);
    emit SignalChanged();
}

void CRecordScheduleStore::Apply(const TemplateChoice& choice) { ApplyTemplatesToParameters(m_state, choice); }

void CRecordScheduleStore::Commit()
{
    CommitBlocks(m_state);
    // CommitBlocks leaves this ID alone; IsModified would otherwise still see a server change.
    m_state.oldStorageServerID = m_state.storageServerID;
    emit SignalChanged();
}

void CRecordScheduleStore::Revert()
{
    RevertBlocks(m_state);
    emit SignalChanged();
}
