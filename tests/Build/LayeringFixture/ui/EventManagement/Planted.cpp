// The shared schedule pieces are allowed, the record schedule and its state are not.
#include "ui/MainWindow/Common/Schedule/ScheduleDbMgr.h"
#include "ui/MainWindow/Common/Schedule/State/CustomTemplateMap.h"
#include "ui/RecordSchedule/RecordSchedule.h"
#include "ui/RecordSchedule/State/CustomTemplateMap.h"
#include "ui/RecordSchedule/TemplateStore/ScheduleDbMgr.h"
