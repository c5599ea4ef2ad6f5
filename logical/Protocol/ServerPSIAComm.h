#pragma once

#include "NetworkComm/Devices.h"

namespace orka6300 {

// Storage server requests; callers need the NVR management right. Server
// passwords are never handed out.
class CStorageServerPSIAComm : public networkcomm::devices::storage::StorageInter
{
public:
    typedef networkcomm::devices::storage::XmlStorage Item;

    int Get(Ctx, Path, const std::string& id, Item* item, int* pair) override;
    int Put(Ctx, Path, const std::string& id, const Item& item, int* pair) override;
    int Delete(Ctx, Path, const std::string& id, int* pair) override;
    int GetList(Ctx, Path, ItemList* items, int* pair) override;
    int PutList(Ctx, Path, const ItemList& items, int* pair) override;
    int Post(Ctx, Path, const Item& item, std::string* newID, int* pair) override;
    int DeleteList(Ctx, Path, int* pair) override;
};

// Stream media server requests; callers need the stream media server
// management right.
class CStreamMediaServerPSIAComm : public networkcomm::devices::streammedia::StreamMediaInter
{
public:
    typedef networkcomm::devices::streammedia::XmlStreamMedia Item;

    int Get(Ctx, Path, const std::string& id, Item* item, int* pair) override;
    int Put(Ctx, Path, const std::string& id, const Item& item, int* pair) override;
    int Delete(Ctx, Path, const std::string& id, int* pair) override;
    int GetList(Ctx, Path, ItemList* items, int* pair) override;
    int PutList(Ctx, Path, const ItemList& items, int* pair) override;
    int Post(Ctx, Path, const Item& item, std::string* newID, int* pair) override;
    int DeleteList(Ctx, Path, int* pair) override;
};

} // namespace orka6300
