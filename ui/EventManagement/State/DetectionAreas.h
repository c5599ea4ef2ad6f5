#pragma once

// The motion and tampering parts of the picture block and what their pages
// show of them: the motion grid's bytes as the preview's cells, the
// sensitivity level against the slider and the enable box, the tamper
// rectangle in device coordinates (twice the preview's) against the
// rectangle drawn, the area format of the video output block, and what a
// copy of each item writes. Reads outside a part give 0; nothing is written
// past one.

#include <cstdint>
#include <vector>

#include <QByteArray>
#include <QRect>

#include "ui/EventManagement/State/EventBlocks.h"
#include "ui/EventManagement/State/EventHelpers.h"

namespace EventBlocks {

// The motion part of the picture block (6536 bytes at its offset 768).
constexpr EventPartLayout kMotionPart{6536, 6145, 6148, 6152, 6248, 6472};
// The tamper part (336 bytes at offset 7304); its "enable" is the 32-bit level.
constexpr EventPartLayout kTamperPart{336, 0, 12, 16, 112, -1};
// The video output block (1028).
constexpr int kVideoOutConfigSize = 1372;

} // namespace EventBlocks

namespace DetectionArea {

// The device's motion grid: 64 rows of 96 one-byte cells, 1 armed.
constexpr int kGridRows = 64;
constexpr int kGridColumns = 96;
constexpr int kGridBytes = kGridRows * kGridColumns;
constexpr int kSensitivityAt = 6144;
constexpr std::uint8_t kDetectionOff = 0xFF;
// The preview's grid.
constexpr int kTallRows = 18;
constexpr int kShortRows = 15;
constexpr int kColumns = 22;
constexpr int kPreviewWidth = 352;
constexpr int kTallHeight = 288;
constexpr int kShortHeight = 240;
// The byte of the video output block that selects the format, per page.
constexpr int kMotionFormatByte = 14;
constexpr int kTamperFormatByte = 4;

// 0 at that byte: 352 x 288 with 18 rows; anything else 352 x 240 with 15.
bool IsTallFormat(const QByteArray& videoOut, int formatByte);
int PreviewRows(bool tall);
int PreviewHeight(bool tall);

// ---- motion ----

std::uint8_t MotionLevel(const QByteArray& part);
// The preview's cells (rows x columns, row-major): armed where the byte is exactly 1.
std::vector<bool> MotionCells(const QByteArray& part, int rows, int columns);
// The shown cells back as 1 or 0; bytes outside the shown rows and columns keep their values.
void PutMotionCells(QByteArray& part, const std::vector<bool>& cells, int rows, int columns);
// Checked: the common rule, and detection not off (level 0xFF).
bool MotionShowsEnabled(const QByteArray& part);
// The slider's value for the part: level + 1; -1 (left as it is) while detection is off.
int MotionSliderValue(const QByteArray& part);
// Checked: enable 1, the report bit, level = slider - 1. Unchecked: enable 0
// only when the part shows enabled by the common rule and detection is not off.
void CollectMotionEnable(QByteArray& part, bool checked, int slider);
// The slider value set when the box is checked: 3 when detection was off, else -1 (none).
int MotionSliderOnEnable(const QByteArray& part, bool checked);
// The chosen items of the source onto a target's part (enable, schedule, all
// 6144 grid bytes, level); outputs, record bytes and the output bit stay.
void CopyMotionItems(QByteArray& target, const QByteArray& source, const EventCopyItems& items);

// ---- tampering ----

std::uint32_t TamperLevel(const QByteArray& part);
void SetTamperLevel(QByteArray& part, std::uint32_t level);
// x, y, width, height as stored (device coordinates).
QRect TamperDeviceRect(const QByteArray& part);
// The stored rectangle at half scale: edges x/2, y/2, (x + width)/2, (y + height)/2.
QRect TamperPreviewRect(const QByteArray& part);
// An empty rectangle stores zeros; otherwise twice its edges.
void PutTamperPreviewRect(QByteArray& part, const QRect& rect);
// "All Area": the whole preview, to one past its last pixels.
QRect WholeTamperArea(bool tall);
// Checked: level non-zero and the report bit.
bool TamperShowsEnabled(const QByteArray& part);
// Checked: level = slider, report bit set. Unchecked on a part with a level
// and the report bit: level 0, the bit stays. Otherwise unchanged.
void CollectTamperEnable(QByteArray& part, bool checked, int slider);
// The slider value set when the box is checked on a part without a level: 1; else -1 (none).
int TamperSliderOnEnable(const QByteArray& part, bool checked);
// Enable: the level crosses only to or from 0 (two enabled channels keep the
// target's sensitivity), a non-zero level sets the report bit; schedule;
// regions (x, y, width, height); sensitivity (after enable) the level.
void CopyTamperItems(QByteArray& target, const QByteArray& source, const EventCopyItems& items);

} // namespace DetectionArea
