#pragma once

// The arm schedule choice of an event page: a combo box of the stored
// templates of one category with the custom entry last, the week a device
// block holds matched against them, and the template editor. A week no
// stored template equals is kept as the category's custom template.

#include <functional>

#include <QStringList>

#include "OrkaGUIToolkit/ScheduleWidget.h"

class QComboBox;
class QWidget;

class CEventScheduleChoice
{
public:
    // The template index of the custom entry, whatever number of stored templates stands before it.
    static constexpr int kCustomIndex = 11;

    // `options`: the editor's options; `parent`: the page the editor belongs to.
    CEventScheduleChoice(QComboBox* combo, int category, int options, QWidget* parent);

    // Stored names over the default ones; the entries inserted when the combo
    // is empty, renamed otherwise.
    void FillTemplateNames();
    // Shows the stored template equal to the week, or the custom entry with
    // the week as the custom template; answers the template index chosen.
    int ShowWeek(OrkaGUIToolkit::ScheduleTemplate week, int segmentsPerDay, bool holiday);
    // The template index of an activated combo entry.
    int IndexOfEntry(int entry) const;
    // The week of a template index.
    OrkaGUIToolkit::ScheduleTemplate Week(int index, bool holiday) const;
    // The editor, modal, on the chosen template (template 0 when the custom
    // entry is chosen and `fromButton`); `connectSaves` joins its save
    // signals to the page. Accepted on the custom template, that becomes the
    // category's custom template. A template chosen or drawn on in the
    // editor and accepted becomes the combo's choice; answers the template
    // index chosen then.
    int EditTemplate(int index, int segmentsPerDay, bool holiday, bool fromButton,
                     const std::function<void(OrkaGUIToolkit::ScheduleWidget&)>& connectSaves);
    // The same with the editor's save signals going to the page's
    // OnSaveTempModified and OnSaveTempNameModified slots.
    template <class Page>
    int EditTemplate(int index, int segmentsPerDay, bool holiday, bool fromButton, Page* page)
    {
        return EditTemplate(index, segmentsPerDay, holiday, fromButton, [page](OrkaGUIToolkit::ScheduleWidget& editor) {
            QObject::connect(&editor, &OrkaGUIToolkit::ScheduleWidget::SignalSaveTemplateModified, page,
                             &Page::OnSaveTempModified);
            QObject::connect(&editor, &OrkaGUIToolkit::ScheduleWidget::SignalSaveTempNameModified, page,
                             &Page::OnSaveTempNameModified);
        });
    }

private:
    QComboBox* m_combo;
    int m_category;
    int m_options;
    QWidget* m_parent;
    QStringList m_names;
};
