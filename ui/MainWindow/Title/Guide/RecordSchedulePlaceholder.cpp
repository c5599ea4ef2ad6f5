/*
 * Fills the placeholder page with one centred, word-wrapped label saying that the record schedule
 * is not available yet; the base class receives the page's id and its untranslated title.
 */
#include "ui/MainWindow/Title/Guide/RecordSchedulePlaceholder.h"

#include <QLabel>
#include <QVBoxLayout>

namespace Orka6300 {

CRecordSchedulePlaceholder::CRecordSchedulePlaceholder(QWidget* parent)
    : CPlaceholderPage(QStringLiteral("RecordSchedule"), QT_TR_NOOP("Record Schedule"), parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(tr("The record schedule is set here once its module is part of the client."), this);
    text->setObjectName(QStringLiteral("m_pPlaceholderLabel"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    layout->addWidget(text);
}

} // namespace Orka6300
