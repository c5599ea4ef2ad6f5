// The shared schedule pieces and the frame's group tree are allowed; the record
// schedule and its state, the device management module and the server pages
// are not.
#include "ui/DeviceManagement/State/ImportState.h"
#include "ui/MainWindow/Common/GroupTree/TreeViewWidget.h"
#include "ui/MainWindow/Common/Schedule/ScheduleDbMgr.h"
#include "ui/MainWindow/Common/Schedule/State/CustomTemplateMap.h"
#include "ui/RecordSchedule/RecordSchedule.h"
#include "ui/RecordSchedule/State/CustomTemplateMap.h"
#include "ui/RecordSchedule/TemplateStore/ScheduleDbMgr.h"
#include "ui/ServerManagement/NVRManage.h"
