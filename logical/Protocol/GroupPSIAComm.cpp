/*
 * Turns group and camera requests into lookups in the group manager or into change requests for
 * the network data hub, and writes entities back as XML. Supported handlers make their checks in
 * one order, as far as each applies: parse the IDs, check the caller, check the ranges of numbers.
 * The first check to fail fills pair and ends the request with -1. Changes return through Changed,
 * which holds back a success until the kept group list has caught up. GetGroupList reads that kept
 * list, while the reads of single entities ask the group manager directly.
 */
#include "logical/Protocol/GroupPSIAComm.h"

#include <climits>
#include <utility>

#include "NetworkComm/PsiaID.h"
#include "logical/Config/Permission.h"
#include "logical/Entity/Entity.h"
#include "logical/Entity/GroupManager.h"
#include "logical/Protocol/ProtocolCommon.h"

namespace orka6300 {

using namespace networkcomm::groups;

namespace {

// CheckCaller has filled pair when this is false, so a handler need only return -1.
bool Allowed(const networkcomm::RequestContext& context, int* pair)
{
    return CheckCaller(context, Permission::GroupManagement, pair);
}

// Device and channel IDs carry the camera's PID as their text part; the camera and stream server
// IDs are bare numbers. PostCamera takes a channel ID of this number-and-text form apart again.
void FillCamera(XmlCamera& xml, const CCamera& camera)
{
    const std::string pid = camera.GetPID();
    xml.cameraID.SetData(EntityIDString(camera.GetID()));
    xml.deviceCategory.SetData(camera.GetDeviceCategory());
    xml.device.SetData(networkcomm::PsiaID::ToString(static_cast<unsigned>(camera.GetDeviceID()), pid));
    xml.name.SetData(camera.GetName());
    xml.channel.SetData(networkcomm::PsiaID::ToString(static_cast<unsigned>(camera.GetChannelID()), pid));
    xml.streamType.SetData(camera.GetStreamType());
    xml.protocolType.SetData(camera.GetProtocolType());
    xml.streamMediaServer.SetData(EntityIDString(camera.GetSMSID()));
    xml.index.SetData(camera.GetSequence());
}

void FillCameras(XmlCameraList& list, const CGroup& group)
{
    std::vector<CGroup::CameraRef> cameras;
    group.GetCameraList(cameras);
    list.Reserve(cameras.size());
    for (const CGroup::CameraRef& camera : cameras) {
        XmlCamera xml;
        FillCamera(xml, *camera);
        list.Add(std::move(xml));
    }
}

void FillGroup(XmlGroup& xml, const CGroup& group)
{
    xml.groupID.SetData(EntityIDString(group.GetID()));
    xml.name.SetData(group.GetName());
    // A group that is not valid goes out with index -1, a value ReadIndex refuses if it is sent
    // back.
    xml.index.SetData(group.IsValid() ? group.GetSequence() : -1);
    FillCameras(xml.cameras, group);
}

// Accepts 0 to INT_MAX. An index of -1, for instance, fails with the pair (0, 3) and leaves index
// unset.
bool ReadIndex(const networkcomm::XmlIntegerElement& element, int& index, int* pair)
{
    return ReadRanged(element.Data(), 0, INT_MAX, index, pair);
}

// The list cache calls this on its builder thread, or on a reader's own thread while it is not
// running, so nothing here may depend on being on one particular thread.
XmlGroupList BuildGroupList()
{
    std::vector<CGroupManager::GroupRef> list;
    GetGroupManager()->GetGroupList(list);
    XmlGroupList groups;
    groups.Reserve(list.size());
    for (const CGroupManager::GroupRef& group : list) {
        XmlGroup xml;
        FillGroup(xml, *group);
        groups.Add(std::move(xml));
    }
    return groups;
}

} // namespace

// The cache rebuilds only when EntityRevision moves, so a change to anything FillGroup or
// FillCamera shows has to move it to reach readers of the kept list.
CGroupPSIAComm::CGroupPSIAComm() : m_list(EntityRevision, BuildGroupList) {}

// Each change handler returns through here. A failed change has nothing new to show and is
// answered at once; a success may wait in CatchUp first. rc itself passes through untouched.
int CGroupPSIAComm::Changed(int rc)
{
    if (rc == 0)
        m_list.CatchUp();
    return rc;
}

int CGroupPSIAComm::PutCameraIndex(Ctx context, Path, const std::string& groupID, const std::string& cameraID,
                                   const XmlCamera& camera, int* pair)
{
    // The checks below fill these. The || chain stops at the first failure, so all three hold
    // values once the if is passed.
    int group, cam, index;
    if (!ParseEntityID(groupID, group, pair) || !ParseEntityID(cameraID, cam, pair) || !Allowed(context, pair) ||
        !ReadIndex(camera.index, index, pair))
        return -1;
    // Reference counted, since the hub may still hold a request that this thread gave up on after
    // a time-out.
    Base::CScopedRefptr<CModifyCameraIndexInterrupted> request(new CModifyCameraIndexInterrupted(group, cam, index));
    return Changed(PerformChange(request, &INetworkDataHub::ModifyCameraIndex, pair));
}

int CGroupPSIAComm::GetCamera(Ctx context, Path, const std::string& groupID, const std::string& cameraID,
                              XmlCamera* camera, int* pair)
{
    int group, cam;
    if (!ParseEntityID(groupID, group, pair) || !ParseEntityID(cameraID, cam, pair) || !Allowed(context, pair))
        return -1;
    CGroupManager::GroupRef groupRef;
    CGroupManager::CameraRef cameraRef;
    // A missing group and a missing camera both end as (0, 207) here; the lookups of a group alone
    // answer (0, 211).
    if (!GetGroupManager()->GetGroupCamera(groupRef, cameraRef, group, cam))
        return FailWith(pair, 0, 207);
    FillCamera(*camera, *cameraRef);
    return 0;
}

int CGroupPSIAComm::PutCamera(Ctx context, Path, const std::string& groupID, const std::string& cameraID,
                              const XmlCamera& camera, int* pair)
{
    int group, cam, streamType, protocolType;
    // The two types may take any int value. The range check is there for the narrowing: 3000000000
    // is refused instead of being cut to some other number.
    if (!ParseEntityID(groupID, group, pair) || !ParseEntityID(cameraID, cam, pair) || !Allowed(context, pair) ||
        !ReadRanged(camera.streamType.Data(), INT_MIN, INT_MAX, streamType, pair) ||
        !ReadRanged(camera.protocolType.Data(), INT_MIN, INT_MAX, protocolType, pair))
        return -1;
    // PsiaNumber makes no check, so a stream server ID that does not parse goes on as -1. The
    // index in the XML is not read here; PutCameraIndex changes that.
    Base::CScopedRefptr<CModifyCameraInterrupted> request(new CModifyCameraInterrupted(
        group, cam, camera.name.Data(), streamType, protocolType, PsiaNumber(camera.streamMediaServer.Data())));
    return Changed(PerformChange(request, &INetworkDataHub::ModifyCamera, pair));
}

int CGroupPSIAComm::DeleteCamera(Ctx context, Path, const std::string& groupID, const std::string& cameraID, int* pair)
{
    int group, cam;
    if (!ParseEntityID(groupID, group, pair) || !ParseEntityID(cameraID, cam, pair) || !Allowed(context, pair))
        return -1;
    Base::CScopedRefptr<CDeleteCameraInterrupted> request(new CDeleteCameraInterrupted(group, cam));
    return Changed(PerformChange<CDeleteCameraInterrupted>(request, &INetworkDataHub::DeleteCamera, pair));
}

int CGroupPSIAComm::GetCameraList(Ctx context, Path, const std::string& groupID, XmlCameraList* cameras, int* pair)
{
    int group;
    if (!ParseEntityID(groupID, group, pair) || !Allowed(context, pair))
        return -1;
    CGroupManager::GroupRef groupRef = GetGroupManager()->GetGroup(group);
    if (!groupRef)
        return FailWith(pair, 0, 211);
    FillCameras(*cameras, *groupRef);
    return 0;
}

// Refused before the caller or the group ID is looked at; cameras are changed one at a time
// through PutCamera.
int CGroupPSIAComm::PutCameraList(Ctx, Path, const std::string&, const XmlCameraList&, int* pair)
{
    return Unsupported(pair);
}

int CGroupPSIAComm::PostCamera(Ctx context, Path, const std::string& groupID, const XmlCamera& camera,
                               std::string* newID, int* pair)
{
    int group, index;
    if (!ParseEntityID(groupID, group, pair) || !Allowed(context, pair) || !ReadIndex(camera.index, index, pair))
        return -1;
    // Splits the channel ID into its number and text. The new camera is described by group,
    // channel and index alone: a name or stream type in the XML is not read.
    const networkcomm::PsiaID channel(camera.channel.Data());
    Base::CScopedRefptr<CCreateCameraInterrupted> request(
        new CCreateCameraInterrupted(group, static_cast<int>(channel.Number()), channel.Text(), index));
    // PerformCreate writes newID before Changed waits, so the ID is in place by the time the
    // answer goes out.
    return Changed(PerformCreate(request, &INetworkDataHub::CreateCamera, newID, pair));
}

int CGroupPSIAComm::DeleteCameraList(Ctx context, Path, const std::string& groupID, int* pair)
{
    int group;
    if (!ParseEntityID(groupID, group, pair) || !Allowed(context, pair))
        return -1;
    Base::CScopedRefptr<CDeleteCameraListInterrupted> request(new CDeleteCameraListInterrupted(group));
    return Changed(PerformChange(request, &INetworkDataHub::DeleteCameraList, pair));
}

// Takes only the index from the XML and ignores its name; PutGroup does the reverse.
int CGroupPSIAComm::PutGroupIndex(Ctx context, Path, const std::string& groupID, const XmlGroup& group, int* pair)
{
    int id, index;
    if (!ParseEntityID(groupID, id, pair) || !Allowed(context, pair) || !ReadIndex(group.index, index, pair))
        return -1;
    Base::CScopedRefptr<CModifyGroupIndexInterrupted> request(new CModifyGroupIndexInterrupted(id, index));
    return Changed(PerformChange(request, &INetworkDataHub::ModifyGroupIndex, pair));
}

// Looks at the group manager at the moment of the call, so the answer can be newer than the kept
// list that GetGroupList gives out.
int CGroupPSIAComm::GetGroup(Ctx context, Path, const std::string& groupID, XmlGroup* group, int* pair)
{
    int id;
    if (!ParseEntityID(groupID, id, pair) || !Allowed(context, pair))
        return -1;
    CGroupManager::GroupRef groupRef = GetGroupManager()->GetGroup(id);
    if (!groupRef)
        return FailWith(pair, 0, 211);
    FillGroup(*group, *groupRef);
    return 0;
}

int CGroupPSIAComm::PutGroup(Ctx context, Path, const std::string& groupID, const XmlGroup& group, int* pair)
{
    int id;
    if (!ParseEntityID(groupID, id, pair) || !Allowed(context, pair))
        return -1;
    Base::CScopedRefptr<CModifyGroupInterrupted> request(new CModifyGroupInterrupted(id, group.name.Data()));
    return Changed(PerformChange(request, &INetworkDataHub::ModifyGroup, pair));
}

int CGroupPSIAComm::DeleteGroup(Ctx context, Path, const std::string& groupID, int* pair)
{
    int id;
    if (!ParseEntityID(groupID, id, pair) || !Allowed(context, pair))
        return -1;
    Base::CScopedRefptr<CDeleteGroupInterrupted> request(new CDeleteGroupInterrupted(id));
    return Changed(PerformChange(request, &INetworkDataHub::DeleteGroup, pair));
}

// There is no ID to parse, so the caller check comes first. The list can be a moment behind a
// change made elsewhere, since a cache in regular use answers with what it has while the next list
// is built.
int CGroupPSIAComm::GetGroupList(Ctx context, Path, XmlGroupList* groups, int* pair)
{
    if (!Allowed(context, pair))
        return -1;
    *groups = m_list.Get();
    return 0;
}

int CGroupPSIAComm::PutGroupList(Ctx, Path, const XmlGroupList&, int* pair) { return Unsupported(pair); }

// The XML supplies the name and an index of 0 or more. A group ID in it is not read: the create
// yields the ID, which goes back in newID.
int CGroupPSIAComm::PostGroup(Ctx context, Path, const XmlGroup& group, std::string* newID, int* pair)
{
    int index;
    if (!Allowed(context, pair) || !ReadIndex(group.index, index, pair))
        return -1;
    Base::CScopedRefptr<CCreateGroupInterrupted> request(new CCreateGroupInterrupted(group.name.Data(), index));
    return Changed(PerformCreate(request, &INetworkDataHub::CreateGroup, newID, pair));
}

// Like PutGroupList, refused for every caller; DeleteGroup removes groups one by one.
int CGroupPSIAComm::DeleteGroupList(Ctx, Path, int* pair) { return Unsupported(pair); }

} // namespace orka6300
