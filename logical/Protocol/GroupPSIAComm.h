#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "NetworkComm/Groups.h"

namespace orka6300 {

// Group and camera requests. Reads run on the protocol thread; changes go to
// the GUI thread through the network data hub. Every request needs a caller
// with the group management right.
class CGroupPSIAComm : public networkcomm::groups::GroupsInter
{
public:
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
    int PutGroup(Ctx, Path, const std::string& groupID, const networkcomm::groups::XmlGroup& group,
                 int* pair) override;
    int DeleteGroup(Ctx, Path, const std::string& groupID, int* pair) override;
    int GetGroupList(Ctx, Path, networkcomm::groups::XmlGroupList* groups, int* pair) override;
    int PutGroupList(Ctx, Path, const networkcomm::groups::XmlGroupList& groups, int* pair) override;
    int PostGroup(Ctx, Path, const networkcomm::groups::XmlGroup& group, std::string* newID, int* pair) override;
    int DeleteGroupList(Ctx, Path, int* pair) override;

private:
    // The group list as last built, handed out again while the grouping has
    // not changed since (see EntityRevision).
    // One reader builds at a time; the others wait for its list, which is
    // theirs when nothing changed meanwhile.
    std::mutex m_listMutex;
    std::condition_variable m_listBuilt;
    bool m_building = false;
    networkcomm::groups::XmlGroupList m_list;
    std::uint64_t m_listRevision = 0;
    bool m_haveList = false;
};

} // namespace orka6300
