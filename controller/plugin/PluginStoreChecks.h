#pragma once

// The manager plug-ins' checks of their own stores, before the plug-ins
// start: what an import left waiting is checked as its plug-in will read it
// (PendingImport::Apply asks through GetManagerPluginFileMap). The libraries
// "Plugin.xml" names as manager plug-ins are loaded, none is prepared or
// started; the plug-in manager takes the same ones later.

#include "controller/DBOperation/PluginFiles.h"

namespace orka6300 {

class CPluginStoreChecks
{
public:
    // Offers the checks while it lives (a plug-in that does not load offers none).
    CPluginStoreChecks();
    ~CPluginStoreChecks();
    CPluginStoreChecks(const CPluginStoreChecks&) = delete;
    CPluginStoreChecks& operator=(const CPluginStoreChecks&) = delete;

private:
    ManagerPluginFileMap m_files;
};

} // namespace orka6300
