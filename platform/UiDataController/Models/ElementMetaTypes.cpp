/*
 * Registers the element records with Qt's type system and makes password-free copies of camera
 * records for item data.
 */
#include "ElementMetaTypes.h"
#include "Base/QtMetaType.h"

namespace DeviceManagement {

void RegisterElementMetaTypes()
{
    // The static's initialiser runs once, even when several threads arrive together; later calls
    // find it done.
    static const bool registered = [] {
        Base::RegisterMetaType<orka6300::CameraStruct>("orka6300::CameraStruct");
        Base::RegisterMetaType<orka6300::AbstractDeviceStruct>("orka6300::AbstractDeviceStruct");
        return true;
    }();
    (void)registered;
}

orka6300::CameraStruct WithoutPassword(orka6300::CameraStruct camera)
{
    // The parameter is a copy, so the caller's record keeps its password.
    camera.loginInfo.password.clear();
    return camera;
}

} // namespace DeviceManagement
