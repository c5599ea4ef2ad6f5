/*
 * Paints a guide's thumbnails, texts and pictures from values the widgets store. Most setters and
 * the hover handlers save a value and call update, and the paint handler reads it later. The two
 * label classes draw their own part first and then let the base label paint over it, while
 * CGuideFrame paints its picture on top of the base frame.
 */
#include "ui/MainWindow/Common/GuideWidgets.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include "ui/MainWindow/State/WidgetRules.h"

CPicLabel::CPicLabel(QWidget* parent) : OrkaGUIToolkit::CLabel(parent) {}

void CPicLabel::OnMouseEnter()
{
    setCursor(Qt::PointingHandCursor);
    m_hovered = true;
    update();
}

void CPicLabel::OnMouseLeave()
{
    setCursor(Qt::ArrowCursor);
    m_hovered = false;
    update();
}

void CPicLabel::enterEvent(QEvent* event)
{
    OrkaGUIToolkit::CLabel::enterEvent(event);
    OnMouseEnter();
}

void CPicLabel::leaveEvent(QEvent* event)
{
    OrkaGUIToolkit::CLabel::leaveEvent(event);
    OnMouseLeave();
}

void CPicLabel::mouseReleaseEvent(QMouseEvent* event)
{
    OrkaGUIToolkit::CLabel::mouseReleaseEvent(event);
    // A press that is dragged off the label and released outside does not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->pos()))
        emit SignalMouseClicked();
}

void CPicLabel::paintEvent(QPaintEvent* event)
{
    {
        // The inner block ends this painter before the base class paints, since a widget allows
        // only one active painter at a time.
        QPainter painter(this);
        painter.setPen(m_selected || m_hovered ? QColor(254, 254, 254) : QColor(210, 210, 210));
        // A one-pixel outline reaches one pixel beyond the given size: at width 100, passing 99
        // puts the right edge on the last column, 99.
        painter.drawRect(0, 0, width() - 1, height() - 1);
    }
    OrkaGUIToolkit::CLabel::paintEvent(event);
}

CDrawLabel::CDrawLabel(QWidget* parent) : OrkaGUIToolkit::CLabel(parent) {}

void CDrawLabel::SetTitle(const QString& title)
{
    m_title = title;
    update();
}

void CDrawLabel::SetDescription(const QString& description)
{
    m_description = description;
    update();
}

// This is also the writer of the m_qColor property, so a style sheet can set the colour and the
// repaint follows.
void CDrawLabel::SetTitleColor(const QColor& color)
{
    m_qColor = color;
    update();
}

void CDrawLabel::paintEvent(QPaintEvent* event)
{
    const MainWindowCommon::DrawLabelAreas areas =
        MainWindowCommon::GetDrawLabelAreas(contentsRect(), !m_title.isEmpty(), !m_description.isEmpty());
    const bool both = !m_title.isEmpty() && !m_description.isEmpty();
    {
        QPainter painter(this);
        auto draw = [&](const QRect& area, const QString& text, int pixelSize, const QColor& color, int align,
                        int extra) {
            // Each text starts from a fresh copy of the widget's font, so the size and weight set
            // here never build up.
            QFont font = this->font();
            font.setPixelSize(pixelSize);
            font.setBold(true);
            painter.setFont(font);
            painter.setPen(color);
            // Given a text role, drawItemText takes its colour from the palette instead of the
            // painter's pen.
            QPalette palette;
            palette.setColor(QPalette::WindowText, color);
            style()->drawItemText(&painter, area, MainWindowCommon::DrawTextFlags(text) | align | extra, palette, true,
                                  text, QPalette::WindowText);
        };
        // With both texts present the title sinks to the bottom of its area and the description
        // rises to the top of its own, which draws them together. TextSingleLine turns line breaks
        // in the title into spaces.
        if (!m_title.isEmpty())
            draw(areas.title, m_title, 25, m_qColor, both ? Qt::AlignBottom : Qt::AlignVCenter, Qt::TextSingleLine);
        if (!m_description.isEmpty())
            draw(areas.description, m_description, 20, QColor(143, 143, 143), both ? Qt::AlignTop : Qt::AlignVCenter,
                 0);
    }
    OrkaGUIToolkit::CLabel::paintEvent(event);
}

CGuideFrame::CGuideFrame(QWidget* parent) : QFrame(parent) {}

void CGuideFrame::SetImage(const QString& path)
{
    m_path = path;
    update();
}

void CGuideFrame::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (m_path.isEmpty())
        return;
    // The picture is fetched by path at each paint, so a bad path shows up here and leaves just
    // the base frame.
    const QPixmap picture(m_path);
    if (picture.isNull())
        return;
    QPainter painter(this);
    // Proportions are not kept: an 800 by 600 picture fills a 400 by 400 frame exactly.
    painter.drawPixmap(rect(), picture.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}
