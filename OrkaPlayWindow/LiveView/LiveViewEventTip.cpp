/*
 * Keeps the full text in m_strTipText and derives the elided label text from it whenever text or
 * size changes, so a wider host brings cut words back; it hides itself when empty but never shows
 * itself.
 */
#include "OrkaPlayWindow/LiveView/LiveViewEventTip.h"

#include <QFontMetrics>

CLiveViewEventTip::CLiveViewEventTip(int margin, QWidget* host) : QLabel(host), m_pHost(host), m_iMargin(margin)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    setMinimumSize(0, 24);
    setMaximumSize(16777215, 16777215);
    // Names and error texts are shown as they are, never as markup.
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setMargin(3);
    hide();
}

CLiveViewEventTip::~CLiveViewEventTip() = default;

void CLiveViewEventTip::Elide()
{
    // The label's margin lies inside the contents rectangle: with 200 pixels and margin 3, 194
    // remain for text.
    setText(fontMetrics().elidedText(m_strTipText, Qt::ElideRight, contentsRect().width() - 2 * margin()));
}

void CLiveViewEventTip::SetTipText(const QString& text)
{
    if (text.isEmpty()) {
        m_strTipText.clear();
        return;
    }
    m_strTipText = text;
    setToolTip(text);
    Elide();
    UpdatePosition();
}

void CLiveViewEventTip::ClearTipText()
{
    m_strTipText.clear();
    setText(QString());
    setToolTip(QString());
    hide();
}

// Elide comes last because it measures the new width; a 320 x 240 host with margin 1 gives 318 x
// 238 at (1, 1).
void CLiveViewEventTip::UpdatePosition()
{
    adjustSize();
    if (m_pHost != nullptr)
        setGeometry(m_iMargin, m_iMargin, m_pHost->width() - 2 * m_iMargin, m_pHost->height() - 2 * m_iMargin);
    Elide();
    if (m_strTipText.isEmpty())
        hide();
}

bool CLiveViewEventTip::HasText() const { return !m_strTipText.isEmpty(); }
