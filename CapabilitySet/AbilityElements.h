#pragma once
// Value records shared by the capability sets, and the option-word enums their
// conversions produce.
#include <string>
#include <vector>

struct _xmlNode;

namespace CapabilitySet {

template <typename T>
struct OptElement
{
    bool present = false;
    std::vector<T> values;
};

struct RangeElement
{
    bool present = false;
    unsigned int min = 0;
    unsigned int max = 0;
    bool hasDefault = false;
    unsigned int defaultValue = 0;
};

struct RangeList
{
    bool present = false;
    std::vector<int> values;
    bool hasDefault = false;
    unsigned int defaultValue = 0;
};

struct EnabledFlag
{
    bool present = false;
    bool enabled = false;
};

namespace AlarmHandleType {
enum HandleType : unsigned int
{
    Monitor = 1,
    Audio = 2,
    Center = 4,
    AlarmOut = 8,
    Picture = 16,
    WirelessLight = 32,
    UploadFtp = 512,
};
} // namespace AlarmHandleType

namespace RecordType {
enum Type : unsigned int
{
    Timing = 0,
    Motion = 1,
    Alarm = 2,
    MotionOrAlarm = 3,
    MotionAndAlarm = 4,
    Vca = 5,
    Manual = 6,
};
} // namespace RecordType

namespace CaptureType {
enum Type : unsigned int
{
    Timing = 0,
    Motion = 1,
    Alarm = 2,
    MotionOrAlarm = 3,
    MotionAndAlarm = 4,
    Vca = 5,
};
} // namespace CaptureType

// Option-word conversions. Each empties its output first; false when the option
// list holds no word. Unknown words are logged and skipped (resolutions: 255).
// With a login ID other than -1 the handle-type conversion also offers FTP
// upload when the device's basic capability says it supports it.
bool ConvertHandleTypeFromXmlStr(std::vector<AlarmHandleType::HandleType>& types,
                                 const OptElement<std::string>& options, int userID);
bool ConvertResolutionTypeFromXmlStr(std::vector<unsigned int>& codes, const OptElement<std::string>& options);
bool ConvertRecordTypeFromXmlStr(std::vector<RecordType::Type>& types, const OptElement<std::string>& options);
bool ConvertCaptureTypeFromXmlStr(std::vector<CaptureType::Type>& types, const OptElement<std::string>& options);

} // namespace CapabilitySet
