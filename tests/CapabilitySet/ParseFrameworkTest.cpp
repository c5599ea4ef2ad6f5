// The shared parsing machinery: readers, the cursor rule, the document frame
// and hostile answers.
#include "Base/Log.h"
#include "CapabilitySet/BasicCapability.h"
#include "CapabilitySet/FishEyeAbility.h"
#include "CapabilitySet/JpegCaptureAbility.h"
#include "CapabilitySet/private/ParseToSDK.h"

#include <libxml/parser.h>

#include <gtest/gtest.h>

using namespace CapabilitySet;
using Base::details::CLogCapture;
using Base::details::LogLevel;

namespace {

// A parsed snippet whose root element feeds the readers.
class Snippet
{
public:
    // The text must be well formed. On a parse failure libxml2 returns a null document, and
    // FirstChild would then go through a null root.
    explicit Snippet(const std::string& xml)
        : m_doc(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, 0))
    {}
    // Freeing the document frees its nodes too. A temporary Snippet lives to the end of the full
    // expression, so its node pointers hold during the reader call but must not be kept.
    ~Snippet() { xmlFreeDoc(m_doc); }
    xmlNode* Root() const { return xmlDocGetRootElement(m_doc); }
    // The result may be a white space text node, which lets the tests show that readers skip it.
    xmlNode* FirstChild() const { return Root()->children; }

private:
    // Owned by this object alone; snippets are used in place and not copied, as each destructor
    // frees its document.
    xmlDoc* m_doc;
};

using Words = std::vector<std::string>;
using Numbers = std::vector<int>;

} // namespace

TEST(CapabilitySplit, OptWordsDropEmptyPiecesAndKeepFirstWord)
{
    const struct
    {
        // Pieces with no characters are dropped, but a piece of blanks stays as an empty word: "
        // ,x" gives "" and "x". Of "two words" just "two" remains.
        const char* text;
        Words words;
    } cases[] = {
        {"a,,b, c,", {"a", "b", "c"}}, {"two words,x", {"two", "x"}}, {"  ,x", {"", "x"}}, {"", {}}, {",,,", {}},
        {"monitor", {"monitor"}},
    };
    for (const auto& c : cases) {
        // The stale entry must vanish in every case, even for an empty text.
        Words words = {"stale"};
        SplitOptString(words, c.text);
        EXPECT_EQ(words, c.words) << c.text;
    }
}

TEST(CapabilitySplit, NumberListsReadSignedPieces)
{
    const struct
    {
        // Each piece is read up to its first non-digit, so "7abc" gives 7. Values beyond int stop
        // at its bounds: 4294967295 becomes 2147483647 rather than -1. The minimum is written as
        // -2147483647 - 1 because 2147483648 does not fit an int literal.
        const char* text;
        Numbers numbers;
    } cases[] = {
        {"1,2,,3", {1, 2, 3}},
        {" 4, -5,", {4, -5}},
        {"", {}},
        {"7abc", {7}},
        {"2147483648,-2147483649,4294967295", {2147483647, -2147483647 - 1, 2147483647}},
    };
    for (const auto& c : cases) {
        Numbers numbers = {99};
        SplitIntList(numbers, c.text);
        EXPECT_EQ(numbers, c.numbers) << c.text;
    }
}

TEST(CapabilityReaders, OptAttribute)
{
    OptElement<std::string> options;
    ReadOptAttribute(Snippet("<e opt=\"a, b,,c\"/>").Root(), options);
    EXPECT_TRUE(options.present);
    EXPECT_EQ(options.values, (Words{"a", "b", "c"}));

    OptElement<std::string> empty;
    // An empty opt attribute counts as absent, the same as an element without one.
    ReadOptAttribute(Snippet("<e opt=\"\"/>").Root(), empty);
    EXPECT_FALSE(empty.present);

    OptElement<int> none;
    ReadOptIntList(Snippet("<e min=\"1\"/>").Root(), none);
    EXPECT_FALSE(none.present);

    OptElement<int> numbers;
    ReadOptIntList(Snippet("<e opt=\"1,2,,3\"/>").Root(), numbers);
    EXPECT_TRUE(numbers.present);
    EXPECT_EQ(numbers.values, (Numbers{1, 2, 3}));
}

// A bound that could be read is stored even when the other is missing: min="1" alone gives min 1,
// max 0 and present false. Callers therefore have to check present before using the numbers.
TEST(CapabilityReaders, RangeAttributesNeedBothBounds)
{
    const struct
    {
        const char* xml;
        bool present;
        unsigned int min, max;
    } cases[] = {
        {"<e min=\"1\" max=\"5\"/>", true, 1, 5},
        {"<e min=\"1\"/>", false, 1, 0},
        {"<e min=\"1\" max=\"\"/>", false, 1, 0},
        {"<e/>", false, 0, 0},
    };
    for (const auto& c : cases) {
        RangeElement range;
        ReadMinMaxAttributes(Snippet(c.xml).Root(), range);
        EXPECT_EQ(range.present, c.present) << c.xml;
        EXPECT_EQ(range.min, c.min) << c.xml;
        EXPECT_EQ(range.max, c.max) << c.xml;
        // The attribute form carries no default, so this flag stays false even for a full range.
        EXPECT_FALSE(range.hasDefault) << c.xml;
    }
}

TEST(CapabilityReaders, ChildRange)
{
    const struct
    {
        // Min has to come first: with Max in front nothing is read at all. Default counts only
        // after both bounds, so an empty Min still lets Max be stored as 5 but leaves the default
        // at 0, and a missing Max leaves just min 1.
        const char* xml;
        bool present, hasDefault;
        unsigned int min, max, defaultValue;
    } cases[] = {
        {"<e><Min>1</Min><Max>5</Max><Default>3</Default></e>", true, true, 1, 5, 3},
        {"<e>\n <Min>1</Min> <!-- c --> <Max>5</Max>\n</e>", true, false, 1, 5, 0},
        {"<e><Min>1</Min><Max>5</Max><Default></Default></e>", true, false, 1, 5, 0},
        {"<e><Max>5</Max><Min>1</Min></e>", false, false, 0, 0, 0},
        {"<e><Min></Min><Max>5</Max><Default>3</Default></e>", false, false, 0, 5, 0},
        {"<e><Min>1</Min><Default>3</Default></e>", false, false, 1, 0, 0},
    };
    for (const auto& c : cases) {
        RangeElement range;
        // This reader takes the first child and walks its siblings, whereas the attribute readers
        // take the element itself.
        ReadMinMaxElements(Snippet(c.xml).FirstChild(), range);
        EXPECT_EQ(range.present, c.present) << c.xml;
        EXPECT_EQ(range.hasDefault, c.hasDefault) << c.xml;
        EXPECT_EQ(range.min, c.min) << c.xml;
        EXPECT_EQ(range.max, c.max) << c.xml;
        EXPECT_EQ(range.defaultValue, c.defaultValue) << c.xml;
    }
}

TEST(CapabilityReaders, RangeList)
{
    const struct
    {
        // The default depends on the list before it: with an empty Range, or with Default in
        // front, both the values and the default stay unset.
        const char* xml;
        bool present, hasDefault;
        Numbers values;
        unsigned int defaultValue;
    } cases[] = {
        {"<e><Range>1,2,3</Range><Default>2</Default></e>", true, true, {1, 2, 3}, 2},
        {"<e><Range>1,2,3</Range></e>", true, false, {1, 2, 3}, 0},
        {"<e><Range></Range><Default>2</Default></e>", false, false, {}, 0},
        {"<e><Default>2</Default><Range>1</Range></e>", false, false, {}, 0},
    };
    for (const auto& c : cases) {
        RangeList list;
        ReadRangeDefault(list, Snippet(c.xml).FirstChild());
        EXPECT_EQ(list.present, c.present) << c.xml;
        EXPECT_EQ(list.hasDefault, c.hasDefault) << c.xml;
        EXPECT_EQ(list.values, c.values) << c.xml;
        EXPECT_EQ(list.defaultValue, c.defaultValue) << c.xml;
    }
}

TEST(CapabilityReaders, EnabledChild)
{
    const struct
    {
        // Presence and value are separate: "1" marks the flag as present but not enabled, since
        // only the text "true" enables it. Another element in front hides it entirely.
        const char* xml;
        bool present, enabled;
    } cases[] = {
        {"<e> <enabled>true</enabled></e>", true, true},
        {"<e><enabled>1</enabled></e>", true, false},
        {"<e><other/><enabled>true</enabled></e>", false, false},
    };
    for (const auto& c : cases) {
        EnabledFlag flag;
        ReadEnabledChild(Snippet(c.xml).FirstChild(), flag);
        EXPECT_EQ(flag.present, c.present) << c.xml;
        EXPECT_EQ(flag.enabled, c.enabled) << c.xml;
    }
}

TEST(CapabilityReaders, ScalarKinds)
{
    // Leading blanks are skipped and reading stops at the first letter.
    EXPECT_EQ(ReadUnsigned(Snippet("<e> 42abc</e>").Root()), 42u);
    EXPECT_EQ(ReadUnsigned(Snippet("<e>4294967295</e>").Root()), 4294967295u);
    EXPECT_EQ(ReadSigned(Snippet("<e>-3</e>").Root()), -3);
    // Out-of-range texts stop at the bound of their kind instead of wrapping.
    const struct
    {
        // 2147483648 still fits the unsigned read but stops the signed one at 2147483647. A minus
        // sign in an unsigned read negates within 32 bits: 4294967296 - 2147483649 = 2147483647,
        // while the signed read stops at its minimum.
        const char* xml;
        unsigned int asUnsigned;
        int asSigned;
    } bounds[] = {
        {"<e>4294967296</e>", 4294967295u, 2147483647},
        {"<e>2147483648</e>", 2147483648u, 2147483647},
        {"<e>-2147483649</e>", 2147483647u, -2147483647 - 1},
    };
    for (const auto& b : bounds) {
        EXPECT_EQ(ReadUnsigned(Snippet(b.xml).Root()), b.asUnsigned) << b.xml;
        EXPECT_EQ(ReadSigned(Snippet(b.xml).Root()), b.asSigned) << b.xml;
    }
    // The text of nested elements is joined in document order: "a", then "c" from inside b, then
    // "d".
    EXPECT_EQ(NodeText(Snippet("<e>a<b>c</b>d</e>").Root()), "acd");

    // Flags read the numbers 0 and 1 only; other texts leave the value alone.
    const struct
    {
        const char* xml;
        bool before, after;
    } flags[] = {
        {"<e>1</e>", false, true},   {"<e> 0</e>", true, false}, {"<e>true</e>", false, false},
        {"<e>true</e>", true, true}, {"<e>2</e>", false, false},
    };
    for (const auto& f : flags) {
        // The starting value matters, because "true" is not a number and must leave true as true
        // and false as false.
        bool value = f.before;
        ReadFlag(Snippet(f.xml).Root(), value);
        EXPECT_EQ(value, f.after) << f.xml;
    }
    // Text flags: exactly "true".
    EXPECT_TRUE(ReadTextFlag(Snippet("<e>true</e>").Root()));
    EXPECT_FALSE(ReadTextFlag(Snippet("<e>True</e>").Root()));
    // Unlike ReadFlag, which accepts " 0", this reader does not skip a leading blank.
    EXPECT_FALSE(ReadTextFlag(Snippet("<e> true</e>").Root()));
    EXPECT_FALSE(ReadTextFlag(Snippet("<e>1</e>").Root()));
}

// The first four hardware members stand for any section.
TEST(CapabilityCursorRule, MembersAreReadInTheirFixedOrder)
{
    const struct
    {
        // One cursor moves through the children while the members are tried in order, and it
        // advances only on a match. With RS232Num first, three members pass without a match, the
        // fourth takes it, and AlarmInPortNum then meets no later member. A repeated
        // AlarmInPortNum holds the cursor in the same way, so RS232Num stays 0.
        const char* members;
        bool present;
        unsigned int version, alarmIn, alarmOut, rs232;
    } cases[] = {
        // second and fourth, in order
        {"<AlarmInPortNum>2</AlarmInPortNum><RS232Num>4</RS232Num>", true, 0, 2, 0, 4},
        // fourth before second: the second is never reached
        {"<RS232Num>4</RS232Num><AlarmInPortNum>2</AlarmInPortNum>", true, 0, 0, 0, 4},
        // a stranger before the second ends the section
        {"<Unknown/><AlarmInPortNum>2</AlarmInPortNum><RS232Num>4</RS232Num>", false, 0, 0, 0, 0},
        // a repeated element stops everything after it
        {"<AlarmInPortNum>2</AlarmInPortNum><AlarmInPortNum>3</AlarmInPortNum><RS232Num>4</RS232Num>", true, 0, 2, 0,
         0},
        // white space, comments and processing instructions are skipped
        {"\n  <HardwareVersion>1</HardwareVersion><!-- note -->\n <?pi x?>"
         "<AlarmInPortNum>2</AlarmInPortNum>\t<AlarmOutPortNum>3</AlarmOutPortNum> <RS232Num>4</RS232Num>\n",
         true, 1, 2, 3, 4},
    };
    for (const auto& c : cases) {
        const std::string xml = std::string("<BasicCapability><HardwareCapability>") + c.members +
                                "</HardwareCapability></BasicCapability>";
        const BasicCapability basic(xml);
        const HardwareCapability& hw = basic.hardwareCapability;
        EXPECT_EQ(hw.present, c.present) << c.members;
        // The hardware section is the only one in this answer, so the whole record is present
        // exactly when that section is.
        EXPECT_EQ(basic.present, c.present) << c.members;
        EXPECT_EQ(hw.HardwareVersion, c.version) << c.members;
        EXPECT_EQ(hw.AlarmInPortNum, c.alarmIn) << c.members;
        EXPECT_EQ(hw.AlarmOutPortNum, c.alarmOut) << c.members;
        EXPECT_EQ(hw.RS232Num, c.rs232) << c.members;
    }
}

TEST(CapabilityCursorRule, EntryWithoutChildrenIsSkipped)
{
    // The middle entry has no children. It must neither add an element nor end the loop, so the
    // entry with id 2 lands at index 1.
    const FishEyeAbility fishEye("<FishEyeAbility><ChipCorrect><DisplayMode>"
                                 "<DisplayModeEntry><id>1</id></DisplayModeEntry>"
                                 "<DisplayModeEntry></DisplayModeEntry>"
                                 "<DisplayModeEntry><id>2</id></DisplayModeEntry>"
                                 "</DisplayMode></ChipCorrect></FishEyeAbility>");
    ASSERT_EQ(fishEye.chipCorrect.displayMode.entries.size(), 2u);
    EXPECT_EQ(fishEye.chipCorrect.displayMode.entries[1].id, 2u);
}

TEST(CapabilityDocument, FrameMessages)
{
    // Neither outer element is closed, so the parser reaches the end of the text with both still
    // open.
    const std::string notXml = "<BasicCapability><HardwareCapability>\n<RS232Num>1</RS232Num>\n";
    {
        CLogCapture log;
        const BasicCapability basic(notXml);
        EXPECT_FALSE(basic.present);
        const auto lines = log.Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, LogLevel::Error);
        EXPECT_EQ(lines[0].logger, "RWD");
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test. The line number and parser text that follow are left open.
        EXPECT_EQ(lines[0].message.rfind("Cann't parse the XML, The error is at line[", 0), 0u) << lines[0].message;
        EXPECT_NE(lines[0].message.find("], the error message is ["), std::string::npos);
        // libxml2 ends its messages with a line break, which has to be removed to keep the log
        // entry on one line.
        EXPECT_EQ(lines[0].message.find('\n'), std::string::npos);
    }
    {
        CLogCapture log;
        // This text is well formed, so it gets past the parser and is turned down for its root
        // name, with a different message.
        const BasicCapability basic("<RecordAbility><Label>true</Label></RecordAbility>");
        EXPECT_FALSE(basic.present);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "The root element is mismatched with the XML.", "RWD"));
    }
    {
        CLogCapture log;
        // Braces are needed here: with parentheses the line would declare a function. An empty
        // text leaves the record absent without logging.
        const BasicCapability basic{std::string()};
        EXPECT_FALSE(basic.present);
        EXPECT_TRUE(log.Lines().empty());
    }
}

TEST(CapabilityDocument, ParseAddsToWhatTheRecordHas)
{
    BasicCapability basic("<BasicCapability><HardwareCapability><AlarmInPortNum>2</AlarmInPortNum>"
                          "</HardwareCapability></BasicCapability>");
    // Parse does not reset the record first. Members the second answer lacks keep their values, so
    // AlarmInPortNum is still 2 afterwards, and a caller wanting a clean result needs a new
    // object.
    basic.Parse("<BasicCapability><SoftwareCapability><UploadFTP>1</UploadFTP>"
                "</SoftwareCapability></BasicCapability>");
    EXPECT_EQ(basic.hardwareCapability.AlarmInPortNum, 2u);
    EXPECT_TRUE(basic.softwareCapability.UploadFTP);
}

// Device answers are outside input: none of these may crash, expand entities
// or reach the network or the file system, and each reads as an answer that
// does not parse.
TEST(CapabilityDocument, HostileAnswersReadAsNotParsing)
{
    // Each entity names the one below it ten times, so l1 stands for 10 characters and l12 for 10
    // to the 12th, all from a short text.
    std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE BasicCapability [<!ENTITY l0 \"1\">";
    for (int i = 1; i <= 12; ++i) {
        laughs += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k)
            laughs += "&l" + std::to_string(i - 1) + ";";
        laughs += "\">";
    }
    laughs += "]><BasicCapability><SoftwareCapability><MaxLoginNum>&l12;</MaxLoginNum>"
              "</SoftwareCapability></BasicCapability>";

    // Even a single one-character entity makes the answer count as not parsing, so the rule does
    // not depend on the expanded size.
    const std::string smallEntity =
        "<!DOCTYPE BasicCapability [<!ENTITY one \"1\">]>"
        "<BasicCapability><SoftwareCapability><UploadFTP>&one;</UploadFTP></SoftwareCapability>"
        "</BasicCapability>";
    const std::string externalEntity =
        "<!DOCTYPE BasicCapability [<!ENTITY f SYSTEM \"file:///etc/hostname\">]>"
        "<BasicCapability><SoftwareCapability><UploadFTP>&f;</UploadFTP></SoftwareCapability>"
        "</BasicCapability>";
    // The body holds a plain 1 and would read normally; the external DOCTYPE is what has to stop
    // it.
    const std::string externalDtd = "<!DOCTYPE BasicCapability SYSTEM \"http://192.0.2.1/x.dtd\">"
                                    "<BasicCapability><SoftwareCapability><UploadFTP>1</UploadFTP></SoftwareCapability>"
                                    "</BasicCapability>";

    // Only the root gets a closing tag, after 100000 open elements, so the parser meets the depth
    // long before the mismatch.
    std::string deep = "<BasicCapability><HardwareCapability>";
    for (int i = 0; i < 100000; ++i)
        deep += "<RS485>";
    deep += "</BasicCapability>";

    // All attribute names differ, so the number of attributes is the reason for refusal and not a
    // duplicate name.
    std::string attributes = "<BasicCapability><SoftwareCapability><UploadFTP";
    for (int i = 0; i < 200000; ++i)
        attributes += " a" + std::to_string(i) + "=\"1\"";
    attributes += ">1</UploadFTP></SoftwareCapability></BasicCapability>";

    const std::string unterminated = "<BasicCapability><SoftwareCapability><UploadFTP>1</Upl";
    // XML does not allow the control character 0x01, and 0xFF and 0xFE never occur in UTF-8, the
    // default encoding when none is declared.
    const std::string binary = std::string("<BasicCapability>") + "\x01\xff\xfe" + "</BasicCapability>";

    const struct
    {
        const char* name;
        // References avoid copying the large texts, so the strings above have to outlive this
        // table.
        const std::string& xml;
    } cases[] = {
        {"entity expansion", laughs},
        {"internal entity", smallEntity},
        {"external entity", externalEntity},
        {"external DTD", externalDtd},
        {"deep nesting", deep},
        {"huge attribute list", attributes},
        {"unterminated", unterminated},
        {"binary", binary},
    };
    for (const auto& c : cases) {
        CLogCapture log;
        const BasicCapability basic(c.xml);
        EXPECT_FALSE(basic.present) << c.name;
        // Several of these texts carry an UploadFTP of 1. A false here shows that no part of a
        // refused answer reaches the record.
        EXPECT_FALSE(basic.softwareCapability.UploadFTP) << c.name;
        // Exactly one line per answer, however many errors the parser met.
        EXPECT_EQ(log.Count("Cann't parse the XML"), 1) << c.name;
    }
}

TEST(CapabilityDocument, AttributeListsUpToSixtyFourAreRead)
{
    // The opt attribute comes on top of the extra ones, so 63 makes 64 and is accepted, while 64
    // makes 65 and is refused. Equal signs inside the comment and the values must not be counted
    // as attributes. Since opt is last, it is read only if the whole list is.
    auto answer = [](int extra) {
        std::string xml = "<JpegCaptureAbility><!-- a=1 b=2 --><SchedCapture><EventCap><eventType";
        for (int i = 0; i < extra; ++i)
            xml += " x" + std::to_string(i) + "=\"a=b\"";
        return xml + " opt=\"motion\"/></EventCap></SchedCapture></JpegCaptureAbility>";
    };
    const JpegCaptureAbility accepted(answer(63));
    // The word "motion" converts to 0, which proves that opt was read behind 63 others.
    EXPECT_EQ(accepted.schedCapture.eventCap.eventTypes, (Numbers{0}));

    CLogCapture log;
    const JpegCaptureAbility refused(answer(64));
    EXPECT_FALSE(refused.present);
    // The answer contains no line break, so the reported line is 1.
    EXPECT_TRUE(log.Contains("error is at line[1], the error message is [too many attributes in one element]"));
}
