#include "logical/Entity/Group.h"
