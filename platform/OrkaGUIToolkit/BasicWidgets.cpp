#include "OrkaGUIToolkit/BasicWidgets.h"

#include <QKeyEvent>
#include <QValidator>

namespace OrkaGUIToolkit {

CValidateLineEdit::CValidateLineEdit(QWidget* parent) : QLineEdit(parent) {}

bool CValidateLineEdit::SetValidatedText(const QString& text)
{
    if (const QValidator* v = validator()) {
        QString copy = text;
        int pos = 0;
        if (v->validate(copy, pos) == QValidator::Invalid) {
            emit SignalInvalidInput();
            return false;
        }
    }
    setText(text);
    return true;
}

void CValidateLineEdit::keyPressEvent(QKeyEvent* event)
{
    const QString before = text();
    QLineEdit::keyPressEvent(event);
    // QLineEdit drops refused input silently; the page may want to say why.
    if (!event->text().isEmpty() && text() == before && validator() != nullptr && event->text().at(0).isPrint())
        emit SignalInvalidInput();
}

CTabWidget::CTabWidget(QWidget* parent) : QTabWidget(parent) { setTabBar(new CTabBar(this)); }

CFilterLineEdit::CFilterLineEdit(QWidget* parent) : QLineEdit(parent)
{
    setClearButtonEnabled(true);
    connect(this, &QLineEdit::textChanged, this, &CFilterLineEdit::SignalFilterChanged);
}

void CAction::SetLinkButton(QAbstractButton* button)
{
    if (m_linkButton != nullptr)
        disconnect(m_clickConnection);
    disconnect(this, &QAction::changed, this, &CAction::MirrorOntoButton);
    m_linkButton = button;
    if (button == nullptr)
        return;
    connect(this, &QAction::changed, this, &CAction::MirrorOntoButton);
    m_clickConnection = connect(button, &QAbstractButton::clicked, this, [this] {
        if (menu() == nullptr && isEnabled())
            trigger();
    });
    MirrorOntoButton();
}

void CAction::MirrorOntoButton()
{
    QAbstractButton* button = m_linkButton;
    if (button == nullptr)
        return;
    button->setIcon(icon());
    button->setToolTip(toolTip());
    button->setEnabled(isEnabled());
    button->setCheckable(isCheckable());
    button->setChecked(isChecked());
}

} // namespace OrkaGUIToolkit
