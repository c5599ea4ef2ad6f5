/*
 * Maps cameras and camera groups to XML records and declares the interface through which they are
 * read and changed. A group nests its cameras, so a single group or group list can carry the whole
 * tree in one call. Inputs arrive as const references, results leave through pointers, and one
 * registered handler at a time serves the calls.
 */
#pragma once

#include <string>

#include "NetworkComm/RequestContext.h"
#include "NetworkComm/Xml.h"

namespace networkcomm {
namespace groups {

struct XmlCamera
{
    // The ID also travels as a separate argument in calls such as PutCamera; nothing in this type
    // keeps the two equal.
    XmlStringElement cameraID;
    XmlIntegerElement deviceCategory;
    XmlStringElement device;
    XmlStringElement name;
    XmlStringElement channel;
    XmlIntegerElement streamType;
    XmlIntegerElement protocolType;
    XmlStringElement streamMediaServer;
    XmlIntegerElement index;
};

typedef XmlList<XmlCamera> XmlCameraList;

struct XmlGroup
{
    XmlStringElement groupID;
    XmlStringElement name;
    XmlIntegerElement index;
    XmlCameraList cameras;
};

typedef XmlList<XmlGroup> XmlGroupList;

// Each operation answers 0, or -1 with a (category, code) pair in pair[0..1].
class GroupsInter
{
public:
    // Both names are reference types, so an implementation that needs the values after the call
    // must copy them.
    typedef const RequestContext& Ctx;
    typedef const std::string& Path;

    // Registration stores a bare pointer and never deletes it: the owner unregisters the handler
    // before destroying it.
    virtual ~GroupsInter() = default;
    virtual int PutCameraIndex(Ctx, Path, const std::string& groupID, const std::string& cameraID,
                               const XmlCamera& camera, int* pair) = 0;
    virtual int GetCamera(Ctx, Path, const std::string& groupID, const std::string& cameraID, XmlCamera* camera,
                          int* pair) = 0;
    virtual int PutCamera(Ctx, Path, const std::string& groupID, const std::string& cameraID, const XmlCamera& camera,
                          int* pair) = 0;
    virtual int DeleteCamera(Ctx, Path, const std::string& groupID, const std::string& cameraID, int* pair) = 0;
    virtual int GetCameraList(Ctx, Path, const std::string& groupID, XmlCameraList* cameras, int* pair) = 0;
    virtual int PutCameraList(Ctx, Path, const std::string& groupID, const XmlCameraList& cameras, int* pair) = 0;
    // There is no cameraID argument, unlike PutCamera: the ID of the added camera comes back
    // through newID.
    virtual int PostCamera(Ctx, Path, const std::string& groupID, const XmlCamera& camera, std::string* newID,
                           int* pair) = 0;
    virtual int DeleteCameraList(Ctx, Path, const std::string& groupID, int* pair) = 0;
    virtual int PutGroupIndex(Ctx, Path, const std::string& groupID, const XmlGroup& group, int* pair) = 0;
    virtual int GetGroup(Ctx, Path, const std::string& groupID, XmlGroup* group, int* pair) = 0;
    virtual int PutGroup(Ctx, Path, const std::string& groupID, const XmlGroup& group, int* pair) = 0;
    virtual int DeleteGroup(Ctx, Path, const std::string& groupID, int* pair) = 0;
    virtual int GetGroupList(Ctx, Path, XmlGroupList* groups, int* pair) = 0;
    virtual int PutGroupList(Ctx, Path, const XmlGroupList& groups, int* pair) = 0;
    virtual int PostGroup(Ctx, Path, const XmlGroup& group, std::string* newID, int* pair) = 0;
    virtual int DeleteGroupList(Ctx, Path, int* pair) = 0;
};

// Null unregisters.
void RegisterGroupsInter(GroupsInter* handler);

} // namespace groups
} // namespace networkcomm
