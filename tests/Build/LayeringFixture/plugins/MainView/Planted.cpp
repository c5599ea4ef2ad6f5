// The frame with its group tree is allowed to the main-view plug-in, a module is not.
#include "ui/DeviceManagement/State/ImportState.h"
#include "ui/MainWindow/Common/GroupTree/TreeViewWidget.h"
#include "ui/MainWindow/MainWindow.h"
#include "ui/UserManage/UserLoginDialog.h"
