// The template store and its state are allowed, the record schedule page is not.
#include "ui/RecordSchedule/RecordSchedule.h"
#include "ui/RecordSchedule/State/CustomTemplateMap.h"
#include "ui/RecordSchedule/TemplateStore/ScheduleDbMgr.h"
