/*
 * Note gathers failed answers and their element names, Text builds one message from them and Tell
 * shows it, so a batch of refusals gives a single notice.
 */
#include "RightsRefusal.h"

#include "UiDataController/InformationSink.h"
#include "UiDataController/StorageProblem.h"

namespace UiDataController {

void CRightsRefusal::Note(const orka6300::StoreResult& answer, const QString& what)
{
    if (answer)
        return;
    // Tested before the name is appended: afterwards the list is no longer empty and the first
    // cause would be lost. Later refusals add only their names.
    if (m_refused.isEmpty())
        m_answer = answer;
    m_refused << what;
}

QString CRightsRefusal::Text() const
{
    if (m_refused.isEmpty())
        return QString();
    const QString names = m_refused.join(QStringLiteral(", "));
    // A right left behind is cleared when another element takes the ID.
    return m_grant ? StoreAnswerText(tr("The administrators' rights on %1 could not be saved:").arg(names), "System",
                                     m_answer, tr("grant them in User Management"))
                   : StoreAnswerText(tr("The rights on the deleted %1 could not be removed:").arg(names), "System",
                                     m_answer, tr("go on"));
}

void CRightsRefusal::Tell() const
{
    const QString text = Text();
    if (!text.isEmpty())
        ShowInformation(text, nullptr, true);
}

} // namespace UiDataController
