/*
 * Turns the protocol's XML bodies into objects and back from one description per type: a Members
 * template lists the elements in order, and a CReader or CWriter is passed through it. Reading
 * goes through Parse, which screens the text and builds a libxml2 tree, then uses a CReader per
 * element; the caller's object is replaced only once the whole body was accepted. Writing sends a
 * CWriter's pieces into a CSink, which fills the string at Finish. When read, elements may be
 * missing but not out of order.
 */
#include "NetworkComm/XmlBody.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "Base/XmlScreen.h"

namespace networkcomm {
namespace xmlbody {

using devices::storage::XmlStorage;
using devices::streammedia::XmlStreamMedia;
using groups::XmlCamera;
using groups::XmlGroup;
using security::XmlUser;
using userpermission::XmlCameraIdList;
using userpermission::XmlDevice;
using userpermission::XmlDeviceList;
using userpermission::XmlUserPermission;

// ---- the members of each object, in their fixed order ---------------------------------------

template <class V>
void Members(V& v, XmlCamera& c)
{
    // The order of these calls is the order in the XML, both ways. A body with name before device
    // is refused: the call for device finds name next and passes, name is taken, and the device
    // left behind ends up as an unexpected element. The Members templates have to stay above
    // CReader and CWriter, whose templates look them up from where they stand.
    v.Text("id", c.cameraID);
    v.Int("deviceCategory", c.deviceCategory);
    v.Text("device", c.device);
    v.Text("name", c.name);
    v.Text("channel", c.channel);
    v.Int("streamType", c.streamType);
    v.Int("protocolType", c.protocolType);
    v.Text("streamMediaServer", c.streamMediaServer);
    // Written like any integer, but read more strictly than Int: digits only, from 0 to INT_MAX.
    v.Index("index", c.index);
}

template <class V>
void Members(V& v, XmlGroup& g)
{
    v.Text("id", g.groupID);
    v.Text("name", g.name);
    v.Index("index", g.index);
    // The nested cameras go through the Members of XmlCamera, so a change to the camera's elements
    // changes the group's body as well.
    v.List("CameraList", "Camera", g.cameras);
}

template <class V>
void Members(V& v, XmlUserPermission& p)
{
    // Each flag may be left out of a body, and then keeps the 0 it started with.
    v.Int("sendEmail", p.sendEmail);
    v.Int("operateTVWall", p.operateTVWall);
    v.Int("deviceManagement", p.deviceManagement);
    v.Int("groupManagement", p.groupManagement);
    v.Int("streamMediaManagement", p.streamMediaManagement);
    v.Int("nvrManagement", p.nvrManagement);
    v.Int("decoderManagement", p.decoderManagement);
    v.Int("matrixManagement", p.matrixManagement);
    v.Int("alarmHostManagement", p.alarmHostManagement);
    v.Int("closeSoftware", p.closeSoftware);
    v.Int("localParamSettings", p.localParamSettings);
    v.Int("emapConfig", p.emapConfig);
    v.Int("tvWallConfig", p.tvWallConfig);
    v.Int("importExportConfig", p.importExportConfig);
    v.Int("recordSchedule", p.recordSchedule);
    v.Int("userManagement", p.userManagement);
    v.Int("eventConfig", p.eventConfig);
    v.Int("reserved500", p.reserved500);
    v.Int("reserved501", p.reserved501);
    // Device lists need their own visitor call because their entries are pairs added through
    // XmlDeviceList, not an XmlList of objects.
    v.Devices("DeviceParamConfig", p.deviceParamConfig);
    v.Devices("Broadcast", p.broadcast);
    // Each of these holds a run of cameraID elements with plain text.
    v.Ids("Preview", p.preview);
    v.Ids("PTZControl", p.ptzControl);
    v.Ids("Snapshot", p.snapshot);
    v.Ids("Record", p.record);
    v.Ids("CameraConfig", p.cameraConfig);
    v.Ids("RemotePlayback", p.remotePlayback);
    v.Ids("RemoteDownload", p.remoteDownload);
    v.Ids("RemoteRecord", p.remoteRecord);
    v.Ids("VoiceTalk", p.voiceTalk);
    v.Ids("SyncTime", p.syncTime);
    v.Ids("BackupLocalSnapshot", p.backupLocalSnapshot);
    v.Ids("BackupLocalRecord", p.backupLocalRecord);
}

template <class V>
void Members(V& v, XmlUser& u)
{
    v.Text("id", u.userID);
    v.Text("userName", u.name);
    v.Text("password", u.password);
    v.Int("role", u.role);
    // Without a Permission element the user keeps a fresh permission object: flags 0 and lists
    // empty.
    v.Object("Permission", u.permission);
}

template <class V>
void Members(V& v, XmlStorage& s)
{
    v.Text("id", s.storageID);
    v.Int("loginMode", s.loginMode);
    v.Text("name", s.name);
    v.Text("resolveName", s.resolveName);
    v.Text("address", s.address);
    v.Int("port", s.port);
    v.Text("userName", s.userName);
    v.Text("password", s.password);
    v.Text("serialNo", s.serialNo);
}

template <class V>
void Members(V& v, XmlStreamMedia& s)
{
    v.Text("id", s.streamMediaID);
    v.Text("name", s.name);
    v.Text("address", s.address);
    v.Int("port", s.port);
}

template <class V>
void Members(V& v, XmlLogin& l)
{
    v.Text("userName", l.userName);
    v.Text("password", l.password);
}

template <class V>
void Members(V& v, Status& s)
{
    v.Int("statusCode", s.httpStatus);
    v.Text("statusString", s.text);
    v.Int("category", s.category);
    v.Int("code", s.code);
    v.Text("id", s.newID);
}

// The answer to a login.
struct SessionDoc
{
    // The defaults describe success, so WriteSession only fills in the user and the token.
    int statusCode = 200;
    std::string statusText = "OK";
    XmlIntegerElement userID;
    std::string token;
};

template <class V>
void Members(V& v, SessionDoc& s)
{
    // A plain int, so reading uses the overload that also checks the range of int.
    v.Int("statusCode", s.statusCode);
    v.Text("statusText", s.statusText);
    v.Int("userID", s.userID);
    v.Text("sessionToken", s.token);
}
// Ties a type to its element name as a single document and, where it has one, to the name of its
// list. A type without a list name does not compile with the list functions.
template <class T>
struct Names;
template <>
struct Names<SessionDoc>
{
    static constexpr const char* root = "Session";
};
template <>
struct Names<XmlCamera>
{
    static constexpr const char* root = "Camera";
    static constexpr const char* list = "CameraList";
};
template <>
struct Names<XmlGroup>
{
    static constexpr const char* root = "Group";
    static constexpr const char* list = "GroupList";
};
template <>
struct Names<XmlUser>
{
    static constexpr const char* root = "User";
    static constexpr const char* list = "UserList";
};
template <>
struct Names<XmlStorage>
{
    static constexpr const char* root = "StorageServer";
    static constexpr const char* list = "StorageServerList";
};
template <>
struct Names<XmlStreamMedia>
{
    static constexpr const char* root = "StreamMediaServer";
    static constexpr const char* list = "StreamMediaServerList";
};
template <>
struct Names<XmlLogin>
{
    static constexpr const char* root = "Login";
};
template <>
struct Names<Status>
{
    static constexpr const char* root = "ResponseStatus";
};

// ---- reading ---------------------------------------------------------------------------------

namespace {

// Frees the whole tree at once; nodes taken from it, the root included, are valid only while the
// DocPtr lives.
struct DocFree
{
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
typedef std::unique_ptr<xmlDoc, DocFree> DocPtr;

const char* NameOf(const xmlNode* node) { return reinterpret_cast<const char*>(node->name); }

// Accepts the four white space characters of XML, which is what indentation between elements
// consists of; a null text counts as blank.
bool IsBlank(const xmlChar* text)
{
    if (text == nullptr)
        return true;
    for (; *text != 0; ++text)
        if (*text != ' ' && *text != '\t' && *text != '\r' && *text != '\n')
            return false;
    return true;
}

// Walks the element children of one element in order, one member at a time.
class CReader
{
public:
    CReader(const xmlNode* parent, std::string& reason) : m_parent(parent), m_reason(reason)
    {
        // Runs in the body, when the members are set: NextElement reads m_failed and may fail on
        // stray text, so a reader can be in the failed state from the start.
        m_next = NextElement(parent->children);
    }

    // A missing element leaves the value as it was, whereas one that is present but empty sets an
    // empty text.
    void Text(const char* name, XmlStringElement& element)
    {
        const xmlNode* node = Take(name);
        std::string text;
        if (node != nullptr && TextOf(node, text))
            element.SetData(text);
    }

    void Int(const char* name, XmlIntegerElement& element)
    {
        const xmlNode* node = Take(name);
        std::string text;
        if (node == nullptr || !TextOf(node, text))
            return;
        long long value;
        // White space around the number is allowed: " 80 " gives 80, while "8a", "+8" and an empty
        // element fail.
        if (!ParseInt(text, value)) {
            Fail(std::string("<") + name + "> is not a whole number in range");
            return;
        }
        element.SetData(value);
    }

    // A place in an order: plain decimal digits, nothing around them.
    void Index(const char* name, XmlIntegerElement& element)
    {
        const xmlNode* node = Take(name);
        std::string text;
        if (node == nullptr || !TextOf(node, text))
            return;
        long long value;
        // The digit test refuses the signs and spaces ParseInt would let through, such as "-1" or
        // " 5". An empty text passes that test and is caught by ParseInt.
        if (text.find_first_not_of("0123456789") != std::string::npos || !ParseInt(text, value) || value > INT_MAX) {
            Fail(std::string("<") + name + "> is not a place from 0 on");
            return;
        }
        element.SetData(value);
    }

    void Int(const char* name, int& value)
    {
        XmlIntegerElement element;
        // Seeded with the current value, so a missing or malformed element leaves it unchanged
        // after the round trip.
        element.SetData(value);
        Int(name, element);
        // Checked before the cast: a number such as 3000000000 fits the element but not a 32-bit
        // int.
        if (element.Data() < INT_MIN || element.Data() > INT_MAX)
            Fail(std::string("<") + name + "> is out of range");
        else
            value = static_cast<int>(element.Data());
    }

    void Text(const char* name, std::string& value)
    {
        XmlStringElement element;
        element.SetData(value);
        Text(name, element);
        value = element.Data();
    }

    template <class T>
    void Object(const char* name, T& object)
    {
        const xmlNode* node = Take(name);
        // The result can be ignored, because ReadObject also records a failure in m_failed, which
        // Finish reports.
        if (node != nullptr)
            ReadObject(node, object);
    }

    template <class T>
    void List(const char* name, const char* item, XmlList<T>& list)
    {
        const xmlNode* node = Take(name);
        if (node != nullptr)
            ReadItems(node, item, list);
    }

    // Every element child of node is an object named item.
    template <class T>
    bool ReadItems(const xmlNode* node, const char* item, XmlList<T>& list)
    {
        // The inner reader shares the reason text but has its own failed mark, which is why that
        // mark is carried over by hand below.
        CReader items(node, m_reason);
        while (items.More()) {
            // A child with another name is not taken; the loop ends and Finish reports it as
            // unexpected.
            const xmlNode* itemNode = items.Take(item);
            if (itemNode == nullptr)
                break;
            T object;
            // A failure inside the object marks items as failed, so Finish keeps the first reason
            // and the remaining items are not read.
            if (!items.ReadObject(itemNode, object))
                break;
            list.Add(std::move(object));
        }
        items.Finish();
        m_failed = m_failed || items.m_failed;
        return !m_failed;
    }

    void Devices(const char* name, XmlDeviceList& list)
    {
        const xmlNode* node = Take(name);
        if (node == nullptr)
            return;
        CReader items(node, m_reason);
        while (items.More()) {
            const xmlNode* itemNode = items.Take("Device");
            if (itemNode == nullptr)
                break;
            XmlDevice device;
            // A third reader, for the members of one Device. Here too the order is fixed, value
            // before device, and either may be missing.
            CReader members(itemNode, m_reason);
            members.Int("value", device.value);
            members.Text("device", device.device);
            if (!members.Finish()) {
                // The failure climbs two levels: from members to items here, and from items to
                // this reader after the loop.
                items.m_failed = true;
                break;
            }
            list.Add(device.value.Data(), device.device.Data());
        }
        items.Finish();
        m_failed = m_failed || items.m_failed;
    }

    void Ids(const char* name, XmlCameraIdList& list)
    {
        const xmlNode* node = Take(name);
        if (node == nullptr)
            return;
        CReader items(node, m_reason);
        while (items.More()) {
            const xmlNode* itemNode = items.Take("cameraID");
            std::string text;
            // When TextOf fails it has already marked items as failed, so leaving the loop is
            // enough.
            if (itemNode == nullptr || !items.TextOf(itemNode, text))
                break;
            list.Add(text);
        }
        items.Finish();
        m_failed = m_failed || items.m_failed;
    }

    template <class T>
    bool ReadObject(const xmlNode* node, T& object)
    {
        // Works on the children of the given node, not on this reader's own position. Finish turns
        // anything Members did not take into a failure.
        CReader members(node, m_reason);
        Members(members, object);
        if (!members.Finish())
            m_failed = true;
        return !m_failed;
    }

    // False after a failure as well, which is what ends the item loops early.
    bool More() const { return !m_failed && m_next != nullptr; }

    // False (with the reason) when something is left over or failed.
    bool Finish()
    {
        if (!m_failed && m_next != nullptr)
            Fail(std::string("unexpected element <") + NameOf(m_next) + "> in <" + NameOf(m_parent) + ">");
        return !m_failed;
    }

private:
    // Decides both order and absence: the next element is handed out only if it has this name,
    // otherwise the position stays and the member counts as missing. A repeated element is
    // therefore left over and refused by Finish. After a failure this returns null each time, so
    // the rest of Members runs through without effect.
    const xmlNode* Take(const char* name)
    {
        if (m_failed || m_next == nullptr || std::strcmp(NameOf(m_next), name) != 0)
            return nullptr;
        const xmlNode* node = m_next;
        // Moving on can itself fail on stray text behind the node. The node is still returned and
        // its value stored, but the object is refused in the end.
        m_next = NextElement(node->next);
        return node;
    }

    // The next element among node and its siblings; stray text fails.
    const xmlNode* NextElement(const xmlNode* node)
    {
        // The check of m_failed ends the walk right after a Fail in the switch, so null means
        // either no more elements or a failure.
        for (; node != nullptr && !m_failed; node = node->next) {
            switch (node->type) {
            case XML_ELEMENT_NODE:
                return node;
            case XML_TEXT_NODE:
                if (!IsBlank(node->content))
                    Fail(std::string("text outside the elements of <") + NameOf(m_parent) + ">");
                break;
            // Refused even when blank, unlike a text node, since indentation does not come as
            // CDATA.
            case XML_CDATA_SECTION_NODE:
                Fail(std::string("text outside the elements of <") + NameOf(m_parent) + ">");
                break;
            default: // comments, processing instructions
                break;
            }
        }
        return nullptr;
    }

    bool TextOf(const xmlNode* node, std::string& text)
    {
        text.clear();
        // The text may be spread over several nodes: a, then a CDATA section with &, then b joins
        // to "a&b". Comments in between are skipped.
        for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
            if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
                if (child->content != nullptr)
                    text += reinterpret_cast<const char*>(child->content);
            } else if (child->type == XML_ELEMENT_NODE) {
                return Fail(std::string("<") + NameOf(node) + "> holds elements");
            } else if (child->type == XML_ENTITY_REF_NODE) {
                // Predefined entities such as &amp; arrive as ordinary text, so they do not end up
                // here.
                return Fail("entity references are not accepted");
            }
        }
        return true;
    }

    // Takes an optional minus and decimal digits, with white space around them: " -12 " gives -12,
    // while "-", "1 2" and "1.5" are refused.
    static bool ParseInt(const std::string& text, long long& value)
    {
        std::size_t begin = text.find_first_not_of(" \t\r\n");
        if (begin == std::string::npos)
            return false;
        const std::size_t end = text.find_last_not_of(" \t\r\n") + 1;
        const std::string digits = text.substr(begin, end - begin);
        // The first character exists, because the text was found to hold something other than
        // white space.
        std::size_t i = digits[0] == '-' ? 1 : 0;
        if (i == digits.size())
            return false;
        for (std::size_t j = i; j < digits.size(); ++j)
            if (digits[j] < '0' || digits[j] > '9')
                return false;
        // strtoll sets errno on overflow but does not clear it, so an older error would otherwise
        // be taken for one of this number. 9223372036854775808, one above the largest long long,
        // is refused here.
        errno = 0;
        value = std::strtoll(digits.c_str(), nullptr, 10);
        return errno != ERANGE;
    }

    // Keeps the first reason, as later failures mostly follow from it. Returns false so that
    // callers can fail and return in one statement.
    bool Fail(const std::string& reason)
    {
        if (!m_failed)
            m_reason = reason;
        m_failed = true;
        return false;
    }

    const xmlNode* m_parent;
    const xmlNode* m_next = nullptr;
    // Owned by the caller of Read and shared by the nested readers, so a reason set deep inside
    // needs no passing up.
    std::string& m_reason;
    bool m_failed = false;
};

void InitOnce()
{
    static std::once_flag once;
    // libxml2 wants its global state set up before several threads parse; call_once makes the
    // others wait until that is done.
    std::call_once(once, [] { xmlInitParser(); });
}

// The root element of a well-formed document without a document type.
DocPtr Parse(const std::string& body, const char* rootName, const xmlNode*& root, std::string& reason)
{
    InitOnce();
    // Entity declarations only come with a document type; none is needed here.
    if (body.find("<!DOCTYPE") != std::string::npos) {
        reason = "document type declarations are not accepted";
        return DocPtr();
    }
    // xmlReadMemory takes the size as an int, so a larger body has to be refused before the cast.
    if (body.size() > static_cast<std::size_t>(INT_MAX)) {
        reason = "body too large";
        return DocPtr();
    }
    // The protocol's documents have no attributes, and the parser checks an
    // element's attributes against each other in quadratic time.
    if (Base::XmlScreen::OverfullElementLine(body, 0) != 0) {
        reason = "attributes are not accepted";
        return DocPtr();
    }
    // NONET keeps the parser from fetching anything over the network; the other two flags stop it
    // printing its messages. Without the recover option a malformed body gives null and not a
    // partial tree.
    DocPtr doc(xmlReadMemory(body.data(), static_cast<int>(body.size()), nullptr, nullptr,
                             XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc) {
        reason = "not well-formed XML";
        return DocPtr();
    }
    // The root belongs to the returned document, so the caller has to keep the DocPtr for as long
    // as it reads from root.
    root = xmlDocGetRootElement(doc.get());
    if (root == nullptr || std::strcmp(NameOf(root), rootName) != 0) {
        reason = std::string("expected <") + rootName + ">";
        return DocPtr();
    }
    return doc;
}

template <class T>
bool ReadRoot(const std::string& body, T& out, std::string& reason)
{
    const xmlNode* root = nullptr;
    DocPtr doc = Parse(body, Names<T>::root, root, reason);
    if (!doc)
        return false;
    // Read into a fresh object: a refused body leaves out untouched, and members missing from an
    // accepted one get their defaults, not what out held before.
    T object;
    CReader reader(root, reason);
    if (!reader.ReadObject(root, object))
        return false;
    out = object;
    return true;
}

template <class T>
bool ReadListRoot(const std::string& body, XmlList<T>& out, std::string& reason)
{
    const xmlNode* root = nullptr;
    DocPtr doc = Parse(body, Names<T>::list, root, reason);
    if (!doc)
        return false;
    XmlList<T> list;
    CReader reader(root, reason);
    // One bad item refuses the whole list, and out keeps its old items. A list element without
    // children is accepted as an empty list.
    if (!reader.ReadItems(root, Names<T>::root, list))
        return false;
    out = list;
    return true;
}

} // namespace

// ---- writing ---------------------------------------------------------------------------------

namespace {

// The document being written. Long lists are thousands of small pieces: each
// goes in through a cursor with one bounds check, not a library call, into
// room that is never zero-filled first (a string's would be); the text moves
// into the caller's string once, at the end.
class CSink
{
public:
    // Starts with what out holds; room for about sizeHint bytes.
    CSink(std::string& out, std::size_t sizeHint) : m_out(out)
    {
        // At least 256 bytes, so the room is never 0; the doubling in Put of a single character
        // depends on that.
        Grow(std::max(sizeHint, out.size() + 256));
        Put(out.data(), out.size());
    }

    void Put(const char* data, std::size_t size)
    {
        // Written as a subtraction, which cannot wrap because m_used never exceeds m_room. With
        // room 1024 and 1000 used, 100 more bytes do not fit in the 24 left, and the room becomes
        // the larger of 2048 and 5196. Doubling keeps the number of copies small as the document
        // grows.
        if (m_room - m_used < size)
            Grow(std::max(m_room * 2, m_used + size + 4096));
        std::memcpy(m_buffer.get() + m_used, data, size);
        m_used += size;
    }
    void Put(char c)
    {
        if (m_used == m_room)
            Grow(m_room * 2);
        m_buffer[m_used++] = c;
    }
    // Until this runs the caller's string holds only what it started with.
    void Finish() { m_out.assign(m_buffer.get(), m_used); }

private:
    void Grow(std::size_t room)
    {
        std::unique_ptr<char[]> bigger(new char[room]); // default-initialised: not zeroed
        // On the first call there is no old buffer to copy from.
        if (m_used > 0)
            std::memcpy(bigger.get(), m_buffer.get(), m_used);
        m_buffer = std::move(bigger);
        m_room = room;
    }

    std::string& m_out;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_room = 0;
    std::size_t m_used = 0;
};

// Text as element content: markup escaped; characters XML cannot carry
// (controls other than tab and line ends) become U+FFFD.
void PutEscaped(CSink& out, const std::string& text)
{
    // Runs of plain characters go in at once: large lists are mostly those.
    std::size_t run = 0;
    // The bytes from run up to i are plain and not yet written. For "a&b", i = 1 writes "a" and
    // then the replacement, run becomes 2, and the call after the loop writes "b".
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const char* replacement = nullptr;
        switch (c) {
        case '&':
            replacement = "&amp;";
            break;
        case '<':
            replacement = "&lt;";
            break;
        case '>':
            replacement = "&gt;";
            break;
        // Written as a character reference because an XML parser turns a bare carriage return into
        // a line feed, and the text would come back changed.
        case '\r':
            replacement = "&#13;";
            break;
        default:
            // Bytes from 0x80 up pass unchanged, so UTF-8 sequences of several bytes stay whole.
            if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7f)
                replacement = "\xEF\xBF\xBD";
        }
        if (replacement == nullptr)
            continue;
        out.Put(text.data() + run, i - run);
        out.Put(replacement, std::strlen(replacement));
        run = i + 1;
    }
    out.Put(text.data() + run, text.size() - run);
}

// The counterpart of CReader, with the same member calls so that one Members template serves both.
// It writes each member it is given, empty ones included, and leaves no white space between
// elements.
class CWriter
{
public:
    explicit CWriter(std::string& out, std::size_t sizeHint = 1024) : m_out(out, sizeHint) {}

    void Text(const char* name, const XmlStringElement& element) { Text(name, element.Data()); }
    void Text(const char* name, const std::string& text)
    {
        Open(name);
        PutEscaped(m_out, text);
        Close(name);
    }
    void Int(const char* name, const XmlIntegerElement& element) { Int(name, element.Data()); }
    void Index(const char* name, const XmlIntegerElement& element) { Int(name, element.Data()); }
    void Int(const char* name, long long value)
    {
        Open(name);
        // The longest value, -9223372036854775808, takes 20 characters, so to_chars cannot run out
        // of room and its error code needs no check.
        char digits[24];
        const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
        m_out.Put(digits, static_cast<std::size_t>(end.ptr - digits));
        Close(name);
    }

    template <class T>
    void Object(const char* name, const T& object)
    {
        Open(name);
        // Members takes a non-const reference because the reader fills the object through it; the
        // writer's calls only read, so casting const away changes nothing.
        Members(*this, const_cast<T&>(object));
        Close(name);
    }

    template <class T>
    void List(const char* name, const char* item, const XmlList<T>& list)
    {
        // An empty list still gets its opening and closing tag, which reads back as an empty list.
        Open(name);
        for (const T& object : list.Items())
            Object(item, object);
        Close(name);
    }

    void Devices(const char* name, const XmlDeviceList& list)
    {
        std::vector<const XmlDevice*> devices;
        // The pointers lead into the list and stay valid here, as nothing changes it during the
        // loop.
        list.Get(devices);
        Open(name);
        for (const XmlDevice* device : devices) {
            Open("Device");
            Int("value", device->value);
            Text("device", device->device);
            Close("Device");
        }
        Close(name);
    }

    void Ids(const char* name, const XmlCameraIdList& list)
    {
        std::vector<std::string> ids;
        list.Get(ids);
        Open(name);
        for (const std::string& id : ids)
            Text("cameraID", id);
        Close(name);
    }

    // Has to be the last call: it ends the document with a line feed and moves the text to the
    // caller's string.
    void Finish()
    {
        m_out.Put('\n');
        m_out.Finish();
    }

private:
    void Open(const char* name)
    {
        // The tag is put together on the stack so that it reaches the sink in one Put. Names of up
        // to 62 characters fit with their two brackets; a longer one goes in piece by piece.
        char tag[64];
        const std::size_t n = std::strlen(name);
        if (n + 2 > sizeof tag) {
            m_out.Put('<');
            m_out.Put(name, n);
            m_out.Put('>');
            return;
        }
        tag[0] = '<';
        std::memcpy(tag + 1, name, n);
        tag[n + 1] = '>';
        m_out.Put(tag, n + 2);
    }
    void Close(const char* name)
    {
        char tag[64];
        const std::size_t n = std::strlen(name);
        // The slash takes one more byte than in Open, so names of up to 61 characters fit.
        if (n + 3 > sizeof tag) {
            m_out.Put("</", 2);
            m_out.Put(name, n);
            m_out.Put('>');
            return;
        }
        tag[0] = '<';
        tag[1] = '/';
        std::memcpy(tag + 2, name, n);
        tag[n + 2] = '>';
        m_out.Put(tag, n + 3);
    }

    CSink m_out;
};

const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

template <class T>
std::string WriteRoot(const T& object)
{
    // Has to outlive the writer, whose sink keeps a reference to it. The declaration is copied
    // into the sink first, and Finish then replaces the whole string.
    std::string out(kDeclaration);
    CWriter writer(out);
    writer.Object(Names<T>::root, object);
    writer.Finish();
    return out;
}

template <class T>
std::string WriteListRoot(const XmlList<T>& list)
{
    // Lists of one kind tend to keep their size: room for the last one and a
    // little more spares the copies of a growing document.
    static std::atomic<std::size_t> lastSize{0};
    std::string out(kDeclaration);
    // Kept per element type and shared by threads, hence atomic. It is only a guess at the room:
    // after a list of 8000 bytes the next starts with 8000 + 1000 + 1024 = 10024, and a wrong
    // guess costs at most some spare room or another Grow.
    const std::size_t last = lastSize;
    CWriter writer(out, last + last / 8 + 1024);
    writer.List(Names<T>::list, Names<T>::root, list);
    writer.Finish();
    lastSize = out.size();
    return out;
}

} // namespace

// ---- the entry points ----------------------------------------------------------------------

bool Read(const std::string& body, XmlCamera& out, std::string& reason) { return ReadRoot(body, out, reason); }
// A list body has the list's name as its root, so it cannot be read as a single object, nor the
// other way round.
bool Read(const std::string& body, groups::XmlCameraList& out, std::string& reason)
{
    return ReadListRoot(body, out, reason);
}
bool Read(const std::string& body, XmlGroup& out, std::string& reason) { return ReadRoot(body, out, reason); }
bool Read(const std::string& body, groups::XmlGroupList& out, std::string& reason)
{
    return ReadListRoot(body, out, reason);
}
bool Read(const std::string& body, XmlUser& out, std::string& reason) { return ReadRoot(body, out, reason); }
bool Read(const std::string& body, security::XmlUserList& out, std::string& reason)
{
    return ReadListRoot(body, out, reason);
}
bool Read(const std::string& body, XmlStorage& out, std::string& reason) { return ReadRoot(body, out, reason); }
bool Read(const std::string& body, devices::storage::XmlStorageList& out, std::string& reason)
{
    return ReadListRoot(body, out, reason);
}
bool Read(const std::string& body, XmlStreamMedia& out, std::string& reason) { return ReadRoot(body, out, reason); }
bool Read(const std::string& body, devices::streammedia::XmlStreamMediaList& out, std::string& reason)
{
    return ReadListRoot(body, out, reason);
}
bool Read(const std::string& body, XmlLogin& out, std::string& reason) { return ReadRoot(body, out, reason); }

std::string Write(const XmlCamera& in) { return WriteRoot(in); }
std::string Write(const groups::XmlCameraList& in) { return WriteListRoot(in); }
std::string Write(const XmlGroup& in) { return WriteRoot(in); }
std::string Write(const groups::XmlGroupList& in)
{
    // The group list is large and read often: its keeper writes it once.
    if (const std::shared_ptr<const XmlDocument>& document = in.Document())
        return document->body;
    // Reached when no document is attached; XmlList drops its document on Add, Reserve and Clear,
    // so changed items are written anew.
    return WriteListRoot(in);
}
std::string Write(const XmlUser& in) { return WriteRoot(in); }
std::string Write(const security::XmlUserList& in) { return WriteListRoot(in); }
std::string Write(const XmlStorage& in) { return WriteRoot(in); }
std::string Write(const devices::storage::XmlStorageList& in) { return WriteListRoot(in); }
std::string Write(const XmlStreamMedia& in) { return WriteRoot(in); }
std::string Write(const devices::streammedia::XmlStreamMediaList& in) { return WriteListRoot(in); }
std::string Write(const XmlLogin& in) { return WriteRoot(in); }

std::string WriteStatus(const Status& status) { return WriteRoot(status); }
// Follows the same rules as request bodies: fixed order, and members that are missing keep their
// defaults.
bool ReadStatus(const std::string& body, Status& out, std::string& reason) { return ReadRoot(body, out, reason); }

// The status code and text come from the defaults of SessionDoc, so this describes a successful
// login only.
std::string WriteSession(long long userID, const std::string& token)
{
    SessionDoc doc;
    doc.userID.SetData(userID);
    doc.token = token;
    return WriteRoot(doc);
}

// The other members are checked for form and then dropped. A document without a sessionToken
// element still returns true, with an empty token, so the caller has to look at the token too.
bool ReadSessionToken(const std::string& body, std::string& token, std::string& reason)
{
    SessionDoc doc;
    if (!ReadRoot(body, doc, reason))
        return false;
    token = doc.token;
    return true;
}

} // namespace xmlbody
} // namespace networkcomm
