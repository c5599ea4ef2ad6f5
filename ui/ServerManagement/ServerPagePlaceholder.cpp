/*
 * Shows the given text in one wrapped, centred label that fills the widget; GetText reads the
 * label itself, so no second copy can differ.
 */
#include "ui/ServerManagement/ServerPagePlaceholder.h"

#include <QLabel>
#include <QVBoxLayout>

CServerPagePlaceholder::CServerPagePlaceholder(const QString& text, QWidget* parent)
    : QWidget(parent), m_pText(new QLabel(text, this))
{
    m_pText->setObjectName(QStringLiteral("placeholderText"));
    m_pText->setAlignment(Qt::AlignCenter);
    m_pText->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pText);
}

QString CServerPagePlaceholder::GetText() const
{
    return m_pText->text();
}
