/*
 * Translates between the logic layer's plan templates and the editor's weeks of segments. Reads
 * fetch a category's whole list and convert what is asked for. The two writers fetch the list
 * anew, change only periods or only names in that copy, and hand all of it to WriteTemplates, so
 * the rest goes back as it was read. Saving, naming and matching take no category of their own but
 * use the current one. As the pages share this object, a read of another category in between
 * redirects a later write.
 */
#include "ui/MainWindow/Common/Schedule/ScheduleDbMgr.h"

#include <vector>

#include <QCoreApplication>

#include "Base/Log.h"
#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "UiDataController/InformationSink.h"
#include "UiDataController/StorageProblem.h"
#include "logical/Config/ConfigManager.h"
#include "ui/MainWindow/Common/Schedule/State/TemplateConvert.h"

using orka6300::PlanTemplateInfo;
using orka6300::TemplatePeriodInfo;
using OrkaGUIToolkit::ScheduleData;

namespace {

using TemplateList = std::vector<PlanTemplateInfo>;

int DayCount(bool holiday) { return holiday ? 8 : 7; }

QString Tr(const char* text) { return QCoreApplication::translate("CScheduleDbMgr", text); }

// The store logs and tells a refused write, so that an unsaved template is
// never taken for a saved one; the store has rolled it back. A refusal of the
// store names its cause from the write's own error.
bool WriteTemplates(CPlanTemplateStore* store, const TemplateList& templates, int category, const char* what)
{
    const orka6300::StoreResult written = store->ModifyTemplate(templates, category);
    if (written)
        return true;
    ORKA_LOG_ERROR("hnw", "Saving the %s of schedule template category %d failed; nothing was saved.", what, category);
    QString text = Tr("Save schedule template failed.");
    if (written.Failure().code != orka6300::kNotTheLibrary)
        text += QLatin1Char(' ') + UiDataController::StoreAnswerText(Tr("The template store cannot be written:"),
                                                                     "System", written, Tr("save again"));
    UiDataController::ShowInformation(text, nullptr, true);
    return false;
}

} // namespace

CScheduleDbMgr* CScheduleDbMgrInstance() { return CScheduleDbMgr::Instance(); }

// The pointer is borrowed: nothing here deletes it, so the store must stay alive as long as this
// object is used.
CScheduleDbMgr::CScheduleDbMgr() : m_pPlanTemplateStore(GetConfigManager()->GetPlanTemplateStore()) {}

CScheduleDbMgr::~CScheduleDbMgr() = default;

QList<ScheduleTemplateData> CScheduleDbMgr::GetScheduleTemplates(int uiCategory, bool holiday)
{
    // Flag and category are set before the read, so they become current even when the store has no
    // such category and the answer is empty.
    m_bHoliday = holiday;
    m_nTemplateCategory = TemplateConvert::TemplateCategory(uiCategory);
    QList<ScheduleTemplateData> result;
    TemplateList templates;
    if (!m_pPlanTemplateStore->GetTemplate(&templates, m_nTemplateCategory))
        return result;
    result.reserve(static_cast<int>(templates.size()));
    for (const PlanTemplateInfo& plan : templates)
        result.append(TemplateConvert::ScheduleOf(plan, DayCount(holiday)));
    return result;
}

// With 12 flags the check looks at the first 11; if only the twelfth is set, nothing is written
// and the answer is true. An empty flag list gives the same.
bool CScheduleDbMgr::SaveModifiedTemplates(QList<ScheduleTemplateData>& templates, QList<bool>& modified)
{
    // The last entry is the editor's custom template, which is never stored.
    if (!modified.mid(0, modified.size() - 1).contains(true))
        return true;
    const int dayCount = DayCount(m_bHoliday);
    TemplateList stored;
    // A category the store does not hold has nothing to save to.
    if (!m_pPlanTemplateStore->GetTemplate(&stored, m_nTemplateCategory))
        return false;
    // The bound i + 1 leaves out the custom template at the end of the editor's list, and the
    // second bound keeps the index inside the stored list.
    for (int i = 0; i + 1 < templates.size() && i < static_cast<int>(stored.size()); ++i) {
        if (i >= modified.size() || !modified.at(i))
            continue;
        PlanTemplateInfo& plan = stored[static_cast<std::size_t>(i)];
        const ScheduleTemplateData& schedule = templates.at(i);
        // Without the holiday flag dayCount is 7, so the stored periods of day 7 are left as they
        // are instead of being cleared.
        for (int d = 0; d < dayCount && d < static_cast<int>(plan.Days.size()); ++d) {
            std::vector<TemplatePeriodInfo>& periods = plan.Days[static_cast<std::size_t>(d)].Periods;
            periods.clear();
            // A day missing from the schedule yields no segments, and so is stored without
            // periods.
            for (const ScheduleData& segment : schedule.value(d))
                periods.push_back(TemplateConvert::PeriodOf(segment));
        }
    }
    return WriteTemplates(m_pPlanTemplateStore, stored, m_nTemplateCategory, "periods");
}

int CScheduleDbMgr::FindMatchingTemplate(ScheduleTemplateData& schedule, int segmentsPerDay, bool typed)
{
    const PlanTemplateInfo given = TemplateConvert::MatchingTemplateOf(schedule);
    const int number = m_pPlanTemplateStore->GetTemplateDayID(given, m_nTemplateCategory, segmentsPerDay, typed);
    // The store numbers templates from 1 and the editor from 0: number 1 becomes index 0, number
    // 11 index 10. A negative number means that none matched.
    return number < 0 ? OrkaGUIToolkit::kCustomTemplateIndex : number - 1;
}

QList<QString> CScheduleDbMgr::GetTemplateNames(int uiCategory)
{
    m_nTemplateCategory = TemplateConvert::TemplateCategory(uiCategory);
    QList<QString> names;
    TemplateList templates;
    if (!m_pPlanTemplateStore->GetTemplate(&templates, m_nTemplateCategory))
        return names;
    // A template without a name still adds an entry, so that position i in the list remains
    // template i.
    for (const PlanTemplateInfo& plan : templates)
        names.append(plan.TemplateName.empty() ? QString()
                                               : OrkaGUIToolkit::ConvertToUnicode(plan.TemplateName.c_str()));
    return names;
}

void CScheduleDbMgr::SetTemplateNames(QList<QString>& names)
{
    TemplateList templates;
    if (!m_pPlanTemplateStore->GetTemplate(&templates, m_nTemplateCategory))
        return;
    for (int i = 0; i < names.size() && i < static_cast<int>(templates.size()); ++i)
        templates[static_cast<std::size_t>(i)].TemplateName =
            OrkaGUIToolkit::ConvertFromUnicode(names.at(i)).toStdString();
    // WriteTemplates tells the operator of a refusal; the caller gets no result.
    WriteTemplates(m_pPlanTemplateStore, templates, m_nTemplateCategory, "names");
}

ScheduleTemplateData CScheduleDbMgr::GetScheduleTemplate(int uiCategory, int index, bool holiday)
{
    // Both numbers of the custom template, 11 and 1000, fall out here; its week comes from the
    // custom template map.
    if (index < 0 || index >= OrkaGUIToolkit::kStoredTemplateCount)
        return ScheduleTemplateData();
    TemplateList templates;
    // The category is converted for this read only and not stored, so fetching one week does not
    // disturb an edit under way in another category.
    if (!m_pPlanTemplateStore->GetTemplate(&templates, TemplateConvert::TemplateCategory(uiCategory)) ||
        index >= static_cast<int>(templates.size()))
        return ScheduleTemplateData();
    return TemplateConvert::ScheduleOf(templates[static_cast<std::size_t>(index)], DayCount(holiday));
}
