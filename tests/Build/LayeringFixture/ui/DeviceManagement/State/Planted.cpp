// Its own folder and QtCore are allowed, another State folder is not.
#include <QString>

#include "ImportState.h"
#include "logical/Delegate/GroupInterfaces.h"
#include "ui/UserManage/State/LoginCheck.h"
