#pragma once

// The logic layer's start and stop, in their fixed order, on the GUI thread.

namespace orka6300 {

class CSDKException;
class INetworkDataHub;

// Starts the logic layer with the network data hub that serves the GUI
// thread (see InstallLogicalServices). False when it already runs, when the
// device SDK does not start, or when the stream client library does not start
// (the device SDK is then cleaned up again and "InitLogical Failed." logged).
bool InitLogical(INetworkDataHub* hub = nullptr);
// Stops the logic layer; false when it was not started.
bool UninitLogical();

// The one SDK exception holder, created on first use; never null.
CSDKException* GetSDKException();

} // namespace orka6300
