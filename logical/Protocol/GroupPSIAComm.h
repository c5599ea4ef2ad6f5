#pragma once

#include "NetworkComm/Groups.h"
#include "logical/Protocol/GroupListCache.h"

namespace orka6300 {

// Group and camera requests. Reads run on the protocol thread; changes go to
// the GUI thread through the network data hub. Every request needs a caller
// with the group management right.
class CGroupPSIAComm : public networkcomm::groups::GroupsInter
{
public:
    CGroupPSIAComm();

    int PutCameraIndex(Ctx, Path, const std::string& groupID, const std::string& cameraID,
                       const networkcomm::groups::XmlCamera& camera, int* pair) override;
    int GetCamera(Ctx, Path, const std::string& groupID, const std::string& cameraID,
                  networkcomm::groups::XmlCamera* camera, int* pair) override;
    int PutCamera(Ctx, Path, const std::string& groupID, const std::string& cameraID,
                  const networkcomm::groups::XmlCamera& camera, int* pair) override;
    int DeleteCamera(Ctx, Path, const std::string& groupID, const std::string& cameraID, int* pair) override;
    int GetCameraList(Ctx, Path, const std::string& groupID, networkcomm::groups::XmlCameraList* cameras,
                      int* pair) override;
    int PutCameraList(Ctx, Path, const std::string& groupID, const networkcomm::groups::XmlCameraList& cameras,
                      int* pair) override;
    int PostCamera(Ctx, Path, const std::string& groupID, const networkcomm::groups::XmlCamera& camera,
                   std::string* newID, int* pair) override;
    int DeleteCameraList(Ctx, Path, const std::string& groupID, int* pair) override;
    int PutGroupIndex(Ctx, Path, const std::string& groupID, const networkcomm::groups::XmlGroup& group,
                      int* pair) override;
    int GetGroup(Ctx, Path, const std::string& groupID, networkcomm::groups::XmlGroup* group, int* pair) override;
    int PutGroup(Ctx, Path, const std::string& groupID, const networkcomm::groups::XmlGroup& group, int* pair) override;
    int DeleteGroup(Ctx, Path, const std::string& groupID, int* pair) override;
    int GetGroupList(Ctx, Path, networkcomm::groups::XmlGroupList* groups, int* pair) override;
    int PutGroupList(Ctx, Path, const networkcomm::groups::XmlGroupList& groups, int* pair) override;
    int PostGroup(Ctx, Path, const networkcomm::groups::XmlGroup& group, std::string* newID, int* pair) override;
    int DeleteGroupList(Ctx, Path, int* pair) override;

    // The kept group list's builder runs while the handler is registered.
    void Start() { m_list.Start(); }
    void Stop() { m_list.Stop(); }

private:
    // A change made here: its caller's next read of the list shows it.
    int Changed(int rc);

    CGroupListCache m_list;
};

} // namespace orka6300
