#pragma once

// The schedule editor as an operator drives it from a page: the button that
// opens it clicked and the modal editor answered, drags on its day rows; and
// the stored templates of a category put back after a test that drew on them
// (the program folder copy serves the whole test program).

#include <functional>
#include <string>

#include <QAbstractButton>
#include <QApplication>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include "OrkaGUIToolkit/ScheduleWidget.h"
#include "ui/MainWindow/Common/Schedule/ScheduleDbMgr.h"

namespace scheduletest {

// Paints [begin, end) of the day with the type (0 erases) by a drag along its row.
inline void Drag(OrkaGUIToolkit::ScheduleWidget& editor, int day, const QTime& begin, const QTime& end, int type)
{
    editor.SetPaintType(type);
    OrkaGUIToolkit::CScheduleGrid* grid = editor.GetGrid();
    QTest::mousePress(grid, Qt::LeftButton, {}, grid->PointAt(day, begin));
    QTest::mouseMove(grid, grid->PointAt(day, end));
    QTest::mouseRelease(grid, Qt::LeftButton, {}, grid->PointAt(day, end));
}

// Monday and Tuesday cleared, then 22:00-24:00 on Monday and 00:00-06:00 on
// Tuesday painted with the type.
inline void DrawMondayNight(OrkaGUIToolkit::ScheduleWidget& editor, int type)
{
    const QTime dayEnd(23, 59, 59);
    for (int day : {0, 1})
        Drag(editor, day, QTime(0, 0), dayEnd, 0);
    Drag(editor, 0, QTime(22, 0), dayEnd, type);
    Drag(editor, 1, QTime(0, 0), QTime(6, 0), type);
}

// Clicks the button and answers the editor it opens; false when none opened.
inline bool WithEditor(QAbstractButton* button, const std::function<void(OrkaGUIToolkit::ScheduleWidget&)>& answer)
{
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<OrkaGUIToolkit::ScheduleWidget*>(QApplication::activeModalWidget());
        shown = editor != nullptr;
        if (editor != nullptr)
            answer(*editor);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    return shown;
}

// "08:00-12:00 22:00-24:00": a day's segment times, empty segments left out.
inline std::string Times(const OrkaGUIToolkit::ScheduleDay& day)
{
    QStringList parts;
    for (const OrkaGUIToolkit::ScheduleData& segment : day) {
        const QTime end = segment.GetEndTime();
        if (segment.GetBeginTime() == end)
            continue;
        parts << segment.GetBeginTime().toString(QStringLiteral("HH:mm")) + QLatin1Char('-') +
                     (end == QTime(23, 59, 59) ? QStringLiteral("24:00") : end.toString(QStringLiteral("HH:mm")));
    }
    return parts.join(QLatin1Char(' ')).toStdString();
}

// The week days of a UI category's stored templates, written back when it goes.
class CKeptTemplates
{
public:
    explicit CKeptTemplates(int uiCategory)
        : m_category(uiCategory), m_templates(CScheduleDbMgrInstance()->GetScheduleTemplates(uiCategory, false))
    {}
    ~CKeptTemplates()
    {
        CScheduleDbMgr* store = CScheduleDbMgrInstance();
        store->GetScheduleTemplates(m_category, false);
        QList<OrkaGUIToolkit::ScheduleTemplate> templates = m_templates;
        QList<bool> all;
        for (int i = 0; i < templates.size(); ++i)
            all << true;
        templates << OrkaGUIToolkit::ScheduleTemplate(); // the custom one, never stored
        all << false;
        store->SaveModifiedTemplates(templates, all);
    }
    CKeptTemplates(const CKeptTemplates&) = delete;
    CKeptTemplates& operator=(const CKeptTemplates&) = delete;

private:
    int m_category;
    QList<OrkaGUIToolkit::ScheduleTemplate> m_templates;
};

} // namespace scheduletest
