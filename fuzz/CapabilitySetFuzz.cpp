// Feeds arbitrary answers to the capability parser and to every capability
// set. Seeds: tests/data/capability/*.xml; dictionary: capability.dict.
#include "Base/Log.h"
#include "CapabilitySet/AlarmAbility.h"
#include "CapabilitySet/BasicCapability.h"
#include "CapabilitySet/EventAbility.h"
#include "CapabilitySet/FishEyeAbility.h"
#include "CapabilitySet/JpegCaptureAbility.h"
#include "CapabilitySet/RecordAbility.h"
#include "CapabilitySet/VideoPicAbility.h"
#include "CapabilitySet/private/ParseToSDK.h"

#include <log4cxx/level.h>
#include <log4cxx/logger.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The same body under every root the sets answer with, so that each set's
// vocabulary is reached whatever root the input carries.
const char* const kRoots[] = {"BasicCapability", "EventAbility",   "VideoPicAbility",   "AlarmAbility",
                              "RecordAbility",   "FishEyeAbility", "JpegCaptureAbility"};

void ParseEverySet(const std::string& xml)
{
    CapabilitySet::BasicCapability basic(xml);
    CapabilitySet::EventAbility event(xml);
    CapabilitySet::VideoPicAbility pic(xml);
    CapabilitySet::AlarmAbility alarm(xml);
    CapabilitySet::RecordAbility record(xml);
    CapabilitySet::FishEyeAbility fishEye(xml);
    CapabilitySet::JpegCaptureAbility jpeg(xml);
    // Copies must be deep and independent of the parsed document.
    CapabilitySet::RecordAbility copy = record;
    copy = CapabilitySet::RecordAbility();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Every rejected input logs; the lines would only slow the search down.
    // Configure first, or the first line would configure the console anew.
    Base::details::CLog::InitLog(std::string("/nonexistent/log4cxx.properties"));
    log4cxx::Logger::getRootLogger()->setLevel(log4cxx::Level::getOff());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    ParseEverySet(text);

    // The first byte picks a root to wrap the rest in.
    if (size > 0) {
        const char* root = kRoots[data[0] % (sizeof(kRoots) / sizeof(kRoots[0]))];
        ParseEverySet(std::string("<") + root + ">" + text.substr(1) + "</" + root + ">");
    }

    std::vector<std::string> words;
    CapabilitySet::SplitOptString(words, text);
    std::vector<int> numbers;
    CapabilitySet::SplitIntList(numbers, text);
    return 0;
}
