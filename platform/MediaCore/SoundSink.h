#pragma once

// Where decoded sound goes: 16-bit signed samples, interleaved.

#include <cstdint>

namespace MediaCore {

class ISoundSink
{
public:
    virtual ~ISoundSink() = default;
    virtual void Write(const int16_t* samples, int frames) = 0;
    // 0 to 0xffff.
    virtual void SetVolume(unsigned short volume) = 0;
};

} // namespace MediaCore
