// The shared schedule pieces are allowed, the event pages and their state are not.
#include "ui/EventManagement/CheckTableWidget.h"
#include "ui/EventManagement/State/ScheduleTime.h"
#include "ui/MainWindow/Common/Schedule/ScheduleDbMgr.h"
