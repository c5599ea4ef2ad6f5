/*
 * Connects the four handlers to the protocol library, and disconnects them by registering null
 * pointers in their place. The one set is built on the first call of GetPSIACommSet.
 */
#include "logical/Protocol/PSIACommSet.h"

namespace orka6300 {

void CPSIACommSet::Register()
{
    m_groups.Start();
    networkcomm::groups::RegisterGroupsInter(&m_groups);
    networkcomm::security::RegisterSecurityInter(&m_security);
    networkcomm::devices::storage::RegisterStorageInter(&m_storage);
    networkcomm::devices::streammedia::RegisterStreamMediaInter(&m_streamMedia);
}

void CPSIACommSet::Unregister()
{
    // The group handler leaves the library before its list builder stops, the reverse of the order
    // in Register.
    networkcomm::groups::RegisterGroupsInter(nullptr);
    networkcomm::security::RegisterSecurityInter(nullptr);
    networkcomm::devices::storage::RegisterStorageInter(nullptr);
    networkcomm::devices::streammedia::RegisterStreamMediaInter(nullptr);
    m_groups.Stop();
}

CPSIACommSet& GetPSIACommSet()
{
    static CPSIACommSet set;
    return set;
}

} // namespace orka6300
