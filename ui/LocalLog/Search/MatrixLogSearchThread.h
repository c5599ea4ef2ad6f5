#pragma once

// The log search of a matrix (cascade server) or of one of its sub-system
// boards through the device SDK's matrix log finds, handed to the page as
// the device log search does (see RemoteLogSearchThread.h): the same
// signals, batches, cycles and outcomes, in one pass.
//
// The selector chooses what is searched (byte 1: 255 the whole matrix, or
// a board number); it is copied and passed to every find unread. A stop
// while a find is read lets the records read so far join the cycle; one
// more find is then opened and closed at once, nothing more is handed over.

#include <QStringList>

#include "ui/LocalLog/Search/DeviceLogSearch.h"
#include "ui/LocalLog/Search/LogSearchThreadBase.h"
#include "ui/LocalLog/Search/LogSearchTypes.h"

class CMatrixLogSearchThread : public CLogSearchThreadBase
{
    Q_OBJECT

public:
    explicit CMatrixLogSearchThread(QObject* parent = nullptr);
    ~CMatrixLogSearchThread() override;

    // While the thread is not running; the three records are copied.
    // `device`: the page's key of the device, under which what its finds
    // have shown is kept for the thread's life.
    void SetSearchCondition(int loginID, const MatrixLogSelector* selector, const SdkTime* start, const SdkTime* end,
                            const QString& device);

signals:
    void SignalSetErrorInfoToView(ErrorMsg::Type type);
    void SignalSetLogInfoToView(QList<OrkaGUIToolkit::CTreeViewItem*> rows, int handed, int total);
    // After the last batch, before the outcome: the seconds (as the time
    // column shows them) whose records the device may have held back.
    void SignalIncompleteSeconds(const QStringList& seconds);
    void SignalOver();

protected:
    void run() override;

private:
    int m_loginID = -1;
    MatrixLogSelector m_selector{};
    SdkTime m_start{};
    SdkTime m_end{};
    QString m_device;
    DeviceFindSizesByDevice m_findSizes; // read and written by run only
};
