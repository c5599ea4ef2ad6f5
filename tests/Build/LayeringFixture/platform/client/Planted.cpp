#include <QWidget>

#include "logical/Entity/Group.h"
