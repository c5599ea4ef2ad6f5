#include "logical/System/DatabaseSession/PlanTemplateSession.h"

#include "Base/TimeUtil.h"
#include "logical/Common/SessionUtil.h"

namespace orka6300 {

using namespace SessionUtil;

namespace PlanTemplateSession {

void Query(std::map<int, std::vector<PlanTemplateInfo>>& templates)
{
    templates.clear();
    Recordset rs;
    GetSystemDBConn()->Execute("SELECT * FROM PlanTemplate", rs);
    for (; !rs.IsEOF(); rs.MoveNext()) {
        PlanTemplateInfo info;
        info.ID = rs.GetIntField(0);
        info.TemplateNo = rs.GetIntField(1);
        info.TemplateName = rs.GetStringField(2);
        std::vector<PlanTemplateInfo>& list = templates[rs.GetIntField(3)];
        if (list.empty())
            list.reserve(11);
        list.push_back(info);
    }
}

bool UpdateTemplateName(const std::string& name, int id)
{
    return GetSystemDBConn()->Execute("UPDATE PlanTemplate SET TemplateName = ? WHERE ID = ? ", Params{Bounded(name, 64), id});
}

bool BeginTransaction() { return GetSystemDBConn()->BeginTransaction(); }

bool CommitTransaction() { return GetSystemDBConn()->CommitTransaction(); }

bool RollbackTransaction() { return GetSystemDBConn()->RollbackTransaction(); }

} // namespace PlanTemplateSession

namespace TemplateDaySession {

void Query(std::vector<TemplateDayInfo>& days, int planTemplateID)
{
    days.clear();
    days.reserve(8);
    Recordset rs;
    GetSystemDBConn()->Execute("SELECT * FROM TemplateDay WHERE PlanTemplateID = ?", rs, Params{planTemplateID});
    for (; !rs.IsEOF(); rs.MoveNext()) {
        TemplateDayInfo day;
        day.ID = rs.GetIntField(0);
        day.DayIndex = rs.GetIntField(1);
        day.PlanTemplateID = rs.GetIntField(2);
        days.push_back(day);
    }
}

} // namespace TemplateDaySession

namespace TemplatePeriodSession {

void Query(std::vector<TemplatePeriodInfo>& periods, int templateDayID)
{
    periods.clear();
    Recordset rs;
    GetSystemDBConn()->Execute("SELECT * FROM TemplatePeriod WHERE TemplateDayID = ?", rs, Params{templateDayID});
    for (; !rs.IsEOF(); rs.MoveNext()) {
        TemplatePeriodInfo period;
        period.ID = rs.GetIntField(0);
        period.BeginTime = rs.GetTimeField(1);
        period.EndTime = rs.GetTimeField(2);
        period.PeriodType = rs.GetIntField(3);
        period.TemplateDayID = rs.GetIntField(4);
        periods.push_back(period);
    }
}

int GetMaxID() { return SessionUtil::GetMaxID(GetSystemDBConn(), "TemplatePeriod"); }

bool Insert(const TemplatePeriodInfo& p)
{
    return GetSystemDBConn()->Execute(
        "INSERT INTO TemplatePeriod (ID, BeginTime, EndTime, PeriodType, TemplateDayID) VALUES (?, ?, ?, ?, ?) ",
        Params{p.ID, Base::TimeUtil::TimeT2StrTime(p.BeginTime), Base::TimeUtil::TimeT2StrTime(p.EndTime), p.PeriodType,
               p.TemplateDayID});
}

bool DeleteByTemplateDay(int templateDayID)
{
    return GetSystemDBConn()->Execute("DELETE FROM TemplatePeriod WHERE TemplateDayID = ? ", Params{templateDayID});
}

} // namespace TemplatePeriodSession
} // namespace orka6300
