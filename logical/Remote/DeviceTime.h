#pragma once

// Sets the clock of a logged-in device to the workstation's local time now
// (seconds precision). Blocks until the device answers. False for login ID
// -1 (no SDK call, last error unchanged) and when the device refuses, with
// the last error {1, SDK error code}.
bool SetDeviceTimeToLocal(int loginID);
