// The motion and tamper parts on raw bytes: grid bytes as the preview's
// rows and columns (bad bytes, bytes outside kept), the area format byte,
// the sensitivity and enable rules both ways, the tamper rectangle between
// device and preview coordinates, and what each copy item writes.

#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

#include "ui/EventManagement/State/DetectionAreas.h"

using namespace DetectionArea;
using EventBlocks::kMotionPart;
using EventBlocks::kTamperPart;

namespace {

std::uint32_t U32(const QByteArray& block, int at)
{
    std::uint32_t v = 0;
    std::memcpy(&v, block.constData() + at, 4);
    return v;
}

void PutU32(QByteArray& block, int at, std::uint32_t value) { std::memcpy(block.data() + at, &value, 4); }

QByteArray Motion(std::uint8_t enable, std::uint32_t bits, std::uint8_t level)
{
    QByteArray part(kMotionPart.size, '\0');
    part[kMotionPart.enableAt] = static_cast<char>(enable);
    PutU32(part, kMotionPart.bitsAt, bits);
    part[kSensitivityAt] = static_cast<char>(level);
    return part;
}

QByteArray Tamper(std::uint32_t level, std::uint32_t bits, int x = 0, int y = 0, int w = 0, int h = 0)
{
    QByteArray part(kTamperPart.size, '\0');
    PutU32(part, 0, level);
    const std::uint16_t rect[] = {static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y),
                                  static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h)};
    std::memcpy(part.data() + 4, rect, sizeof rect);
    PutU32(part, kTamperPart.bitsAt, bits);
    return part;
}

TEST(DetectionAreas, AreaFormatByteSelectsTallOrShort)
{
    QByteArray videoOut(EventBlocks::kVideoOutConfigSize, '\0');
    EXPECT_TRUE(IsTallFormat(videoOut, kMotionFormatByte));
    videoOut[kMotionFormatByte] = 1;
    EXPECT_FALSE(IsTallFormat(videoOut, kMotionFormatByte));
    EXPECT_TRUE(IsTallFormat(videoOut, kTamperFormatByte));
    EXPECT_EQ(18, PreviewRows(true));
    EXPECT_EQ(15, PreviewRows(false));
    // A block that could not be read holds nothing: the tall format.
    EXPECT_TRUE(IsTallFormat(QByteArray(), kMotionFormatByte));
}

TEST(DetectionAreas, GridBytesBecomeCellsAndOnlyShownCellsGoBack)
{
    QByteArray part = Motion(1, 4, 2);
    part[0] = 1;            // row 0, column 0
    part[1] = 2;            // a bad byte: shown disarmed
    part[17 * 96 + 21] = 1; // the last shown cell
    part[22] = 1;           // column 22: outside
    part[18 * 96] = 1;      // row 18: outside
    part[15 * 96 + 3] = 1;  // row 15: outside the short format only
    const std::vector<bool> tall = MotionCells(part, 18, 22);
    ASSERT_EQ(396u, tall.size());
    EXPECT_TRUE(tall[0]);
    EXPECT_FALSE(tall[1]);
    EXPECT_TRUE(tall[395]);
    EXPECT_TRUE(tall[15 * 22 + 3]);
    EXPECT_EQ(3, std::count(tall.begin(), tall.end(), true));

    const std::vector<bool> shortCells = MotionCells(part, 15, 22);
    ASSERT_EQ(330u, shortCells.size());
    EXPECT_EQ(1, std::count(shortCells.begin(), shortCells.end(), true));

    // Collected while previewing the short format: every shown cell disarmed.
    QByteArray collected = part;
    PutMotionCells(collected, std::vector<bool>(330, false), 15, 22);
    EXPECT_EQ(0, collected[0]);
    EXPECT_EQ(0, collected[1]); // the bad byte is written as 0
    // Rows 15 to 63 and columns 22 to 95 keep the device's bytes, the rest of the part too.
    for (int r = 0; r < 64; ++r) {
        for (int c = 0; c < 96; ++c) {
            if (r >= 15 || c >= 22) {
                ASSERT_EQ(part[r * 96 + c], collected[r * 96 + c]) << r << "," << c;
            }
        }
    }
    EXPECT_EQ(part.mid(kGridBytes), collected.mid(kGridBytes));

    // Armed cells go back as 1.
    std::vector<bool> cells(396, false);
    cells[22 + 5] = true;
    PutMotionCells(collected, cells, 18, 22);
    EXPECT_EQ(1, collected[96 + 5]);
    EXPECT_EQ(0, collected[17 * 96 + 21]); // shown and collected as disarmed
}

TEST(DetectionAreas, MotionSensitivityAndEnableRules)
{
    // Enable box and slider shown for (enable, bits, level).
    const struct
    {
        std::uint8_t enable;
        std::uint32_t bits;
        std::uint8_t level;
        bool checked;
        int slider; // -1: left as it is
    } shown[] = {
        {1, 4, 2, true, 3}, {1, 0, 2, false, 3}, {0, 4, 5, false, 6}, {1, 4, 0xFF, false, -1}, {0, 0, 0, false, 1},
    };
    for (const auto& s : shown) {
        const QByteArray part = Motion(s.enable, s.bits, s.level);
        EXPECT_EQ(s.checked, MotionShowsEnabled(part)) << int(s.level);
        EXPECT_EQ(s.slider, MotionSliderValue(part)) << int(s.level);
    }

    // Collected: (enable, bits, level) after the box and the slider.
    const struct
    {
        std::uint8_t enable;
        std::uint32_t bits;
        std::uint8_t level;
        bool checked;
        int slider;
        std::uint8_t wantEnable;
        std::uint32_t wantBits;
        std::uint8_t wantLevel;
    } collected[] = {
        {0, 0, 0, true, 4, 1, 4, 3},        // checked: enable, report bit, slider - 1
        {1, 4 | 8, 2, false, 3, 0, 12, 2},  // unchecked on an enabled part: only the enable value
        {1, 0, 2, false, 6, 1, 0, 2},       // bit 2 clear: unchanged
        {1, 4, 0xFF, false, 3, 1, 4, 0xFF}, // detection off: unchanged
        {1, 4, 0xFF, true, 3, 1, 4, 2},     // off, then checked (slider set to 3): level 2
    };
    for (const auto& c : collected) {
        QByteArray part = Motion(c.enable, c.bits, c.level);
        CollectMotionEnable(part, c.checked, c.slider);
        EXPECT_EQ(c.wantEnable, static_cast<std::uint8_t>(part[kMotionPart.enableAt])) << int(c.level);
        EXPECT_EQ(c.wantBits, U32(part, kMotionPart.bitsAt)) << int(c.level);
        EXPECT_EQ(c.wantLevel, MotionLevel(part)) << int(c.level);
    }

    EXPECT_EQ(3, MotionSliderOnEnable(Motion(0, 0, 0xFF), true));
    EXPECT_EQ(-1, MotionSliderOnEnable(Motion(0, 0, 0xFF), false));
    EXPECT_EQ(-1, MotionSliderOnEnable(Motion(0, 0, 1), true));
}

TEST(DetectionAreas, MotionCopyItemsWriteTheirBytesOnly)
{
    QByteArray source = Motion(1, 4, 4);
    source[5 * 96 + 50] = 1; // outside the shown grid: copied all the same
    source[kMotionPart.scheduleAt] = 8;
    source[kMotionPart.outputsAt] = 1;
    source[kMotionPart.recordAt] = 1;
    const QByteArray target = Motion(0, 8, 1);

    const struct
    {
        EventCopyItems items;
        std::uint8_t enable;
        std::uint32_t bits;
        bool grid, schedule;
        std::uint8_t level;
    } cases[] = {
        {{true, false, false, false, false, false}, 1, 12, false, false, 1},
        {{false, true, false, false, false, false}, 0, 8, false, true, 1},
        {{false, false, true, false, false, false}, 0, 8, true, false, 1},
        {{false, false, false, true, false, false}, 0, 8, false, false, 4},
    };
    for (const auto& c : cases) {
        QByteArray copy = target;
        CopyMotionItems(copy, source, c.items);
        EXPECT_EQ(c.enable, static_cast<std::uint8_t>(copy[kMotionPart.enableAt]));
        EXPECT_EQ(c.bits, U32(copy, kMotionPart.bitsAt));
        EXPECT_EQ(c.grid, copy.left(kGridBytes) == source.left(kGridBytes));
        EXPECT_EQ(c.schedule, copy.at(kMotionPart.scheduleAt) == 8);
        EXPECT_EQ(c.level, MotionLevel(copy));
        // Outputs and record bytes are never copied.
        EXPECT_EQ(0, copy[kMotionPart.outputsAt]);
        EXPECT_EQ(0, copy[kMotionPart.recordAt]);
    }
}

TEST(DetectionAreas, TamperRectangleBetweenDeviceAndPreview)
{
    // Drawn (preview edges) -> stored (x, y, width, height) -> shown again.
    const struct
    {
        QRect drawn;
        int x, y, w, h;
    } cases[] = {
        {QRect(QPoint(10, 20), QPoint(109, 69)), 20, 40, 198, 98},
        {QRect(QPoint(0, 0), QPoint(351, 287)), 0, 0, 702, 574},
        {WholeTamperArea(true), 0, 0, 704, 576},
        {WholeTamperArea(false), 0, 0, 704, 480},
        {QRect(QPoint(300, 200), QPoint(351, 239)), 600, 400, 102, 78},
        {QRect(), 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        QByteArray part = Tamper(2, 4);
        PutTamperPreviewRect(part, c.drawn);
        EXPECT_EQ(QRect(c.x, c.y, c.w, c.h), TamperDeviceRect(part)) << c.x << "," << c.y;
        if (!c.drawn.isNull()) {
            EXPECT_EQ(c.drawn, TamperPreviewRect(part));
        }
        EXPECT_EQ(2u, TamperLevel(part));
        EXPECT_EQ(4u, U32(part, kTamperPart.bitsAt));
    }
    // Odd device values are halved down.
    EXPECT_EQ(QRect(QPoint(5, 2), QPoint(10, 4)), TamperPreviewRect(Tamper(1, 4, 11, 5, 10, 4)));
}

TEST(DetectionAreas, TamperSensitivityAndEnableRules)
{
    const struct
    {
        std::uint32_t level, bits;
        bool shown;
        bool checked;
        int slider;
        std::uint32_t wantLevel, wantBits;
    } cases[] = {
        {2, 0, false, false, 3, 2, 0}, // level 2, bit 2 clear: unchecked, saved unchanged
        {0, 0, false, true, 1, 1, 4},  // checked at level 0 (slider set to 1): level 1, bit 2
        {3, 4, true, false, 3, 0, 4},  // unchecked when enabled: level 0, bit 2 stays
        {3, 4 | 8, true, true, 2, 2, 12},
    };
    for (const auto& c : cases) {
        QByteArray part = Tamper(c.level, c.bits);
        EXPECT_EQ(c.shown, TamperShowsEnabled(part)) << c.level;
        CollectTamperEnable(part, c.checked, c.slider);
        EXPECT_EQ(c.wantLevel, TamperLevel(part)) << c.level;
        EXPECT_EQ(c.wantBits, U32(part, kTamperPart.bitsAt)) << c.level;
    }
    EXPECT_EQ(1, TamperSliderOnEnable(Tamper(0, 0), true));
    EXPECT_EQ(-1, TamperSliderOnEnable(Tamper(2, 0), true));
    EXPECT_EQ(-1, TamperSliderOnEnable(Tamper(0, 0), false));
}

TEST(DetectionAreas, TamperCopyKeepsAnEnabledTargetsSensitivity)
{
    const QByteArray source = Tamper(1, 4, 20, 40, 198, 98);
    const struct
    {
        std::uint32_t targetLevel;
        EventCopyItems items;
        std::uint32_t level, bits;
        QRect rect;
    } cases[] = {
        {3, {true, false, false, false, false, false}, 3, 4 | 8, QRect(2, 2, 2, 2)},
        {3, {true, false, false, true, false, false}, 1, 4 | 8, QRect(2, 2, 2, 2)},
        {0, {true, false, false, false, false, false}, 1, 4 | 8, QRect(2, 2, 2, 2)},
        {3, {false, false, true, false, false, false}, 3, 8, QRect(20, 40, 198, 98)},
    };
    for (const auto& c : cases) {
        QByteArray target = Tamper(c.targetLevel, 8, 2, 2, 2, 2);
        target[kTamperPart.outputsAt] = 1;
        CopyTamperItems(target, source, c.items);
        EXPECT_EQ(c.level, TamperLevel(target));
        EXPECT_EQ(c.bits, U32(target, kTamperPart.bitsAt));
        EXPECT_EQ(c.rect, TamperDeviceRect(target));
        EXPECT_EQ(1, target[kTamperPart.outputsAt]);
    }
    // Enable from a source that is off turns the target off; its report bit stays.
    QByteArray target = Tamper(3, 4);
    CopyTamperItems(target, Tamper(0, 0), {true, false, false, false, false, false});
    EXPECT_EQ(0u, TamperLevel(target));
    EXPECT_EQ(4u, U32(target, kTamperPart.bitsAt));
}

TEST(DetectionAreas, ShortPartsAreNeverWrittenPast)
{
    QByteArray part(10, '\0');
    PutMotionCells(part, std::vector<bool>(396, true), 18, 22);
    EXPECT_EQ(10, part.size());
    EXPECT_EQ(1, part[9]);
    CollectMotionEnable(part, true, 3);
    EXPECT_EQ(10, part.size());
    EXPECT_EQ(std::vector<bool>(396, false), MotionCells(QByteArray(), 18, 22));
    QByteArray tamper(6, '\0');
    PutTamperPreviewRect(tamper, QRect(10, 10, 20, 20));
    EXPECT_EQ(6, tamper.size());
    EXPECT_EQ(20, static_cast<std::uint8_t>(tamper[4]));
}

} // namespace
