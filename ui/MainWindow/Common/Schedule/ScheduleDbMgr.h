#pragma once

// The schedule template store of every page that edits a week schedule: the
// stored templates of a category in the schedule editor's form, the editor's
// changes (segments and names) written back, one stored template fetched, and
// the stored template that equals a device's schedule found. Beside them it
// keeps one unsaved custom template per schedule slot. GUI thread only; every
// read works on a copy of the category's templates.
//
// Categories are UI categories (0 record and storage server record, 1 motion,
// 2 tamper, 3 video loss, 4 alarm input and device exception, 5 snapshot;
// any other is 0). Templates are addressed by index 0 to 10; the editor names
// the custom template 1000. The conversions (categories, types, days, times)
// are in ui/MainWindow/Common/Schedule/State/TemplateConvert.h.
//
// SaveModifiedTemplates, SetTemplateNames and FindMatchingTemplate work on the
// category of the last GetScheduleTemplates or GetTemplateNames call, and
// SaveModifiedTemplates on the holiday flag of the last GetScheduleTemplates.
// A category the logic layer's store does not hold reads empty and writes
// nothing. A write the store refuses is rolled back there, logged, and told
// the operator in a notice.

#include <QList>
#include <QString>

#include "OrkaGUIToolkit/Core/Schedule.h"
#include "OrkaGUIToolkit/Core/Singleton.h"
#include "ui/MainWindow/Common/Schedule/State/CustomTemplateMap.h"

class CPlanTemplateStore;

class CScheduleDbMgr : public OrkaGUIToolkit::CUiSingleton<CScheduleDbMgr>
{
public:
    ~CScheduleDbMgr() override;

    // Every stored template of the category in stored order (entry i is index
    // i), with days 0 to 6, and 7 with the holiday flag; every day key is
    // there, possibly empty. Makes the category and the flag current.
    QList<ScheduleTemplateData> GetScheduleTemplates(int uiCategory, bool holiday);
    // Writes the stored templates whose flag is set from the editor's list
    // (stored templates by index, the custom one last and never stored): the
    // periods of days 0 to 6, and 7 when the current holiday flag is set.
    // Segments whose begin equals their end are stored too. False when a
    // stored template flagged could not be written (nothing was).
    bool SaveModifiedTemplates(QList<ScheduleTemplateData>& templates, QList<bool>& modified);
    // The index of the first stored template of the current category that
    // equals the schedule, comparing `segmentsPerDay` periods a day; segments
    // whose begin equals their end do not count, and a 7-day schedule may
    // match a template with a holiday. 1000 when none does. Without `typed`
    // the segments' types are not compared.
    int FindMatchingTemplate(ScheduleTemplateData& schedule, int segmentsPerDay, bool typed = true);
    // The stored names by index ("" where none is stored). Makes the category
    // current; the holiday flag stays.
    QList<QString> GetTemplateNames(int uiCategory);
    // Names by index written back for the current category; names beyond the
    // stored templates (the custom one's) are ignored.
    void SetTemplateNames(QList<QString>& names);
    // One stored template (index 0 to 10) as GetScheduleTemplates gives it;
    // empty for another index or one the category does not have. Changes no
    // current category or flag.
    ScheduleTemplateData GetScheduleTemplate(int uiCategory, int index, bool holiday);

    // The UI category of the last GetScheduleTemplates or GetTemplateNames
    // (pages refresh their names by it); 0 at start.
    int GetCurrentUiCategory() const { return m_nTemplateCategory - 1; }

    CustomTemplateMap& GetCustomTemplateMap() { return m_customTemplateMap; }

private:
    friend class OrkaGUIToolkit::CUiSingleton<CScheduleDbMgr>;
    // Over the configuration manager's template store, which must be loaded.
    CScheduleDbMgr();

    CPlanTemplateStore* m_pPlanTemplateStore;
    int m_nTemplateCategory = 1;
    bool m_bHoliday = false;
    CustomTemplateMap m_customTemplateMap;
};

// The one store, made on first use.
CScheduleDbMgr* CScheduleDbMgrInstance();
