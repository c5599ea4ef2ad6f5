/*
 * Carries changes from other threads to the thread the hub lives in, the GUI thread. An operation
 * only emits a signal; the slot connected to it in the constructor looks up the managers and makes
 * the change. A change that someone waits for travels as a request object: the operation hands it
 * over, Perform takes it over, runs the slot's lambda on it and wakes the waiter, and the lambda
 * leaves either a success, a new ID or an error code in it. Storage server results, device logouts
 * and deletions by plain IDs have no waiter, so nothing is answered.
 */
#include "logical/NetworkDataHub/NetworkDataHub.h"

#include <functional>
#include <string>

#include "Base/Error.h"
#include "Base/HandOver.h"
#include "Base/Log.h"
#include "Base/QtMetaType.h"
#include "logical/Config/ConfigManager.h"
#include "logical/DeviceManager/DeviceManagerPluginRegistry.h"
#include "logical/Entity/GroupManager.h"
#include "logical/Server/SMSManager.h"
#include "logical/Server/StorageServerManager.h"

namespace orka6300 {

// Qt's moc records a signal's parameter type as it is spelled, so a signal declared with ID is
// looked up as "ID" and not as "int". The alias has to be registered under that name for such a
// parameter to be queued.
void RegisterIDMetaType() { Base::RegisterMetaType<int>("ID"); }

namespace {

template <class T>
using Ref = Base::CScopedRefptr<T>;

// A request goes from a protocol thread to the GUI thread through Qt's event
// queue, whose lock ThreadSanitizer cannot see in an uninstrumented Qt; the
// hand-over is told to it, so that a real race around it still shows.
using Base::HandOver;
using Base::TakeOver;

// Each request: skipped (only woken) when its waiter gave up; otherwise the
// work runs with a clean last error, and the request is woken on every path.
template <class Request, class Work>
void Perform(const Ref<Request>& request, Work work)
{
    // Pairs with the HandOver made before the emit, and so comes before the first look into the
    // request.
    TakeOver(request.get());
    if (request->BeginPerform()) {
        Base::Error::ClearLastError();
        work(*request);
    }
    // A return inside the work leaves only the lambda, so a slot may return early after setting an
    // error and the waiter is still woken. The result must be complete when the work returns,
    // because the waiter may read it from here on.
    request->Wakeup();
}

template <class Request>
void FailWithLastError(Request& request)
{
    const Base::Error::ErrorCode error = Base::Error::GetLastError();
    request.SetError(error.kind, error.code);
}

// Reports a code chosen by this code or by a manager, with an error kind of 0.
template <class Request>
void FailWithCode(Request& request, int code)
{
    request.SetError(0, code);
}

// The code a peer is told for a change the store refused.
constexpr int kStoreRefused = 120;

// Turns a refused write into the code for the waiter. An answer with a code of its own passes it
// on, so 211 stays 211; a refusal with code 0 came from the store and has no code to give, so it
// goes out as 120. Without that step the waiter would be given error code 0. Call it only with an
// answer that is false.
template <class Request>
void FailWith(Request& request, const WriteAnswer& answer)
{
    FailWithCode(request, answer.Code() != 0 ? answer.Code() : kStoreRefused);
}

// Ends a request whose result is just done or not done. A request that creates something calls
// SetNewID instead, and uses FailWith directly for its refusals.
template <class Request>
void Answer(Request& request, const WriteAnswer& answer)
{
    if (answer)
        request.SetSuccess(true);
    else
        FailWith(request, answer);
}

} // namespace

CNetworkDataHub::CNetworkDataHub(QObject* parent) : QObject(parent)
{
    // Qt copies the arguments of a queued signal by their registered type, so the types are
    // registered here before any connection exists and before a signal can be emitted. A new
    // parameter type needs its registration here as well as its connection below.
    RegisterIDMetaType();
    Base::RegisterMetaType<Ref<CStorageServer>>("Base::CScopedRefptr<orka6300::CStorageServer>");
    Base::RegisterMetaType<StorageServerLoginData>("StorageServerLoginData");
    Base::RegisterMetaType<StorageServerStateData>("StorageServerStateData");
    Base::RegisterMetaType<StorageServerGuard>("StorageServerGuard");
    Base::RegisterMetaType<std::string>("std::string");
    Base::RegisterMetaType<AbstractDeviceStruct>("orka6300::AbstractDeviceStruct");
// The name is put together from the type, so ORKA_REGISTER(CCreateUserInterrupted) registers
// "Base::CScopedRefptr<orka6300::CCreateUserInterrupted>". The argument must be given without its
// namespace, since the macro adds it.
#define ORKA_REGISTER(T) Base::RegisterMetaType<Ref<T>>("Base::CScopedRefptr<orka6300::" #T ">")
    ORKA_REGISTER(CDeleteCameraInterrupted);
    ORKA_REGISTER(CDeleteCameraListInterrupted);
    ORKA_REGISTER(CCreateCameraInterrupted);
    ORKA_REGISTER(CModifyCameraInterrupted);
    ORKA_REGISTER(CModifyCameraIndexInterrupted);
    ORKA_REGISTER(CDeleteGroupInterrupted);
    ORKA_REGISTER(CCreateGroupInterrupted);
    ORKA_REGISTER(CModifyGroupInterrupted);
    ORKA_REGISTER(CModifyGroupIndexInterrupted);
    ORKA_REGISTER(CCreateStorageServerInterrupted);
    ORKA_REGISTER(CModifyStorageServerInterrupted);
    ORKA_REGISTER(CDeleteStorageServerInterrupted);
    ORKA_REGISTER(CCreateSMSInterrupted);
    ORKA_REGISTER(CModifySMSInterrupted);
    ORKA_REGISTER(CDeleteSMSInterrupted);
    ORKA_REGISTER(CCreateUserInterrupted);
    ORKA_REGISTER(CDeleteUserInterrupted);
    ORKA_REGISTER(CModifyUserInterrupted);
#undef ORKA_REGISTER

    typedef CNetworkDataHub H;
    // These connections use Qt's default type, which is decided at each emit: from another thread
    // the slot is queued to the thread this object lives in, while from that same thread it runs
    // inside the emit, before the operation returns. The hub must therefore live in the GUI thread
    // for its slots to run there.
    connect(this, &H::SignalStorageServerLogin, this, &H::OnStorageServerLogin);
    connect(this, &H::SignalStorageServerStateData, this, &H::OnStorageServerStateData);
    connect(this, &H::SignalStorageServerGuard, this, &H::OnStorageServerGuard);
    connect(this, &H::SignalLogoutDevice, this, &H::OnLogoutDevice);
    // SignalDeleteCamera and OnDeleteCamera each exist twice, for plain IDs and for a request, so
    // the address alone is ambiguous and QOverload picks the pair. A mix-up of the two would not
    // compile, as their parameters do not match.
    connect(this, QOverload<ID, ID>::of(&H::SignalDeleteCamera), this, QOverload<ID, ID>::of(&H::OnDeleteCamera));
    connect(this, &H::SignalDeleteAlarmInput, this, &H::OnDeleteAlarmInput);
    connect(this, &H::SignalDeleteDecodeOutput, this, &H::OnDeleteDecodeOutput);
    connect(this, QOverload<const Ref<CDeleteCameraInterrupted>&>::of(&H::SignalDeleteCamera), this,
            QOverload<const Ref<CDeleteCameraInterrupted>&>::of(&H::OnDeleteCamera));
    connect(this, &H::SignalDeleteCameraList, this, &H::OnDeleteCameraList);
    connect(this, &H::SignalCreateCamera, this, &H::OnCreateCamera);
    connect(this, &H::SignalModifyCamera, this, &H::OnModifyCamera);
    connect(this, &H::SignalModifyCameraIndex, this, &H::OnModifyCameraIndex);
    connect(this, &H::SignalDeleteGroup, this, &H::OnDeleteGroup);
    connect(this, &H::SignalCreateGroup, this, &H::OnCreateGroup);
    connect(this, &H::SignalModifyGroup, this, &H::OnModifyGroup);
    connect(this, &H::SignalModifyGroupIndex, this, &H::OnModifyGroupIndex);
    connect(this, &H::SignalCreateStorageServer, this, &H::OnCreateStorageServer);
    connect(this, &H::SignalDeleteStorageServer, this, &H::OnDeleteStorageServer);
    connect(this, &H::SignalModifyStorageServer, this, &H::OnModifyStorageServer);
    connect(this, &H::SignalCreateSMS, this, &H::OnCreateSMS);
    connect(this, &H::SignalDeleteSMS, this, &H::OnDeleteSMS);
    connect(this, &H::SignalModifySMS, this, &H::OnModifySMS);
    connect(this, &H::SignalCreateUser, this, &H::OnCreateUser);
    connect(this, &H::SignalDeleteUser, this, &H::OnDeleteUser);
    connect(this, &H::SignalModifyUser, this, &H::OnModifyUser);
}

CNetworkDataHub::~CNetworkDataHub() = default;

// ---- operations (any thread) -------------------------------------------------------

void CNetworkDataHub::DeliverStorageServerLogin(const Ref<CStorageServer>& server, const StorageServerLoginData& result,
                                                bool forced)
{
    // When the signal is queued, Qt keeps its own copies of the arguments in the event, so the
    // caller's result may go out of scope as soon as this returns.
    emit SignalStorageServerLogin(server, result, forced);
}

void CNetworkDataHub::DeliverStorageServerStateData(int serverID, const StorageServerStateData& result, bool forced)
{
    emit SignalStorageServerStateData(serverID, result, forced);
}

void CNetworkDataHub::DeliverStorageServerGuard(int serverID, const StorageServerGuard& result)
{
    emit SignalStorageServerGuard(serverID, result);
}

void CNetworkDataHub::DeleteCamera(const Ref<CDeleteCameraInterrupted>& request)
{
    // Must come before the emit: once the signal is queued, the GUI thread may already be working
    // on the request, perhaps before the emit has returned here.
    HandOver(request.get());
    emit SignalDeleteCamera(request);
}

// The deletion without a waiter: it ends in the slot that goes through DeleteGone, where a refusal
// is logged and not answered.
void CNetworkDataHub::DeleteCamera(int groupID, int cameraID) { emit SignalDeleteCamera(groupID, cameraID); }

void CNetworkDataHub::DeleteAlarmInput(int groupID, int alarmInputID)
{
    emit SignalDeleteAlarmInput(groupID, alarmInputID);
}

void CNetworkDataHub::DeleteDecodeOutput(int groupID, int decodeOutputID)
{
    emit SignalDeleteDecodeOutput(groupID, decodeOutputID);
}

// Defines one operation from its name, which must match the request type and the signal.
// ORKA_EMITTER(CreateUser) gives CreateUser taking a CCreateUserInterrupted, handed over and then
// emitted through SignalCreateUser. As in DeleteCamera, the hand-over stands before the emit.
#define ORKA_EMITTER(Name)                                                                                             \
    void CNetworkDataHub::Name(const Ref<C##Name##Interrupted>& request)                                               \
    {                                                                                                                  \
        HandOver(request.get());                                                                                       \
        emit Signal##Name(request);                                                                                    \
    }
ORKA_EMITTER(DeleteCameraList)
ORKA_EMITTER(CreateCamera)
ORKA_EMITTER(ModifyCamera)
ORKA_EMITTER(ModifyCameraIndex)
ORKA_EMITTER(DeleteGroup)
ORKA_EMITTER(CreateGroup)
ORKA_EMITTER(ModifyGroup)
ORKA_EMITTER(ModifyGroupIndex)
ORKA_EMITTER(CreateStorageServer)
ORKA_EMITTER(ModifyStorageServer)
ORKA_EMITTER(DeleteStorageServer)
ORKA_EMITTER(CreateSMS)
ORKA_EMITTER(ModifySMS)
ORKA_EMITTER(DeleteSMS)
ORKA_EMITTER(CreateUser)
ORKA_EMITTER(DeleteUser)
ORKA_EMITTER(ModifyUser)
#undef ORKA_EMITTER

void CNetworkDataHub::LogoutDevice(const AbstractDeviceStruct& device) { emit SignalLogoutDevice(device); }

// ---- slots (GUI thread) ----------------------------------------------------------------

void CNetworkDataHub::OnStorageServerLogin(const Ref<CStorageServer>& server, const StorageServerLoginData& result,
                                           bool forced)
{
    ApplyStorageServerLogin(server, result, forced);
}

void CNetworkDataHub::OnStorageServerStateData(ID serverID, const StorageServerStateData& result, bool forced)
{
    ApplyStorageServerStateData(serverID, result, forced);
}

void CNetworkDataHub::OnStorageServerGuard(ID serverID, const StorageServerGuard& result)
{
    ApplyStorageServerGuard(serverID, result);
}

void CNetworkDataHub::OnLogoutDevice(const AbstractDeviceStruct& device)
{
    GetDeviceManagerPluginRegistry()->LogoutDevice(device.deviceID, device.deviceCategory, device.pid);
}

namespace {

// A deletion a plug-in asked for (the element's device went away) names the
// group the element was in when it was bound: it may have moved since, or be
// gone already. Nobody waits for the answer: a refusal leaves the element as
// the store has it, and is logged with its cause.
void DeleteGone(const char* what, int id, int notFoundCode, const std::function<WriteAnswer()>& fromGroup,
                const std::function<WriteAnswer()>& byID)
{
    // The group is tried first, as it is normally still right. For a camera that was moved, this
    // answers 207 (not in that group) or 211 (no such group), and only these two lead to the
    // second try by ID alone. Any other refusal, such as one by the store with code 0, is not
    // tried again.
    WriteAnswer answer = fromGroup();
    if (!answer && (answer.Code() == notFoundCode || answer.Code() == 211))
        answer = byID();
    // Not found by ID either means the element is already gone, which is what was wanted, so it
    // ends quietly like a success. If the first try answered 207 and the second does too, nothing
    // is logged.
    if (answer || answer.Code() == notFoundCode)
        return;
    // A code other than 0 is a refusal by a manager and is all there is to tell. With code 0 the
    // store itself refused, and the answer then names the store, its message and the system's
    // errno.
    if (answer.Code() != 0)
        ORKA_LOG_WARN("jw", "The %s %d whose device went away stays: the delete was turned down with code %d", what, id,
                      answer.Code());
    else
        ORKA_LOG_WARN("jw", "The %s %d whose device went away stays: the %s store refused its delete (%s, errno %d)",
                      what, id, answer.Store().c_str(), answer.Stored().Failure().message.c_str(),
                      answer.Stored().Failure().systemErrno);
}

} // namespace

void CNetworkDataHub::OnDeleteCamera(ID groupID, ID cameraID)
{
    // 207 is the code for a missing camera, which DeleteGone uses both to go on to the second try
    // and to recognise a camera already gone. Both lambdas run before DeleteGone returns, so
    // copies of the IDs are enough.
    DeleteGone(
        "camera", cameraID, 207, [=] { return GetGroupManager()->DeleteCameraFromGroup(groupID, cameraID); },
        [=] { return GetGroupManager()->DeleteCamera(cameraID); });
}

void CNetworkDataHub::OnDeleteAlarmInput(ID groupID, ID alarmInputID)
{
    // The same two tries as for a camera, with 208 as the code for a missing alarm input.
    DeleteGone(
        "alarm input", alarmInputID, 208,
        [=] { return GetGroupManager()->DeleteAlarmInputFromGroup(groupID, alarmInputID); },
        [=] { return GetGroupManager()->DeleteAlarmInput(alarmInputID); });
}

void CNetworkDataHub::OnDeleteDecodeOutput(ID groupID, ID decodeOutputID)
{
    // The same two tries, with 209 as the code for a missing decode output. A wrong code here
    // would turn the harmless case of an output already gone into a warning, and would keep a
    // moved one from being found by its ID.
    DeleteGone(
        "decode output", decodeOutputID, 209,
        [=] { return GetGroupManager()->DeleteDecodeOutputFromGroup(groupID, decodeOutputID); },
        [=] { return GetGroupManager()->DeleteDecodeOutput(decodeOutputID); });
}

void CNetworkDataHub::OnDeleteCamera(const Ref<CDeleteCameraInterrupted>& request)
{
    Perform(request, [](CDeleteCameraInterrupted& r) {
        // Here the caller's group is taken at its word: a group that does not exist is answered
        // with 211, and there is no second try by camera ID as in the deletion without a waiter.
        CGroupManager::GroupRef group = GetGroupManager()->GetGroup(r.groupID);
        if (!group)
            return FailWithCode(r, 211);
        Answer(r, group->DeleteCamera(r.cameraID));
    });
}

void CNetworkDataHub::OnDeleteCameraList(const Ref<CDeleteCameraListInterrupted>& request)
{
    Perform(request, [](CDeleteCameraListInterrupted& r) {
        CGroupManager::GroupRef group = GetGroupManager()->GetGroup(r.groupID);
        if (!group)
            return FailWithCode(r, 211);
        Answer(r, group->SetCamerasFlag(true));
    });
}

void CNetworkDataHub::OnCreateCamera(const Ref<CCreateCameraInterrupted>& request)
{
    Perform(request, [](CCreateCameraInterrupted& r) {
        CGroupManager::GroupRef group = GetGroupManager()->GetGroup(r.groupID);
        if (!group)
            return FailWithCode(r, 211);
        // The group is looked up before the channel is fetched, so a missing group returns with no
        // channel to give back. From the moment GetChannel has returned one, every way out must
        // either leave it with a camera or release it.
        CDeviceManagerPluginRegistry* registry = GetDeviceManagerPluginRegistry();
        IAbstractChannel* channel = registry->GetChannel(r.channelID, r.pid);
        if (channel == nullptr)
            return FailWithCode(r, 115);
        WriteAnswer answer;
        // The answer says why when no camera comes back; it is read only in that case.
        CGroup::CameraRef camera = group->AddCamera(channel, r.index, &answer);
        if (camera) {
            r.SetNewID(camera->GetID());
            return;
        }
        FailWith(r, answer);
        // Pairs with GetChannel above: no camera took the channel, so it is given back here. After
        // a successful add it must not be released, because the new camera was made with it.
        registry->ReleaseChannel(channel);
    });
}

void CNetworkDataHub::OnModifyCamera(const Ref<CModifyCameraInterrupted>& request)
{
    Perform(request, [](CModifyCameraInterrupted& r) {
        CGroupManager::GroupRef group;
        CGroupManager::CameraRef camera;
        // One lookup for both, so a missing group and a missing camera are told alike as 207,
        // unlike a delete or a move, which answers 211 for a missing group.
        if (!GetGroupManager()->GetGroupCamera(group, camera, r.groupID, r.cameraID))
            return FailWithCode(r, 207);
        // Every setting the camera takes is stored, all in one write or none;
        // a value it does not take is left out and reported.
        CameraSettings settings = camera->GetSettings();
        settings.name = r.name;
        // Both values are checked before anything is stored. The settings start as the camera's
        // present ones, so a value that is not taken simply keeps what the camera has now.
        const bool streamTaken = CCamera::IsStreamType(r.streamType);
        const bool protocolTaken = CCamera::IsProtocolType(r.protocolType);
        if (streamTaken)
            settings.streamType = r.streamType;
        if (protocolTaken)
            settings.protocolType = r.protocolType;
        settings.smsID = r.smsID;
        // A refusal here ends the request with the write's own code, ahead of any report about a
        // value that was not taken.
        if (WriteAnswer stored = camera->SetSettings(settings); !stored)
            return FailWith(r, stored);
        if (streamTaken && protocolTaken)
            return r.SetSuccess(true);
        // Code 3 here does not mean that nothing changed. With an unknown stream type and a valid
        // protocol type, the name, protocol and smsID are already stored, the old stream type
        // stays, and the caller gets 3.
        FailWithCode(r, 3);
    });
}

void CNetworkDataHub::OnModifyCameraIndex(const Ref<CModifyCameraIndexInterrupted>& request)
{
    Perform(request, [](CModifyCameraIndexInterrupted& r) {
        CGroupManager::GroupRef group = GetGroupManager()->GetGroup(r.groupID);
        if (!group)
            return FailWithCode(r, 211);
        Answer(r, group->MoveCameraTo(r.cameraID, r.index));
    });
}

void CNetworkDataHub::OnDeleteGroup(const Ref<CDeleteGroupInterrupted>& request)
{
    // The group is not looked up first: the manager's own answer goes out, and a refusal without a
    // code becomes 120.
    Perform(request, [](CDeleteGroupInterrupted& r) { Answer(r, GetGroupManager()->DeleteGroup(r.groupID)); });
}

void CNetworkDataHub::OnCreateGroup(const Ref<CCreateGroupInterrupted>& request)
{
    Perform(request, [](CCreateGroupInterrupted& r) {
        // Asked before adding, so a name already in use is told as 210 and no group is made.
        if (GetGroupManager()->FindGroupByName(r.name))
            return FailWithCode(r, 210);
        WriteAnswer answer;
        CGroupManager::GroupRef group = GetGroupManager()->AddGroup(r.name, r.index, &answer);
        if (!group)
            return FailWith(r, answer);
        r.SetNewID(group->GetID());
    });
}

void CNetworkDataHub::OnModifyGroup(const Ref<CModifyGroupInterrupted>& request)
{
    Perform(request, [](CModifyGroupInterrupted& r) {
        CGroupManager::GroupRef group = GetGroupManager()->GetGroup(r.groupID);
        if (!group)
            return FailWithCode(r, 211);
        Answer(r, group->SetName(r.name));
    });
}

void CNetworkDataHub::OnModifyGroupIndex(const Ref<CModifyGroupIndexInterrupted>& request)
{
    Perform(request, [](CModifyGroupIndexInterrupted& r) {
        Answer(r, GetGroupManager()->SetGroupSequence(r.groupID, r.index));
    });
}

void CNetworkDataHub::OnCreateStorageServer(const Ref<CCreateStorageServerInterrupted>& request)
{
    Perform(request, [](CCreateStorageServerInterrupted& r) {
        WriteAnswer answer;
        // A null server means the add was refused, and only then is the answer read.
        CStorageServerManager::ServerRef server =
            GetStorageServerManager()->AddStorageServer(r.name, r.loginInfo, &answer);
        if (!server)
            return FailWith(r, answer);
        // The request succeeds once the server is stored. The result of the login is not looked
        // at, so an ID tells the caller that the server exists, not that it is logged in.
        r.SetNewID(server->GetID());
        server->Login(false);
    });
}

void CNetworkDataHub::OnModifyStorageServer(const Ref<CModifyStorageServerInterrupted>& request)
{
    Perform(request, [](CModifyStorageServerInterrupted& r) {
        CStorageServerManager::ServerRef server = GetStorageServerManager()->GetStorageServer(r.serverID);
        if (!server)
            return FailWithCode(r, 105);
        // A copy taken before Modify, so the comparison below is with the login as it was before
        // the change.
        const DeviceLoginInfo current = server->GetLoginInfo();
        DeviceLoginInfo login = r.loginInfo;
        // Passwords are never read out, so empty means unchanged: for the same destination only.
        if (!TakeStoredPassword(login, current))
            return FailWithCode(r, 3);
        // Compared only after the stored password was filled in. A caller that changes just the
        // name and sends an empty password then has a login equal to the current one, and the
        // session is left alone; compared earlier, the empty password would count as a change.
        const bool loginChanged = login != current;
        if (WriteAnswer modified = server->Modify(r.name, login); !modified)
            return FailWith(r, modified);
        // Logs in anew only after the change was stored: a refused change returns above and leaves
        // the running session as it is. The logout comes first so that the login starts with the
        // new data.
        if (loginChanged) {
            server->Logout(false);
            server->Login(false);
        }
        r.SetSuccess(true);
    });
}

void CNetworkDataHub::OnDeleteStorageServer(const Ref<CDeleteStorageServerInterrupted>& request)
{
    Perform(request, [](CDeleteStorageServerInterrupted& r) {
        // The manager leaves the last error alone for an unknown ID: name the
        // missing server as a change does.
        if (!GetStorageServerManager()->GetStorageServer(r.serverID))
            return FailWithCode(r, 105);
        Answer(r, GetStorageServerManager()->DeleteStorageServer(r.serverID));
    });
}

void CNetworkDataHub::OnCreateSMS(const Ref<CCreateSMSInterrupted>& request)
{
    Perform(request, [](CCreateSMSInterrupted& r) {
        WriteAnswer answer;
        CSMSManager::ServerRef server = GetSMSManager()->AddStreamMediaServer(r.name, r.address, r.port, &answer);
        if (server)
            r.SetNewID(server->GetID());
        else
            FailWith(r, answer);
    });
}

void CNetworkDataHub::OnModifySMS(const Ref<CModifySMSInterrupted>& request)
{
    Perform(request, [](CModifySMSInterrupted& r) {
        CSMSManager::ServerRef server = GetSMSManager()->GetStreamMediaServer(r.serverID);
        if (!server)
            return FailWithCode(r, 104);
        Answer(r, server->Modify(r.name, r.address, r.port));
    });
}

void CNetworkDataHub::OnDeleteSMS(const Ref<CDeleteSMSInterrupted>& request)
{
    Perform(request, [](CDeleteSMSInterrupted& r) {
        // Looked up first so that an unknown server is told as 104; the pointer itself is not
        // needed.
        if (!GetSMSManager()->GetStreamMediaServer(r.serverID))
            return FailWithCode(r, 104);
        if (WriteAnswer deleted = GetSMSManager()->DeleteStreamMediaServer(r.serverID); !deleted)
            return FailWith(r, deleted);
        // Only after the server is really deleted are the cameras that used it cleared of its ID.
        // Done before, a refused delete would leave the server in place but its cameras without
        // it.
        GetGroupManager()->ClearCamerasSMS(r.serverID);
        r.SetSuccess(true);
    });
}

void CNetworkDataHub::OnCreateUser(const Ref<CCreateUserInterrupted>& request)
{
    Perform(request, [](CCreateUserInterrupted& r) {
        CUserConfig* users = GetConfigManager()->GetUserConfig();
        // The account and its rights in one write: told it failed, the caller finds neither.
        const UserWrite added = users->AddUser(r.name, r.password, r.role, r.permissions);
        // The code of a user write goes out unchanged; the step to 120 in FailWith is for a
        // WriteAnswer only.
        if (!added)
            return FailWithCode(r, added.Code());
        r.SetNewID(added.User()->GetID());
    });
}

void CNetworkDataHub::OnDeleteUser(const Ref<CDeleteUserInterrupted>& request)
{
    Perform(request, [](CDeleteUserInterrupted& r) {
        const UserWrite deleted = GetConfigManager()->GetUserConfig()->DeleteUser(r.userID);
        if (deleted)
            r.SetSuccess(true);
        else
            FailWithCode(r, deleted.Code());
    });
}

void CNetworkDataHub::OnModifyUser(const Ref<CModifyUserInterrupted>& request)
{
    Perform(request, [](CModifyUserInterrupted& r) {
        CUserConfig* users = GetConfigManager()->GetUserConfig();
        // The pointer is also what the name check below compares with, so the user has to be found
        // first; an unknown ID is told as 525.
        CUser* user = users->GetUserByID(r.userID);
        if (user == nullptr)
            return FailWithCode(r, 525);
        // Checked as it would be stored, against every name alike.
        CUser* named = users->GetUserByNameAlike(r.name);
        // Finding the user itself is no clash, so a change that keeps the name goes through. If
        // user 5 is changed and the lookup returns user 5, the work goes on; if it returns user 7,
        // the caller gets 528 and nothing is written.
        if (named != nullptr && named != user)
            return FailWithCode(r, 528);
        // The rights are tried only once the name, password and role were taken. The variable then
        // holds the answer of the last write tried, so the code given below is that of the write
        // that was refused.
        UserWrite stored = user->ModifyBasicInfo(r.name, r.password, r.role);
        if (stored)
            stored = user->SetPermissions(r.permissions);
        if (!stored)
            return FailWithCode(r, stored.Code());
        r.SetSuccess(true);
    });
}

} // namespace orka6300
