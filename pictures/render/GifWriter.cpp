/*
 * Turns equally sized images into one animated GIF held in memory, then puts it on disk. A first
 * pass maps the pixels of all frames to indexes into one shared palette, which must be complete
 * before the header with its colour table goes out. A second pass writes each frame's indexes
 * through the LZW coder, whose codes a bit writer packs into length-prefixed blocks. A bad frame
 * or too many colours ends the work before the disk is touched.
 */
#include "GifWriter.h"

#include <QFile>
#include <QHash>

namespace OrkaPictures {

namespace {

const int kTransparent = 0;

class CBitWriter
{
public:
    explicit CBitWriter(QByteArray& out) : m_out(out) {}

    void Write(int code, int bits)
    {
        // Codes are packed from the low bit up. At most 7 bits are left over from before, so a
        // 12-bit code makes 19 and fits the buffer.
        m_buffer |= static_cast<quint32>(code) << m_count;
        m_count += bits;
        while (m_count >= 8) {
            Byte(static_cast<char>(m_buffer & 0xff));
            m_buffer >>= 8;
            m_count -= 8;
        }
    }

    void Finish()
    {
        // The last partial byte goes out with zeros in its upper bits; the zero length byte below
        // ends the frame's blocks.
        if (m_count > 0)
            Byte(static_cast<char>(m_buffer & 0xff));
        if (!m_block.isEmpty())
            Flush();
        m_out.append('\0');
    }

private:
    void Byte(char c)
    {
        m_block.append(c);
        // A block's length is stored in one byte, so 255 is the most it can hold.
        if (m_block.size() == 255)
            Flush();
    }

    void Flush()
    {
        m_out.append(static_cast<char>(m_block.size()));
        m_out.append(m_block);
        m_block.clear();
    }

    QByteArray& m_out;
    QByteArray m_block;
    quint32 m_buffer = 0;
    int m_count = 0;
};

// The LZW coding of one frame's indexes, 8-bit codes, as GIF wants it.
void Compress(const QVector<uchar>& indexes, QByteArray& out)
{
    const int minBits = 8;
    const int clear = 1 << minBits;
    const int end = clear + 1;
    out.append(static_cast<char>(minBits));
    CBitWriter bits(out);
    QHash<quint32, int> table;
    int next = end + 1;
    int width = minBits + 1;
    bits.Write(clear, width);
    int prefix = -1;
    // The prefix is the code of the longest run already in the table. Indexes 5 5 5 give clear, 5,
    // 258, end: the first pair is stored as 258 and the second finds it.
    for (uchar index : indexes) {
        if (prefix < 0) {
            prefix = index;
            continue;
        }
        const quint32 key = (static_cast<quint32>(prefix) << 8) | index;
        const auto found = table.constFind(key);
        if (found != table.constEnd()) {
            prefix = found.value();
            continue;
        }
        bits.Write(prefix, width);
        if (next < 4096) {
            table.insert(key, next);
            // Entry 512 is the first that needs 10 bits, so the width grows as it is assigned;
            // growing at 511 would be one code too early for a decoder.
            if (next == (1 << width) && width < 12)
                ++width;
            ++next;
        } else {
            // The table is full at 4096 entries. The clear code still goes out at the old width,
            // before the width is reset.
            bits.Write(clear, width);
            table.clear();
            next = end + 1;
            width = minBits + 1;
        }
        prefix = index;
    }
    if (prefix >= 0)
        bits.Write(prefix, width);
    bits.Write(end, width);
    bits.Finish();
}

// Low byte first, as GIF stores its numbers: 300 becomes 2c 01.
void Word(QByteArray& out, int value)
{
    out.append(static_cast<char>(value & 0xff));
    out.append(static_cast<char>((value >> 8) & 0xff));
}

} // namespace

bool WriteGif(const QVector<QImage>& frames, int delayMs, const QString& file)
{
    if (frames.isEmpty())
        return false;
    const QSize size = frames.first().size();
    // One palette for all frames: the colours at 4 bits a channel, at most 255.
    QVector<QRgb> palette{0};
    // Entry 0 is not in the lookup, so opaque black gets an entry of its own and is not drawn as
    // transparent.
    QHash<QRgb, int> lookup;
    QVector<QVector<uchar>> indexed;
    for (const QImage& frame : frames) {
        const QImage image = frame.convertToFormat(QImage::Format_ARGB32);
        if (image.size() != size)
            return false;
        QVector<uchar> indexes;
        indexes.reserve(size.width() * size.height());
        for (int y = 0; y < size.height(); ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < size.width(); ++x) {
                if (qAlpha(row[x]) < 128) {
                    indexes.append(kTransparent);
                    continue;
                }
                // Keeps the top four bits of each channel, so 0x37 becomes 0x30 and near shades
                // share an entry.
                const QRgb colour = qRgb(qRed(row[x]) | 0x0f, qGreen(row[x]) | 0x0f, qBlue(row[x]) | 0x0f) & 0xfff0f0f0;
                auto found = lookup.constFind(colour);
                if (found == lookup.constEnd()) {
                    if (palette.size() == 256)
                        return false;
                    found = lookup.insert(colour, palette.size());
                    palette.append(colour);
                }
                indexes.append(static_cast<uchar>(found.value()));
            }
        }
        indexed.append(indexes);
    }
    QByteArray out("GIF89a");
    Word(out, size.width());
    Word(out, size.height());
    out.append(static_cast<char>(0xf7)); // a global table of 256 colours
    out.append('\0');
    out.append('\0');
    for (int i = 0; i < 256; ++i) {
        const QRgb c = i < palette.size() ? palette.at(i) : 0;
        out.append(static_cast<char>(qRed(c)));
        out.append(static_cast<char>(qGreen(c)));
        out.append(static_cast<char>(qBlue(c)));
    }
    // Loop for ever.
    out.append(QByteArray::fromHex("21ff0b4e45545343415045322e300301000000"));
    for (const QVector<uchar>& indexes : indexed) {
        out.append(QByteArray::fromHex("21f904"));
        out.append(static_cast<char>(0x09)); // restore to background, transparency on
        // GIF counts delays in hundredths of a second: 100 ms is stored as 10, and anything below
        // 10 ms as 0.
        Word(out, delayMs / 10);
        out.append(static_cast<char>(kTransparent));
        out.append('\0');
        out.append(',');
        Word(out, 0);
        Word(out, 0);
        Word(out, size.width());
        Word(out, size.height());
        out.append('\0');
        Compress(indexes, out);
    }
    out.append(';');
    QFile f(file + QStringLiteral(".part"));
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size())
        return false;
    f.close();
    // QFile::rename does not replace an existing file, so the old one has to go first.
    QFile::remove(file);
    return QFile::rename(f.fileName(), file);
}

} // namespace OrkaPictures
