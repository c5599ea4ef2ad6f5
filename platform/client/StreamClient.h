#pragma once

// The stream client library, started and stopped with the logic layer.
// Nothing of it is used beyond its start and stop yet.

// 0 when the library runs (also when it already ran), -1 when it cannot start.
int InitStreamClientLib();
// Stops the library; 0, also when it was not running.
int FiniStreamClientLib();

namespace StreamClient {

// Test control: true between a successful start and the stop.
bool IsRunning();
// The next `count` starts fail with -1.
void FailNextInit(int count);

} // namespace StreamClient
