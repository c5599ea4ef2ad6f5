#pragma once

// The unsaved custom schedule template of each schedule slot: what a page
// shows as its last template entry (the editor's index 1000). Held in memory
// only. Slots: 0 encoder record, 1 motion, 2 tamper, 3 video loss, 4 alarm
// input and device exception (shared), 5 snapshot, 6 storage server record.

#include <QHash>

#include "OrkaGUIToolkit/Core/Schedule.h"

// The editor's form of one template: day key (0-6, 7 the holiday) to segments.
using ScheduleTemplateData = OrkaGUIToolkit::ScheduleTemplate;

class CustomTemplateMap
{
public:
    // Replaces what the slot held by a copy of the template.
    void SetTemplate(int slot, const ScheduleTemplateData& schedule) { m_templates.insert(slot, schedule); }
    // A copy of the slot's template; a template without days when none was set.
    ScheduleTemplateData GetTemplate(int slot) const { return m_templates.value(slot); }

private:
    QHash<int, ScheduleTemplateData> m_templates;
};
