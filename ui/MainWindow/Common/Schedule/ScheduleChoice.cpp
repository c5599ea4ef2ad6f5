/*
 * Ties one combo box to the shared template store and the schedule editor. A week enters through
 * ShowWeek, which selects an entry for it; Week and ShownWeek read weeks back, and EditTemplate
 * may move the selection. The custom template goes by three numbers here: the combo's last
 * position, kCustomIndex for the pages, and kCustomTemplateIndex in the editor. Its week lives in
 * the store under customSlot, not in this object. The combo is changed with its signals blocked,
 * so the page does not take these changes for the operator's.
 */
#include "ui/MainWindow/Common/Schedule/ScheduleChoice.h"

#include <QComboBox>

#include "ui/MainWindow/Common/Schedule/ScheduleDbMgr.h"

CScheduleChoice::CScheduleChoice(QComboBox* combo, const Kind& kind, QWidget* parent)
    : m_combo(combo), m_kind(kind), m_parent(parent)
{
    // This editor is never shown; it only supplies the default names, which m_names keeps by
    // template index.
    OrkaGUIToolkit::ScheduleWidget texts(m_kind.editorOptions, false, m_parent);
    for (int i = 0; i < OrkaGUIToolkit::kTemplateNameCount; ++i)
        m_names << texts.GetTempTextByIndex(i);
}

void CScheduleChoice::FillTemplateNames()
{
    const QList<QString> stored = CScheduleDbMgrInstance()->GetTemplateNames(m_kind.category);
    // An empty stored name leaves what m_names already holds at that index.
    for (int i = 0; i < stored.size() && i < m_names.size(); ++i) {
        if (!stored[i].isEmpty())
            m_names[i] = stored[i];
    }
    const QSignalBlocker block(m_combo);
    const bool empty = m_combo->count() == 0;
    QList<int> indexes;
    // With 3 stored templates the list is 0, 1, 2, 11: the custom entry takes name 11 but is
    // inserted at combo position 3.
    for (int i = 0; i < stored.size() && i < kCustomIndex; ++i)
        indexes << i;
    indexes << kCustomIndex;
    for (int i : indexes) {
        if (empty)
            m_combo->insertItem(m_combo->count(), m_names.value(i));
        else if (i < m_combo->count())
            m_combo->setItemText(i, m_names.value(i));
    }
}

int CScheduleChoice::ShowWeek(OrkaGUIToolkit::ScheduleTemplate week, int segmentsPerDay, bool holiday)
{
    CScheduleDbMgr* store = CScheduleDbMgrInstance();
    FillTemplateNames();
    // Emptied first, so that a week kept from an earlier call does not remain when this one
    // matches a stored template.
    store->GetCustomTemplateMap().SetTemplate(m_kind.customSlot, OrkaGUIToolkit::ScheduleTemplate());
    // Called for its side effect: it makes the category current, which FindMatchingTemplate below
    // searches.
    store->GetScheduleTemplates(m_kind.category, holiday);
    const int found = store->FindMatchingTemplate(week, segmentsPerDay, m_kind.typedMatch);
    const QSignalBlocker block(m_combo);
    // The last entry is the custom one: a match there would show an empty custom template.
    if (found == OrkaGUIToolkit::kCustomTemplateIndex || found >= m_combo->count() - 1) {
        m_combo->setCurrentIndex(m_combo->count() - 1);
        store->GetCustomTemplateMap().SetTemplate(m_kind.customSlot, week);
    } else {
        m_combo->setCurrentIndex(found);
    }
    return IndexOfEntry(m_combo->currentIndex());
}

int CScheduleChoice::IndexOfEntry(int entry) const
{
    // An empty combo has current index -1, which equals count - 1; the first test keeps it from
    // passing for the custom entry.
    return entry >= 0 && entry == m_combo->count() - 1 ? kCustomIndex : entry;
}

OrkaGUIToolkit::ScheduleTemplate CScheduleChoice::Week(int index, bool holiday) const
{
    CScheduleDbMgr* store = CScheduleDbMgrInstance();
    return index == kCustomIndex ? store->GetCustomTemplateMap().GetTemplate(m_kind.customSlot)
                                 : store->GetScheduleTemplate(m_kind.category, index, holiday);
}

OrkaGUIToolkit::ScheduleTemplate CScheduleChoice::ShownWeek(bool holiday) const
{
    return Week(IndexOfEntry(m_combo->currentIndex()), holiday);
}

int CScheduleChoice::EditTemplate(int index, int segmentsPerDay, bool holiday, bool fromButton,
                                  const std::function<void(OrkaGUIToolkit::ScheduleWidget&)>& connectSaves)
{
    CScheduleDbMgr* store = CScheduleDbMgrInstance();
    OrkaGUIToolkit::ScheduleWidget editor(m_kind.editorOptions, holiday, m_parent);
    editor.SetMaxItemNum(segmentsPerDay);
    // This call also sets the category and holiday flag that SaveModifiedTemplates uses when the
    // editor writes.
    editor.AddScheduleTemplate(store->GetScheduleTemplates(m_kind.category, holiday));
    FillTemplateNames();
    editor.SetTemplateName(m_names);
    if (index == kCustomIndex) {
        if (fromButton)
            editor.SetCurrentTemplate(0);
        else
            editor.SetRecordParameters(OrkaGUIToolkit::kCustomTemplateIndex,
                                       store->GetCustomTemplateMap().GetTemplate(m_kind.customSlot));
    } else {
        // An index of -1, from a combo without a selection, opens template 0.
        editor.SetCurrentTemplate(qMax(0, index));
    }
    // A write the store refuses leaves the drawing unsaved in the editor, which then stays open.
    editor.SetTemplateWriter([store](QList<OrkaGUIToolkit::ScheduleTemplate> templates, QList<bool> modified) {
        return store->SaveModifiedTemplates(templates, modified);
    });
    connectSaves(editor);
    // Read before exec, to tell later whether the operator went to another template.
    const int opened = editor.GetCurrentTemplate();
    if (editor.exec() != QDialog::Accepted)
        return index;
    const int accepted = editor.GetCurrentTemplate();
    if (accepted == OrkaGUIToolkit::kCustomTemplateIndex)
        store->GetCustomTemplateMap().SetTemplate(m_kind.customSlot, editor.GetRecordParameters());
    // What was chosen or drawn in the editor is what the next save writes.
    const int shown = EditorChoice::ShownAfterEditor(index, opened, accepted, editor.WasEdited(accepted));
    // Index -1 opens template 0; accepting that undrawn leaves the answer at -1.
    if (shown == index)
        return index;
    const QSignalBlocker block(m_combo);
    m_combo->setCurrentIndex(shown == kCustomIndex ? m_combo->count() - 1 : shown);
    return IndexOfEntry(m_combo->currentIndex());
}
