#pragma once

// The schedule editor's two save signals, written back to the template store
// for its current category. Header only: the store stays widget-free, and the
// pages that open the editor link the widgets anyway.

#include <QList>
#include <QObject>
#include <QString>

#include "OrkaGUIToolkit/ScheduleWidget.h"
#include "ui/MainWindow/Common/Schedule/ScheduleDbMgr.h"

// The changed templates of the editor that sent the signal; a write the
// store refuses leaves them unsaved in the editor, which then stays open.
inline void SaveEditorTemplates(QObject* sender)
{
    auto* editor = qobject_cast<OrkaGUIToolkit::ScheduleWidget*>(sender);
    if (editor == nullptr)
        return;
    QList<OrkaGUIToolkit::ScheduleTemplate> templates;
    QList<bool> modified;
    editor->GetModifiedTempData(templates, modified);
    if (!CScheduleDbMgrInstance()->SaveModifiedTemplates(templates, modified))
        editor->RefuseSave();
}

// Its names; false when the sender is no editor (nothing written).
inline bool SaveEditorTemplateNames(QObject* sender)
{
    auto* editor = qobject_cast<OrkaGUIToolkit::ScheduleWidget*>(sender);
    if (editor == nullptr)
        return false;
    QList<QString> names;
    editor->GetModifiedTempName(names);
    CScheduleDbMgrInstance()->SetTemplateNames(names);
    return true;
}
