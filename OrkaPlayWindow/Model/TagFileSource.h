#pragma once

// What the tag lists need of the playback searches, without their widgets:
// the label search's tags in list order with the tag operations, and the
// record search's recorded size of a span. The search controllers implement
// these; a tag model reaches them only while the controller lives.

#include <cstdint>
#include <string>
#include <vector>

namespace OrkaPlayWindow {

// One tag as the lists show it: its name (local 8-bit text), its begin and
// start time and its end time (seconds since 1970).
struct TagFileInfo
{
    std::string name;
    std::int64_t beginTime = 0;
    std::int64_t startTime = 0;
    std::int64_t endTime = 0;
};

class ITagFileSource
{
public:
    // The tags of the last label search, in list order (positions are indexes).
    virtual std::vector<TagFileInfo> GetTagFiles() const = 0;
    virtual bool ModifyLabelFile(unsigned int uIndex, const std::string& strName) = 0;
    virtual bool DeleteLabelFile(unsigned int uIndex) = 0;

protected:
    ~ITagFileSource() = default;
};

class IRecordSizeSource
{
public:
    // The recorded bytes of the found record files within [begin, end].
    virtual unsigned long long CalculateTotalSizeByTime(std::int64_t begin, std::int64_t end) const = 0;

protected:
    ~IRecordSizeSource() = default;
};

} // namespace OrkaPlayWindow
