// The frame is allowed to the main-view plug-in, another module is not.
#include "ui/MainWindow/MainWindow.h"
#include "ui/UserManage/UserLoginDialog.h"
