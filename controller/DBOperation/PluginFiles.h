#pragma once

// The database files of the manager plug-ins, as the plug-in manager
// reports them. The plug-in manager hands its lists in through
// SetManagerPluginFileSource when it has loaded the manager plug-ins; until
// then (and in tests that set none) there are no plug-in files.

#include <functional>
#include <map>
#include <string>
#include <vector>

class QString;

namespace orka6300 {

// The database object of a manager plug-in.
class IManagerPluginDatabase
{
public:
    virtual ~IManagerPluginDatabase() = default;
    // Imports the file into the plug-in's store; true on success.
    [[nodiscard]] virtual bool ImportFile(const QString& path) = 0;
    // True when the file is a store ImportFile would take; false with the
    // reason in why. The import checks a store with it before it lays the
    // store to wait with the import's other files; it opens no sealed
    // secret, which may be sealed with a key not yet live (the import tries
    // those with the key that will be).
    virtual bool IsStoreFile(const QString& path, std::string& why) = 0;
    virtual void GetFileNames(std::vector<std::string>& names) = 0;
};

typedef std::map<std::string, IManagerPluginDatabase*> ManagerPluginFileMap;

void SetManagerPluginFileSource(std::function<void(ManagerPluginFileMap&)> source);
// Every reported file name once, in ascending byte order.
void GetManagerPluginFileList(std::vector<std::string>& names);
void GetManagerPluginFileMap(ManagerPluginFileMap& files);

} // namespace orka6300
