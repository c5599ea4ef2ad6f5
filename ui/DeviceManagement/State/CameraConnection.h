#pragma once

// A camera's connection parameters as the modify-camera dialog edits them:
// loaded from the camera, compared with what was last saved, written back to
// the camera and copied to other cameras.

#include <functional>
#include <vector>

#include <QString>
#include <QStringList>

namespace DeviceManagement {

struct CameraConnectionParams
{
    int protocolType = 0; // 0 TCP, 1 UDP, 2 MCAST, 5 RTSP over HTTP
    int streamType = 0;   // 0 main stream, 1 sub stream
    bool useSMS = false;  // video through a stream media server
    int smsID = -1;       // that server, -1 none

    bool operator==(const CameraConnectionParams& other) const;
    bool operator!=(const CameraConnectionParams& other) const { return !(*this == other); }
};

bool IsKnownProtocolType(int protocolType);
bool IsKnownStreamType(int streamType);

// The dialog's parameters after loading a camera's values: a value the dialog
// does not offer leaves the field as it was.
CameraConnectionParams LoadCameraParams(CameraConnectionParams current, int protocolType, int streamType, int smsID);

// The server choice read from the dialog: a server only when the box is
// ticked and a server with an ID is chosen.
void ReadServerChoice(CameraConnectionParams& params, bool useTicked, bool serverChosen, int serverID);

enum class ModifyCameraStep
{
    Reject,         // nothing changed
    AcceptNameOnly, // the caller renames, nothing is written
    Write,          // write the dialog's camera (and copy when cameras are chosen)
};

ModifyCameraStep DecideModifyCamera(bool nameChanged, const CameraConnectionParams& params,
                                    const CameraConnectionParams& saved, bool copyChosen);

// One camera the parameters go to.
struct CameraParamTarget
{
    QString name;
    int channelType = 0; // 2: a channel whose stream type cannot be chosen
    bool mayConfigure = true;
    // Writes the protocol type, the stream type and, when withSMS, the server
    // (-1: none) to the camera together, all or nothing; false when the camera
    // did not take them, with what the operator is told of why in cause
    // (empty when there is nothing to add to its name).
    std::function<bool(const CameraConnectionParams& params, bool withSMS, QString& cause)> write;
    std::function<void()> writeLog; // after a successful copy
};

// Writes to the dialog's own camera; its entry of the failure list ("name"
// or "name: cause") when it did not take them.
QStringList WriteCameraParams(const CameraConnectionParams& params, bool withSMS, const CameraParamTarget& camera);

// Copies to other cameras; the failure list's entries of those that could
// not take them. Cameras without the configuration right are not touched; a
// channel of type 2 gets the main stream.
QStringList CopyCameraParams(const CameraConnectionParams& params, bool withSMS,
                             const std::vector<CameraParamTarget>& cameras);

// The notice of a failure list: the heading, then one name per line.
QString FailureListText(const QString& heading, const QStringList& names);

} // namespace DeviceManagement
