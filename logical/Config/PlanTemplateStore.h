#pragma once

// The named week-schedule templates of tables PlanTemplate, TemplateDay and
// TemplatePeriod, kept in memory by category. Used on the GUI thread only.

#include <map>
#include <vector>

#include "Base/Noncopyable.h"
#include "logical/Common/StoreResult.h"
#include "logical/Common/SystemDBStruct.h"

class CPlanTemplateStore : private Base::CNonThreadSafe
{
public:
    CPlanTemplateStore() = default;
    CPlanTemplateStore(const CPlanTemplateStore&) = delete;
    CPlanTemplateStore& operator=(const CPlanTemplateStore&) = delete;

    // Categories 1 to N, N being the number of categories in the table; a
    // category missing in between is an empty list.
    void Load();
    void UnLoad() { m_templates.clear(); }

    // The category's templates in stored order; false (list untouched) for a
    // category the store does not hold.
    bool GetTemplate(std::vector<orka6300::PlanTemplateInfo>* templates, int category) const;
    // Writes the changed names and days of the category, one template per
    // stored template, in stored order; unchanged days are not written. All
    // or nothing: refused, with the table and the templates held as they
    // were, for an unknown category, another template count, a template whose
    // number or day count differs (no error of the store's), or a statement
    // that failed (its own error).
    [[nodiscard]] orka6300::StoreResult ModifyTemplate(const std::vector<orka6300::PlanTemplateInfo>& templates,
                                                       int category);
    // The number of the first template of the category whose days start with
    // the given template's (the first periodCount periods of each day); -1 when none.
    // Without `typed` the periods' types are not compared.
    int GetTemplateDayID(const orka6300::PlanTemplateInfo& given, int category, int periodCount,
                         bool typed = true) const;
    // The number of the first template whose days all equal the given ones; -1 when none.
    int FindTemplate(const orka6300::PlanTemplateInfo& given, int category) const;

private:
    std::map<int, std::vector<orka6300::PlanTemplateInfo>> m_templates;
};
