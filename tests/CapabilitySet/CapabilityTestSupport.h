#pragma once
// Fixture loading for the capability set tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace CapabilityTest {

// A fixture answer from tests/data/capability/.
inline std::string Fixture(const std::string& name)
{
    const char* root = std::getenv("ORKA6300_TEST_DATA");
    std::ifstream in(std::string(root ? root : "tests/data") + "/capability/" + name);
    std::ostringstream text;
    text << in.rdbuf();
    if (text.str().empty()) {
        ADD_FAILURE() << "missing fixture " << name;
    }
    return text.str();
}

} // namespace CapabilityTest
