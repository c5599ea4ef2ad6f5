// The frame may include itself, not a module.
#include "ui/DeviceManagement/State/ImportState.h"
#include "ui/MainWindow/MainWindow.h"
#include "ui/ServerManagement/NVRManage.h"
#include "ui/UserManage/UserLoginDialog.h"
