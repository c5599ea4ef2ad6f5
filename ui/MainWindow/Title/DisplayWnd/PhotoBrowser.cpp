/*
 * Shows pictures as a row of equally sized thumbnails between two paging buttons. m_strip keeps
 * the positions and the paging state, m_listPhotos the scaled pixmaps, and both are indexed alike.
 * Paging, a press and a resize change the strip first and then call RenderCache, which draws
 * everything into m_pixCache and requests a repaint; paintEvent just copies that cache. AddPhoto
 * does not render, so a new thumbnail appears with the next of those events.
 */
#include "ui/MainWindow/Title/DisplayWnd/PhotoBrowser.h"

#include "pictures/PhotoBrowser.h"
#include "OrkaGUIToolkit/BasicWidgets.h"
#include "ui/MainWindow/Common/SmallWidgets.h"

#include <QMouseEvent>
#include <QPainter>

using namespace LocalPlayer;

namespace {

// Keep the slash at the end: Picture appends the file name directly.
const char kFolder[] = ":/Orka6300/PhotoBrowser/Images/Public/Control/PhotoBrowser/";

QString Picture(const char* name) { return QString::fromLatin1(kFolder) + QLatin1String(name); }

} // namespace

CPhotoBrowser::CPhotoBrowser(QWidget* parent) : QFrame(parent)
{
    m_pCaption = new CTransparentLabel(this);
    m_pCaption->setAlignment(Qt::AlignCenter);
    QFont captionFont(font().family());
    captionFont.setPointSize(10);
    m_pCaption->setFont(captionFont);

    m_pBtnLeft = new OrkaGUIToolkit::CPushButton(this);
    m_pBtnLeft->setObjectName(QStringLiteral("m_pBtnLeft"));
    m_pBtnLeft->setFixedSize(kBrowserButtonWidth, kThumbHeight);
    m_pBtnLeft->setStyleSheet(
        QStringLiteral("QPushButton{border-image:url(%1); border: none;}  QPushButton:hover{border-image:url(%2);}")
            .arg(Picture("PhotoLeftBtn.png"), Picture("PhotoLeftBtnHover.png")));
    m_pBtnLeft->move(0, 2);

    m_pBtnRight = new OrkaGUIToolkit::CPushButton(this);
    m_pBtnRight->setObjectName(QStringLiteral("m_pBtnRight"));
    m_pBtnRight->setFixedSize(kBrowserButtonWidth, kThumbHeight);
    m_pBtnRight->setStyleSheet(
        QStringLiteral("QPushButton{border-image:url(%1); border: none;}  QPushButton:hover{border-image:url(%2); }")
            .arg(Picture("PhotoRightBtn.png"), Picture("PhotoRightBtnHover.png")));

    setFixedHeight(kBrowserHeight);
    connect(m_pBtnLeft, &QPushButton::clicked, this, &CPhotoBrowser::MoveLeft);
    connect(m_pBtnRight, &QPushButton::clicked, this, &CPhotoBrowser::MoveRight);
    // The strip decides which ends can be paged. This sets the state for the start, later MoveLeft
    // and MoveRight refresh it.
    m_pBtnLeft->setEnabled(m_strip.LeftEnabled());
    m_pBtnRight->setEnabled(m_strip.RightEnabled());
}

CPhotoBrowser::~CPhotoBrowser() { ClearPhotos(); }

// Scales once on adding, so that rendering draws ready pixmaps. The aspect ratio is given up to
// make each thumbnail fill the same slot. The strip must be told of each photo, as it computes the
// positions without seeing the list.
void CPhotoBrowser::AddPhoto(const QPixmap& photo)
{
    m_listPhotos.append(photo.scaled(kThumbWidth, kThumbHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    m_strip.AddPhoto();
}

void CPhotoBrowser::SetCaption(const QString& caption)
{
    m_pCaption->setText(caption);
    // The label draws its icon before the text: room for both.
    const QFontMetrics metrics(m_pCaption->font());
    // A text 100 pixels wide gives a label of 145. The height is the font's plus 6 but at least
    // 24: a font height of 16 gives 24, one of 20 gives 26.
    m_pCaption->resize(metrics.horizontalAdvance(caption) + 45, qMax(24, metrics.height() + 6));
}

void CPhotoBrowser::ClearPhotos() { m_listPhotos.clear(); }

// A refused move changes nothing, so the cache is kept. After a move both buttons are refreshed,
// because leaving one end can enable the opposite button.
void CPhotoBrowser::MoveLeft()
{
    if (!m_strip.MoveLeft())
        return;
    RenderCache();
    m_pBtnLeft->setEnabled(m_strip.LeftEnabled());
    m_pBtnRight->setEnabled(m_strip.RightEnabled());
}

void CPhotoBrowser::MoveRight()
{
    if (!m_strip.MoveRight())
        return;
    RenderCache();
    m_pBtnLeft->setEnabled(m_strip.LeftEnabled());
    m_pBtnRight->setEnabled(m_strip.RightEnabled());
}

// Redraws the back buffer from the current strip state. Call it after the strip has changed, or
// the old positions are drawn.
void CPhotoBrowser::RenderCache()
{
    // An empty size would give a null pixmap, on which a painter cannot begin.
    if (size().isEmpty())
        return;
    m_pixCache = QPixmap(size());
    // A new pixmap has undefined content until it is filled.
    m_pixCache.fill(palette().color(backgroundRole()));
    QPainter painter(&m_pixCache);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    painter.setBrush(palette().brush(backgroundRole()));
    // The background comes first, as it would otherwise cover the thumbnails.
    DrawBackground(&painter);
    DrawThumbnails(&painter);
    painter.end();
    update();
}

void CPhotoBrowser::DrawBackground(QPainter* painter)
{
    const QPixmap left(Picture("PhotoBrowserLeftBg1.png"));
    const QPixmap middle(Picture("PhotoBrowserMidBg1.png"));
    const QPixmap right(Picture("PhotoBrowserRightBg1.png"));
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->drawPixmap(0, 0, left);
    if (!middle.isNull()) {
        QBrush tiles(middle.scaled(middle.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        // The middle picture is repeated between the two end pieces. With a width of 600 and end
        // pieces of 20 each, the tiles start at x = 20 and span 560.
        painter->fillRect(QRect(left.width(), 0, width() - left.width() - right.width(), kBrowserHeight), tiles);
    }
    painter->drawPixmap(width() - right.width(), 0, right);
    painter->restore();
}

void CPhotoBrowser::DrawThumbnails(QPainter* painter)
{
    const int framed = m_strip.FramedThumbnail(m_listPhotos.size());
    for (int i = 0; i < m_listPhotos.size(); ++i) {
        const QPixmap& photo = m_listPhotos.at(i);
        const int x = m_strip.ThumbnailX(i);
        // Keeps a thumbnail that is partly scrolled out from being drawn into the button areas at
        // the two ends.
        painter->setClipRect(QRect(kBrowserButtonWidth, 0, width() - 2 * kBrowserButtonWidth, kBrowserHeight));
        painter->drawPixmap(x, kThumbGap, photo);
        if (i == framed) {
            // Saved and restored so that the yellow pen stays with this one frame.
            painter->save();
            painter->setPen(QPen(Qt::yellow, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            painter->setBrush(Qt::NoBrush); // a frame only: the thumbnail stays visible
            const QRect box(x, kThumbGap, photo.width(), photo.height());
            painter->drawRect(box);
            // The caption follows the framed thumbnail from here, in screen coordinates, so its
            // place is renewed with each rendering.
            m_pCaption->move(mapToGlobal(QPoint(box.left(), box.bottom() + 5)));
            painter->restore();
        }
    }
}

// The strip must take the press before RenderCache, which asks it for the framed thumbnail and
// moves the caption under it.
void CPhotoBrowser::mousePressEvent(QMouseEvent* event)
{
    m_strip.Press(event->x());
    m_pCaption->show();
    RenderCache();
    QFrame::mousePressEvent(event);
}

void CPhotoBrowser::mouseReleaseEvent(QMouseEvent* event)
{
    m_pCaption->hide();
    QFrame::mouseReleaseEvent(event);
}

void CPhotoBrowser::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_pixCache);
}

void CPhotoBrowser::resizeEvent(QResizeEvent* event)
{
    m_pBtnRight->move(width() - kBrowserButtonWidth, 2);
    // On the first resize there is no valid old size, and the strip gets -1 as the old width.
    m_strip.Resize(event->size().width(), event->oldSize().isValid() ? event->oldSize().width() : -1);
    // The cache has the widget's size, so it has to be made anew for the new one.
    RenderCache();
    QFrame::resizeEvent(event);
}
