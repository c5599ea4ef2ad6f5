#include "MediaCore/MediaError.h"

#include "Base/Error.h"
#include "MediaLibs/MediaLibs.h"
#include "VexNetSDK/VexNetSDK.h"

namespace MediaCore {

bool Fail(int code)
{
    const bool needsLibraries =
        code == kErrOpenFile || code == kErrWriteFile || code == kErrDecoder || code == kErrNoPicture;
    if (needsLibraries && MediaLibs::LoadFailed())
        code = kErrMediaLibs;
    Base::Error::SetLastError(kMediaErrorKind, code);
    return false;
}

bool FailDevice()
{
    Base::Error::SetLastError(1, static_cast<int>(VEX_GetLastError()));
    return false;
}

} // namespace MediaCore
