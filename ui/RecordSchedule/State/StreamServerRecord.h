#pragma once

// The record schedule page's name for a stream media server's record (ID,
// name, relay address, port, protocol), as the server interface answers it.

#include "logical/Common/ElementStruct.h"

using StreamServerRecord = orka6300::StreamMediaServerStruct;
