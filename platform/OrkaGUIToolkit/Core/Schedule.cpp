/*
 * Repaints the segments of a day and keeps an editor's set of week templates. Painting turns the
 * day into spans of whole seconds, cuts out the painted range, adds the new span, sorts, joins and
 * writes back only a result within the limit. The editor state works on one current template,
 * stored or custom, and every change to its days goes through Paint or CopyDay, which mark it as
 * modified and edited. Templates have to be set before a stored one can be painted. A caller that
 * has handed the changes on calls ClearModified.
 */
#include "OrkaGUIToolkit/Core/Schedule.h"

#include <algorithm>

namespace OrkaGUIToolkit {

namespace {

constexpr int kDayEnd = 24 * 3600;

int BeginSeconds(const QTime& time) { return time.msecsSinceStartOfDay() / 1000; }

// 23:59:59 is the day's end; 00:00 as an end too.
int EndSeconds(const QTime& time)
{
    const int seconds = time.msecsSinceStartOfDay() / 1000;
    // An end at midnight counts as 86400, so 22:00 to 00:00 becomes 79200 to 86400 and passes the
    // from < to test, and 00:00 to 00:00 is the whole day.
    return seconds == 0 || seconds == kDayEnd - 1 ? kDayEnd : seconds;
}

QTime FromBegin(int seconds) { return QTime(0, 0).addSecs(seconds); }

// QTime cannot hold 24:00 and addSecs would wrap to 00:00, so the day's end is written as
// 23:59:59, which EndSeconds reads back as 86400.
QTime FromEnd(int seconds) { return seconds >= kDayEnd ? QTime(23, 59, 59) : QTime(0, 0).addSecs(seconds); }

struct Span
{
    int begin;
    int end;
    int type;
};

} // namespace

bool PaintSchedule(ScheduleDay& day, const QTime& begin, const QTime& end, int type, int maxSegments)
{
    if (!begin.isValid() || !end.isValid())
        return false;
    const int from = BeginSeconds(begin);
    const int to = EndSeconds(end);
    if (from >= to)
        return false;
    std::vector<Span> spans;
    // A segment can leave two pieces: 08:00-18:00 painted over at 12:00-13:00 gives 08:00-12:00
    // and 13:00-18:00. One that lies inside the range leaves none.
    for (const ScheduleData& segment : day) {
        const int b = BeginSeconds(segment.GetBeginTime());
        const int e = EndSeconds(segment.GetEndTime());
        // Keep what lies outside the painted range.
        if (b < from)
            spans.push_back({b, std::min(e, from), segment.GetType()});
        if (e > to)
            spans.push_back({std::max(b, to), e, segment.GetType()});
    }
    // Erasing adds no span, so the cut range simply stays a gap.
    if (type != 0)
        spans.push_back({from, to, type});
    // The join below compares a span only with the last one kept, so it needs them in order of
    // their begins.
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.begin < b.begin; });
    std::vector<Span> joined;
    for (const Span& span : spans) {
        if (span.begin >= span.end)
            continue;
        // The >= joins spans that merely touch: 08:00-12:00 and 12:00-14:00 of one type become
        // 08:00-14:00. The max keeps the longer end when one span lies within the other.
        if (!joined.empty() && joined.back().type == span.type && joined.back().end >= span.begin)
            joined.back().end = std::max(joined.back().end, span.end);
        else
            joined.push_back(span);
    }
    // Counted after joining, so a full day still takes a paint that merges with a neighbour, while
    // erasing the middle of a segment can fail because it adds one.
    if (maxSegments > 0 && int(joined.size()) > maxSegments)
        return false;
    ScheduleDay result;
    for (const Span& span : joined)
        result.emplace_back(FromBegin(span.begin), FromEnd(span.end), span.type);
    // The day is first written here, so each failure above leaves it as it was.
    day.swap(result);
    return true;
}

CScheduleEditorState::CScheduleEditorState(bool holiday) : m_dayCount(holiday ? 8 : 7)
{
    for (int i = 0; i < kTemplateNameCount; ++i)
        m_names << QString();
}

ScheduleTemplate CScheduleEditorState::Complete(const ScheduleTemplate& in) const
{
    // Only missing keys are filled in; days already there, and keys beyond the day count, are
    // kept.
    ScheduleTemplate out = in;
    for (int day = 0; day < m_dayCount; ++day)
        if (!out.contains(day))
            out.insert(day, ScheduleDay());
    return out;
}

void CScheduleEditorState::SetTemplates(const QList<ScheduleTemplate>& templates)
{
    // The three lists run in parallel by template index and must be refilled together. The custom
    // template and its flags are left alone.
    m_templates.clear();
    m_modified.clear();
    m_edited.clear();
    for (const ScheduleTemplate& t : templates) {
        m_templates << Complete(t);
        m_modified << false;
        m_edited << false;
    }
    // With an empty list, 0 is out of range too, and Current() then gives null.
    if (m_current != kCustomTemplateIndex && m_current >= m_templates.size())
        m_current = 0;
}

void CScheduleEditorState::SetNames(const QList<QString>& names)
{
    // Names past the twelfth are ignored and a shorter list leaves the remaining names as they
    // were. Loading names does not count as modifying them.
    for (int i = 0; i < kTemplateNameCount && i < names.size(); ++i)
        m_names[i] = names.at(i);
}

QString CScheduleEditorState::GetName(int index) const
{
    // The custom template's name sits in the last slot, so 1000 and 11 reach the same name.
    if (index == kCustomTemplateIndex)
        index = kTemplateNameCount - 1;
    return index >= 0 && index < m_names.size() ? m_names.at(index) : QString();
}

bool CScheduleEditorState::Rename(int index, const QString& name)
{
    if (index == kCustomTemplateIndex)
        index = kTemplateNameCount - 1;
    if (index < 0 || index >= m_names.size() || name.trimmed().isEmpty())
        return false;
    if (m_names.at(index) != name) {
        m_names[index] = name;
        m_namesModified = true;
    }
    return true;
}

bool CScheduleEditorState::SetCurrent(int index)
{
    if (index != kCustomTemplateIndex && (index < 0 || index >= m_templates.size()))
        return false;
    m_current = index;
    return true;
}

void CScheduleEditorState::SetCustom(const ScheduleTemplate& custom) { m_custom = Complete(custom); }

ScheduleTemplate CScheduleEditorState::GetTemplate(int index) const
{
    // Completed on reading as well, because the custom template has no day keys until SetCustom or
    // a paint adds some.
    if (index == kCustomTemplateIndex)
        return Complete(m_custom);
    return index >= 0 && index < m_templates.size() ? m_templates.at(index) : ScheduleTemplate();
}

ScheduleTemplate* CScheduleEditorState::Current()
{
    // The pointer leads into this object's own data and must not be kept across a SetTemplates
    // call.
    if (m_current == kCustomTemplateIndex)
        return &m_custom;
    return m_current >= 0 && m_current < m_templates.size() ? &m_templates[m_current] : nullptr;
}

bool CScheduleEditorState::Paint(int day, const QTime& begin, const QTime& end, int type)
{
    ScheduleTemplate* current = Current();
    if (current == nullptr || day < 0 || day >= m_dayCount)
        return false;
    // Painted on a copy, so a refused paint leaves the template and its flags untouched.
    ScheduleDay segments = current->value(day);
    if (!PaintSchedule(segments, begin, end, type, m_maxItems))
        return false;
    // A paint that changes nothing succeeds without marking. Rewriting a stored end of 00:00 as
    // 23:59:59 does count as a change.
    if (segments == current->value(day))
        return true;
    current->insert(day, segments);
    MarkCurrentModified();
    return true;
}

void CScheduleEditorState::CopyDay(int from, const QList<int>& to)
{
    ScheduleTemplate* current = Current();
    if (current == nullptr || from < 0 || from >= m_dayCount)
        return;
    bool changed = false;
    for (int day : to) {
        // Bad, identical or source days are skipped one by one; the others are still copied.
        if (day < 0 || day >= m_dayCount || day == from || current->value(day) == current->value(from))
            continue;
        current->insert(day, current->value(from));
        changed = true;
    }
    if (changed)
        MarkCurrentModified();
}

void CScheduleEditorState::MarkCurrentModified()
{
    if (m_current == kCustomTemplateIndex) {
        m_customModified = m_customEdited = true;
    } else {
        // The index is in range because the callers have already got a template from Current().
        m_modified[m_current] = true;
        m_edited[m_current] = true;
    }
}

void CScheduleEditorState::GetModifiedData(QList<ScheduleTemplate>& templates, QList<bool>& modified) const
{
    templates = m_templates;
    modified = m_modified;
    // The custom entry lands at the index equal to the stored count, not at 1000.
    templates << Complete(m_custom);
    modified << m_customModified;
}

bool CScheduleEditorState::IsAnyModified() const { return m_customModified || m_modified.contains(true); }

bool CScheduleEditorState::WasEdited(int index) const
{
    if (index == kCustomTemplateIndex)
        return m_customEdited;
    return index >= 0 && index < m_edited.size() && m_edited.at(index);
}

void CScheduleEditorState::ClearModified()
{
    // The edited flags stay set, which lets WasEdited still answer true after the changes were
    // handed on.
    for (bool& flag : m_modified)
        flag = false;
    m_customModified = false;
    m_namesModified = false;
}

} // namespace OrkaGUIToolkit
