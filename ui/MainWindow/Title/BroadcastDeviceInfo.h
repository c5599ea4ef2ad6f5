#pragma once

// One entry of the voice broadcast list (its rules are plain functions in
// State/DeviceToolsState.h).

#include "ui/MainWindow/Title/State/DeviceToolsState.h"
