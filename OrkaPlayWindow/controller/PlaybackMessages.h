#pragma once

// What the playback controllers share of the platform: the rights check,
// a failed operation's error box over the platform's last error, and the
// camera names they show.

#include <QString>

#include <string>

class QObject;
class QWidget;

namespace OrkaPlayWindow {

// The current user's right on the camera, checked now; the platform tells a
// refused user over `parent` when `show` is set.
bool CheckCameraRight(int permission, int cameraID, const std::string& cameraName, QWidget* parent, bool show);
// The same, a refusal always shown over the window of `origin`.
bool CheckCameraRight(int permission, int cameraID, const std::string& cameraName, QObject* origin);
// The camera name (local 8-bit text) as shown.
QString CameraNameText(const std::string& name);
// The text of the platform's last error.
QString LastErrorInfo();
// "<object> <operation>" over the last error's text, at the bottom right of
// the screen of `origin`'s window; also a client event.
void ShowLastError(const QString& objectName, const QString& operation, QObject* origin);

} // namespace OrkaPlayWindow
