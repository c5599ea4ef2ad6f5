#pragma once

// The server pages' rules as plain functions: the limit of 16 servers of each
// kind with the expansion of an address range, the buttons a selection and
// the rights enable, the current row after a removal, and the texts of a
// batch's refusals.

#include <QList>
#include <QString>
#include <QStringList>

namespace ServerManagement {

// Servers of each kind an installation holds at most.
const int kMaxServers = 16;

// Whether one more server may be added to the rows.
bool MayAddServer(int rowCount);

// A range add: one address per server in the order to add them, or refused as
// a whole (it would pass the limit). The row count is the one at the start
// of the run; a range that fills the list to exactly the limit is accepted.
// Addresses are the start's first three parts with each fourth part from the
// start's to the end's.
struct RangeAdd
{
    bool refused = false;
    QStringList addresses;
};
RangeAdd ExpandAddressRange(const QString& start, const QString& end, int rowCount);

// The storage server page's buttons. The online list's buttons stay off
// while the page lists no online devices.
struct StorageSelection
{
    int managed = 0; // selected rows of the managed servers
    int online = 0;  // selected rows of the online devices
    bool onlineListed = false;
    bool manageRight = false; // storage server management
    bool configRight = false; // device parameter configuration of the one selected server
};
struct StorageButtons
{
    bool add = false;
    bool modify = false;
    bool remove = false;
    bool remoteConfig = false;
    bool addToClient = false;
    bool addAll = false;
    bool modifyNet = false;
    bool comeback = false;
};
StorageButtons StorageButtonStates(const StorageSelection& selection);

// The stream media server page's buttons: every one follows the stream media
// server management right; the camera configuration needs one row.
struct StreamMediaButtons
{
    bool add = false;
    bool modify = false;
    bool remove = false;
    bool config = false;
};
StreamMediaButtons StreamMediaButtonStates(int selected, bool manageRight);

// The visible row made current after the selected rows were removed: the
// row above a single removed row, else the first.
int CurrentRowAfterRemoval(const QList<int>& selectedRows);

// One refused server of a batch, and the one notice of all of them (each
// line after a line break).
QString RefusalLine(const QString& nickName, const QString& errorText);
QString RefusalNotice(const QStringList& lines);

} // namespace ServerManagement
