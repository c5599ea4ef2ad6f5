// The device management module may use the frame and the server pages, not another module.
#include "ui/MainWindow/MainWindow.h"
#include "ui/ServerManagement/NVRManage.h"
#include "ui/UserManage/UserLoginDialog.h"
