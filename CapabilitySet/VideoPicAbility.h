/*
 * Describes what one channel supports for its picture, as a root struct with a member per section
 * of the answer. Sections are parsed by their own Parse and share small types: DetectionArea
 * serves both tamper detection and privacy masks, and holds an AreaRange for each video standard.
 * Option words stay as text, while ranges and plain numbers are converted. Each level has its own
 * present flag, which separates a missing section from one that holds default values.
 */
#pragma once
// Per-channel picture capability: OSD, motion, video loss and tamper
// detection, privacy mask, input effects and logo overlay.
#include "CapabilitySet/AbilityElements.h"

namespace CapabilitySet {

struct OSD
{
    bool present = false;
    // An EnabledFlag has two parts: present says that the device stated the switch, enabled says
    // how. Test present first, since a missing switch also reads as not enabled.
    EnabledFlag channelName;
    EnabledFlag week;
    OptElement<std::string> OSDType;
    OptElement<int> OSDAttrib;
    OptElement<std::string> OSDHourType;
    OptElement<std::string> FontSize;
    void Parse(struct _xmlNode* node);
};

struct VideoFormat
{
    bool present = false;
    unsigned int rowGranularity = 0;
    unsigned int columnGranularity = 0;
    void Parse(struct _xmlNode* node);
};

// Keeps the cell sizes per video format, because the same grid element may state different values
// for each.
struct Grid
{
    bool present = false;
    VideoFormat videoFormatP;
    VideoFormat videoFormatN;
    void Parse(struct _xmlNode* node);
};

struct MotionDetection
{
    bool present = false;
    OptElement<std::string> regionType;
    Grid grid;
    RangeElement sensitivityLevel;
    // Zero is the default as well as a possible reading, so it does not show that the device sent
    // the element.
    unsigned int alarmTime = 0;
    OptElement<std::string> alarmHandleType;
    OptElement<int> trigAlarmOut;
    OptElement<int> trigRecordChan;
    OptElement<std::string> displayMotion;
    void Parse(struct _xmlNode* node);
};

struct VILostDetection
{
    bool present = false;
    unsigned int alarmTime = 0;
    OptElement<std::string> alarmHandleType;
    OptElement<int> trigAlarmOut;
    void Parse(struct _xmlNode* node);
};

struct AreaRange
{
    bool present = false;
    RangeElement AreaX;
    RangeElement AreaY;
    void Parse(struct _xmlNode* node);
};

// Carries the same area twice, once per video standard; pick the member that matches the channel's
// standard.
struct DetectionArea
{
    bool present = false;
    unsigned int id = 0;
    AreaRange pal;
    AreaRange ntsc;
    void Parse(struct _xmlNode* node);
};

struct HideDetection
{
    bool present = false;
    // Holds the stated number of areas, while hideArea holds a single description, so do not use
    // this as an index bound.
    unsigned int HideAreaNum = 0;
    DetectionArea hideArea;
    OptElement<std::string> sensitivity;
    unsigned int alarmTime = 0;
    OptElement<std::string> alarmHandleType;
    OptElement<int> trigAlarmOut;
    void Parse(struct _xmlNode* node);
};

struct PrivacyMask
{
    bool present = false;
    unsigned int PrivacyMaskAreaNum = 0;
    DetectionArea privacyMaskArea;
    void Parse(struct _xmlNode* node);
};

struct VideoInputEffect
{
    bool present = false;
    OptElement<std::string> mode;
    RangeElement bright;
    RangeElement contrast;
    RangeElement saturation;
    RangeElement hue;
    RangeElement sharpness;
    RangeElement denoising;
    // Filled from an opt attribute like mode, so it is a list of words and not a yes or no value.
    OptElement<std::string> NotSupport;
    void Parse(struct _xmlNode* node);
};

struct LogoOverlay
{
    bool present = false;
    OptElement<std::string> logoFormat;
    RangeElement logoWidth;
    RangeElement logoHeight;
    void Parse(struct _xmlNode* node);
};

struct VideoPicAbility
{
    bool present = false;
    // Unsigned with a default of 0, so an unread number looks like channel 0 and no negative
    // marker is available.
    unsigned int channelNO = 0;
    OSD osd;
    MotionDetection motionDetection;
    VILostDetection viLostDetection;
    HideDetection hideDetection;
    PrivacyMask privacyMask;
    VideoInputEffect videoInputEffect;
    LogoOverlay logoOverlay;

    VideoPicAbility() = default;
    VideoPicAbility(const std::string& xml);

    // Fields absent from the text keep their earlier values, so reusing a filled object can mix
    // two answers.
    void Parse(const std::string& xml);

    // `name`, when not empty, asks for that one section only.
    static bool GetVideoPicAbility(VideoPicAbility& ability, unsigned int& error, const int userID, const int channel,
                                   const std::string& name);
};

} // namespace CapabilitySet
