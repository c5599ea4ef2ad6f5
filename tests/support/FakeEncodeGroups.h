#pragma once

// The group manager loaded over emptied element tables with a fake encode
// plug-in installed, for tests of the modules that read cameras of groups.
// Declare it before any group or element reference, so that those go first.

#include "DBTestSupport.h"
#include "FakeDevices.h"
#include "logical/Common/BaseDBConn.h"
#include "logical/Entity/GroupManager.h"

namespace entitytest {

class FakeEncodeGroups
{
public:
    FakeEncodeGroups()
    {
        registry.encode = &encode;
        SetEntityDeviceRegistry(&registry);
        dbtest::ClearTables(GetEntityDBConn(), {"Grouping", "Camera", "AlarmInputNode", "DecodeOutputNode"});
        groups->Load();
    }
    ~FakeEncodeGroups()
    {
        groups->Unload();
        SetEntityDeviceRegistry(nullptr);
    }
    FakeEncodeGroups(const FakeEncodeGroups&) = delete;
    FakeEncodeGroups& operator=(const FakeEncodeGroups&) = delete;

    FakeEncodeManager encode;
    FakeRegistry registry;
    CGroupManager* const groups = GetGroupManager();
};

} // namespace entitytest
