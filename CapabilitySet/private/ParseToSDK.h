#pragma once
// Shared machinery of the capability sets: the ability exchange with the
// device, the answer document frame, the cursor rule and the value readers.
// Only the capability set sources include this.
#include "CapabilitySet/AbilityElements.h"

#include <libxml/tree.h>
#include <log4cxx/spi/location/locationinfo.h>

#include <cstddef>
#include <string>
#include <vector>

namespace CapabilitySet {

// Where a log line comes from.
using LogSite = log4cxx::spi::LocationInfo;
#define CAPABILITY_LOG_SITE LOG4CXX_LOCATION

// Logs an error line with the given logger name; the text is formatted without
// a size limit because it may carry words from a device answer.
void LogError(const char* logger, const LogSite& site, const char* format, ...) __attribute__((format(printf, 3, 4)));

// ---- exchange --------------------------------------------------------------

struct AbilityKind
{
    unsigned int abilityType;
    std::size_t initialSize;
    std::size_t step;
    std::size_t limit;
    const char* limitDebugFormat; // answer did not fit even at the limit
    const char* otherDebugFormat; // any other failure; null: not logged
    const char* logText;
};

// Asks the device with growing answer buffers. `request` null sends no request
// body. On failure `error` holds 43 (limit passed), 23 (SDK code 1000) or the
// SDK's own code.
bool RequestAbility(const AbilityKind& kind, int userID, const std::string* request, std::string& answer,
                    unsigned int& error, const LogSite& site);

// The whole exchange of a set: clears the record, asks the device and parses
// the answer into the record.
template <typename Ability>
bool GetAbility(Ability& ability, unsigned int& error, const AbilityKind& kind, int userID, const std::string* request,
                const LogSite& site)
{
    ability = Ability();
    std::string answer;
    if (!RequestAbility(kind, userID, request, answer, error, site))
        return false;
    ability.Parse(answer);
    return true;
}

// `<root version="2.0"><channelElement>channel</channelElement>[<name/>]</root>`
std::string ChannelRequest(const char* root, const char* channelElement, int channel,
                           const std::string& name = std::string());

// ---- answer document -------------------------------------------------------

// Parses an answer (no network, no entity expansion, no DTD) and checks its
// root; logs the frame's messages. FirstChild() is null when there is nothing
// to read.
class CAnswerDocument
{
public:
    CAnswerDocument(const std::string& xml, const char* rootName, const LogSite& site);
    ~CAnswerDocument();
    CAnswerDocument(const CAnswerDocument&) = delete;
    CAnswerDocument& operator=(const CAnswerDocument&) = delete;

    bool Usable() const { return m_usable; }
    _xmlNode* FirstChild() const;

private:
    xmlDoc* m_doc = nullptr;
    bool m_usable = false;
};

// ---- cursor rule and readers ----------------------------------------------

// Skips non-element nodes; true when the element under the cursor has `name`.
bool IsElement(_xmlNode*& cursor, const char* name);

std::string XmlCharToString(const xmlChar* text);
// Text content of a node (with everything inside it).
std::string NodeText(_xmlNode* node);

void SplitOptString(std::vector<std::string>& words, const std::string& text);
void SplitIntList(std::vector<int>& numbers, const std::string& text);
void ReadOptAttribute(_xmlNode* node, OptElement<std::string>& options);
void ReadOptIntList(_xmlNode* node, OptElement<int>& options);
void ReadMinMaxAttributes(_xmlNode* node, RangeElement& range);
void ReadMinMaxElements(_xmlNode* firstChild, RangeElement& range);
void ReadRangeList(_xmlNode* firstChild, std::vector<int>& values);
void ReadRangeDefault(RangeList& list, _xmlNode* firstChild);
void ReadEnabledChild(_xmlNode* firstChild, EnabledFlag& flag);

unsigned int ReadUnsigned(_xmlNode* node);
int ReadSigned(_xmlNode* node);
// Leaves `value` unchanged when the text is neither 0 nor 1.
void ReadFlag(_xmlNode* node, bool& value);
bool ReadTextFlag(_xmlNode* node);

// Walks one section's members in their fixed order. Each reader looks for its
// element by the cursor rule, reads it and moves on, and marks the section
// present the way its value kind does; it returns whether it marked.
class CSectionReader
{
public:
    CSectionReader(_xmlNode* firstChild, bool& present) : m_cursor(firstChild), m_present(present) {}

    // The element with this name when it is next; the cursor moves past it.
    _xmlNode* Take(const char* name);
    void Mark() { m_present = true; }

    bool Unsigned(const char* name, unsigned int& value);
    bool Signed(const char* name, int& value);
    bool Flag(const char* name, bool& value);
    bool TextFlag(const char* name, bool& value);
    bool Text(const char* name, std::string& value);
    bool NumberList(const char* name, std::vector<int>& values);
    bool Options(const char* name, OptElement<std::string>& options);
    bool OptionNumbers(const char* name, OptElement<int>& options);
    bool Range(const char* name, RangeElement& range);
    bool ChildRange(const char* name, RangeElement& range);
    bool RangeListOf(const char* name, RangeList& list);
    bool EnabledChild(const char* name, EnabledFlag& flag);

    template <typename S>
    bool Section(const char* name, S& section)
    {
        _xmlNode* node = Take(name);
        if (!node)
            return false;
        section.Parse(node->children);
        return Mark(section.present);
    }

    // A run of sibling entries; an entry element without children adds an
    // entry only when `keepEmpty` (as a cleared record).
    template <typename Entry>
    bool Entries(const char* name, std::vector<Entry>& list, bool keepEmpty = false)
    {
        for (;;) {
            if (!IsElement(m_cursor, name))
                break;
            if (m_cursor->children || keepEmpty) {
                list.emplace_back();
                list.back().Parse(m_cursor->children);
            }
            m_cursor = m_cursor->next;
        }
        return Mark(!list.empty());
    }

private:
    bool Mark(bool condition)
    {
        if (condition)
            m_present = true;
        return condition;
    }

    _xmlNode* m_cursor;
    bool& m_present;
};

// ---- option-word tables ----------------------------------------------------

struct WordCode
{
    const char* word;
    unsigned int code;
};

bool FindWordCode(const WordCode* begin, const WordCode* end, const std::string& word, unsigned int& code);

// Appends the code of each word; words outside the table are logged with
// "[word] is not exist in 'listName'." and skipped.
template <typename T, std::size_t N>
void AppendWordCodes(std::vector<T>& out, const std::vector<std::string>& words, const WordCode (&table)[N],
                     const char* listName, const LogSite& site)
{
    for (const std::string& word : words) {
        unsigned int code = 0;
        if (FindWordCode(table, table + N, word, code))
            out.push_back(static_cast<T>(code));
        else
            LogError("RWD", site, "[%s] is not exist in '%s'.", word.c_str(), listName);
    }
}

} // namespace CapabilitySet
