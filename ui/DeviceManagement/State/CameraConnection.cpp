/*
 * Carries one camera's connection settings from loading, through editing, to writing, and reports
 * what did not take them. LoadCameraParams and ReadServerChoice fill a CameraConnectionParams,
 * DecideModifyCamera compares it with the saved copy, and both write functions share the local
 * Write, which reaches the camera only through the target's callback. Failures travel as string
 * lists, where an empty list means success, and FailureListText joins them for display.
 */
#include "ui/DeviceManagement/State/CameraConnection.h"

namespace DeviceManagement {

bool CameraConnectionParams::operator==(const CameraConnectionParams& other) const
{
    return protocolType == other.protocolType && streamType == other.streamType && useSMS == other.useSMS &&
           smsID == other.smsID;
}

bool IsKnownProtocolType(int protocolType)
{
    return protocolType == 0 || protocolType == 1 || protocolType == 2 || protocolType == 5;
}

bool IsKnownStreamType(int streamType) { return streamType == 0 || streamType == 1; }

CameraConnectionParams LoadCameraParams(CameraConnectionParams current, int protocolType, int streamType, int smsID)
{
    if (IsKnownProtocolType(protocolType))
        current.protocolType = protocolType;
    if (IsKnownStreamType(streamType))
        current.streamType = streamType;
    // Taken without a check, unlike the two values above; useSMS is derived from it, so -1 clears
    // both.
    current.smsID = smsID;
    current.useSMS = smsID != -1;
    return current;
}

void ReadServerChoice(CameraConnectionParams& params, bool useTicked, bool serverChosen, int serverID)
{
    // Cleared first, so an unticked box or a missing choice can't leave the former server in
    // place.
    params.smsID = -1;
    params.useSMS = false;
    if (useTicked && serverChosen) {
        params.smsID = serverID;
        params.useSMS = true;
    }
}

ModifyCameraStep DecideModifyCamera(bool nameChanged, const CameraConnectionParams& params,
                                    const CameraConnectionParams& saved, bool copyChosen)
{
    // Chosen copy targets force a write even when nothing differs from the saved values. A name
    // changed along with the parameters also ends here, so Write alone doesn't tell the caller
    // whether to rename.
    if (copyChosen || params != saved)
        return ModifyCameraStep::Write;
    return nameChanged ? ModifyCameraStep::AcceptNameOnly : ModifyCameraStep::Reject;
}

namespace {

// The camera's entry of the failure list, empty when it took the parameters.
QStringList Write(CameraConnectionParams params, bool withSMS, int streamType, const CameraParamTarget& camera)
{
    // Works on its own copy: an unknown protocol such as 3 goes out as 0 while the caller's value
    // stays.
    params.protocolType = IsKnownProtocolType(params.protocolType) ? params.protocolType : 0;
    params.streamType = streamType;
    QString cause;
    if (camera.write(params, withSMS, cause))
        return QStringList();
    return QStringList(cause.isEmpty() ? camera.name : camera.name + QStringLiteral(": ") + cause);
}

} // namespace

QStringList WriteCameraParams(const CameraConnectionParams& params, bool withSMS, const CameraParamTarget& camera)
{
    return Write(params, withSMS, IsKnownStreamType(params.streamType) ? params.streamType : 0, camera);
}

QStringList CopyCameraParams(const CameraConnectionParams& params, bool withSMS,
                             const std::vector<CameraParamTarget>& cameras)
{
    QStringList failed;
    for (const CameraParamTarget& camera : cameras) {
        if (!camera.mayConfigure) {
            failed << camera.name;
            continue;
        }
        // Worked out anew for each camera, so a type 2 channel getting 0 doesn't change the sub
        // stream for the next one.
        int streamType = IsKnownStreamType(params.streamType) ? params.streamType : 0;
        if (camera.channelType == 2)
            streamType = 0;
        const QStringList entry = Write(params, withSMS, streamType, camera);
        // writeLog may be unset, and calling an empty std::function would throw; write has no such
        // check and must be set.
        if (entry.isEmpty() && camera.writeLog)
            camera.writeLog();
        failed << entry;
    }
    return failed;
}

QString FailureListText(const QString& heading, const QStringList& names)
{
    QString text = heading;
    for (const QString& name : names)
        text += QLatin1Char('\n') + name;
    return text;
}

} // namespace DeviceManagement
