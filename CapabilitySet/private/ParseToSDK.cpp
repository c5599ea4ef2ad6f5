/*
 * Carries a capability query from the device to plain C++ values. RequestAbility fetches the XML
 * text, enlarging its buffer until the answer fits; CAnswerDocument parses and checks the text and
 * owns the libxml2 tree. CSectionReader then walks one level of siblings with a single cursor and
 * uses the Read functions to turn nodes into numbers, words, flags and ranges. The cursor only
 * moves forward, so readers must be called in element order and while the document is alive.
 * Option words become SDK codes through the tables near the end.
 */
#include "CapabilitySet/private/ParseToSDK.h"

#include "Base/Log.h"
#include "Base/XmlScreen.h"
#include "CapabilitySet/BasicCapability.h"
#include "CapabilitySet/StringConvert.h"
#include "VexNetSDK/VexNetSDK.h"
#include "zut/zut.h"

#include <libxml/parser.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>

namespace CapabilitySet {

// Formats the text here so that the logger receives a finished string. The arguments must match
// the format, and they can be read only between va_start and va_end.
void LogError(const char* logger, const LogSite& site, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string message = Base::details::FormatLogV(format, args);
    va_end(args);
    Base::details::CLog::Error(logger, message, site);
}

// ---- exchange --------------------------------------------------------------

namespace {

// The XML exchange's own "not supported" reaches callers as the general one.
const unsigned int kReportedNotSupported = VEX_NOSUPPORT;

// The buffer comes from calloc, so it must go back through free; the default deleter of unique_ptr
// would use delete.
struct FreeDeleter
{
    void operator()(char* p) const { std::free(p); }
};

} // namespace

// Tries the call with growing buffers until it succeeds, fails for another reason or reaches the
// limit. True means answer holds the text and error is 0; false means answer is empty and error
// holds the code to report.
bool RequestAbility(const AbilityKind& kind, int userID, const std::string* request, std::string& answer,
                    unsigned int& error, const LogSite& site)
{
    error = 0;
    answer.clear();
    // A null request is passed on as a null pointer with length 0, which differs from an empty
    // string.
    const char* requestText = request ? request->c_str() : nullptr;
    const unsigned int requestLength = request ? static_cast<unsigned int>(request->size()) : 0;

    const char* debugFormat = nullptr;
    for (std::size_t size = kind.initialSize;;) {
        // calloc: large answers get fresh zeroed pages without touching them.
        std::unique_ptr<char, FreeDeleter> buffer(static_cast<char*>(std::calloc(size, 1)));
        if (!buffer) {
            // No room for the answer on this side either.
            error = VEX_NOENOUGH_BUF;
            debugFormat = kind.limitDebugFormat;
            break;
        }
        if (VEX_GetDeviceAbility(userID, kind.abilityType, requestText, requestLength, buffer.get(),
                                 static_cast<unsigned int>(size))) {
            // Copies up to the first zero byte. The size bound matters when the answer fills the
            // buffer and leaves no terminator.
            answer.assign(buffer.get(), strnlen(buffer.get(), size));
            return true;
        }
        buffer.reset();

        const unsigned int code = VEX_GetLastError();
        // Two codes mean that the buffer was too small, and only these lead to another try.
        if (code == VEX_NOENOUGH_BUF || code == VEX_XML_BUF_TOO_SMALL) {
            size += kind.step;
            // With a start and step of 8192 and a limit of 81920, the tenth try uses 81920 bytes;
            // the next size, 90112, is over the limit and ends the loop.
            if (size <= kind.limit)
                continue;
            error = VEX_NOENOUGH_BUF;
            debugFormat = kind.limitDebugFormat;
        } else {
            // Callers need to test for one code only, since the exchange's own variant is
            // translated here.
            error = code == VEX_XML_ABILITY_NOTSUPPORT ? kReportedNotSupported : code;
            debugFormat = kind.otherDebugFormat;
        }
        break;
    }

    // Also catches a device that returned the general code directly, because the test looks at the
    // translated value.
    if (debugFormat && error == kReportedNotSupported) {
        // A device without this optional ability: nothing is wrong, so no
        // error line and nothing on the terminal at every view that asks.
        Base::details::CLog::Debug("[RWD]", Base::details::FormatLog(kind.logText, userID, static_cast<int>(error)),
                                   site);
    } else if (debugFormat) {
        ZUT_OutputDebug(debugFormat, userID, static_cast<int>(error));
        LogError("[RWD]", site, kind.logText, userID, static_cast<int>(error));
    }
    return false;
}

// Channel 3 with the name OSD gives a channelNO element holding 3, followed by an empty OSD
// element, inside the root. The name is inserted unchanged, so it must be a valid element name; an
// empty one leaves the request open to all sections.
std::string ChannelRequest(const char* root, const char* channelElement, int channel, const std::string& name)
{
    std::string request = std::string("<") + root + " version=\"2.0\"><" + channelElement + ">" + IntToString(channel) +
                          "</" + channelElement + ">";
    if (!name.empty())
        request += "<" + name + "/>";
    return request + "</" + root + ">";
}

// ---- answer document -------------------------------------------------------

namespace {

// Strips trailing white space because libxml2 ends its messages with a line break, which would
// split the log line. A null message becomes an empty text.
std::string ErrorMessage(const xmlError& error)
{
    std::string message = error.message ? error.message : "";
    while (!message.empty() && std::isspace(static_cast<unsigned char>(message.back())))
        message.pop_back();
    return message;
}

// Its constructor runs once, through the static object in CAnswerDocument, and C++ makes that
// first use thread-safe.
struct ParserInit
{
    ParserInit() { xmlInitParser(); }
};

} // namespace

// Passes the text through a series of checks, and only the last one sets m_usable. An early return
// may leave a parsed tree in m_doc, which the destructor still frees. An empty text is refused
// without a log line.
CAnswerDocument::CAnswerDocument(const std::string& xml, const char* rootName, const LogSite& site)
{
    if (xml.empty())
        return;
    static ParserInit init;

    // A line number other than 0 refuses the text before libxml2 gets to see it.
    if (const int line = Base::XmlScreen::OverfullElementLine(xml)) {
        LogError("RWD", site, "Cann't parse the XML, The error is at line[%d], the error message is [%s].", line,
                 "too many attributes in one element");
        return;
    }

    // No network, no DTD loading and no entity substitution: answers come from
    // devices and are never trusted.
    std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxt*)> context(xmlNewParserCtxt(), xmlFreeParserCtxt);
    if (!context)
        return;
    // The length ends at the first zero byte, even if the string is longer. libxml2's own error
    // output is switched off, as the reason is logged from the context below.
    m_doc = xmlCtxtReadMemory(context.get(), xml.c_str(), static_cast<int>(std::strlen(xml.c_str())), nullptr, nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    // Refers into the context, so it can be used only while the context exists, here until the
    // constructor ends.
    const xmlError& lastError = context->lastError;
    if (!m_doc) {
        LogError("RWD", site, "Cann't parse the XML, The error is at line[%d], the error message is [%s].",
                 lastError.line, ErrorMessage(lastError).c_str());
        return;
    }
    // Fetched before the document type check, because that check logs the line of the root.
    xmlNode* root = xmlDocGetRootElement(m_doc);
    if (m_doc->intSubset || m_doc->extSubset) {
        // Entity references would be expanded when the text is read; answers
        // never carry a document type, so one is refused outright.
        LogError("RWD", site, "Cann't parse the XML, The error is at line[%d], the error message is [%s].",
                 root ? static_cast<int>(xmlGetLineNo(root)) : 0, "document type declarations are not accepted");
        return;
    }
    if (!root) {
        LogError("RWD", site,
                 "Cann't get root element from the XML, The error is at line[%d], the error message is [%s].",
                 lastError.line, ErrorMessage(lastError).c_str());
        return;
    }
    // IsElement may move the pointer it gets, so it works on a copy of root.
    xmlNode* cursor = root;
    if (!IsElement(cursor, rootName)) {
        LogError("RWD", site, "The root element is mismatched with the XML.");
        return;
    }
    m_usable = true;
}

// Frees the whole tree, which makes node pointers taken from FirstChild invalid. Values read
// earlier are copies and remain usable.
CAnswerDocument::~CAnswerDocument()
{
    if (m_doc)
        xmlFreeDoc(m_doc);
}

// Null means an unusable document or an empty root. The node may be white space text, which
// IsElement skips.
_xmlNode* CAnswerDocument::FirstChild() const { return m_usable ? xmlDocGetRootElement(m_doc)->children : nullptr; }

// ---- cursor rule and readers ----------------------------------------------

bool IsElement(_xmlNode*& cursor, const char* name)
{
    // Moves the caller's cursor past text and comments to the next element, even when the name
    // then fails to match. With white space before Max, asking for Min returns false and leaves
    // the cursor on Max. A null cursor gives false.
    while (cursor && cursor->type != XML_ELEMENT_NODE)
        cursor = cursor->next;
    return cursor && xmlStrcmp(cursor->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

std::string XmlCharToString(const xmlChar* text)
{
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

// libxml2 returns an allocated copy that must go back through xmlFree. Blanks are kept, so a
// padded true does not equal true.
std::string NodeText(_xmlNode* node)
{
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = XmlCharToString(content);
    xmlFree(content);
    return text;
}

namespace {

// A missing attribute and an empty one both give an empty text; HasAttribute tells them apart.
std::string Attribute(_xmlNode* node, const char* name)
{
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string text = XmlCharToString(value);
    xmlFree(value);
    return text;
}

bool HasAttribute(_xmlNode* node, const char* name)
{
    return xmlHasProp(node, reinterpret_cast<const xmlChar*>(name)) != nullptr;
}

// Stream extraction into an int: a number beyond its range stops at the
// nearest bound.
int ReadInt(const std::string& text)
{
    // Leading blanks are skipped and reading stops at the first other character: 12x gives 12, abc
    // gives 0, and 99999999999 gives 2147483647.
    std::istringstream in(text);
    int value = 0;
    in >> value;
    return value;
}

// The cast is required, since isspace is undefined for negative char values such as bytes of UTF-8
// text.
bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Calls `piece` for every non-empty piece between commas.
template <typename F>
void ForEachPiece(const std::string& text, F piece)
{
    std::size_t start = 0;
    // For 1,,3 the pieces are 1 and 3: the second comma makes start equal to end, so nothing is
    // passed on. An empty text yields no piece.
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            piece(text.substr(start, end - start));
        start = end + 1;
    }
}

} // namespace

// Keeps the first word of each piece, so a text of "motion , alarm now" gives motion and alarm. A
// piece of blanks alone still adds an empty word.
void SplitOptString(std::vector<std::string>& words, const std::string& text)
{
    words.clear();
    ForEachPiece(text, [&words](const std::string& piece) {
        std::size_t begin = 0;
        while (begin < piece.size() && IsBlank(piece[begin]))
            ++begin;
        std::size_t end = begin;
        while (end < piece.size() && !IsBlank(piece[end]))
            ++end;
        words.push_back(piece.substr(begin, end - begin));
    });
}

// Replaces the old numbers. A piece that is not a number counts as 0, so 1,x,3 gives 1, 0 and 3.
void SplitIntList(std::vector<int>& numbers, const std::string& text)
{
    numbers.clear();
    ForEachPiece(text, [&numbers](const std::string& piece) { numbers.push_back(ReadInt(piece)); });
}

// Without an opt attribute the options stay untouched; an empty one clears them and sets present
// to false.
void ReadOptAttribute(_xmlNode* node, OptElement<std::string>& options)
{
    if (!node || !HasAttribute(node, "opt"))
        return;
    SplitOptString(options.values, Attribute(node, "opt"));
    options.present = !options.values.empty();
}

void ReadOptIntList(_xmlNode* node, OptElement<int>& options)
{
    if (!node || !HasAttribute(node, "opt"))
        return;
    SplitIntList(options.values, Attribute(node, "opt"));
    options.present = !options.values.empty();
}

// Stores whichever bound is given, but sets present only when both have text. With min 0 and no
// max, min is written and present stays as it was.
void ReadMinMaxAttributes(_xmlNode* node, RangeElement& range)
{
    if (!node)
        return;
    bool haveMin = false;
    bool haveMax = false;
    if (HasAttribute(node, "min")) {
        const std::string text = Attribute(node, "min");
        if (!text.empty()) {
            range.min = StringToInt(text);
            haveMin = true;
        }
    }
    if (HasAttribute(node, "max")) {
        const std::string text = Attribute(node, "max");
        if (!text.empty()) {
            range.max = StringToInt(text);
            haveMax = true;
        }
    }
    if (haveMin && haveMax)
        range.present = true;
}

namespace {

// Reads the element under the cursor when it has `name` and non-empty text.
bool ReadNamedNumber(_xmlNode*& cursor, const char* name, unsigned int& value)
{
    if (!IsElement(cursor, name))
        return false;
    const std::string text = NodeText(cursor);
    if (text.empty())
        return false;
    // Reached only with non-empty text, so an empty element leaves the caller's value alone.
    value = StringToInt(text);
    return true;
}

} // namespace

// Expects Min, Max and an optional Default as neighbours in that order. Min 1, Max 8 and Default 4
// set all three values; without Default the range is still present. An empty bound leaves present
// unset, though the other bound may have been stored.
void ReadMinMaxElements(_xmlNode* firstChild, RangeElement& range)
{
    _xmlNode* cursor = firstChild;
    if (!IsElement(cursor, "Min"))
        return;
    const bool haveMin = ReadNamedNumber(cursor, "Min", range.min);
    cursor = cursor->next;
    if (!IsElement(cursor, "Max"))
        return;
    const bool haveMax = ReadNamedNumber(cursor, "Max", range.max);
    if (!haveMin || !haveMax)
        return;
    // May become null after the last element, which IsElement accepts.
    cursor = cursor->next;
    if (ReadNamedNumber(cursor, "Default", range.defaultValue))
        range.hasDefault = true;
    range.present = true;
}

void ReadRangeList(_xmlNode* firstChild, std::vector<int>& values)
{
    _xmlNode* cursor = firstChild;
    if (IsElement(cursor, "Range"))
        SplitIntList(values, NodeText(cursor));
}

// The list must arrive empty. Values found after the read then prove that a Range element exists,
// so the cursor below cannot be null.
void ReadRangeDefault(RangeList& list, _xmlNode* firstChild)
{
    ReadRangeList(firstChild, list.values);
    if (list.values.empty())
        return;
    _xmlNode* cursor = firstChild;
    // Called for its side effect: it moves the cursor over white space onto Range, so that the
    // next step goes beyond it.
    IsElement(cursor, "Range");
    cursor = cursor->next;
    if (ReadNamedNumber(cursor, "Default", list.defaultValue))
        list.hasDefault = true;
    list.present = true;
}

// Looks only at the first element. Text other than the exact word true, such as 1, counts as
// stated but off.
void ReadEnabledChild(_xmlNode* firstChild, EnabledFlag& flag)
{
    _xmlNode* cursor = firstChild;
    if (!IsElement(cursor, "enabled"))
        return;
    flag.present = true;
    flag.enabled = NodeText(cursor) == "true";
}

// A text of -1 becomes 4294967295 here, whereas ReadSigned keeps it as -1.
unsigned int ReadUnsigned(_xmlNode* node) { return StringToInt(NodeText(node)); }

int ReadSigned(_xmlNode* node) { return ReadInt(NodeText(node)); }

// Text other than 0 or 1 leaves the caller's value unchanged, so the default survives a 2 or the
// word true.
void ReadFlag(_xmlNode* node, bool& value)
{
    // Stream extraction into a bool: only the numbers 0 and 1 are read.
    std::istringstream in(NodeText(node));
    long long number = 0;
    if (!(in >> number))
        return;
    if (number == 0)
        value = false;
    else if (number == 1)
        value = true;
}

bool ReadTextFlag(_xmlNode* node) { return NodeText(node) == "true"; }

// ---- section reader ---------------------------------------------------------

_xmlNode* CSectionReader::Take(const char* name)
{
    // The cursor passes an element only when its name matches. A missing optional element
    // therefore costs nothing, but an element that no call asks for holds the cursor and makes the
    // later calls fail.
    if (!IsElement(m_cursor, name))
        return nullptr;
    _xmlNode* node = m_cursor;
    m_cursor = m_cursor->next;
    return node;
}

bool CSectionReader::Unsigned(const char* name, unsigned int& value)
{
    _xmlNode* node = Take(name);
    if (node)
        value = ReadUnsigned(node);
    // Finding the element is enough for the mark, even if its text is unreadable and the value
    // becomes 0.
    return Mark(node != nullptr);
}

bool CSectionReader::Signed(const char* name, int& value)
{
    _xmlNode* node = Take(name);
    if (node)
        value = ReadSigned(node);
    return Mark(node != nullptr);
}

bool CSectionReader::Flag(const char* name, bool& value)
{
    _xmlNode* node = Take(name);
    if (node)
        ReadFlag(node, value);
    // Marked even when the text was neither 0 nor 1 and the value kept its default.
    return Mark(node != nullptr);
}

bool CSectionReader::TextFlag(const char* name, bool& value)
{
    _xmlNode* node = Take(name);
    if (node)
        value = ReadTextFlag(node);
    return Mark(node != nullptr);
}

bool CSectionReader::Text(const char* name, std::string& value)
{
    _xmlNode* node = Take(name);
    if (node)
        value = NodeText(node);
    return Mark(node != nullptr);
}

bool CSectionReader::NumberList(const char* name, std::vector<int>& values)
{
    _xmlNode* node = Take(name);
    if (node)
        SplitIntList(values, NodeText(node));
    // Needs at least one number, so an empty element is consumed without being marked.
    return Mark(node && !values.empty());
}

bool CSectionReader::Options(const char* name, OptElement<std::string>& options)
{
    _xmlNode* node = Take(name);
    if (node)
        ReadOptAttribute(node, options);
    // The node test matters because present may be left over from an earlier read of the same
    // object.
    return Mark(node && options.present);
}

bool CSectionReader::OptionNumbers(const char* name, OptElement<int>& options)
{
    _xmlNode* node = Take(name);
    if (node)
        ReadOptIntList(node, options);
    return Mark(node && options.present);
}

// Takes the bounds from attributes of the element; ChildRange takes them from child elements.
bool CSectionReader::Range(const char* name, RangeElement& range)
{
    _xmlNode* node = Take(name);
    if (node)
        ReadMinMaxAttributes(node, range);
    return Mark(node && range.present);
}

bool CSectionReader::ChildRange(const char* name, RangeElement& range)
{
    _xmlNode* node = Take(name);
    if (node)
        ReadMinMaxElements(node->children, range);
    return Mark(node && range.present);
}

bool CSectionReader::RangeListOf(const char* name, RangeList& list)
{
    _xmlNode* node = Take(name);
    if (node)
        ReadRangeDefault(list, node->children);
    return Mark(node && list.present);
}

bool CSectionReader::EnabledChild(const char* name, EnabledFlag& flag)
{
    _xmlNode* node = Take(name);
    if (node)
        ReadEnabledChild(node->children, flag);
    return Mark(node && flag.present);
}

// ---- option-word tables ----------------------------------------------------

bool FindWordCode(const WordCode* begin, const WordCode* end, const std::string& word, unsigned int& code)
{
    // Searches up to but not including end and compares case by case. On a miss code is left
    // untouched, which ConvertResolutionTypeFromXmlStr relies on.
    for (const WordCode* entry = begin; entry != end; ++entry) {
        if (word == entry->word) {
            code = entry->code;
            return true;
        }
    }
    return false;
}

namespace {

const WordCode kHandleTypes[] = {
    {"monitor", AlarmHandleType::Monitor},     {"audio", AlarmHandleType::Audio},
    {"center", AlarmHandleType::Center},       {"alarmout", AlarmHandleType::AlarmOut},
    {"picture", AlarmHandleType::Picture},     {"wirelesslight", AlarmHandleType::WirelessLight},
    {"uploadftp", AlarmHandleType::UploadFtp},
};

// Stands for Auto and for words missing from the table, so the code alone cannot tell the two
// apart.
const unsigned int kUnknownResolution = 255;

// The codes have gaps, for example from 4 to 6 and from 22 to 27, so a position in the table must
// not be used as a code.
const WordCode kResolutions[] = {
    {"DCIF", 0},
    {"CIF", 1},
    {"QCIF", 2},
    {"4CIF", 3},
    {"2CIF", 4},
    {"QVGA(320*240)", 6},
    {"384*288", 12},
    {"VGA", 16},
    {"UXGA", 17},
    {"SVGA", 18},
    {"HD720p", 19},
    {"XVGA", 20},
    {"HD900p", 21},
    {"SXGAp", 22},
    {"1920*1080", 27},
    {"2560*1920", 28},
    {"1600*304", 29},
    {"2048*1536", 30},
    {"2448*2048", 31},
    {"2448*1200", 32},
    {"2448*800", 33},
    {"XGA(1024*768)", 34},
    {"SXGA(1280*1024)", 35},
    {"WD1(960*576/960*480)", 36},
    {"1080i", 37},
    {"Auto", kUnknownResolution},
};

const WordCode kRecordTypes[] = {
    {"timing", RecordType::Timing},
    {"motion", RecordType::Motion},
    {"alarm", RecordType::Alarm},
    {"motionOrAlarm", RecordType::MotionOrAlarm},
    {"motionAndAlarm", RecordType::MotionAndAlarm},
    {"vca", RecordType::Vca},
    {"manual", RecordType::Manual},
};

// Has no entry for manual, which kRecordTypes does have, so the two tables cannot be swapped.
const WordCode kCaptureTypes[] = {
    {"timing", CaptureType::Timing},
    {"motion", CaptureType::Motion},
    {"alarm", CaptureType::Alarm},
    {"motionOrAlarm", CaptureType::MotionOrAlarm},
    {"motionAndAlarm", CaptureType::MotionAndAlarm},
    {"vca", CaptureType::Vca},
};

} // namespace

// False means that there were no words at all, with types left empty. True does not promise that
// the words were known.
bool ConvertHandleTypeFromXmlStr(std::vector<AlarmHandleType::HandleType>& types,
                                 const OptElement<std::string>& options, int userID)
{
    types.clear();
    if (options.values.empty())
        return false;
    AppendWordCodes(types, options.values, kHandleTypes, "alarmHandleType", CAPABILITY_LOG_SITE);

    bool hasUpload = false;
    for (const std::string& word : options.values)
        hasUpload = hasUpload || word == "uploadftp";
    // A user ID of -1 turns the extra query off, for callers that have only the XML text.
    if (!hasUpload && userID != -1) {
        // Some devices leave FTP upload out of their event answers but state it
        // in their basic capability.
        BasicCapability basic;
        // A local code, so a failed extra query is not reported to the caller.
        unsigned int error = 0;
        BasicCapability::GetBasicCapability(basic, error, userID);
        if (basic.softwareCapability.UploadFTP)
            types.push_back(AlarmHandleType::UploadFtp);
    }
    return true;
}

// Adds one code for each word, unknown ones included, so codes and words keep the same positions:
// CIF, foo and VGA give 1, 255 and 16.
bool ConvertResolutionTypeFromXmlStr(std::vector<unsigned int>& codes, const OptElement<std::string>& options)
{
    codes.clear();
    if (options.values.empty())
        return false;
    for (const std::string& word : options.values) {
        // Preset before the lookup, because a miss does not write to it.
        unsigned int code = kUnknownResolution;
        if (!FindWordCode(std::begin(kResolutions), std::end(kResolutions), word, code))
            LogError("RWD", CAPABILITY_LOG_SITE, "[%s] is not exist in 'ResolutionType'.", word.c_str());
        codes.push_back(code);
    }
    return true;
}

bool ConvertRecordTypeFromXmlStr(std::vector<RecordType::Type>& types, const OptElement<std::string>& options)
{
    // Cleared before the empty check, so a false result never leaves types of an earlier call
    // behind.
    types.clear();
    if (options.values.empty())
        return false;
    AppendWordCodes(types, options.values, kRecordTypes, "RecordType", CAPABILITY_LOG_SITE);
    return true;
}

bool ConvertCaptureTypeFromXmlStr(std::vector<CaptureType::Type>& types, const OptElement<std::string>& options)
{
    types.clear();
    if (options.values.empty())
        return false;
    AppendWordCodes(types, options.values, kCaptureTypes, "CaptureType", CAPABILITY_LOG_SITE);
    return true;
}

} // namespace CapabilitySet
