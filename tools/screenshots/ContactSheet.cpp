/*
 * Paints the program's picture resources as a grid, grouped under folder headings with each file
 * name below its picture. The constructor lays the sheet out once: sorted paths become headings
 * and cells with fixed positions, and the widget takes the size they need. Painting only walks
 * these stored positions, but decodes every picture again on each paint event.
 */
#include "ContactSheet.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

namespace OrkaScreens {

namespace {

const int kColumns = 10;
const int kCellWidth = 124;
const int kPictureHeight = 64;
const int kCellHeight = kPictureHeight + 22;
const int kHeadingHeight = 24;
const int kMargin = 12;

QStringList Pictures()
{
    QStringList paths;
    for (const QString& root : {QStringLiteral(":/Orka6300"), QStringLiteral(":/images")}) {
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The @2x forms are left out here because painting pairs them with their plain
            // picture.
            if ((path.endsWith(QLatin1String(".png")) && !path.endsWith(QLatin1String("@2x.png"))) ||
                path.endsWith(QLatin1String(".gif")))
                paths.append(path);
        }
    }
    // Layout starts a heading wherever the folder differs from the previous path's, so grouping
    // depends on this order; the directory iterator promises none.
    paths.sort();
    return paths;
}

// Shrinks only, never enlarges: 232x64 becomes 116x32, while 16x16 stays as it is.
QSize Fit(const QSize& size)
{
    if (size.width() <= kCellWidth - 8 && size.height() <= kPictureHeight)
        return size;
    return size.scaled(kCellWidth - 8, kPictureHeight, Qt::KeepAspectRatio);
}

} // namespace

CContactSheet::CContactSheet(const QColor& background, const QColor& ink, QWidget* parent)
    : QWidget(parent), m_background(background), m_ink(ink)
{
    Lay();
}

void CContactSheet::Lay()
{
    int y = kMargin;
    int column = 0;
    QString folder;
    for (const QString& path : Pictures()) {
        const QString dir = QFileInfo(path).path();
        if (dir != folder) {
            // Closes a part-filled row; a full one has already moved y on. With 12 pictures under
            // a heading at 12, rows start at 36 and 122 and the next heading at 208.
            if (column != 0)
                y += kCellHeight;
            column = 0;
            folder = dir;
            m_headings.append({dir + QLatin1Char('/'), y});
            y += kHeadingHeight;
        }
        m_cells.append({path, kMargin + column * kCellWidth, y});
        if (++column == kColumns) {
            column = 0;
            y += kCellHeight;
        }
    }
    if (column != 0)
        y += kCellHeight;
    setFixedSize(2 * kMargin + kColumns * kCellWidth, y + kMargin);
}

void CContactSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
    QFont small = font();
    small.setPixelSize(10);
    QFont bold = font();
    bold.setPixelSize(12);
    bold.setBold(true);
    for (const Heading& heading : m_headings) {
        painter.setPen(m_ink);
        painter.setFont(bold);
        painter.drawText(QRect(kMargin, heading.y, width() - 2 * kMargin, kHeadingHeight - 4),
                         Qt::AlignLeft | Qt::AlignBottom, heading.text);
    }
    painter.setFont(small);
    for (const Cell& cell : m_cells) {
        // An animation shows its first frame; a small picture its @2x form beside it.
        const QImage picture = QImageReader(cell.path).read();
        QString twice = cell.path;
        // A .gif path comes out unchanged, which the test below takes as having no @2x form.
        twice.replace(QLatin1String(".png"), QLatin1String("@2x.png"));
        const QImage large = picture.width() <= 40 && picture.height() <= 32 && twice != cell.path
                                 ? QImageReader(twice).read()
                                 : QImage();
        const QSize size = Fit(picture.size());
        // The pair is centred as one: widths 16 and 32 with the gap of 8 make 56, so drawing
        // starts 34 into the cell.
        const int both = large.isNull() ? size.width() : size.width() + 8 + large.width();
        const QRect place(cell.x + (kCellWidth - both) / 2, cell.y + (kPictureHeight - size.height()) / 2, size.width(),
                          size.height());
        painter.setPen(QColor(m_ink.red(), m_ink.green(), m_ink.blue(), 60));
        painter.drawImage(place, picture);
        // A one-pixel outline covers one pixel more than its rectangle's size, so this frame lies
        // just outside the picture.
        painter.drawRect(place.adjusted(-1, -1, 0, 0));
        if (!large.isNull()) {
            // right() is the last column inside the rectangle, hence 9 for a gap of 8.
            const QRect right(place.right() + 9, cell.y + (kPictureHeight - large.height()) / 2, large.width(),
                              large.height());
            painter.drawImage(right, large);
            painter.drawRect(right.adjusted(-1, -1, 0, 0));
        }
        painter.setPen(m_ink);
        const QString name =
            painter.fontMetrics().elidedText(QFileInfo(cell.path).fileName(), Qt::ElideMiddle, kCellWidth - 4);
        painter.drawText(QRect(cell.x, cell.y + kPictureHeight + 2, kCellWidth, 16), Qt::AlignHCenter | Qt::AlignTop,
                         name);
    }
}

} // namespace OrkaScreens
