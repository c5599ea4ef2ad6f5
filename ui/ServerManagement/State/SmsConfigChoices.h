#pragma once

// The stream media server configuration dialog's choice of cameras: which
// cameras the server forwards, by camera ID, and what a confirmation writes.

#include <map>
#include <utility>
#include <vector>

namespace ServerManagement {

// Camera ID to forwarded; ordered by camera ID.
typedef std::map<unsigned, bool> SmsChoices;

// One camera row read back: a ticked camera is chosen; an unticked one that
// was chosen is chosen no more; an unticked one never chosen stays out.
void CollectChoice(SmsChoices& choices, unsigned cameraID, bool checked);

// The writes of a confirmation, in ascending camera ID: the server's ID for
// a chosen camera, -1 (streams straight from the device) for one no longer
// chosen.
std::vector<std::pair<unsigned, int>> ChoiceWrites(const SmsChoices& choices, int serverID);

// A group row's check state over its cameras: 1 (partly) when some are
// ticked and some not, 0 when none is ticked, 2 when all are (also when the
// group shows no camera).
int GroupCheckState(bool anyChecked, bool anyUnchecked);

} // namespace ServerManagement
