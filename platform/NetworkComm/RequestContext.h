#pragma once

#include <string>

namespace networkcomm {

// Who sends a request: the user the session's login authenticated. A session
// that has not logged in (or whose login failed) carries no user. The stamp is
// the one the login handler answered with; it stays with the server side.
struct CallerIdentity
{
    bool loggedIn = false;
    int userID = -1;
    std::string userName;
    long long sessionStamp = 0;
};

// The first of the two leading arguments of every handler operation except
// the login: the caller of this request. The second is the request path.
struct RequestContext
{
    CallerIdentity caller;
};

} // namespace networkcomm
