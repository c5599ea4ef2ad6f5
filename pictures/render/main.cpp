// Renders the program's SVG pictures into the PNG files the resources pack:
//   OrkaPictureRender <source root> <output root> <file.svg>...
// "X.svg" becomes "X.png" and "X@2x.png" at twice the size; "X.gif.svg" is
// one frame of a wait animation and becomes "X.gif", turned through a circle.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTransform>

#include <cstdio>

#include "GifWriter.h"

namespace {

const int kGifFrames = 8;
const int kGifDelayMs = 100;

QImage Render(QSvgRenderer& svg, const QSize& size, qreal turn = 0)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (turn != 0) {
        painter.translate(size.width() / 2.0, size.height() / 2.0);
        painter.rotate(turn);
        painter.translate(-size.width() / 2.0, -size.height() / 2.0);
    }
    svg.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return image;
}

bool Save(const QImage& image, const QString& file)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    // Written beside and renamed, so that a stopped build leaves no half picture.
    const QString part = file + QStringLiteral(".part");
    if (!image.save(part, "PNG"))
        return false;
    QFile::remove(file);
    return QFile::rename(part, file);
}

bool RenderOne(const QString& sourceRoot, const QString& outRoot, const QString& relative)
{
    QSvgRenderer svg(QDir(sourceRoot).filePath(relative));
    const QSize size = svg.defaultSize();
    if (!svg.isValid() || size.isEmpty()) {
        std::fprintf(stderr, "%s: not a picture\n", qPrintable(relative));
        return false;
    }
    QString name = relative;
    name.chop(4);
    const QString target = QDir(outRoot).filePath(name);
    if (name.endsWith(QLatin1String(".gif"))) {
        QVector<QImage> frames;
        for (int i = 0; i < kGifFrames; ++i)
            frames.append(Render(svg, size, 360.0 * i / kGifFrames));
        QDir().mkpath(QFileInfo(target).absolutePath());
        return OrkaPictures::WriteGif(frames, kGifDelayMs, target);
    }
    const QString base = target + QStringLiteral(".png");
    const QString twice = target + QStringLiteral("@2x.png");
    return Save(Render(svg, size), base) && Save(Render(svg, size * 2), twice);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <source root> <output root> <file.svg>...\n", argv[0]);
        return 2;
    }
    const QString sourceRoot = QString::fromLocal8Bit(argv[1]);
    const QString outRoot = QString::fromLocal8Bit(argv[2]);
    int failed = 0;
    for (int i = 3; i < argc; ++i) {
        if (!RenderOne(sourceRoot, outRoot, QString::fromLocal8Bit(argv[i]))) {
            std::fprintf(stderr, "%s: could not render\n", argv[i]);
            ++failed;
        }
    }
    return failed == 0 ? 0 : 1;
}
