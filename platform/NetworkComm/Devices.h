/*
 * Declares one handler interface, templated on the item it serves, and binds it to two item types:
 * storage servers and stream media servers. Dispatch passes the request context and path to a
 * handler, which fills an output object on a read or takes a parsed one on a change. Returning 0
 * means success; other values make Dispatch look at pair.
 */
#pragma once

#include <string>

#include "NetworkComm/RequestContext.h"
#include "NetworkComm/Xml.h"

namespace networkcomm {
namespace devices {

// The shape both server families share: get, change, delete, list,
// (change the list), create, (delete the list).
template <class Item>
class ServerInter
{
public:
    typedef const RequestContext& Ctx;
    typedef const std::string& Path;
    typedef XmlList<Item> ItemList;

    virtual ~ServerInter() = default;
    // pair points to two ints, category then code. Dispatch starts both at 0 and maps them to the
    // HTTP status.
    virtual int Get(Ctx, Path, const std::string& id, Item* item, int* pair) = 0;
    virtual int Put(Ctx, Path, const std::string& id, const Item& item, int* pair) = 0;
    virtual int Delete(Ctx, Path, const std::string& id, int* pair) = 0;
    virtual int GetList(Ctx, Path, ItemList* items, int* pair) = 0;
    virtual int PutList(Ctx, Path, const ItemList& items, int* pair) = 0;
    // newID reaches the client only when the call returns 0.
    virtual int Post(Ctx, Path, const Item& item, std::string* newID, int* pair) = 0;
    virtual int DeleteList(Ctx, Path, int* pair) = 0;
};

namespace storage {

struct XmlStorage
{
    XmlStringElement storageID;
    XmlIntegerElement loginMode;
    XmlStringElement name;
    XmlStringElement resolveName;
    XmlStringElement address;
    XmlIntegerElement port;
    XmlStringElement userName;
    XmlStringElement password;
    XmlStringElement serialNo;
};

typedef XmlList<XmlStorage> XmlStorageList;

class StorageInter : public ServerInter<XmlStorage>
{};

void RegisterStorageInter(StorageInter* handler);

} // namespace storage

namespace streammedia {

struct XmlStreamMedia
{
    XmlStringElement streamMediaID;
    XmlStringElement name;
    XmlStringElement address;
    XmlIntegerElement port;
};

typedef XmlList<XmlStreamMedia> XmlStreamMediaList;

class StreamMediaInter : public ServerInter<XmlStreamMedia>
{};

void RegisterStreamMediaInter(StreamMediaInter* handler);

} // namespace streammedia
} // namespace devices
} // namespace networkcomm
