/*
 * Gathers the cameras' ticks into a map and turns that map into the pairs to write.
 */
#include "ui/ServerManagement/State/SmsConfigChoices.h"

namespace ServerManagement {

void CollectChoice(SmsChoices& choices, unsigned cameraID, bool checked)
{
    if (checked) {
        choices[cameraID] = true;
        return;
    }
    auto it = choices.find(cameraID);
    // Set to false and not erased: the entry has to stay in the map so that ChoiceWrites still
    // gives this camera its -1.
    if (it != choices.end() && it->second)
        it->second = false;
}

std::vector<std::pair<unsigned, int>> ChoiceWrites(const SmsChoices& choices, int serverID)
{
    std::vector<std::pair<unsigned, int>> writes;
    for (const auto& choice : choices)
        writes.emplace_back(choice.first, choice.second ? serverID : -1);
    return writes;
}

int GroupCheckState(bool anyChecked, bool anyUnchecked)
{
    if (anyChecked && anyUnchecked)
        return 1;
    return anyUnchecked ? 0 : 2;
}

} // namespace ServerManagement
