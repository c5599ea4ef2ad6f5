#pragma once

#include <map>
#include <string>
#include <vector>

#include "logical/Common/StoreResult.h"
#include "logical/Common/SystemDBStruct.h"

namespace orka6300 {

namespace PlanTemplateSession {

// Cleared, then every template under its category, in table order; the day
// lists stay empty.
void Query(std::map<int, std::vector<PlanTemplateInfo>>& templates);
// The writes and the transaction calls: refused with the store's error.
[[nodiscard]] StoreResult UpdateTemplateName(const std::string& name, int id);
[[nodiscard]] StoreResult BeginTransaction();
[[nodiscard]] StoreResult CommitTransaction();
[[nodiscard]] bool RollbackTransaction();

} // namespace PlanTemplateSession

namespace TemplateDaySession {

// Cleared, then the days of the template; their period lists stay empty.
void Query(std::vector<TemplateDayInfo>& days, int planTemplateID);
// Cleared, then every day under its plan template ID, each list as Query gives it: one
// statement where loading every template day by day takes hundreds.
void QueryAll(std::map<int, std::vector<TemplateDayInfo>>& daysByTemplate);

} // namespace TemplateDaySession

namespace TemplatePeriodSession {

void Query(std::vector<TemplatePeriodInfo>& periods, int templateDayID);
// Cleared, then every period under its template day ID, each list as Query gives it.
void QueryAll(std::map<int, std::vector<TemplatePeriodInfo>>& periodsByDay);
// 0 for an empty table, -1 when the query failed.
int GetMaxID();
// The same answered: refused with the query's own error (maxID -1).
[[nodiscard]] StoreResult ReadMaxID(int& maxID);
[[nodiscard]] StoreResult Insert(const TemplatePeriodInfo& period);
[[nodiscard]] StoreResult DeleteByTemplateDay(int templateDayID);

} // namespace TemplatePeriodSession
} // namespace orka6300
