/*
 * Checks camera rights and shows failures through the platform's client controller and message
 * manager. A right counts as granted only when the controller instance exists and agrees. The
 * error text is read at the moment of the call, so a failure has to be shown before another
 * platform call can replace the last error.
 */
#include "OrkaPlayWindow/controller/PlaybackMessages.h"

#include "Base/Error.h"
#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "OrkaGUIToolkit/GuiUtil.h"
#include "UiDataController/PublicClientController.h"
#include "UiDataController/Widgets/InformationMgr.h"

namespace OrkaPlayWindow {

bool CheckCameraRight(int permission, int cameraID, const std::string& cameraName, QWidget* parent, bool show)
{
    CPublicClientController* controller = CPublicClientController::Instance();
    // Without a controller instance the right is refused, and then nothing is shown even when
    // `show` is set.
    return controller != nullptr && controller->CheckCameraOperRight(permission, cameraID, cameraName, parent,
                                                                     show ? UiDataController::NoPrivilegeShowMessage
                                                                          : UiDataController::NoPrivilegeSilent);
}

bool CheckCameraRight(int permission, int cameraID, const std::string& cameraName, QObject* origin)
{
    return CheckCameraRight(permission, cameraID, cameraName, OrkaGUIToolkit::GetParentWindow(origin), true);
}

QString CameraNameText(const std::string& name)
{
    return OrkaGUIToolkit::ConvertToUnicode(QByteArray::fromStdString(name));
}

QString LastErrorInfo()
{
    // The live controller words its own error; without one, the text is looked up from the raw
    // kind and code by the static function.
    if (CPublicClientController* controller = CPublicClientController::Instance())
        return controller->GetErrorInfo();
    const Base::Error::ErrorCode error = Base::Error::GetLastError();
    return CPublicClientController::GetErrorInfoByCode(error.kind, error.code);
}

void ShowLastError(const QString& objectName, const QString& operation, QObject* origin)
{
    UiDataController::CInformationMgr::Instance()->ShowLastErrorInfo(LastErrorInfo(), objectName, operation,
                                                                     OrkaGUIToolkit::GetParentWindow(origin));
}

} // namespace OrkaPlayWindow
