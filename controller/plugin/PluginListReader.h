#pragma once

// Reads the plug-in list "Plugin.xml":
//
//   <PluginList>
//     <Plugin id="..." type="manager">libEncodeDeviceManager.so</Plugin>
//     <Plugin id="..." type="application" drag="1">libMainView.so</Plugin>
//   </PluginList>
//
// An element counts only when it is named Plugin, its first attribute is id,
// its second is type ("application" or "manager") and it names a file; any
// other element is skipped alone. An application is draggable when its third
// attribute is drag with a value other than "0". The file is never fetched
// from the network and its entities are not expanded.

#include <string>
#include <vector>

namespace orka6300 {

class PluginListReader
{
public:
    // Clears the three lists and fills them in document order. A missing file
    // lists nothing. A file that is there but is no plug-in list (no regular
    // file, unreadable, empty, not well-formed, a root other than PluginList)
    // lists nothing either, and gives false with the reason in error: the
    // path, the line where one is known, and what is wrong there.
    static bool Read(const std::string& path, std::vector<std::string>& appFiles, std::vector<int>& dragFlags,
                     std::vector<std::string>& managerFiles, std::string* error = nullptr);
};

} // namespace orka6300
