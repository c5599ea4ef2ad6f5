/*
 * Serves week-schedule templates from a map of category to template list; look-ups never touch the
 * tables. Load joins three table reads into a tree of templates, days and periods. ModifyTemplate
 * walks that tree beside an edited copy and writes just the names and days that differ, inside one
 * transaction, changing memory in step and restoring it on failure. Writer and searches share
 * SamePeriod, so they agree on when two periods are equal. Load has to come first: without it no
 * category is known, and the other calls refuse or answer -1.
 */
#include "logical/Config/PlanTemplateStore.h"

#include "Base/Log.h"
#include "Base/TimeUtil.h"
#include "logical/Common/SessionUtil.h"
#include "logical/System/DatabaseSession/PlanTemplateSession.h"

using namespace orka6300;

namespace {

// Only the time of day counts, as the table stores it; the type too when `typed`.
bool SamePeriod(const TemplatePeriodInfo& a, const TemplatePeriodInfo& b, bool typed = true)
{
    return (!typed || a.PeriodType == b.PeriodType) &&
           Base::TimeUtil::TimeT2StrTime(a.BeginTime) == Base::TimeUtil::TimeT2StrTime(b.BeginTime) &&
           Base::TimeUtil::TimeT2StrTime(a.EndTime) == Base::TimeUtil::TimeT2StrTime(b.EndTime);
}

bool SameDay(const TemplateDayInfo& a, const TemplateDayInfo& b)
{
    // Periods are compared by position, so the same periods in another order make a different day,
    // which ModifyTemplate then rewrites.
    if (a.DayIndex != b.DayIndex || a.Periods.size() != b.Periods.size())
        return false;
    for (std::size_t i = 0; i < a.Periods.size(); ++i)
        if (!SamePeriod(a.Periods[i], b.Periods[i]))
            return false;
    return true;
}

// The stored day's first `count` periods (all when it has fewer) equal the
// given day's; a stored day shorter than `count` must not be shorter than the given one.
bool DayStartsWith(const TemplateDayInfo& stored, const TemplateDayInfo& given, int count, bool typed)
{
    if (stored.DayIndex != given.DayIndex)
        return false;
    // A negative count becomes 0: no period is compared then, and equal day indexes are enough for
    // a match.
    const std::size_t limit = count < 0 ? 0 : static_cast<std::size_t>(count);
    for (std::size_t i = 0; i < limit && i < stored.Periods.size(); ++i) {
        if (i >= given.Periods.size() || !SamePeriod(stored.Periods[i], given.Periods[i], typed))
            return false;
    }
    // With count 3 and two stored periods, a given day of two equal periods matches but one of
    // three does not. With five stored periods the first three decide, and a fourth given period
    // is not looked at.
    return !(stored.Periods.size() < limit && stored.Periods.size() < given.Periods.size());
}

// A stored template may hold one day more (the holiday) than the given one.
bool TemplateStartsWith(const PlanTemplateInfo& stored, const PlanTemplateInfo& given, int count, bool typed)
{
    const std::size_t days = given.Days.size();
    if (stored.Days.size() != days && stored.Days.size() != days + 1)
        return false;
    // The loop runs over the given days, so a stored extra day at the end is accepted without
    // being compared.
    for (std::size_t i = 0; i < days; ++i)
        if (!DayStartsWith(stored.Days[i], given.Days[i], count, typed))
            return false;
    return true;
}

bool SameTemplateDays(const PlanTemplateInfo& stored, const PlanTemplateInfo& given)
{
    // No extra day is allowed here, unlike in TemplateStartsWith.
    if (stored.Days.size() != given.Days.size())
        return false;
    for (std::size_t i = 0; i < given.Days.size(); ++i)
        if (!SameDay(stored.Days[i], given.Days[i]))
            return false;
    return true;
}

// Replaces the stored day's periods by the given ones, in the table and in
// memory; refused when no new period IDs can be had or a statement failed.
StoreResult RewriteDay(TemplateDayInfo& stored, const TemplateDayInfo& given)
{
    int maxID = -1;
    // Read before the delete, so a failed read leaves the day's rows as they were.
    if (StoreResult read = TemplatePeriodSession::ReadMaxID(maxID); !read) {
        ORKA_LOG_ERROR("jw", "Template day %d not saved: the period table cannot be read.", stored.ID);
        return read;
    }
    StoreResult answer = TemplatePeriodSession::DeleteByTemplateDay(stored.ID);
    if (!answer)
        return answer;
    std::vector<TemplatePeriodInfo> periods;
    periods.reserve(given.Periods.size());
    // Numbering goes on from the value read: with 40, three periods get 41, 42 and 43.
    int nextID = maxID;
    for (const TemplatePeriodInfo& period : given.Periods) {
        // A copy, because the given period's own ID and day ID are replaced; its times and type
        // are kept.
        TemplatePeriodInfo row = period;
        row.ID = ++nextID;
        row.TemplateDayID = stored.ID;
        answer = TemplatePeriodSession::Insert(row);
        if (!answer)
            return answer;
        periods.push_back(row);
    }
    // Memory changes once every insert was taken. After an early return the table may have lost
    // rows already, so the caller has to roll back.
    stored.Periods.swap(periods);
    return answer;
}

} // namespace

void CPlanTemplateStore::Load()
{
    std::map<int, std::vector<PlanTemplateInfo>> loaded;
    PlanTemplateSession::Query(loaded);
    std::map<int, std::vector<TemplateDayInfo>> days;
    TemplateDaySession::QueryAll(days);
    std::map<int, std::vector<TemplatePeriodInfo>> periods;
    TemplatePeriodSession::QueryAll(periods);
    for (auto& category : loaded) {
        for (PlanTemplateInfo& plan : category.second) {
            // Swapping moves the lists out of the maps without copying, and indexing the map gives
            // a template without days an empty list.
            plan.Days.swap(days[plan.ID]);
            for (TemplateDayInfo& day : plan.Days)
                day.Periods.swap(periods[day.ID]);
        }
    }
    m_templates.clear();
    const int count = static_cast<int>(loaded.size());
    // A key is made even where no templates were read, so GetTemplate answers true with an empty
    // list for it.
    for (int i = 1; i <= count; ++i) {
        auto it = loaded.find(i);
        m_templates[i] = it != loaded.end() ? std::move(it->second) : std::vector<PlanTemplateInfo>();
    }
}

bool CPlanTemplateStore::GetTemplate(std::vector<PlanTemplateInfo>* templates, int category) const
{
    auto it = m_templates.find(category);
    if (templates == nullptr || it == m_templates.end())
        return false;
    *templates = it->second;
    return true;
}

StoreResult CPlanTemplateStore::ModifyTemplate(const std::vector<PlanTemplateInfo>& templates, int category)
{
    const StoreResult unfit = SessionUtil::Refused("the templates do not fit the stored ones");
    auto it = m_templates.find(category);
    if (it == m_templates.end())
        return unfit;
    std::vector<PlanTemplateInfo>& stored = it->second;
    if (templates.size() != stored.size())
        return unfit;
    // The shape is checked before the transaction opens, so a refusal has nothing to undo. It also
    // makes each index into the given templates and days below valid.
    for (std::size_t i = 0; i < stored.size(); ++i)
        if (stored[i].TemplateNo != templates[i].TemplateNo || stored[i].Days.size() != templates[i].Days.size())
            return unfit;

    // All or nothing: a failed statement rolls the table and the memory back.
    StoreResult answer = PlanTemplateSession::BeginTransaction();
    if (!answer) {
        ORKA_LOG_ERROR("jw", "Templates of category %d not saved: no transaction.", category);
        return answer;
    }
    // The loop edits the stored templates while statements may still fail; this copy is what
    // memory returns to.
    const std::vector<PlanTemplateInfo> before = stored;
    for (std::size_t i = 0; i < stored.size() && answer; ++i) {
        PlanTemplateInfo& target = stored[i];
        const PlanTemplateInfo& source = templates[i];
        if (target.TemplateName != source.TemplateName) {
            target.TemplateName = source.TemplateName;
            answer = PlanTemplateSession::UpdateTemplateName(target.TemplateName, target.ID);
        }
        for (std::size_t d = 0; d < target.Days.size() && answer; ++d) {
            // Days that are equal keep their rows and period IDs; a rewritten day gets new IDs.
            if (!SameDay(target.Days[d], source.Days[d]))
                answer = RewriteDay(target.Days[d], source.Days[d]);
        }
    }
    // A refused commit takes the same way out as a failed statement: rollback, then the old
    // templates.
    if (answer)
        answer = PlanTemplateSession::CommitTransaction();
    if (answer)
        return answer;
    // A refused rollback is just logged: memory still goes back, and the caller gets the error
    // that stopped the change.
    if (!PlanTemplateSession::RollbackTransaction())
        ORKA_LOG_ERROR("jw", "%s", "The System store refused a rollback");
    stored = before;
    ORKA_LOG_ERROR("jw", "Templates of category %d not saved: the change was rolled back.", category);
    return answer;
}

int CPlanTemplateStore::GetTemplateDayID(const PlanTemplateInfo& given, int category, int periodCount, bool typed) const
{
    auto it = m_templates.find(category);
    if (it == m_templates.end())
        return -1;
    // The first match in stored order wins, so later templates with the same beginning are not
    // reported.
    for (const PlanTemplateInfo& stored : it->second)
        if (TemplateStartsWith(stored, given, periodCount, typed))
            return stored.TemplateNo;
    return -1;
}

int CPlanTemplateStore::FindTemplate(const PlanTemplateInfo& given, int category) const
{
    auto it = m_templates.find(category);
    if (it == m_templates.end())
        return -1;
    // Days alone are compared; the given template's name and number play no part.
    for (const PlanTemplateInfo& stored : it->second)
        if (SameTemplateDays(stored, given))
            return stored.TemplateNo;
    return -1;
}
