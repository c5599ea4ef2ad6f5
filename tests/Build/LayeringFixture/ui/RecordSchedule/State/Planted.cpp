// The event pages' segment helpers are allowed, another module's state is not.
#include "ui/EventManagement/State/ScheduleTime.h"
#include "ui/UserManage/State/LoginCheck.h"
