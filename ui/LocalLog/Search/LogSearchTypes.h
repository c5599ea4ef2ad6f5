#pragma once

// What the log search threads and the log search page share: the outcome
// codes, the item data roles of client log rows, the limits of a search,
// and the device SDK records a device or matrix search reads.

#include <memory>

#include <QList>
#include "Base/QtMetaType.h"

#include "OrkaGUIToolkit/Models/TreeViewModel.h"
#include "VexNetSDK/VexNetSDK.h"

namespace ErrorMsg {

// Outcome of a search, as the page shows it.
enum Type
{
    SearchFailed = 0,
    NoResult = 1,
    MemoryShort = 2,
    TooManyResults = 3, // more than kMaxLogSearchRecords; only that many follow (client logs)
    Cancelled = 4,      // stopped before its end: the rows handed over are all there are
};

} // namespace ErrorMsg

// Item data roles of the client log rows.
enum LogItemRole
{
    LogTypeRole = 134,    // column 2: the log kind, 0 alarm, 1 operation, 2 system
    ObjectIdRole = 452,   // column 9 of operation rows with a picture or a clip
    ClipFileIdRole = 562, // the same: the clip's file ID (unsigned, -1 wraps)
    CaptureIdRole = 565,  // the same: the picture's file ID (unsigned, -1 wraps)
    PixmapRole = 568,     // the same: the icon's resource path
    // The same: the icon's picture and the cell's tip, where the tables'
    // row buttons read them (their first button's roles).
    ActionPixmapRole = 212,
    ActionTipRole = 227,
};

// The value of ActionPixmapRole or ActionTipRole for a row whose icon is
// `icon` (the picture loaded once; GUI thread); invalid for other roles.
QVariant LogActionData(const QString& icon, int role);

// A search keeps at most this many records; rows reach the page in batches
// of at most kLogSearchBatchSize, one batch in flight.
constexpr int kMaxLogSearchRecords = 90000;
constexpr int kLogSearchBatchSize = 5000;

// The end of the batch that starts at `handed` of `total` rows.
inline int NextBatchEnd(int handed, int total)
{
    return total - handed < kLogSearchBatchSize ? total : handed + kLogSearchBatchSize;
}

// The device SDK's date-time record, log record (device and matrix form) and
// matrix find selector.
using SdkTime = VEX_TIME;
using DeviceLogRecord = VEX_LOG_V30;
using MatrixLogRecord = VEX_LOG_MATRIX;
using MatrixLogSelector = VEX_MATRIX_LOG_COND;

using LogRowList = QList<OrkaGUIToolkit::CTreeViewItem*>;

// Registers the types the threads' signals carry across threads; the threads
// call it when they are made, so queued connections to them just work.
void RegisterLogSearchMetaTypes();

// Rows go from a search thread to the GUI thread through Qt's event queue,
// whose lock the thread sanitizer cannot see in an uninstrumented Qt. The
// threads mark each batch handed over as they emit it; a receiver marks it
// taken before it reads the rows (nothing happens in other builds).
void HandOverLogRows(const QList<OrkaGUIToolkit::CTreeViewItem*>& rows);
void TakeLogRows(const QList<OrkaGUIToolkit::CTreeViewItem*>& rows);
// The same for a batch of client log records (any pointer to it).
void HandOverLogRows(const void* batch);
void TakeLogRows(const void* batch);
template <class Batch>
void HandOverLogRows(const std::shared_ptr<Batch>& batch)
{
    HandOverLogRows(static_cast<const void*>(batch.get()));
}
template <class Batch>
void TakeLogRows(const std::shared_ptr<Batch>& batch)
{
    TakeLogRows(static_cast<const void*>(batch.get()));
}

ORKA_DECLARE_METATYPE(ErrorMsg::Type)
