#pragma once

// The schedule editor's new template names, written back to the template
// store for its current category (the templates themselves go through the
// editor's writer). Header only: the store stays widget-free, and the pages
// that open the editor link the widgets anyway.

#include <QList>
#include <QObject>
#include <QString>

#include "OrkaGUIToolkit/ScheduleWidget.h"
#include "ui/MainWindow/Common/Schedule/ScheduleDbMgr.h"

// The names of the editor that sent the signal; false when the sender is no
// editor (nothing written).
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
