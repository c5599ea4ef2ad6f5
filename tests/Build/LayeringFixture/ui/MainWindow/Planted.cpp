// The frame may include itself, not a module.
#include "ui/MainWindow/MainWindow.h"
#include "ui/UserManage/UserLoginDialog.h"
