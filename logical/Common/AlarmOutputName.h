#pragma once

// The label of a device's alarm output as the client shows it.

#include <string>

// "A->n": the label of alarm output n, counted from 1.
inline std::string MakeAlarmOutputName(int number) { return "A->" + std::to_string(number); }
