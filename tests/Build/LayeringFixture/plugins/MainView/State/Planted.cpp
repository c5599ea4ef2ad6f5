// The logic interfaces are allowed to the plug-in's page state, the views' implementation is not.
#include "logical/View/SplitWindowCount.h"
#include "logical/View/View.h"
