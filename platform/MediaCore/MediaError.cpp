#include "MediaCore/MediaError.h"

#include "Base/Error.h"
#include "VexNetSDK/VexNetSDK.h"

namespace MediaCore {

bool Fail(int code)
{
    Base::Error::SetLastError(kMediaErrorKind, code);
    return false;
}

bool FailDevice()
{
    Base::Error::SetLastError(1, static_cast<int>(VEX_GetLastError()));
    return false;
}

} // namespace MediaCore
