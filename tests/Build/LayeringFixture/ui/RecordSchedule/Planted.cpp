// The event pages' segment helpers are allowed, their module is not.
#include "ui/EventManagement/CheckTableWidget.h"
#include "ui/EventManagement/State/ScheduleTime.h"
