/*
 * Leaves a failure's code as the calling thread's last error and returns false, so a caller can
 * set the error and fail in a single return statement.
 */
#include "MediaCore/MediaError.h"

#include "Base/Error.h"
#include "MediaLibs/MediaLibs.h"
#include "VexNetSDK/VexNetSDK.h"

namespace MediaCore {

int Told(int code)
{
    const bool needsLibraries = code == kErrOpenFile || code == kErrWriteFile || code == kErrDecoder ||
                                code == kErrNoPicture || code == kErrStreamLost;
    return needsLibraries && MediaLibs::LoadFailed() ? kErrMediaLibs : code;
}

bool Fail(int code)
{
    Base::Error::SetLastError(kMediaErrorKind, Told(code));
    return false;
}

bool FailDevice()
{
    Base::Error::SetLastError(1, static_cast<int>(VEX_GetLastError()));
    return false;
}

} // namespace MediaCore
