/*
 * Draws a picture button and a floating label by hand and keeps semicolons out of an address
 * field. The button's setters store new content and request a repaint, and paintEvent lays it out.
 * The address field filters keys and the paste shortcut before insertion, and text arriving
 * another way in a handler on the text change. The label uses one drawing routine for both its
 * window mask and its visible colours, so the two share one layout.
 */
#include "ui/MainWindow/Common/SmallWidgets.h"

#include <QBitmap>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include "ui/MainWindow/State/WidgetRules.h"
#include "pictures/Button.h"

namespace {

const char kHoverPicture[] = ":/Orka6300/Button/Images/Public/Control/Button/ButtonHover.png";
const char kLabelIcon[] = ":/images/MainView/Preview/Switchcamera.png";

} // namespace

CDrawButton::CDrawButton(QWidget* parent) : OrkaGUIToolkit::CPushButton(parent) {}

void CDrawButton::SetPixmap(const QPixmap& pixmap)
{
    m_pixmap = pixmap;
    update();
}

void CDrawButton::SetText(const QString& text)
{
    m_text = text;
    update();
}

void CDrawButton::paintEvent(QPaintEvent*)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    QPainter painter(this);
    const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (option.state & QStyle::State_MouseOver) {
        const QPixmap hover(QString::fromLatin1(kHoverPicture));
        // The picture reaches 10 pixels past each edge and is clipped to the button, so its rim is
        // not seen.
        if (!hover.isNull())
            painter.drawPixmap(rect().adjusted(-10, -10, 10, 10), hover);
        painter.setPen(QPen(QColor(229, 134, 134), 0.5));
    } else {
        painter.setPen(QPen(QColor(201, 202, 202), 0.5));
    }
    painter.drawRect(frame);

    const int flags = MainWindowCommon::DrawTextFlags(m_text);
    if (!m_pixmap.isNull()) {
        QRect area = contentsRect();
        area.setTop(24);
        style()->drawItemPixmap(&painter, area, Qt::AlignHCenter | Qt::AlignTop, m_pixmap);
    }
    if (!m_text.isEmpty()) {
        QRect area = contentsRect();
        area.setTop(64);
        painter.setFont(font());
        painter.setPen(Qt::black);
        // Left alignment and wrapping are taken out because the text is centred on a single line
        // here.
        painter.drawText(
            area, (flags & ~Qt::AlignLeft & ~Qt::TextWordWrap) | Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
            m_text);
    }
}

CEmailEdit::CEmailEdit(QWidget* parent) : OrkaGUIToolkit::CLineEdit(parent)
{
    // ";" separates the stored receivers: one pasted or dropped in is dropped too.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!text.contains(QLatin1Char(';')))
            return;
        // Counted before setText, which moves the cursor to the end: with "a;b;c" and the cursor
        // at 4, two separators lie before it and it goes back to 2. setText sends textChanged
        // again, but that round finds no separator and returns.
        const int cursor = cursorPosition() - text.left(cursorPosition()).count(QLatin1Char(';'));
        setText(QString(text).remove(QLatin1Char(';')));
        setCursorPosition(cursor);
    });
}

void CEmailEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->text() == QLatin1String(";")) {
        event->accept();
        return;
    }
    // Pasted text loses its ";" before the field's validator sees it.
    if (event->matches(QKeySequence::Paste) && !isReadOnly()) {
        // insert replaces a selection as a normal paste does; the return below keeps the base
        // class from pasting again.
        insert(QGuiApplication::clipboard()->text().remove(QLatin1Char(';')));
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

CTransparentLabel::CTransparentLabel(QWidget* parent) : QLabel(parent, Qt::Dialog | Qt::FramelessWindowHint) {}

void CTransparentLabel::Draw(QPainter& painter, const QColor& color)
{
    painter.setPen(color);
    painter.setFont(font());
    painter.drawText(rect().adjusted(35, 0, 0, 0), int(alignment()), text());
    const QPixmap icon(QString::fromLatin1(kLabelIcon));
    if (!icon.isNull())
        painter.drawPixmap(0, 0, icon);
}

void CTransparentLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    // Only the text and the icon stay visible.
    QBitmap mask(size());
    mask.fill(Qt::color0);
    QPainter painter(&mask);
    Draw(painter, Qt::color1);
    // The painter has to let go of the bitmap before the bitmap is used as the mask.
    painter.end();
    setMask(mask);
}

void CTransparentLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Draw(painter, QColor(88, 166, 220));
}
