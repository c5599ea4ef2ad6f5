#include "ui/EventManagement/State/CameraEventState.h"

void EventFailures::Clear()
{
    m_ids.clear();
    m_names.clear();
}

void EventFailures::Add(int elementID, const QString& name)
{
    if (m_ids.contains(elementID))
        return;
    m_ids.append(elementID);
    m_names.append(name);
}

void EventFailures::AddFirst(int elementID, const QString& name)
{
    if (m_ids.contains(elementID))
        return;
    m_ids.prepend(elementID);
    m_names.prepend(name);
}

void ResetBlocks(CameraEventState& state, const EventBlocks::EventPartLayout& layout)
{
    state.part = QByteArray(layout.size, '\0');
    state.loadedPart = state.part;
    state.partRead = false;
    state.holiday = QByteArray(EventBlocks::kHolidayBlockSize, '\0');
    state.loadedHoliday = state.holiday;
    state.holidayRead = false;
    state.linkage = EventBlocks::FreshClientLinkage();
    state.loadedLinkage = state.linkage;
}

bool IsModified(const CameraEventState& state)
{
    return state.part != state.loadedPart || !state.copyTargetIDs.isEmpty() || state.holiday != state.loadedHoliday ||
           state.linkage != state.loadedLinkage;
}

void CommitLoaded(CameraEventState& state)
{
    state.loadedPart = state.part;
    state.loadedHoliday = state.holiday;
    state.loadedLinkage = state.linkage;
}

void RestoreLoaded(CameraEventState& state)
{
    state.part = state.loadedPart;
    state.holiday = state.loadedHoliday;
    state.linkage = state.loadedLinkage;
    state.copyTargetIDs.clear();
    state.copyItems = EventCopyItems();
}

bool CopiesDeviceItems(const EventCopyItems& items)
{
    return items.bEnable || items.bArmSchedule || items.bArmRegions || items.bSensitivity;
}

bool CopiesClientItems(const EventCopyItems& items) { return items.bLocalLinkage || items.bLinkCamera; }

int SegmentsPerDay(bool elementPresent, int alarmTime)
{
    if (!elementPresent || alarmTime <= 0 || alarmTime > EventBlocks::kSegmentsPerDay)
        return EventBlocks::kSegmentsPerDay;
    return alarmTime;
}
