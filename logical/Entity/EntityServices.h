#pragma once

// What the entity model needs of the logic layer around it: the device-manager
// plug-in registry (hand device objects back, find a manager by PID, tell the
// plug-ins of a deleted camera) and the network data hub (deletions requested
// from plug-in threads, carried out on the GUI thread). The logic layer
// installs its objects at start-up; while none is installed, device objects
// are not handed back anywhere and deletion requests are dropped.
//
// The hooks that would push local changes to the server-side protocol are
// inert in this system and return at once.

#include "logical/Common/WriteAnswer.h"
#include <cstddef>
#include <string>
#include <utility>

#include "Base/RefCounted.h"

namespace orka6300 {

class IAbstractChannel;
class IAbstractAlarmInput;
class IAbstractDecodeOutput;
class IBaseAbstractDeviceManager;
class CGroup;
class CCamera;

class IEntityDeviceRegistry
{
public:
    virtual ~IEntityDeviceRegistry() = default;
    // The loaded manager whose identifier string equals the PID, or null.
    virtual IBaseAbstractDeviceManager* FindDeviceManager(const std::string& pid) = 0;
    // Hand a device object back to the manager that owns it.
    virtual bool ReleaseChannel(IAbstractChannel* channel) = 0;
    virtual bool ReleaseAlarmInput(IAbstractAlarmInput* alarmInput) = 0;
    virtual bool ReleaseDecodeOutput(IAbstractDecodeOutput* decodeOutput) = 0;
    // A camera has just been deleted.
    virtual void NotifyPluginObjects(int cameraID) = 0;
};

class IEntityNetworkHub
{
public:
    virtual ~IEntityNetworkHub() = default;
    // Each returns at once; the deletion runs later on the GUI thread.
    virtual void DeleteCamera(int groupID, int cameraID) = 0;
    virtual void DeleteAlarmInput(int groupID, int alarmInputID) = 0;
    virtual void DeleteDecodeOutput(int groupID, int decodeOutputID) = 0;
};

void SetEntityDeviceRegistry(IEntityDeviceRegistry* registry);
IEntityDeviceRegistry* GetEntityDeviceRegistry();
void SetEntityNetworkHub(IEntityNetworkHub* hub);
IEntityNetworkHub* GetEntityNetworkHub();

// Inert protocol-side hooks.
inline void SyncPostGroup(const Base::CScopedRefptr<CGroup>&) {}
inline void SyncDeleteGroup(int) {}
inline void SyncPutGroup(const Base::CScopedRefptr<CGroup>*) {}
inline void SyncPutGroupIndex(int, int) {}
inline void SyncPostCamera(const Base::CScopedRefptr<CCamera>*) {}
inline void SyncPutCamera(const Base::CScopedRefptr<CCamera>*) {}
inline void SyncPutCameraIndex(int, int, int) {}
inline void SyncDeleteCamera(int, int) {}

// Sets the last error {0, code} of the calling thread.
void SetEntityError(int code);
// A write the entity model turned down itself: the code as the answer, and
// as the last error for the readers of codes.
WriteAnswer EntityCode(int code);
// The same for a write that hands back what it made (a server, a view):
// answer, when given, gets why nothing was made; the caller gets null.
inline std::nullptr_t NotMade(WriteAnswer* answer, WriteAnswer why)
{
    if (answer != nullptr)
        *answer = std::move(why);
    return nullptr;
}

} // namespace orka6300
