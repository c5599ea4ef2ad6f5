/*
 * Adds behaviour to small Qt widgets. The line edits turn refused or changed text into signals,
 * and the label cuts its text to the room it has, with painting and tool tip both asking
 * ShownText() so that they agree on what is cut. The action and its linked button work in both
 * directions: a change of the action is copied onto the button, a click on the button triggers the
 * action.
 */
#include "OrkaGUIToolkit/BasicWidgets.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>
#include <QValidator>

namespace OrkaGUIToolkit {

CValidateLineEdit::CValidateLineEdit(QWidget* parent) : QLineEdit(parent) {}

bool CValidateLineEdit::SetValidatedText(const QString& text)
{
    if (const QValidator* v = validator()) {
        // validate() may alter the text and position it is given, so it works on a copy. Only
        // Invalid is refused; Intermediate, an unfinished entry, is still set.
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

QSize CElidedLabel::minimumSizeHint() const
{
    // An ellipsis and the frame, one line high: never the text's width.
    ensurePolished();
    const QMargins frame = contentsMargins();
    const QFontMetrics metrics = fontMetrics();
    return QSize(metrics.horizontalAdvance(QChar(0x2026)) + 2 * margin() + frame.left() + frame.right(),
                 metrics.height() + 2 * margin() + frame.top() + frame.bottom());
}

QSize CElidedLabel::sizeHint() const { return minimumSizeHint(); }

QString CElidedLabel::ShownText() const
{
    // contentsRect() already leaves out the frame, so only the margin comes off. A width of 3 with
    // a margin of 2 gives -1, which is raised to 0 below.
    const int room = contentsRect().width() - 2 * margin();
    return fontMetrics().elidedText(text().simplified(), Qt::ElideRight, qMax(0, room));
}

bool CElidedLabel::event(QEvent* event)
{
    // A tool tip of its own comes first; else the whole text, when cut.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        if (ShownText() != text().simplified())
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QLabel::event(event);
}

void CElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawFrame(&painter);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    // Plain text always: outside words (a device's name) are never markup.
    style()->drawItemText(&painter, area, int(QStyle::visualAlignment(layoutDirection(), alignment())), palette(),
                          isEnabled(), ShownText(), foregroundRole());
}

// The bar is replaced before a page can be added, as QTabWidget requires of setTabBar().
CTabWidget::CTabWidget(QWidget* parent) : QTabWidget(parent) { setTabBar(new CTabBar(this)); }

CFilterLineEdit::CFilterLineEdit(QWidget* parent) : QLineEdit(parent)
{
    setClearButtonEnabled(true);
    connect(this, &QLineEdit::textChanged, this, &CFilterLineEdit::SignalFilterChanged);
}

void CAction::SetLinkButton(QAbstractButton* button)
{
    // If the old button was destroyed, the QPointer is null and Qt has already dropped its click
    // connection.
    if (m_linkButton != nullptr)
        disconnect(m_clickConnection);
    // Without this a second call would leave two connections, and each change would be mirrored
    // twice.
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
    // Checkable goes first, because a button that is not checkable ignores setChecked(). Neither
    // call emits clicked, so mirroring cannot trigger the action again.
    button->setCheckable(isCheckable());
    button->setChecked(isChecked());
}

} // namespace OrkaGUIToolkit
