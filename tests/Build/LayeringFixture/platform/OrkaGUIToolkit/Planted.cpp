#include "UiDataController/PublicClientController.h"
