#pragma once

#include "Base/Noncopyable.h"
#include "logical/Protocol/GroupPSIAComm.h"
#include "logical/Protocol/SecurityPSIAComm.h"
#include "logical/Protocol/ServerPSIAComm.h"

namespace orka6300 {

// The four protocol handlers, registered with the protocol library while the
// logic layer runs.
class CPSIACommSet : private Base::CNoncopyable
{
public:
    void Register();
    void Unregister();

private:
    CGroupPSIAComm m_groups;
    CSecurityPSIAComm m_security;
    CStorageServerPSIAComm m_storage;
    CStreamMediaServerPSIAComm m_streamMedia;
};

CPSIACommSet& GetPSIACommSet();

} // namespace orka6300
