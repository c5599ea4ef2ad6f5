/*
 * Translates between the motion and tamper bytes of a picture block and the values their pages
 * show. Loading goes through the level, cell and rectangle readers, and collecting goes back
 * through the Put and Collect functions. The byte helpers check bounds, so a short block reads as
 * 0 and is not written past its end. Motion has an enable byte and a separate level, where 0xFF
 * means off; tampering has only the level, where 0 means off, so the two follow different enable
 * rules.
 */
#include "ui/EventManagement/State/DetectionAreas.h"

#include <algorithm>
#include <cstring>

namespace DetectionArea {

namespace {

constexpr int kTamperRectAt = 4;

bool Fits(const QByteArray& block, int at, int size) { return at >= 0 && size >= 0 && at + size <= block.size(); }

std::uint8_t ByteAt(const QByteArray& block, int at)
{
    return Fits(block, at, 1) ? static_cast<std::uint8_t>(block[at]) : 0;
}

void SetByte(QByteArray& block, int at, std::uint8_t value)
{
    if (Fits(block, at, 1))
        block[at] = static_cast<char>(value);
}

std::uint16_t U16At(const QByteArray& block, int at)
{
    // The low byte comes first: bytes 0x60 0x01 give 0x0160, which is 352.
    return static_cast<std::uint16_t>(ByteAt(block, at) | (ByteAt(block, at + 1) << 8));
}

void SetU16(QByteArray& block, int at, int value)
{
    // Clamped rather than wrapped, so a rectangle dragged past the left or top edge stores 0
    // instead of a huge coordinate.
    const int v = std::max(0, std::min(value, 0xFFFF));
    SetByte(block, at, static_cast<std::uint8_t>(v & 0xFF));
    SetByte(block, at + 1, static_cast<std::uint8_t>(v >> 8));
}

} // namespace

bool IsTallFormat(const QByteArray& videoOut, int formatByte) { return ByteAt(videoOut, formatByte) == 0; }

int PreviewRows(bool tall) { return tall ? kTallRows : kShortRows; }

int PreviewHeight(bool tall) { return tall ? kTallHeight : kShortHeight; }

// ---- motion ----

std::uint8_t MotionLevel(const QByteArray& part) { return ByteAt(part, kSensitivityAt); }

std::vector<bool> MotionCells(const QByteArray& part, int rows, int columns)
{
    rows = std::max(0, std::min(rows, kGridRows));
    columns = std::max(0, std::min(columns, kGridColumns));
    std::vector<bool> cells(static_cast<size_t>(rows * columns), false);
    for (int r = 0; r < rows; ++r) {
        // The two sides have different row lengths. With 22 columns shown, row 1, column 0 is cell
        // 22 but byte 96 of the part.
        for (int c = 0; c < columns; ++c)
            cells[static_cast<size_t>(r * columns + c)] = ByteAt(part, r * kGridColumns + c) == 1;
    }
    return cells;
}

void PutMotionCells(QByteArray& part, const std::vector<bool>& cells, int rows, int columns)
{
    rows = std::max(0, std::min(rows, kGridRows));
    columns = std::max(0, std::min(columns, kGridColumns));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const size_t i = static_cast<size_t>(r * columns + c);
            // Cells missing from a vector that is too short are written as 0, which disarms them.
            SetByte(part, r * kGridColumns + c, i < cells.size() && cells[i] ? 1 : 0);
        }
    }
}

bool MotionShowsEnabled(const QByteArray& part)
{
    return EventBlocks::ShowsEnabled(part, EventBlocks::kMotionPart) && MotionLevel(part) != kDetectionOff;
}

int MotionSliderValue(const QByteArray& part)
{
    const std::uint8_t level = MotionLevel(part);
    // The slider is one above the level: level 2 shows as 3, and CollectMotionEnable turns 3 back
    // into 2.
    return level == kDetectionOff ? -1 : level + 1;
}

void CollectMotionEnable(QByteArray& part, bool checked, int slider)
{
    const EventBlocks::EventPartLayout& layout = EventBlocks::kMotionPart;
    if (checked) {
        EventBlocks::SetEnable(part, layout, 1);
        EventBlocks::SetBits(part, layout, EventBlocks::Bits(part, layout) | EventBlocks::kReportBit);
        // Slider 0 and below store level 0, since a plain subtraction would wrap to 0xFF and mean
        // detection off.
        SetByte(part, kSensitivityAt, static_cast<std::uint8_t>(std::max(0, slider - 1)));
    } else if (EventBlocks::ShowsEnabled(part, layout) && MotionLevel(part) != kDetectionOff) {
        // The level and the report bit stay as they are, so checking the box again finds the old
        // sensitivity.
        EventBlocks::SetEnable(part, layout, 0);
    }
}

int MotionSliderOnEnable(const QByteArray& part, bool checked)
{
    // Slider 3 becomes level 2 when collected, replacing the off value that would otherwise keep
    // the box unchecked.
    return checked && MotionLevel(part) == kDetectionOff ? 3 : -1;
}

void CopyMotionItems(QByteArray& target, const QByteArray& source, const EventCopyItems& items)
{
    if (items.bEnable)
        EventBlocks::CopyEnable(target, source, EventBlocks::kMotionPart);
    if (items.bArmSchedule)
        EventBlocks::CopySchedule(target, source, EventBlocks::kMotionPart);
    // Copies all 64 * 96 bytes, including cells the preview does not show. Both sides must hold
    // the full grid or nothing is copied.
    if (items.bArmRegions && Fits(target, 0, kGridBytes) && Fits(source, 0, kGridBytes))
        std::memcpy(target.data(), source.constData(), kGridBytes);
    if (items.bSensitivity)
        SetByte(target, kSensitivityAt, MotionLevel(source));
}

// ---- tampering ----

std::uint32_t TamperLevel(const QByteArray& part)
{
    std::uint32_t level = 0;
    if (Fits(part, 0, 4))
        std::memcpy(&level, part.constData(), 4);
    return level;
}

void SetTamperLevel(QByteArray& part, std::uint32_t level)
{
    if (Fits(part, 0, 4))
        std::memcpy(part.data(), &level, 4);
}

QRect TamperDeviceRect(const QByteArray& part)
{
    return QRect(U16At(part, kTamperRectAt), U16At(part, kTamperRectAt + 2), U16At(part, kTamperRectAt + 4),
                 U16At(part, kTamperRectAt + 6));
}

QRect TamperPreviewRect(const QByteArray& part)
{
    const QRect d = TamperDeviceRect(part);
    // The corner constructor makes right() equal (x + width) / 2, where QRect's width would come
    // out one larger. PutTamperPreviewRect relies on this: x 100 and width 200 give edges 50 and
    // 150, which go back as 100 and 200. Odd device values come back rounded to even ones.
    return QRect(QPoint(d.x() / 2, d.y() / 2), QPoint((d.x() + d.width()) / 2, (d.y() + d.height()) / 2));
}

void PutTamperPreviewRect(QByteArray& part, const QRect& rect)
{
    const bool none = rect.isNull() || rect.isEmpty();
    SetU16(part, kTamperRectAt, none ? 0 : 2 * rect.left());
    SetU16(part, kTamperRectAt + 2, none ? 0 : 2 * rect.top());
    // Uses the edge difference, not width(), which would add 2 device units on every round trip.
    SetU16(part, kTamperRectAt + 4, none ? 0 : 2 * (rect.right() - rect.left()));
    SetU16(part, kTamperRectAt + 6, none ? 0 : 2 * (rect.bottom() - rect.top()));
}

// The tall area has right 352 and bottom 288, so it is stored as 704 x 576.
QRect WholeTamperArea(bool tall) { return QRect(QPoint(0, 0), QPoint(kPreviewWidth, PreviewHeight(tall))); }

bool TamperShowsEnabled(const QByteArray& part)
{
    return TamperLevel(part) != 0 && (EventBlocks::Bits(part, EventBlocks::kTamperPart) & EventBlocks::kReportBit) != 0;
}

void CollectTamperEnable(QByteArray& part, bool checked, int slider)
{
    const EventBlocks::EventPartLayout& layout = EventBlocks::kTamperPart;
    if (checked) {
        SetTamperLevel(part, static_cast<std::uint32_t>(std::max(0, slider)));
        EventBlocks::SetBits(part, layout, EventBlocks::Bits(part, layout) | EventBlocks::kReportBit);
    } else if (TamperShowsEnabled(part)) {
        SetTamperLevel(part, 0);
    }
}

int TamperSliderOnEnable(const QByteArray& part, bool checked) { return checked && TamperLevel(part) == 0 ? 1 : -1; }

void CopyTamperItems(QByteArray& target, const QByteArray& source, const EventCopyItems& items)
{
    const EventBlocks::EventPartLayout& layout = EventBlocks::kTamperPart;
    if (items.bEnable) {
        // Copies the level only when one side is off: target 3 with source 5 stays 3, target 0
        // becomes 5, and source 0 turns the target off.
        if (TamperLevel(target) == 0 || TamperLevel(source) == 0)
            SetTamperLevel(target, TamperLevel(source));
        if (TamperLevel(target) != 0)
            EventBlocks::SetBits(target, layout, EventBlocks::Bits(target, layout) | EventBlocks::kReportBit);
    }
    if (items.bArmSchedule)
        EventBlocks::CopySchedule(target, source, layout);
    if (items.bArmRegions && Fits(target, kTamperRectAt, 8) && Fits(source, kTamperRectAt, 8))
        std::memcpy(target.data() + kTamperRectAt, source.constData() + kTamperRectAt, 8);
    // Runs after the enable step, so with both items chosen the source's level is the one that
    // stays.
    if (items.bSensitivity)
        SetTamperLevel(target, TamperLevel(source));
}

} // namespace DetectionArea
