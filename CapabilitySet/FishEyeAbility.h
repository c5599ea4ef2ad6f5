#pragma once
// Fish-eye capability of a channel; a present record marks a fish-eye camera.
#include "CapabilitySet/AbilityElements.h"

namespace CapabilitySet {

struct DisplayModeEntry
{
    bool present = false;
    unsigned int id = 0;
    std::string mountMode;
    OptElement<int> mode;
    void Parse(struct _xmlNode* node);
};

struct DisplayMode
{
    bool present = false;
    std::vector<DisplayModeEntry> entries;
    void Parse(struct _xmlNode* node);
};

struct ChipCorrect
{
    bool present = false;
    DisplayMode displayMode;
    void Parse(struct _xmlNode* node);
};

struct MotionDetectTrack
{
    bool present = false;
    OptElement<std::string> trackMode;
    void Parse(struct _xmlNode* node);
};

struct FishEyeAbility
{
    bool present = false;
    unsigned int channelNO = 0;
    OptElement<std::string> correctMode;
    OptElement<std::string> mountType;
    ChipCorrect chipCorrect;
    MotionDetectTrack motionDetectTrack;

    FishEyeAbility() = default;
    FishEyeAbility(const std::string& xml);

    void Parse(const std::string& xml);

    // `name`, when not empty, asks for that one section only.
    static bool GetFishEyeAbility(FishEyeAbility& ability, unsigned int& error, const int userID,
                                  const unsigned int channel, const std::string& name);
};

} // namespace CapabilitySet
