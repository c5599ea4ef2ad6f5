// The shared schedule pieces, the frame's group tree and the storage server
// page are allowed, the event pages and their state and the device management
// module are not.
#include "ui/DeviceManagement/State/ImportState.h"
#include "ui/EventManagement/CheckTableWidget.h"
#include "ui/EventManagement/State/ScheduleTime.h"
#include "ui/MainWindow/Common/GroupTree/TreeViewWidget.h"
#include "ui/MainWindow/Common/Schedule/ScheduleDbMgr.h"
#include "ui/ServerManagement/NVRManage.h"
