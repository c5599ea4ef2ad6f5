/*
 * Turns the operator's choices into device block bytes and decides whether the result differs from
 * what was last read or saved. Both tasks rest on two sets of blocks in the state: choices go into
 * the working set, while the reference set stays as the baseline until a commit. Choices have to
 * be applied before the modification test, which looks at the state alone. Commit and revert then
 * copy one set over the other.
 */
#include "ui/RecordSchedule/State/RecordScheduleState.h"

#include <cstring>

#include "ui/RecordSchedule/State/AdvancedSettings.h"

namespace {

template <class Block>
bool SameBytes(const Block& a, const Block& b)
{
    return std::memcmp(&a, &b, sizeof(Block)) == 0;
}

// The working block differs from the reference even after the reference's
// types were folded the way a device gives a written-back block back.
template <class Block, class Fold>
bool DiffersFolded(const Block& working, const Block& reference, Fold fold)
{
    // This test has to come first: an untouched block still holding type 1 equals its reference,
    // yet would differ from the folded reference, where 1 has become 3.
    if (SameBytes(working, reference))
        return false;
    Block folded = reference;
    fold(folded);
    return !SameBytes(working, folded);
}

} // namespace

int DeviceTypeOf(const RecordScheduleState& state)
{
    std::uint16_t type = 0;
    std::memcpy(&type, state.deviceInfo + kDeviceTypeOffset, 2);
    return type;
}

void ApplyTemplatesToParameters(RecordScheduleState& state, const TemplateChoice& choice)
{
    RecordBlocks& w = state.working;
    const RecordBlocks& r = state.reference;
    w.record.record = choice.recordOn ? 1 : 0;
    if (state.supportCaptureSchedule)
        w.capture.enable = choice.snapshotOn ? 1 : 0;

    ScheduleToRecordBlock(choice.recordSchedule, r.record, w.record);
    if (state.supportHoliday)
        ScheduleToHolidayBlock(choice.recordSchedule, r.holiday, w.holiday);
    if (state.supportCaptureSchedule)
        ScheduleToCaptureBlock(choice.snapshotSchedule, state.captureHoliday && state.supportHoliday, r.capture,
                               w.capture);

    // Stored before the early return, so that a change to no server still reaches IsModified.
    state.storageServerID = choice.storageServerID;
    if (state.storageServerID == -1 || state.ssLoginID == -1)
        return;
    w.serverRecord.record = choice.nvrOn ? 1 : 0;
    // Switching recording off changes only the flag; the week already in the block stays.
    if (!choice.nvrOn)
        return;
    OrkaGUIToolkit::ScheduleTemplate week = choice.nvrSchedule;
    week.remove(kHolidayDayKey);
    ScheduleToRecordBlock(week, r.serverRecord, w.serverRecord, state.cvr);
}

bool IsModified(const RecordScheduleState& state)
{
    if (state.currentCameraID == -1)
        return false;
    const RecordBlocks& w = state.working;
    const RecordBlocks& r = state.reference;
    if (DiffersFolded(w.record, r.record, FoldRecordBlock))
        return true;
    if (!state.copyTargetIDs.empty())
        return true;
    if (!SameBytes(w.extension, r.extension))
        return true;
    if (DiffersFolded(w.holiday, r.holiday, FoldHolidayBlock))
        return true;
    if (state.supportJpegCfg && !SameBytes(w.snapshot, r.snapshot))
        return true;
    if (state.supportCaptureSchedule && DiffersFolded(w.capture, r.capture, FoldCaptureBlock))
        return true;
    if (state.storageServerID != state.oldStorageServerID)
        return true;
    if (DiffersFolded(w.serverRecord, r.serverRecord, FoldRecordBlock))
        return true;
    return state.cvr && !SameBytes(w.cvr, r.cvr);
}

// Copies blocks only. oldStorageServerID has to follow separately, or a server change keeps
// counting as an edit.
void CommitBlocks(RecordScheduleState& state) { state.reference = state.working; }

void RevertBlocks(RecordScheduleState& state)
{
    state.working = state.reference;
    state.copyTargetIDs.clear();
    state.copyWithoutTarget = false;
    state.storageServerID = state.oldStorageServerID;
}

RecordParamBlock CopyRecordBlock(const RecordParamBlock& source)
{
    RecordParamBlock copy = source;
    std::uint8_t* duration = reinterpret_cast<std::uint8_t*>(&copy) + AdvancedSettings::kDurationOffset;
    std::uint32_t days = 0;
    std::memcpy(&days, duration, 4);
    // A duration of 90 is written as 60 and 30 stays 30; the source block keeps its own value.
    if (days > kCopyDurationLimit) {
        days = kCopyDurationLimit;
        std::memcpy(duration, &days, 4);
    }
    return copy;
}

QString FailureText(const QString& header, const QStringList& names, const QStringList& messages)
{
    QString text = header;
    for (int i = 0; i < names.size(); ++i) {
        text += QLatin1Char('\n') + names[i];
        // Messages pair with names by index and may be fewer: names A and B with the single
        // message x give the header, then "A: x", then "B".
        if (i < messages.size() && !messages[i].isEmpty())
            text += QStringLiteral(": ") + messages[i];
    }
    return text;
}
