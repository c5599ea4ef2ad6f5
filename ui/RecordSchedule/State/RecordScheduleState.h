#pragma once

// The record schedule page's state as a plain value: the camera's device
// blocks (working copies the page edits and writes, reference copies taken
// after a read or a save, and whether each was read), the storage server's
// channel table, the IDs and logins, the support flags, the copy targets and
// the failures of a save; with the rules that decide what changed, what the
// page's choices write into the blocks, and what a copy writes.

#include <cstdint>
#include <string>
#include <vector>

#include <QList>
#include <QString>
#include <QSet>
#include <QStringList>

#include "OrkaGUIToolkit/Core/Schedule.h"
#include "logical/Common/ElementStruct.h"
#include "ui/RecordSchedule/State/ChannelTable.h"
#include "ui/RecordSchedule/State/ScheduleBlocks.h"
#include "ui/RecordSchedule/State/StreamServerRecord.h"

constexpr int kDeviceInfoSize = 180;
constexpr int kRecordExtensionSize = 36;
constexpr int kSnapshotBlockSize = 1840;
constexpr int kHddListSize = 4760;
// The device type of the extended device information (16 bits at 138).
constexpr int kDeviceTypeOffset = 138;
// The storage server type code of a CVR.
constexpr int kCvrTypeCode = 203;
// A copy writes at most this record duration (days) to its targets.
constexpr std::uint32_t kCopyDurationLimit = 60;

// Which schedules "Copy to..." hands on: encoder record, snapshot, storage
// server record.
struct CopyItemFlags
{
    bool encoderRecord = false;
    bool snapshot = false;
    bool serverRecord = false;
};

// What a save needs of a copy target, taken on the GUI thread before the
// worker runs.
struct CopyTargetRecord
{
    int loginID = -1;
    int channel = -1;
    int storageServerID = -1;
    int ssLoginID = -1;
    bool serverKnown = false; // its storage server exists
    bool serverCvr = false;
    orka6300::CameraStruct camera;
    DeviceLoginInfo login;
    int smsID = -1;
    StreamServerRecord sms;
};

// The blocks the page edits, as a working or a reference set.
struct RecordBlocks
{
    RecordParamBlock record;
    HolidayRecordBlock holiday;
    std::uint8_t extension[kRecordExtensionSize] = {};
    std::uint8_t snapshot[kSnapshotBlockSize] = {};
    CaptureScheduleBlock capture;
    RecordParamBlock serverRecord;
    std::uint8_t cvr[ChannelTable::kCvrBlockSize] = {};
};

// Which blocks of the camera's device were read (a block that was not read
// holds zeros and is never written or copied).
struct ReadFlags
{
    bool record = false;
    bool holiday = false;
    bool extension = false;
    bool snapshot = false;
    bool capture = false;
    bool serverRecord = false;
    bool cvr = false;
};

struct RecordScheduleState
{
    // Selection and device access.
    int currentCameraID = -1;
    int loginID = -1;
    int deviceLoginID = -1;
    int channel = -1;
    bool supportHoliday = false;
    bool supportJpegCfg = false;
    bool supportCaptureSchedule = false;
    bool captureHoliday = false; // the capture schedule has a holiday day
    int recordSegments = kSegmentsPerDay;
    int captureSegments = kSegmentsPerDay;
    bool operRight = false;
    std::uint8_t deviceInfo[kDeviceInfoSize] = {};

    RecordBlocks working;
    RecordBlocks reference;
    ReadFlags read;

    // The template indexes last chosen (11 the custom template).
    int recordTemplateIndex = -1;
    int snapshotTemplateIndex = -1;
    int nvrTemplateIndex = -1;

    // Storage server side.
    bool supportStorageServer = false;
    bool cvr = false;
    int storageServerID = -1;
    int oldStorageServerID = -1;
    int ssLoginID = -1;
    int ssObjectLoginID = -1;
    int newSSLoginID = -1;
    // The chosen storage server as the GUI thread found it before a save.
    bool chosenServerKnown = false;
    bool chosenServerCvr = false;
    int nvrChannel = -1;
    bool credentialsDiffer = false;
    int hddChoice = -1; // taken from the HDD list before a save's worker starts
    ChannelTable::Table table;
    ChannelTable::Identity identity;     // the camera being matched
    orka6300::CameraStruct cameraRecord; // its record, whose name the failures carry

    // Copy and save results.
    std::vector<int> copyTargetIDs;
    // The last accepted "Copy to..." held no camera: the next save tells it.
    bool copyWithoutTarget = false;
    CopyItemFlags copyItems;
    QList<CopyTargetRecord> copyTargetRecords;
    QStringList failedNames;
    QStringList failedMessages;
    // Cameras whose storage server choice the store refused: their devices
    // are not written. Cameras a device took a write of, and those the
    // devices placed on the chosen storage server (or took off the old one,
    // for none): what of a failed camera stands.
    QSet<QString> choiceRefusedNames;
    QSet<QString> deviceTookNames;
    QSet<QString> placedNames;
    // Notices of device work, shown on the GUI thread once the work is done.
    QStringList pendingNotices;
};

// The device type of the device information block.
int DeviceTypeOf(const RecordScheduleState& state);

// What the operator chose on the page, in editor form.
struct TemplateChoice
{
    bool recordOn = false;
    OrkaGUIToolkit::ScheduleTemplate recordSchedule;
    bool snapshotOn = false;
    OrkaGUIToolkit::ScheduleTemplate snapshotSchedule;
    bool nvrOn = false;
    OrkaGUIToolkit::ScheduleTemplate nvrSchedule;
    int storageServerID = -1; // the storage server list's current row
};

// Writes the choices into the working blocks: record flag and week (the
// holiday with the holiday flag), the capture schedule when the device has
// it, and the storage server record block when a logged-in storage server is
// chosen and its box is on (type 3 written as 1 on a CVR).
void ApplyTemplatesToParameters(RecordScheduleState& state, const TemplateChoice& choice);

// Whether the page holds edits: working blocks that differ from their
// reference once the reference's types are folded as a device gives them
// back, pending copy targets, another storage server, another HDD.
bool IsModified(const RecordScheduleState& state);

// The working blocks become the reference blocks (after a read or a save).
void CommitBlocks(RecordScheduleState& state);
// The reference blocks become the working blocks again; the copy targets go.
void RevertBlocks(RecordScheduleState& state);

// The record parameters a copy writes: the record duration limited to 60.
RecordParamBlock CopyRecordBlock(const RecordParamBlock& source);

// "Save failed! Failed camera list:" with one line per failed name (and its
// message when there is one); the header text is the caller's translation.
QString FailureText(const QString& header, const QStringList& names, const QStringList& messages);
