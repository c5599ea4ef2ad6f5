/*
 * Keeps an event page's edited blocks beside the copies last loaded, so that changes can be
 * detected, committed or undone. ResetBlocks starts both sides equal, IsModified compares them,
 * and the commit and restore functions copy one side over the other. EventFailures collects what a
 * save could not write, one entry per element.
 */
#include "ui/EventManagement/State/CameraEventState.h"

void EventFailures::Clear()
{
    m_ids.clear();
    m_names.clear();
    m_causes.clear();
}

void EventFailures::Add(int elementID, const QString& name, const QString& cause)
{
    // The three lists run in parallel, so this index also finds the element's name and cause.
    const int at = m_ids.indexOf(elementID);
    if (at >= 0) {
        if (m_causes[at].isEmpty())
            m_causes[at] = cause;
        return;
    }
    m_ids.append(elementID);
    m_names.append(name);
    m_causes.append(cause);
}

QStringList EventFailures::Lines() const
{
    QStringList lines;
    for (int i = 0; i < m_names.size(); ++i)
        lines << (m_causes[i].isEmpty() ? m_names[i] : m_names[i] + QStringLiteral(": ") + m_causes[i]);
    return lines;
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
    // The copy targets are not cleared here, so IsModified stays true while any are waiting.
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

void CommitStanding(CameraEventState& state, bool linkageStands)
{
    if (state.partTaken)
        state.loadedPart = state.part;
    if (state.holidayTaken)
        state.loadedHoliday = state.holiday;
    if (linkageStands)
        state.loadedLinkage = state.linkage;
    // Must come last: it overwrites every edit not committed above. With the part taken and the
    // holiday block refused, the part edit stays and the holiday edit is undone.
    RestoreLoaded(state);
}

bool CopiesDeviceItems(const EventCopyItems& items)
{
    return items.bEnable || items.bArmSchedule || items.bArmRegions || items.bSensitivity;
}

bool CopiesClientItems(const EventCopyItems& items) { return items.bLocalLinkage || items.bLinkCamera; }

int SegmentsPerDay(bool elementPresent, int alarmTime)
{
    // A limit of 0, a negative one or one above a full day falls back to the full day.
    if (!elementPresent || alarmTime <= 0 || alarmTime > EventBlocks::kSegmentsPerDay)
        return EventBlocks::kSegmentsPerDay;
    return alarmTime;
}
