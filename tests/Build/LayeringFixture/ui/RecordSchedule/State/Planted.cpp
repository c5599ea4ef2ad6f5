// The shared schedule state is allowed, another module's state is not.
#include "ui/EventManagement/State/ScheduleTime.h"
#include "ui/MainWindow/Common/Schedule/State/ScheduleTime.h"
#include "ui/UserManage/State/LoginCheck.h"
