#pragma once

// A page's choice of a week schedule: a combo box of the stored templates of
// one category with the custom entry last, the week a device block holds
// matched against them, and the schedule editor opened on the choice with its
// answer taken. A week no stored template equals is kept as the custom
// template of the choice's slot. The record schedule and the event pages
// choose every schedule through it.

#include <functional>

#include <QStringList>

#include "OrkaGUIToolkit/ScheduleWidget.h"
#include "ui/MainWindow/Common/Schedule/State/EditorChoice.h"

class QComboBox;
class QWidget;

class CScheduleChoice
{
public:
    // The template index of the custom entry, whatever number of stored templates stands before it.
    static constexpr int kCustomIndex = EditorChoice::kCustomEntry;

    struct Kind
    {
        // The UI category of the templates offered.
        int category;
        // Where the custom template is kept (a category's own number, or a
        // slot of its own for a second list of one category).
        int customSlot;
        // The editor's options.
        int editorOptions;
        // A device week matches a template only with the same segment types
        // (an arming week keeps none: only its times tell).
        bool typedMatch;
    };
    // An event page's arming week: its custom template kept under the
    // category, matched by its times.
    static Kind ArmingKind(int category, int editorOptions) { return {category, category, editorOptions, false}; }

    // `parent`: the page the editor belongs to.
    CScheduleChoice(QComboBox* combo, const Kind& kind, QWidget* parent);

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
    // The week of the entry the combo shows.
    OrkaGUIToolkit::ScheduleTemplate ShownWeek(bool holiday) const;
    // The editor, modal, on the chosen template (template 0 when the custom
    // entry is chosen and `fromButton`), writing its templates to the store;
    // `connectSaves` joins its save signals to the page. Accepted on the custom template, that becomes the
    // slot's custom template. A template chosen or drawn on in the editor and
    // accepted becomes the combo's choice; answers the template index chosen
    // then.
    int EditTemplate(int index, int segmentsPerDay, bool holiday, bool fromButton,
                     const std::function<void(OrkaGUIToolkit::ScheduleWidget&)>& connectSaves);
    // The same with the editor's new names going to the page's OnSaveTempNameModified slot.
    template <class Page>
    int EditTemplate(int index, int segmentsPerDay, bool holiday, bool fromButton, Page* page)
    {
        return EditTemplate(index, segmentsPerDay, holiday, fromButton, [page](OrkaGUIToolkit::ScheduleWidget& editor) {
            QObject::connect(&editor, &OrkaGUIToolkit::ScheduleWidget::SignalSaveTempNameModified, page,
                             &Page::OnSaveTempNameModified);
        });
    }

private:
    QComboBox* m_combo;
    Kind m_kind;
    QWidget* m_parent;
    QStringList m_names;
};
