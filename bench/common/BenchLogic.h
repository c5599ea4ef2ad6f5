#pragma once

// The logic layer with its plug-ins loaded over a generated installation in a
// fresh copy of the program folder: what the benchmarks that drive the real
// path set up and take down, in the client's order.

#include <filesystem>
#include <string>

#include "bench/common/Installation.h"
#include "logical/NetworkDataHub/NetworkDataHub.h"
#include "ui/OrkaApplication/InitLogicalObject.h"

namespace orka6300 {
namespace Installation {

class CBenchLogic
{
public:
    // The folder's name starts with `name`. On failure Ok() is false and the
    // reason went to standard error.
    CBenchLogic(const std::string& name, const Shape& shape);
    // Stops the logic layer, the loops and the log, and removes the folder.
    ~CBenchLogic();
    CBenchLogic(const CBenchLogic&) = delete;
    CBenchLogic& operator=(const CBenchLogic&) = delete;

    bool Ok() const { return m_started; }
    const std::filesystem::path& Folder() const { return m_folder; }
    // Unloads the plug-ins and the logic layer early, for a caller that still
    // reads the folder's databases afterwards; the destructor does it otherwise.
    void StopLogic();

private:
    std::filesystem::path m_folder;
    bool m_loops = false;
    bool m_started = false;
    // The hub goes only after the logic layer has let go of it.
    CNetworkDataHub m_hub;
    Orka6300::CInitLogicalObject m_logic;
};

} // namespace Installation
} // namespace orka6300
