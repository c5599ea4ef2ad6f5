/*
 * Reads plan templates, their days and the periods of those days from three tables, and writes
 * template names and periods. Each level names its parent by ID, and the caller joins the lists.
 * Days and periods can be read for one parent or in a single pass grouped by parent ID; both ways
 * share the same row readers, so a column change is made in one place. The read functions return
 * nothing, so a refused statement looks like an empty table.
 */
#include "logical/System/DatabaseSession/PlanTemplateSession.h"

#include "Base/TimeUtil.h"
#include "logical/Common/SessionUtil.h"

namespace orka6300 {

using namespace SessionUtil;

namespace {

// Fields are taken by position from SELECT *, so the numbers depend on the column order of the
// table.
TemplateDayInfo ReadDay(Recordset& rs)
{
    TemplateDayInfo day;
    day.ID = rs.GetIntField(0);
    day.DayIndex = rs.GetIntField(1);
    day.PlanTemplateID = rs.GetIntField(2);
    return day;
}

TemplatePeriodInfo ReadPeriod(Recordset& rs)
{
    TemplatePeriodInfo period;
    period.ID = rs.GetIntField(0);
    period.BeginTime = rs.GetTimeField(1);
    period.EndTime = rs.GetTimeField(2);
    period.PeriodType = rs.GetIntField(3);
    period.TemplateDayID = rs.GetIntField(4);
    return period;
}

// Every row of the statement under its key field, each list in row order.
template <typename Info>
void QueryGrouped(const char* sql, Info (*read)(Recordset&), int Info::*key, std::map<int, std::vector<Info>>& grouped)
{
    grouped.clear();
    Recordset rs;
    if (!GetSystemDBConn()->Execute(sql, rs))
        return;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        Info info = read(rs);
        // The key is read from the finished record through the member pointer. Days 1 and 2 of
        // template 5 and day 3 of template 6 give a list of two under 5 and a list of one under 6;
        // a parent without rows gets no entry.
        grouped[info.*key].push_back(info);
    }
}

} // namespace

namespace PlanTemplateSession {

void Query(std::map<int, std::vector<PlanTemplateInfo>>& templates)
{
    templates.clear();
    Recordset rs;
    if (!GetSystemDBConn()->Execute("SELECT * FROM PlanTemplate", rs))
        return;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        PlanTemplateInfo info;
        info.ID = rs.GetIntField(0);
        info.TemplateNo = rs.GetIntField(1);
        info.TemplateName = rs.GetStringField(2);
        // Field 3 serves as the map key and is not copied into the record here.
        std::vector<PlanTemplateInfo>& list = templates[rs.GetIntField(3)];
        // Reserving once, when a category is first met, saves regrowth; a longer list still grows
        // as usual.
        if (list.empty())
            list.reserve(11);
        list.push_back(info);
    }
}

StoreResult UpdateTemplateName(const std::string& name, int id)
{
    return GetSystemDBConn()->Write("UPDATE PlanTemplate SET TemplateName = ? WHERE ID = ? ",
                                    Params{Bounded(name, 64), id});
}

StoreResult BeginTransaction() { return GetSystemDBConn()->BeginTransaction(); }

StoreResult CommitTransaction() { return GetSystemDBConn()->CommitTransaction(); }

bool RollbackTransaction() { return static_cast<bool>(GetSystemDBConn()->RollbackTransaction()); }

} // namespace PlanTemplateSession

namespace TemplateDaySession {

void Query(std::vector<TemplateDayInfo>& days, int planTemplateID)
{
    days.clear();
    days.reserve(8);
    Recordset rs;
    if (!GetSystemDBConn()->Execute("SELECT * FROM TemplateDay WHERE PlanTemplateID = ?", rs, Params{planTemplateID}))
        return;
    for (; !rs.IsEOF(); rs.MoveNext())
        days.push_back(ReadDay(rs));
}

void QueryAll(std::map<int, std::vector<TemplateDayInfo>>& daysByTemplate)
{
    // The order the index gives each template's query.
    QueryGrouped("SELECT * FROM TemplateDay ORDER BY PlanTemplateID, ID", &ReadDay, &TemplateDayInfo::PlanTemplateID,
                 daysByTemplate);
}

} // namespace TemplateDaySession

namespace TemplatePeriodSession {

void Query(std::vector<TemplatePeriodInfo>& periods, int templateDayID)
{
    periods.clear();
    Recordset rs;
    if (!GetSystemDBConn()->Execute("SELECT * FROM TemplatePeriod WHERE TemplateDayID = ?", rs, Params{templateDayID}))
        return;
    for (; !rs.IsEOF(); rs.MoveNext())
        periods.push_back(ReadPeriod(rs));
}

void QueryAll(std::map<int, std::vector<TemplatePeriodInfo>>& periodsByDay)
{
    QueryGrouped("SELECT * FROM TemplatePeriod ORDER BY TemplateDayID, ID", &ReadPeriod,
                 &TemplatePeriodInfo::TemplateDayID, periodsByDay);
}

// The SessionUtil qualifier is needed here and in ReadMaxID: the function of the same name in this
// namespace hides the one the using directive brings in.
int GetMaxID() { return SessionUtil::GetMaxID(GetSystemDBConn(), "TemplatePeriod"); }

StoreResult ReadMaxID(int& maxID) { return SessionUtil::ReadMaxID(GetSystemDBConn(), "TemplatePeriod", maxID); }

StoreResult Insert(const TemplatePeriodInfo& p)
{
    // The ID is stored as given, so the caller must choose a free one, for example from ReadMaxID.
    // The times are written as text, and ReadPeriod turns them back with GetTimeField.
    return GetSystemDBConn()->Write(
        "INSERT INTO TemplatePeriod (ID, BeginTime, EndTime, PeriodType, TemplateDayID) VALUES (?, ?, ?, ?, ?) ",
        Params{p.ID, Base::TimeUtil::TimeT2StrTime(p.BeginTime), Base::TimeUtil::TimeT2StrTime(p.EndTime), p.PeriodType,
               p.TemplateDayID});
}

StoreResult DeleteByTemplateDay(int templateDayID)
{
    return GetSystemDBConn()->Write("DELETE FROM TemplatePeriod WHERE TemplateDayID = ? ", Params{templateDayID});
}

} // namespace TemplatePeriodSession
} // namespace orka6300
