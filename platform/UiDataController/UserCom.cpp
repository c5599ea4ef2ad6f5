/*
 * Maps user roles and permission types to translated texts and back, and decides which permissions
 * a role gets and which are listed for the supported device kinds. One table carries most of this:
 * its entries give the texts, its order is the order of a role's list, and a type without an entry
 * has an empty text, which keeps it from being listed. Lookups by text translate each candidate
 * and compare, so they match only texts in the language now in use. Nothing is cached between
 * calls.
 */
#include "UiDataController/UserCom.h"

#include <QCoreApplication>

using namespace orka6300;

namespace {

struct PermissionText
{
    int type;
    const char* text;
};

// QT_TRANSLATE_NOOP only marks the strings for the translation tools; they are translated at each
// lookup, so a change of language shows at the next call. Order matters here: the operator's list
// ends at the first type above OperateTVWall, so an entry meant for operators has to stand before
// that point.
const PermissionText kPermissionTexts[] = {
    {Permission::Preview, QT_TRANSLATE_NOOP("CUserCom", "Preview")},
    {Permission::PTZControl, QT_TRANSLATE_NOOP("CUserCom", "PTZ Control")},
    {Permission::Snapshot, QT_TRANSLATE_NOOP("CUserCom", "Snapshot")},
    {Permission::Record, QT_TRANSLATE_NOOP("CUserCom", "Record")},
    {Permission::CameraConfig, QT_TRANSLATE_NOOP("CUserCom", "Camera Configuration")},
    {Permission::RemotePlayback, QT_TRANSLATE_NOOP("CUserCom", "Playback Remote File")},
    {Permission::RemoteDownload, QT_TRANSLATE_NOOP("CUserCom", "Download Remote File")},
    {Permission::RemoteRecord, QT_TRANSLATE_NOOP("CUserCom", "Remote Record")},
    {Permission::VoiceTalk, QT_TRANSLATE_NOOP("CUserCom", "Voice Talk")},
    {Permission::SyncTime, QT_TRANSLATE_NOOP("CUserCom", "Synchronize Time")},
    {Permission::BackupLocalSnapshot, QT_TRANSLATE_NOOP("CUserCom", "Backup Local Snapshot File")},
    {Permission::BackupLocalRecord, QT_TRANSLATE_NOOP("CUserCom", "Backup Local Record File")},
    {Permission::DeviceParamConfig, QT_TRANSLATE_NOOP("CUserCom", "Device Parameter Configuration")},
    {Permission::Broadcast, QT_TRANSLATE_NOOP("CUserCom", "Broadcast")},
    {Permission::SendEmail, QT_TRANSLATE_NOOP("CUserCom", "Send Email")},
    {Permission::OperateTVWall, QT_TRANSLATE_NOOP("CUserCom", "Operate TVwall")},
    {Permission::DeviceManagement, QT_TRANSLATE_NOOP("CUserCom", "Device Management")},
    {Permission::GroupManagement, QT_TRANSLATE_NOOP("CUserCom", "Group Management")},
    {Permission::StreamMediaServerManagement, QT_TRANSLATE_NOOP("CUserCom", "Stream Media Server Management")},
    {Permission::NVRManagement, QT_TRANSLATE_NOOP("CUserCom", "NVR Management")},
    {Permission::DecoderManagement, QT_TRANSLATE_NOOP("CUserCom", "Decoder Management")},
    {Permission::MatrixManagement, QT_TRANSLATE_NOOP("CUserCom", "Matrix Management")},
    {Permission::AlarmHostManagement, QT_TRANSLATE_NOOP("CUserCom", "Alarm Host Management")},
    {Permission::CloseSoftware, QT_TRANSLATE_NOOP("CUserCom", "Close Software")},
    {Permission::LocalParamSettings, QT_TRANSLATE_NOOP("CUserCom", "Local Parameters Settings")},
    {Permission::EMapConfig, QT_TRANSLATE_NOOP("CUserCom", "Emap Parameter Configuration")},
    {Permission::TVWallConfig, QT_TRANSLATE_NOOP("CUserCom", "TVwall Parameter Configuration")},
    {Permission::ImportExportConfig, QT_TRANSLATE_NOOP("CUserCom", "Import | Export Configuration File")},
    {Permission::SetRecordSchedule, QT_TRANSLATE_NOOP("CUserCom", "Set Record Schedule")},
    {Permission::UserManagement, QT_TRANSLATE_NOOP("CUserCom", "User Management")},
    {Permission::EventConfig, QT_TRANSLATE_NOOP("CUserCom", "Event Configuration")},
};

// The index is the role number: 0 is Super User, 1 Administrator and 2 Operator. The bound 2 is
// written out in the role functions below, so a further role needs a change in each of them as
// well as here.
const char* const kRoleTexts[] = {
    QT_TRANSLATE_NOOP("CUserCom", "Super User"),
    QT_TRANSLATE_NOOP("CUserCom", "Administrator"),
    QT_TRANSLATE_NOOP("CUserCom", "Operator"),
};

// The order in which a text is matched back to its type (405 is tried early).
const int kTextLookupOrder[] = {1,   2,   3,   4,   5,   405, 7,   8,   9,   10,  101, 12,  13,  14,  200, 201,
                                100, 300, 301, 302, 303, 304, 305, 306, 400, 401, 402, 403, 404, 405, 406, 407};

} // namespace

QString CUserCom::tr(const char* text, const char* comment)
{
    // The context has to be the one used in the QT_TRANSLATE_NOOP marks; under another one the
    // translations would not be found and the English text would come back.
    return QCoreApplication::translate("CUserCom", text, comment);
}

QString GetUserRoleText(int role)
{
    if (role < 0 || role > 2)
        return QString();
    return CUserCom::tr(kRoleTexts[role]);
}

int GetUserRoleByText(const QString& text)
{
    for (int role = 0; role <= 2; ++role) {
        if (text == CUserCom::tr(kRoleTexts[role]))
            return role;
    }
    // No role has this number, so callers can tell an unknown text from role 0.
    return -1;
}

QString GetPermissionText(int type)
{
    if (type == Permission::NoPermission)
        return QStringLiteral("NoPermission");
    for (const PermissionText& entry : kPermissionTexts) {
        if (entry.type == type)
            return CUserCom::tr(entry.text);
    }
    // IsPermissionTypeListed relies on this empty text to turn down types that have no entry.
    return QString();
}

int GetPermissionTypeByText(const QString& text)
{
    if (text == QLatin1String("No Permission"))
        return Permission::NoPermission;
    // The first match wins, so the order decides when two types share one text in some language. A
    // type is found only if it stands in this list, so a new permission needs a place here besides
    // its entry in the table.
    for (int type : kTextLookupOrder) {
        if (text == GetPermissionText(type))
            return type;
    }
    return -1;
}

QList<int> GetRolePermissionTypes(int role)
{
    QList<int> types;
    if (role < 0 || role > 2)
        return types;
    // Roles 0 and 1 both get the whole table. For role 2 the loop stops at the first type above
    // OperateTVWall instead of skipping it, so nothing after that entry is added, whatever its
    // number.
    for (const PermissionText& entry : kPermissionTexts) {
        if (role == 2 && entry.type > Permission::OperateTVWall)
            break;
        types.append(entry.type);
    }
    return types;
}

// Management permissions follow the device kinds supported. With cascade alone, the two TV wall
// permissions and MatrixManagement are listed but DecoderManagement is not; the wall needs either
// decode or cascade. AlarmHostManagement is refused whatever the support, though it has a text.
bool IsPermissionTypeListed(int type, const DeviceSupport& support)
{
    switch (type) {
    case Permission::NoPermission:
    case Permission::AlarmHostManagement:
        return false;
    case Permission::OperateTVWall:
    case Permission::TVWallConfig:
        return support.decode || support.cascade;
    case Permission::DeviceManagement:
        return support.encode;
    case Permission::StreamMediaServerManagement:
        return support.streamMedia;
    case Permission::NVRManagement:
        return support.storage;
    case Permission::DecoderManagement:
        return support.decode;
    case Permission::MatrixManagement:
        return support.cascade;
    default:
        // Permissions not tied to a device kind are listed whenever the table knows them, so a new
        // entry shows up without a case of its own.
        return !GetPermissionText(type).isEmpty();
    }
}
