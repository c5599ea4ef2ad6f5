#pragma once

#include <string>

namespace networkcomm {
namespace details {

// Counts a refused answer by its HTTP status (RefusalCounts).
void CountAnswer(int httpStatus);
void CountTimedOut();
void CountTooManyConnections();
void CountEvicted();
void CountTooManyRequests();
// The reason phrase of an HTTP status.
std::string StatusText(int httpStatus);

} // namespace details
} // namespace networkcomm
