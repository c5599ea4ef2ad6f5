#pragma once

// Week schedules as the schedule editor edits them: per day key (0-6 the
// week days, 7 the holiday) a list of segments in time order, each with a
// begin, an end and a segment type. An end of 23:59:59 means the day's end.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTime>

#include <vector>

namespace OrkaGUIToolkit {

class ScheduleData
{
public:
    ScheduleData() = default;
    ScheduleData(const QTime& begin, const QTime& end, int type) : m_begin(begin), m_end(end), m_type(type) {}
    ~ScheduleData() {}

    QTime GetBeginTime() const { return m_begin; }
    QTime GetEndTime() const { return m_end; }
    int GetType() const { return m_type; }

    bool operator==(const ScheduleData& other) const
    {
        return m_begin == other.m_begin && m_end == other.m_end && m_type == other.m_type;
    }

private:
    QTime m_begin;
    QTime m_end;
    int m_type = 0;
};

using ScheduleDay = std::vector<ScheduleData>;
using ScheduleTemplate = QMap<int, ScheduleDay>;

// The index by which the editor names the custom template.
constexpr int kCustomTemplateIndex = 1000;
// Stored templates per category, and the names kept (stored ones + custom).
constexpr int kStoredTemplateCount = 11;
constexpr int kTemplateNameCount = 12;

// Paints [begin, end) of the day with the type (0 erases): overlapped parts
// of other segments are cut away, touching segments of the same type join.
// An end of 23:59:59 or 00:00 after the begin stands for the day's end.
// False, and the day unchanged, when the times are invalid or empty or the
// day would hold more than maxSegments segments (0: no limit).
bool PaintSchedule(ScheduleDay& day, const QTime& begin, const QTime& end, int type, int maxSegments);

// The editor's templates of one category: the stored ones (index 0 ..),
// the custom one, the names, which were changed, and the current choice.
class CScheduleEditorState
{
public:
    explicit CScheduleEditorState(bool holiday = false);

    int GetDayCount() const { return m_dayCount; }
    void SetMaxItemNum(int max) { m_maxItems = max; }
    int GetMaxItemNum() const { return m_maxItems; }

    // Replaces the stored templates; missing day keys read as empty days.
    void SetTemplates(const QList<ScheduleTemplate>& templates);
    int GetTemplateCount() const { return m_templates.size(); }
    void SetNames(const QList<QString>& names);
    QString GetName(int index) const;
    // Renames a stored or the custom template (index 11 or 1000).
    bool Rename(int index, const QString& name);

    // A stored index, or 1000 for the custom template; false when unknown.
    bool SetCurrent(int index);
    int GetCurrent() const { return m_current; }
    void SetCustom(const ScheduleTemplate& custom);
    ScheduleTemplate GetTemplate(int index) const;
    ScheduleTemplate GetCurrentTemplate() const { return GetTemplate(m_current); }

    // Paints on a day of the current template.
    bool Paint(int day, const QTime& begin, const QTime& end, int type);
    // Copies one day of the current template to the other days listed.
    void CopyDay(int from, const QList<int>& to);

    // The stored templates by index with the custom one last, and a modified
    // flag per entry.
    void GetModifiedData(QList<ScheduleTemplate>& templates, QList<bool>& modified) const;
    bool IsAnyModified() const;
    // Drawn on since the templates were set, whether handed on or not.
    bool WasEdited(int index) const;
    QList<QString> GetNames() const { return m_names; }
    bool AreNamesModified() const { return m_namesModified; }
    // After the changes were handed on.
    void ClearModified();

private:
    ScheduleTemplate* Current();
    ScheduleTemplate Complete(const ScheduleTemplate& in) const;
    void MarkCurrentModified();

    int m_dayCount;
    int m_maxItems = 8;
    QList<ScheduleTemplate> m_templates;
    QList<bool> m_modified;
    QList<bool> m_edited;
    ScheduleTemplate m_custom;
    bool m_customModified = false;
    bool m_customEdited = false;
    QList<QString> m_names;
    bool m_namesModified = false;
    int m_current = 0;
};

} // namespace OrkaGUIToolkit
