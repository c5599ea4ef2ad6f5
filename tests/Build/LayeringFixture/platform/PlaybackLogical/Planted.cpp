// The logic interfaces are allowed, the entities are not.
#include "logical/Delegate/GroupInterfaces.h"
#include "logical/Entity/Group.h"
