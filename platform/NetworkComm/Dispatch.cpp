// The protocol's resources: one per handler operation, in the handlers' slot
// order, under /PSIA/. Every resource but the login needs a live session.

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "Base/Log.h"
#include "NetworkComm/Counters.h"
#include "NetworkComm/NetworkCommSvr.h"
#include "NetworkComm/Sessions.h"
#include "NetworkComm/XmlBody.h"

namespace networkcomm {

namespace {

const char kLogger[] = "NetworkComm";

using groups::GroupsInter;
using groups::XmlCamera;
using groups::XmlCameraList;
using groups::XmlGroup;
using groups::XmlGroupList;
using security::SecurityInter;
using security::XmlUser;
using security::XmlUserList;
// The server resources look their handlers up under these base types, and each type has its own
// Registered instance, so a handler is found only if it was registered under the same base.
typedef devices::ServerInter<devices::storage::XmlStorage> StorageBase;
typedef devices::ServerInter<devices::streammedia::XmlStreamMedia> StreamMediaBase;

// One request on its way through a resource.
struct Call
{
    // Points at the caller's request without owning it, so a Call must not outlive the Dispatch
    // call that made it.
    const HttpRequest* request = nullptr;
    RequestContext context;
    std::string path;
    // A path ending in Custom/Groups/7/Cameras/12 gives {"7", "12"}, already percent-decoded.
    std::vector<std::string> ids; // the path's identifiers, in order
    int rc = 0;
    int pair[2] = {0, 0};
    std::string object;                          // a read's answer
    std::shared_ptr<const XmlDocument> document; // a read's answer kept written by its handler
    std::string newID;                           // a create's answer
    // Stays 0 while the handler's rc decides the answer. Dispatch tests it right after run and
    // takes the refusal path when it is set.
    int status = 0;                              // set when the library answers by itself
    std::string reason;

    // Setting rc to -1 matters as much as the status: StatusAnswer writes category and code as 0
    // when rc is 0, which would hide the pair given here.
    void Refuse(int httpStatus, int category, int code, const std::string& why)
    {
        status = httpStatus;
        rc = -1;
        pair[0] = category;
        pair[1] = code;
        reason = why;
    }

    // On failure the call is already refused with 400 and the parser's reason, so the operation
    // only has to return.
    template <class T>
    bool Body(T& object)
    {
        std::string why;
        if (xmlbody::Read(request->body, object, why))
            return true;
        Refuse(400, kBadRequestCategory, kBadRequestCode, why);
        return false;
    }
};

// A null result leaves the call refused with 501; callers return without touching the call again.
template <class Inter>
Inter* Handler(Call& call)
{
    Inter* handler = details::Registered<Inter>::Get();
    if (handler == nullptr)
        call.Refuse(501, kNotSupportedCategory, kNotSupportedCode, "not supported");
    return handler;
}

typedef std::function<void(Call&)> Operation;

// Declared ahead of its definition because the constructor of Resource splits its pattern with it.
std::vector<std::string> Split(const std::string& text);

// One row of the table. The pattern is split once, at construction, so that a request only
// compares segments. run is empty in the login and logout rows; Dispatch must answer those before
// it reaches run, as calling an empty std::function throws.
struct Resource
{
    Resource(const char* p, const char* m, Operation r) : pattern(p), method(m), run(std::move(r)), parts(Split(p)) {}

    const char* pattern; // segments after /PSIA/, "*" for an identifier
    const char* method;
    Operation run;
    std::vector<std::string> parts; // the pattern's segments
};

// The document a handler keeps written for an object it hands out again.
template <class T>
std::shared_ptr<const XmlDocument> DocumentOf(const T&)
{
    return nullptr;
}
// Overload resolution prefers this one for an XmlList because it is more specialised. A class
// merely derived from XmlList would bind to the general overload and get no kept document.
template <class T>
std::shared_ptr<const XmlDocument> DocumentOf(const XmlList<T>& list)
{
    return list.Document();
}

// Reads run the handler into an object and answer it (as the handler keeps
// it written, when it does); changes answer the status document.
template <class Inter, class Object, class Fn>
Operation Read(Fn fn)
{
    // fn is captured by value because the operation lives on in the table long after this factory
    // has returned.
    return [fn](Call& c) {
        Inter* h = Handler<Inter>(c);
        if (h == nullptr)
            return;
        Object object;
        c.rc = fn(*h, c, &object);
        if (c.rc != 0)
            return;
        // The shared pointer keeps the document alive after the local object is gone. Only when
        // there is none is the object written out again.
        c.document = DocumentOf(object);
        if (!c.document)
            c.object = xmlbody::Write(object);
    };
}

template <class Inter, class Fn>
Operation Change(Fn fn)
{
    return [fn](Call& c) {
        if (Inter* h = Handler<Inter>(c))
            c.rc = fn(*h, c);
    };
}

template <class Inter, class Object, class Fn>
Operation ChangeWith(Fn fn)
{
    // The body is parsed before the handler is looked up, so a malformed body answers 400 even
    // where no handler is registered and a good body would get 501.
    return [fn](Call& c) {
        Object object;
        if (!c.Body(object))
            return;
        if (Inter* h = Handler<Inter>(c))
            c.rc = fn(*h, c, object);
    };
}

template <class Inter, class Object, class Fn>
Operation Create(Fn fn)
{
    return [fn](Call& c) {
        Object object;
        if (!c.Body(object))
            return;
        if (Inter* h = Handler<Inter>(c)) {
            // A local id keeps a failed create from reporting an identifier: whatever the handler
            // wrote is dropped unless it returned 0.
            std::string id;
            c.rc = fn(*h, c, object, &id);
            if (c.rc == 0)
                c.newID = id;
        }
    };
}

template <class Base>
void AddServerResources(std::vector<Resource>& table, const char* list, const char* one)
{
    typedef typename Base::ItemList List;
    // The item type is taken from what indexing Items() yields. The reference has to go first,
    // since remove_const does not look through one; for StorageBase, Item comes out as XmlStorage.
    typedef typename std::remove_reference<decltype(std::declval<List>().Items()[0])>::type ConstItem;
    typedef typename std::remove_const<ConstItem>::type Item;
    // Only the rows under the single-item pattern may read ids[0]. The list pattern has no "*", so
    // ids is empty there.
    table.push_back({one, "GET", Read<Base, Item>([](Base& h, Call& c, Item* o) {
                         return h.Get(c.context, c.path, c.ids[0], o, c.pair);
                     })});
    table.push_back({one, "PUT", ChangeWith<Base, Item>([](Base& h, Call& c, const Item& o) {
                         return h.Put(c.context, c.path, c.ids[0], o, c.pair);
                     })});
    table.push_back(
        {one, "DELETE", Change<Base>([](Base& h, Call& c) { return h.Delete(c.context, c.path, c.ids[0], c.pair); })});
    table.push_back({list, "GET", Read<Base, List>([](Base& h, Call& c, List* o) {
                         return h.GetList(c.context, c.path, o, c.pair);
                     })});
    table.push_back({list, "PUT", ChangeWith<Base, List>([](Base& h, Call& c, const List& o) {
                         return h.PutList(c.context, c.path, o, c.pair);
                     })});
    table.push_back({list, "POST", Create<Base, Item>([](Base& h, Call& c, const Item& o, std::string* id) {
                         return h.Post(c.context, c.path, o, id, c.pair);
                     })});
    table.push_back(
        {list, "DELETE", Change<Base>([](Base& h, Call& c) { return h.DeleteList(c.context, c.path, c.pair); })});
}

// Dispatch recognises the login and logout by this pattern. Their rows supply only path and
// method, so that another method on the same path, such as GET, is answered 405 and not 404.
const char kSessions[] = "Security/AAA/sessions";

// The indexes a lambda uses in ids must agree with the number of "*" in its pattern; nothing
// checks this. Dispatch takes the first row whose path and method both fit. No two rows here fit
// the same path and method, so their order does not change which one is chosen.
std::vector<Resource> MakeTable()
{
    std::vector<Resource> t;
    typedef GroupsInter G;
    const char* camera = "Custom/Groups/*/Cameras/*";
    const char* cameras = "Custom/Groups/*/Cameras";
    const char* group = "Custom/Groups/*";
    const char* groups = "Custom/Groups";
    t.push_back(
        {"Custom/Groups/*/Cameras/*/index", "PUT", ChangeWith<G, XmlCamera>([](G& h, Call& c, const XmlCamera& o) {
             return h.PutCameraIndex(c.context, c.path, c.ids[0], c.ids[1], o, c.pair);
         })});
    t.push_back({camera, "GET", Read<G, XmlCamera>([](G& h, Call& c, XmlCamera* o) {
                     return h.GetCamera(c.context, c.path, c.ids[0], c.ids[1], o, c.pair);
                 })});
    t.push_back({camera, "PUT", ChangeWith<G, XmlCamera>([](G& h, Call& c, const XmlCamera& o) {
                     return h.PutCamera(c.context, c.path, c.ids[0], c.ids[1], o, c.pair);
                 })});
    t.push_back({camera, "DELETE", Change<G>([](G& h, Call& c) {
                     return h.DeleteCamera(c.context, c.path, c.ids[0], c.ids[1], c.pair);
                 })});
    t.push_back({cameras, "GET", Read<G, XmlCameraList>([](G& h, Call& c, XmlCameraList* o) {
                     return h.GetCameraList(c.context, c.path, c.ids[0], o, c.pair);
                 })});
    t.push_back({cameras, "PUT", ChangeWith<G, XmlCameraList>([](G& h, Call& c, const XmlCameraList& o) {
                     return h.PutCameraList(c.context, c.path, c.ids[0], o, c.pair);
                 })});
    t.push_back({cameras, "POST", Create<G, XmlCamera>([](G& h, Call& c, const XmlCamera& o, std::string* id) {
                     return h.PostCamera(c.context, c.path, c.ids[0], o, id, c.pair);
                 })});
    t.push_back({cameras, "DELETE",
                 Change<G>([](G& h, Call& c) { return h.DeleteCameraList(c.context, c.path, c.ids[0], c.pair); })});
    t.push_back({"Custom/Groups/*/index", "PUT", ChangeWith<G, XmlGroup>([](G& h, Call& c, const XmlGroup& o) {
                     return h.PutGroupIndex(c.context, c.path, c.ids[0], o, c.pair);
                 })});
    t.push_back({group, "GET", Read<G, XmlGroup>([](G& h, Call& c, XmlGroup* o) {
                     return h.GetGroup(c.context, c.path, c.ids[0], o, c.pair);
                 })});
    t.push_back({group, "PUT", ChangeWith<G, XmlGroup>([](G& h, Call& c, const XmlGroup& o) {
                     return h.PutGroup(c.context, c.path, c.ids[0], o, c.pair);
                 })});
    t.push_back(
        {group, "DELETE", Change<G>([](G& h, Call& c) { return h.DeleteGroup(c.context, c.path, c.ids[0], c.pair); })});
    t.push_back({groups, "GET", Read<G, XmlGroupList>([](G& h, Call& c, XmlGroupList* o) {
                     return h.GetGroupList(c.context, c.path, o, c.pair);
                 })});
    t.push_back({groups, "PUT", ChangeWith<G, XmlGroupList>([](G& h, Call& c, const XmlGroupList& o) {
                     return h.PutGroupList(c.context, c.path, o, c.pair);
                 })});
    t.push_back({groups, "POST", Create<G, XmlGroup>([](G& h, Call& c, const XmlGroup& o, std::string* id) {
                     return h.PostGroup(c.context, c.path, o, id, c.pair);
                 })});
    t.push_back(
        {groups, "DELETE", Change<G>([](G& h, Call& c) { return h.DeleteGroupList(c.context, c.path, c.pair); })});

    typedef SecurityInter S;
    const char* users = "Security/AAA/users";
    const char* user = "Security/AAA/users/*";
    // The login is answered by Dispatch itself (it opens the session).
    t.push_back({kSessions, "POST", Operation()});
    t.push_back({users, "GET", Read<S, XmlUserList>([](S& h, Call& c, XmlUserList* o) {
                     return h.GetUserList(c.context, c.path, o, c.pair);
                 })});
    t.push_back({users, "PUT", ChangeWith<S, XmlUserList>([](S& h, Call& c, const XmlUserList& o) {
                     return h.PutUserList(c.context, c.path, o, c.pair);
                 })});
    t.push_back({users, "POST", Create<S, XmlUser>([](S& h, Call& c, const XmlUser& o, std::string* id) {
                     return h.PostUser(c.context, c.path, o, id, c.pair);
                 })});
    t.push_back(
        {users, "DELETE", Change<S>([](S& h, Call& c) { return h.DeleteUserList(c.context, c.path, c.pair); })});
    t.push_back({user, "GET", Read<S, XmlUser>([](S& h, Call& c, XmlUser* o) {
                     return h.GetUser(c.context, c.path, c.ids[0], o, c.pair);
                 })});
    t.push_back({user, "PUT", ChangeWith<S, XmlUser>([](S& h, Call& c, const XmlUser& o) {
                     return h.PutUser(c.context, c.path, c.ids[0], o, c.pair);
                 })});
    t.push_back(
        {user, "DELETE", Change<S>([](S& h, Call& c) { return h.DeleteUser(c.context, c.path, c.ids[0], c.pair); })});
    // The logout ends the session of its token.
    t.push_back({kSessions, "DELETE", Operation()});

    AddServerResources<StorageBase>(t, "Custom/StorageServers", "Custom/StorageServers/*");
    AddServerResources<StreamMediaBase>(t, "Custom/StreamMediaServers", "Custom/StreamMediaServers/*");
    return t;
}

// Built on the first call, with the thread-safe initialisation of local statics, and not changed
// afterwards, so the pointer Dispatch keeps to a row stays valid.
const std::vector<Resource>& Table()
{
    static const std::vector<Resource> table = MakeTable();
    return table;
}

// Gives 0 to 15, or -1 for a character that is no hex digit, which PercentDecode turns into a
// failure.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Decodes %XX pairs and copies all other characters, "+" included. After a false return, out may
// hold the part decoded so far.
bool PercentDecode(const std::string& in, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out += in[i];
            continue;
        }
        // Both digits must be present: in "a%2" the sign is at 1, and 1 + 2 equals the size 3, so
        // decoding fails without reading past the end.
        if (i + 2 >= in.size())
            return false;
        const int high = HexValue(in[i + 1]);
        const int low = HexValue(in[i + 2]);
        if (high < 0 || low < 0)
            return false;
        // "%2F" gives 2 * 16 + 15 = 47, a slash. It stays inside its identifier because the path
        // was split before decoding.
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

// Empty pieces are kept: "a//b" gives "a", "" and "b", and an empty text gives one empty piece. A
// trailing slash therefore adds an empty segment, which Match does not accept as an identifier, so
// /PSIA/Custom/Groups/ is not taken for the group list.
std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> parts;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t slash = text.find('/', begin);
        parts.push_back(text.substr(begin, slash == std::string::npos ? std::string::npos : slash - begin));
        if (slash == std::string::npos)
            return parts;
        begin = slash + 1;
    }
}

// Whether the raw segments fit the pattern; the identifiers decoded into ids.
// False with decodeFailed set when an identifier is badly encoded.
bool Match(const std::vector<std::string>& pattern, const std::vector<std::string>& segments,
           std::vector<std::string>& ids, bool& decodeFailed)
{
    if (pattern.size() != segments.size())
        return false;
    ids.clear();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == "*") {
            std::string id;
            if (segments[i].empty())
                return false;
            if (!PercentDecode(segments[i], id)) {
                // The flag is never reset here, so it survives the rows tried afterwards. Segments
                // are checked from left to right, so a bad identifier is noted before a later
                // literal is compared: Custom/Groups/%zz/other ends in 400 even though no pattern
                // has "other" there.
                decodeFailed = true;
                return false;
            }
            ids.push_back(id);
        } else if (pattern[i] != segments[i]) {
            return false;
        }
    }
    return true;
}

void Count(int status) { details::CountAnswer(status); }

// Whether an "If-None-Match" value names the tag (weak comparison: a "W/"
// prefix does not matter; "*" names any).
bool TagListed(const std::string& header, const std::string& tag)
{
    std::size_t begin = 0;
    while (begin < header.size()) {
        std::size_t end = header.find(',', begin);
        if (end == std::string::npos)
            end = header.size();
        std::size_t first = header.find_first_not_of(" \t", begin);
        std::size_t last = header.find_last_not_of(" \t", end - 1);
        // Skips empty items. In "x,,y" the second pass has begin and end both at 2 and first lands
        // on the comma at 2, which is not below end. With a leading comma, end - 1 wraps around,
        // but first < end fails there as well.
        if (first != std::string::npos && first < end && last != std::string::npos && last >= first) {
            std::string item = header.substr(first, last - first + 1);
            // W/"5" is cut to "5" with its quotes and then compared exactly, so the document's tag
            // has to carry the same quotes to match.
            if (item.compare(0, 2, "W/") == 0)
                item.erase(0, 2);
            if (item == "*" || item == tag)
                return true;
        }
        begin = end + 1;
    }
    return false;
}

// Builds the status document from the call. A reason set by Refuse or the login wins over the
// standard phrase for the status.
HttpAnswer StatusAnswer(const Call& call, int httpStatus)
{
    xmlbody::Status status;
    status.httpStatus = httpStatus;
    // A handler may have written to pair and still returned 0; a success must not report those
    // values.
    status.category = call.rc == 0 ? 0 : call.pair[0];
    status.code = call.rc == 0 ? 0 : call.pair[1];
    status.newID = call.newID;
    if (!call.reason.empty())
        status.text = call.reason;
    else if (httpStatus == 200)
        status.text = "OK";
    else
        status.text = details::StatusText(httpStatus);
    HttpAnswer answer;
    answer.status = httpStatus;
    answer.body = xmlbody::WriteStatus(status);
    return answer;
}

// Needs call.status to be set. It also counts the refusal, so callers must not count it again;
// failures returned by a handler are counted in Dispatch instead.
HttpAnswer Refused(const HttpRequest& request, Call& call)
{
    Count(call.status);
    // Method and path only: a token travels in a header, a password in a body.
    ORKA_LOG_DEBUG(kLogger, "Refused %s %s: %d %s", request.method.c_str(), call.path.c_str(), call.status,
                   call.reason.c_str());
    return StatusAnswer(call, call.status);
}

// Opens a session from the name and password in the body. On success the answer carries the user's
// identifier and the new token; every failure leaves through Refused.
HttpAnswer LoginAnswer(const HttpRequest& request, Call& call)
{
    XmlLogin login;
    if (!call.Body(login))
        return Refused(request, call);
    security::XmlLoginResult result;
    std::string token;
    call.rc =
        details::Login(login.userName.Data(), login.password.Data(), request.clientAddress, &result, call.pair, token);
    // Success needs both a 0 result and a token. A 0 without a token is turned below into "not
    // logged in", and rc is forced to -1 so that the status document shows the pair.
    if (call.rc == 0 && !token.empty()) {
        HttpAnswer answer;
        answer.body = xmlbody::WriteSession(result.userID.Data(), token);
        return answer;
    }
    if (call.rc == 0)
        call.pair[0] = kNotLoggedInCategory, call.pair[1] = kNotLoggedInCode;
    call.rc = -1;
    // Unsupported and not-running errors come from the library, not from a wrong password, so they
    // keep the status HttpStatusOf gives them. They are tested first and win over 429; what
    // remains is answered 401.
    const bool library = call.pair[0] == kNotSupportedCategory || call.pair[0] == kNotRunningCategory;
    const bool throttled = result.statusCode.Data() == 429;
    call.status = library ? HttpStatusOf(-1, call.pair) : throttled ? 429 : 401;
    // A held login says why and what to do, where the handler told it.
    call.reason =
        throttled && !result.statusText.Data().empty() ? result.statusText.Data() : details::StatusText(call.status);
    HttpAnswer answer = Refused(request, call);
    // Limits the wait to 1 to 3600 seconds: 0 becomes 1, 90 stays, 7200 becomes 3600. The limits
    // are applied before the cast to int, so a large value cannot be cut off by it.
    if (throttled)
        answer.retryAfterSeconds = static_cast<int>(std::max(1LL, std::min(result.retryAfterSeconds.Data(), 3600LL)));
    return answer;
}

} // namespace

// Maps a result to an HTTP status. pair is read only when rc is not 0. Some categories decide
// alone, others only together with one code; a pair that fits no test falls through to 409.
int HttpStatusOf(int rc, const int* pair)
{
    if (rc == 0)
        return 200;
    const int category = pair[0], code = pair[1];
    if (category == -500 && code == -501)
        return 400;
    // Other codes in this category, besides the unknown resource and the too large body, answer
    // 400.
    if (category == kBadRequestCategory)
        return code == kUnknownResourceCode ? 404 : code == kTooLargeCode ? 413 : 400;
    if (category == kNotLoggedInCategory && code == kNotLoggedInCode)
        return 401;
    if (category == kTooManyRequestsCategory && code == kTooManyRequestsCode)
        return 429;
    if (category == kNoRightCategory && code == kNoRightCode)
        return 403;
    if (category == kAbandonedCategory && code == kAbandonedCode)
        return 503;
    if (category == kNotRunningCategory)
        return 503;
    if (category == kNotSupportedCategory && code == kNotSupportedCode)
        return 501;
    // These codes have this meaning only in category 0. Code 3 gives 400 here, while 3 under a
    // category not tested above ends in 409.
    if (category == 0) {
        switch (code) {
        case 3:   // a value out of its range
        case 529: // a user name the name rule refuses
            return 400;
        case 2:   // no such entity
        case 103: // no such server
        case 104:
        case 105:
        case 115: // no such device channel
        case 207: // no such camera in the group
        case 211: // no such group
        case 525: // no such user
            return 404;
        default:
            break;
        }
    }
    // Refused by the system's rules (a duplicate name, a limit) or by a device.
    return 409;
}

// Answers one request. The checks run in a fixed order: running state, prefix, table row, login,
// session, and only then the operation. Each failed check returns at once, so a handler runs only
// for a known resource and a logged-in caller.
HttpAnswer Dispatch(const HttpRequest& request)
{
    Call call;
    call.request = &request;
    // Without a "?" find gives npos and substr takes the whole target. The path handed to handlers
    // keeps the /PSIA/ prefix and its percent encoding.
    const std::string target = request.target.substr(0, request.target.find('?'));
    call.path = target;
    if (!NetworkCommSvr::IsRunning()) {
        call.Refuse(503, kNotRunningCategory, kNotRunningCode, "not running");
        return Refused(request, call);
    }
    static const char kPrefix[] = "/PSIA/";
    if (target.compare(0, std::strlen(kPrefix), kPrefix) != 0) {
        call.Refuse(404, kBadRequestCategory, kUnknownResourceCode, "unknown resource");
        return Refused(request, call);
    }
    const std::vector<std::string> segments = Split(target.substr(std::strlen(kPrefix)));
    const Resource* found = nullptr;
    bool pathMatched = false;
    bool decodeFailed = false;
    for (const Resource& resource : Table()) {
        // Fresh for each row, since a failed match can leave identifiers behind; only the chosen
        // row's are copied to the call.
        std::vector<std::string> ids;
        if (!Match(resource.parts, segments, ids, decodeFailed))
            continue;
        pathMatched = true;
        // Each method has its own row, so the search goes on after a method mismatch. pathMatched
        // remembers that the path exists, which separates 405 from 404.
        if (request.method == resource.method) {
            found = &resource;
            call.ids = ids;
            break;
        }
    }
    if (found == nullptr) {
        if (decodeFailed)
            call.Refuse(400, kBadRequestCategory, kBadRequestCode, "badly encoded identifier");
        else if (pathMatched)
            call.Refuse(405, kNotSupportedCategory, kNotSupportedCode, "method not allowed");
        else
            call.Refuse(404, kBadRequestCategory, kUnknownResourceCode, "unknown resource");
        return Refused(request, call);
    }

    const bool sessions = std::strcmp(found->pattern, kSessions) == 0;
    // The login has to come before the session check, because its caller has no token yet.
    if (sessions && request.method == "POST")
        return LoginAnswer(request, call);
    call.context = details::ContextOf(request.token);
    if (!call.context.caller.loggedIn) {
        call.Refuse(401, kNotLoggedInCategory, kNotLoggedInCode, "not logged in");
        return Refused(request, call);
    }
    // Returns before run, which is empty for this row. rc is still 0, so the answer reports OK.
    if (sessions) { // logout
        CSessionTable::Instance().End(request.token);
        return StatusAnswer(call, 200);
    }

    found->run(call);
    // A set status means the body could not be read or no handler was registered. No handler has
    // run in either case, so AfterCall is skipped.
    if (call.status != 0)
        return Refused(request, call);
    // Called for successes and failures alike, before the status is worked out from the same pair.
    details::AfterCall(request.token, call.rc, call.pair);
    const int status = HttpStatusOf(call.rc, call.pair);
    // Handler failures do not pass through Refused, so they are counted here, once.
    if (status != 200) {
        Count(status);
        ORKA_LOG_DEBUG(kLogger, "%s %s answered %d (%d, %d)", request.method.c_str(), call.path.c_str(), status,
                       call.pair[0], call.pair[1]);
    }
    if (call.rc == 0 && call.document) {
        // Rights were checked by the handler: a peer that holds this version
        // gets only its tag.
        HttpAnswer answer;
        answer.tag = call.document->tag;
        // The empty test is needed because "*" in the header would match an empty tag too and give
        // 304. Otherwise sharedBody points at the body inside the document while sharing ownership
        // of the whole document, so the text is not copied and stays alive until the answer is
        // done with it.
        if (!answer.tag.empty() && TagListed(request.ifNoneMatch, answer.tag))
            answer.status = 304;
        else
            answer.sharedBody = std::shared_ptr<const std::string>(call.document, &call.document->body);
        return answer;
    }
    // Only reads fill object. Changes, creates and failures go on to the status document below.
    if (call.rc == 0 && !call.object.empty()) {
        HttpAnswer answer;
        answer.body = std::move(call.object);
        return answer;
    }
    return StatusAnswer(call, status);
}

} // namespace networkcomm
