#pragma once

// The client's users as the pages ask them: the current user and its rights,
// and the observer of added and deleted users.

#include <string>

#include "logical/Plugin/AbstractDevice.h"

namespace orka6300 {

class CUserConfigObserver : public IBaseObserver
{
public:
    enum Kind
    {
        UserAdded = 0,
        UserDeleted = 1,
        // Its name, role, password or rights changed.
        UserModified = 2,
    };

    struct Param
    {
        Param() : kind(-1), userID(-1), current(false) {}
        Param(int kind, int userID, bool current = false) : kind(kind), userID(userID), current(current) {}
        int kind;
        int userID;
        // The user was the logged-in one when the change was made.
        bool current;
    };
    // The user interface's name of the notice, which it queues to its thread.
    typedef Param State;

    virtual void OnUserConfigChanged(const Param& param) = 0;
};

class IUserConfig
{
public:
    virtual ~IUserConfig() = default;
    // The current user's permission; false when nobody is logged in.
    virtual bool HasPermission(int permissionType, int iParam, int iParam2, const std::string& sParam) = 0;
    // False and 525 when nobody is logged in.
    virtual bool GetCurrentUserInfo(int& id, std::string& name, int& role) = 0;
    virtual bool AddObserver(CUserConfigObserver* observer) = 0;
    virtual bool RemoveObserver(CUserConfigObserver* observer) = 0;
    virtual bool RemoveObserverAndWait(CUserConfigObserver* observer) = 0;
};

} // namespace orka6300
