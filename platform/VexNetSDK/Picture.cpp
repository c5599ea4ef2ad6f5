// The pictures of the simulated channels. Text uses a built-in 5 x 7 font
// written straight into the image: no font files needed, and the time line
// can be read back from a decoded picture.
#include "Media.h"

#include "Base/TimeUtil.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace VexSim {
namespace detail {

namespace {

// Describes a device's channels and draws their pictures. ChannelOf turns a device's settings into
// a ChannelSpec, with tiles when it is a zero channel; Painter::Draw then paints either one scene
// or a mosaic made by child painters, and puts the time and name on top. A picture depends on the
// spec, the view and the time passed in, except that mosaic tiles fetch their own PTZ views.
// ReadTimeLine reverses the text drawing on a luma plane, so both sides must keep using the same
// font, margin and scale.
struct Glyph
{
    char c;
    // One byte a row, top to bottom; 0x10 is the leftmost of five columns and 0x01 the rightmost.
    uint8_t rows[7];
};

// The question mark has to stay last: GlyphOf returns the last entry for characters that are not
// here.
const Glyph kGlyphs[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'A', {0x0E, 0x11, 0x11, 0x11, 0x1F, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}}, {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}}, {'/', {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x00}},
    {'_', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F}}, {' ', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {'?', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04}},
};

// Lower case is drawn as upper case. Text is taken byte by byte, so a multi-byte UTF-8 character
// shows as several question marks.
const Glyph& GlyphOf(char c)
{
    if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    for (const Glyph& g : kGlyphs)
        if (g.c == c)
            return g;
    return kGlyphs[sizeof(kGlyphs) / sizeof(kGlyphs[0]) - 1];
}

// Text layout, in font pixels of TextScale() picture pixels.
constexpr int kAdvance = 6;
// Seven rows of glyph and two blank ones.
constexpr int kLineHeight = 9;
constexpr int kMargin = 2;
// Length of "yyyy-mm-dd hh:mm:ss".
constexpr size_t kTimeChars = 19;

// DrawScene picks with % 16, so the number of colours and that divisor must change together.
const QRgb kPalette[] = {0xff2e4a62, 0xff6b8e23, 0xff8b5a2b, 0xff4682b4, 0xff556b2f, 0xffa0522d,
                         0xff708090, 0xff2f4f4f, 0xffb8860b, 0xff5f9ea0, 0xff8fbc8f, 0xff9932cc,
                         0xff483d8b, 0xffcd853f, 0xff3cb371, 0xff696969};

} // namespace

namespace {
// Most tiles a zero channel's mosaic shows (four by four).
constexpr int kMaxTiles = 16;

// Tiles along each side of a square mosaic of `count` tiles.
int MosaicSide(size_t count) { return std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))))); }
} // namespace

// Zero channels are tested first, then the analog and IP ranges. On false the spec is left
// untouched.
bool ChannelOf(const DeviceState& device, int channel, int streamType, ChannelSpec& spec)
{
    const Device& d = device.cfg;
    const bool analog = channel >= d.startChannel && channel < d.startChannel + d.channels;
    const bool ip = channel >= d.startIpChannel && channel < d.startIpChannel + d.ipChannels;
    if (ZeroChannelExists(device, channel)) {
        // Clears audio and ptz too, so the mosaic itself has neither; its tiles carry their own
        // ptz flag.
        spec = ChannelSpec();
        spec.deviceKey = DeviceKey(d.address, d.port);
        spec.channel = channel;
        spec.name = d.name + " ZERO";
        const bool main = streamType == VEX_STREAM_MAIN;
        spec.width = main ? d.mainWidth : d.subWidth;
        spec.height = main ? d.mainHeight : d.subHeight;
        std::vector<int> channels;
        for (int i = 0; i < d.channels; ++i)
            channels.push_back(d.startChannel + i);
        for (int i = 0; i < d.ipChannels; ++i)
            channels.push_back(d.startIpChannel + i);
        // Analog channels come first, so IP channels are the first to be cut when there are more
        // than 16. The min keeps resize from adding made-up channels.
        channels.resize(std::min<size_t>(channels.size(), kMaxTiles));
        // Rounded up to a full square: 5 tiles give a side of 3. No tiles give 1, which avoids a
        // division by zero below.
        const int side = MosaicSide(channels.size());
        for (int tileChannel : channels) {
            ChannelSpec tile;
            ChannelOf(device, tileChannel, streamType, tile);
            // Even sizes, as the encoder wants them of a picture.
            tile.width = std::max(2, spec.width / side / 2 * 2);
            // Four tiles a side in 540 lines give 135, rounded down to 134; the line left over
            // stays black.
            tile.height = std::max(2, spec.height / side / 2 * 2);
            spec.tiles.push_back(tile);
        }
        return true;
    }
    if (!analog && !ip)
        return false;
    spec.deviceKey = DeviceKey(d.address, d.port);
    spec.channel = channel;
    // Room for the longest int: 3 characters, 11 for the number and the terminator make 15.
    // Channel 3 becomes " CH03".
    char name[16];
    std::snprintf(name, sizeof(name), " CH%02d", channel);
    spec.name = d.name + name;
    const bool main = streamType == VEX_STREAM_MAIN;
    spec.width = main ? d.mainWidth : d.subWidth;
    spec.height = main ? d.mainHeight : d.subHeight;
    // Audio is decided for the device as a whole, not by channel number.
    spec.audio = d.audioChannels > 0;
    spec.ptz = std::find(d.ptzChannels.begin(), d.ptzChannels.end(), channel) != d.ptzChannels.end();
    return true;
}

// Depends on the time alone, so the mark's expected place can be computed for any picture whose
// time is known.
MarkRect MarkAt(int64_t timeMs)
{
    // Two slow waves keep the mark inside the upper left 0.1 to 0.6 of the
    // picture, so the cells to the right and below are never crossed.
    constexpr double kPi = 3.14159265358979323846;
    // 391 s holds 23 periods of the first wave and 17 of the second, so the wrap causes no jump,
    // and the sines get small arguments instead of a full clock time.
    const double t = static_cast<double>(timeMs % (17LL * 23 * 1000)) / 1000.0;
    // The sine term runs from 0 to 0.45: at 4.25 s it peaks and x is 0.55, which with the mark's
    // width of 0.05 ends at 0.6.
    const double x = 0.1 + 0.225 * (1 + std::sin(2 * kPi * t / 17.0));
    const double y = 0.1 + 0.225 * (1 + std::sin(2 * kPi * t / 23.0));
    return {x, y, 0.05, 0.05};
}

// Height 720 gives 5 and 288 gives 2; smaller pictures stay at 2. ReadTimeLine calls this with the
// decoded height, so it finds the text only if the picture was not resized.
int Painter::TextScale(int height) { return std::max(2, height / 144); }

// RGB32 has four bytes a pixel, which DrawText relies on when it writes QRgb values directly. The
// pixels start out undefined; each Draw covers the whole image.
Painter::Painter(int width, int height) : m_image(width, height, QImage::Format_RGB32) {}

void Painter::DrawScene(QImage& target, const ViewState& view)
{
    // The scene is a wall of 10 degree tiles around the camera.
    const int w = target.width();
    const int h = target.height();
    // Zoom 1 shows 60 degrees across and zoom 30 shows 2. The vertical angle follows the picture's
    // shape, so tiles stay square: 1920 x 1080 gives 33.75 degrees.
    const double fovH = 60.0 / view.zoom;
    const double fovV = fovH * h / w;
    const double left = view.pan - fovH / 2;
    const double top = view.tilt - fovV / 2;
    QPainter p(&target);
    // floor rather than a plain cast, which rounds towards zero: a left edge at -25 degrees lies
    // in tile -3, and a cast would start at -2 and leave a strip unpainted.
    const int i0 = static_cast<int>(std::floor(left / 10));
    const int i1 = static_cast<int>(std::floor((left + fovH) / 10));
    const int j0 = static_cast<int>(std::floor(top / 10));
    const int j1 = static_cast<int>(std::floor((top + fovV) / 10));
    for (int i = i0; i <= i1; ++i) {
        // Each edge is rounded from its own angle, so a tile's right edge equals the next one's
        // left edge and no gap appears.
        const int x0 = static_cast<int>(std::lround((i * 10 - left) / fovH * w));
        const int x1 = static_cast<int>(std::lround(((i + 1) * 10 - left) / fovH * w));
        // Wraps negative columns as well: -3 becomes 33, so the wall joins up where pan passes
        // from 360 to 0.
        const int column = ((i % 36) + 36) % 36;
        for (int j = j0; j <= j1; ++j) {
            const int y0 = static_cast<int>(std::lround((j * 10 - top) / fovV * h));
            const int y1 = static_cast<int>(std::lround(((j + 1) * 10 - top) / fovV * h));
            // The 100 keeps the sum positive for rows above the horizon. Column 33 in row 0 gives
            // (231 + 1300) % 16 = 11. The steps 7 and 13 are not multiples of 16, so tiles side by
            // side or stacked differ in colour.
            const int index = (column * 7 + (j + 100) * 13) % 16;
            p.fillRect(QRect(x0, y0, x1 - x0, y1 - y0), QColor::fromRgb(kPalette[index]));
        }
    }
    // A darker band every 90 degrees so pans are easy to follow.
    for (int k = static_cast<int>(std::floor(left / 90)); k * 90 <= left + fovH; ++k) {
        // At pan 0 and zoom 1 the left edge is -30, so the band at 0 degrees falls in the middle
        // of the picture.
        const int x = static_cast<int>(std::lround((k * 90 - left) / fovH * w));
        p.fillRect(QRect(x - 2, 0, 4, h), Qt::black);
    }
}

void Painter::DrawMosaic(const ChannelSpec& spec, int64_t timeMs)
{
    const int count = static_cast<int>(spec.tiles.size());
    const int side = MosaicSide(spec.tiles.size());
    // Child painters are kept between pictures and made anew when the number of tiles changes.
    // Their sizes are fixed at that moment, so one Painter should serve one mosaic layout.
    if (m_tiles.size() != spec.tiles.size()) {
        m_tiles.clear();
        for (const ChannelSpec& tile : spec.tiles)
            m_tiles.push_back(std::make_unique<Painter>(tile.width, tile.height));
    }
    QPainter p(&m_image);
    // Cells without a tile keep this black: 5 tiles leave four of nine cells empty.
    p.fillRect(m_image.rect(), Qt::black);
    for (int i = 0; i < count; ++i) {
        const ChannelSpec& tile = spec.tiles[static_cast<size_t>(i)];
        // The view passed to Draw plays no part in a mosaic: a PTZ tile shows where its own head
        // points now, a fixed one the default view.
        const ViewState view = tile.ptz ? CurrentView(tile.deviceKey, tile.channel) : ViewState();
        const QImage& picture = m_tiles[static_cast<size_t>(i)]->Draw(tile, view, timeMs);
        // Multiplied before dividing, so rounding does not add up across the cells. Tile 4 of a 3
        // x 3 mosaic at 704 x 576 goes to column 1, row 1: (234, 192).
        p.drawImage(QPoint(i % side * m_image.width() / side, i / side * m_image.height() / side), picture);
    }
}

// The result refers to the painter's own image and is overwritten by the next Draw; copy it to
// keep it longer.
const QImage& Painter::Draw(const ChannelSpec& spec, const ViewState& view, int64_t timeMs)
{
    if (spec.tiles.empty())
        DrawChannel(view, timeMs);
    else
        DrawMosaic(spec, timeMs);
    const int s = TextScale(m_image.height());
    const std::string time = Base::TimeUtil::TimeT2StrDatetime(timeMs / 1000);
    // The box fits the longer line. At height 720 and a short name it is 19 * 6 * 5 + 10 = 580
    // wide.
    const size_t columns = std::max(kTimeChars, spec.name.size());
    QPainter box(&m_image);
    // Painted after the scene, so the white text has a black ground whatever the view, and
    // ReadTimeLine can separate the two by brightness.
    box.fillRect(QRect(s, s, static_cast<int>(columns) * kAdvance * s + 2 * s, 2 * kLineHeight * s + s), Qt::black);
    // Closed before DrawText, which writes to the image's memory without a painter.
    box.end();
    DrawText(kMargin * s, kMargin * s, time);
    DrawText(kMargin * s, (kMargin + kLineHeight) * s, spec.name);
    return m_image;
}

void Painter::DrawChannel(const ViewState& view, int64_t timeMs)
{
    const int w = m_image.width();
    const int h = m_image.height();
    // Only the distance from 0 counts: focus -0.5 and 0.5 look the same.
    const double blur = std::min(1.0, std::abs(view.focus));
    if (blur > 0.05) {
        // Out of focus: the scene drawn small and blown up.
        const int k = 1 + static_cast<int>(blur * 7);
        // The small image is reused while the blur factor stays the same. Blur 0.5 gives k = 4, a
        // quarter of each side, and full blur gives 8.
        if (m_small.width() != w / k || m_small.height() != h / k)
            m_small = QImage(std::max(1, w / k), std::max(1, h / k), QImage::Format_RGB32);
        DrawScene(m_small, view);
        QPainter soft(&m_image);
        soft.setRenderHint(QPainter::SmoothPixmapTransform);
        soft.drawImage(QRect(0, 0, w, h), m_small);
        // A grey veil lowers the contrast as well, with alpha 75 at blur 0.5.
        soft.fillRect(m_image.rect(), QColor(128, 128, 128, static_cast<int>(blur * 150)));
    } else {
        DrawScene(m_image, view);
    }

    QPainter p(&m_image);
    // Opening lays white over the scene and closing lays black, stronger with distance from 0;
    // values within 0.02 of 0 change nothing.
    if (view.iris > 0.02)
        p.fillRect(m_image.rect(), QColor(255, 255, 255, static_cast<int>(view.iris * 160)));
    else if (view.iris < -0.02)
        p.fillRect(m_image.rect(), QColor(0, 0, 0, static_cast<int>(-view.iris * 200)));
    if (view.light) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 240, 160, 110));
        p.drawEllipse(QPoint(w / 2, h / 2), w / 3, h / 3);
    }
    if (view.wiper) {
        // One sweep there and back takes 2 s, up to 1 radian either side of upright, turning about
        // the middle of the bottom edge.
        const double a = std::sin(static_cast<double>(timeMs % 2000) / 2000.0 * 2 * 3.14159) * 1.0;
        p.setPen(QPen(QColor(20, 20, 20), std::max(3, w / 16)));
        p.drawLine(QPoint(w / 2, h), QPointF(w / 2 + std::sin(a) * h, h - std::cos(a) * h));
    }
    // Drawn after the iris, lamp and wiper, so the mark keeps its full colour under all of them.
    // Only the text box, added by Draw, can cover it.
    const MarkRect mark = MarkAt(timeMs);
    p.fillRect(QRectF(mark.x * w, mark.y * h, mark.w * w, mark.h * h), QColor(230, 30, 30));
}

void Painter::DrawText(int x, int y, const std::string& text)
{
    const int s = TextScale(m_image.height());
    const int w = m_image.width();
    const int h = m_image.height();
    for (size_t i = 0; i < text.size(); ++i) {
        const Glyph& g = GlyphOf(text[i]);
        const int cx = x + static_cast<int>(i) * kAdvance * s;
        for (int row = 0; row < 7; ++row) {
            for (int col = 0; col < 5; ++col) {
                // A clear bit leaves the background as it is; the text paints no ground of its
                // own.
                if (!(g.rows[row] & (0x10 >> col)))
                    continue;
                for (int dy = 0; dy < s; ++dy) {
                    const int py = y + row * s + dy;
                    // Rows and pixels outside the image are skipped because the writes go straight
                    // to memory: a long name runs off the right edge and is cut there.
                    if (py < 0 || py >= h)
                        continue;
                    auto* line = reinterpret_cast<QRgb*>(m_image.scanLine(py));
                    for (int dx = 0; dx < s; ++dx) {
                        const int px = cx + col * s + dx;
                        if (px >= 0 && px < w)
                            line[px] = 0xffffffff;
                    }
                }
            }
        }
    }
}

// Takes the luma plane of a picture made by Draw and samples the 19 character cells where the
// first text line was written.
std::string ReadTimeLine(const uint8_t* luma, int stride, int width, int height)
{
    const int s = Painter::TextScale(height);
    // Refuses pictures too small for the line, before any pixel is read. Height 720 has scale 5
    // and needs a width of 580; the height must hold the margin and seven rows.
    if (static_cast<int>(kTimeChars) * kAdvance * s + kMargin * s > width || 9 * s > height)
        return std::string();
    std::string text;
    for (size_t i = 0; i < kTimeChars; ++i) {
        const int cx = kMargin * s + static_cast<int>(i) * kAdvance * s;
        uint8_t rows[7] = {};
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col) {
                // Samples the middle of each font pixel, where compression blurs the edges least.
                const int px = cx + col * s + s / 2;
                const int py = kMargin * s + row * s + s / 2;
                if (luma[py * stride + px] > 128)
                    rows[row] |= static_cast<uint8_t>(0x10 >> col);
            }
        // The closest glyph among digits, dash, colon and blank.
        int best = -1;
        // One more than the 35 pixels of a glyph, so the first candidate is always taken.
        int bestScore = 36;
        for (int k = 0; k < static_cast<int>(sizeof(kGlyphs) / sizeof(kGlyphs[0])); ++k) {
            const char c = kGlyphs[k].c;
            // Fewer candidates mean fewer mix-ups: a damaged digit cannot be read as a similar
            // letter such as O or B.
            if (!((c >= '0' && c <= '9') || c == '-' || c == ':' || c == ' '))
                continue;
            int score = 0;
            // Counts the pixels in which the sample and the glyph differ.
            for (int row = 0; row < 7; ++row)
                score += __builtin_popcount(rows[row] ^ kGlyphs[k].rows[row]);
            if (score < bestScore) {
                bestScore = score;
                best = k;
            }
        }
        // Up to three wrong pixels are accepted; beyond that the whole line counts as unreadable
        // rather than holding a guessed character.
        if (best < 0 || bestScore > 3)
            return std::string();
        text += kGlyphs[best].c;
    }
    // Only the characters are matched, not the date format: an all-dark area reads as 19 blanks,
    // so callers still have to parse the result.
    return text;
}

} // namespace detail
} // namespace VexSim
