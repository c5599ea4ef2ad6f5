/*
 * Turns a plug-in list on disk into file names for the loader, refusing a bad file as a whole but
 * skipping a bad element on its own. Read checks the file in stages, each run only if the one
 * before passed: file type, content, attribute count, well-formedness and root name. These all
 * come before the first name is stored, so a false result leaves the three lists empty. The tree
 * is then walked once, with NameIs, AttrValue and ElementText reading its nodes.
 */
#include "controller/plugin/PluginListReader.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include <sys/stat.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "Base/XmlScreen.h"

namespace orka6300 {

namespace {

bool NameIs(const xmlChar* name, const char* expected)
{
    return name != nullptr && std::strcmp(reinterpret_cast<const char*>(name), expected) == 0;
}

std::string AttrValue(const xmlAttr* attr)
{
    std::string value;
    // An entity reference is a node of its own and is passed over: with a declared entity x,
    // "a&x;b" gives "ab".
    for (const xmlNode* child = attr->children; child != nullptr; child = child->next) {
        if (child->type == XML_TEXT_NODE && child->content != nullptr)
            value += reinterpret_cast<const char*>(child->content);
    }
    return value;
}

// The element's own text, trimmed; entity references are not followed.
std::string ElementText(const xmlNode* element)
{
    std::string text;
    for (const xmlNode* child = element->children; child != nullptr; child = child->next) {
        if ((child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) && child->content != nullptr)
            text += reinterpret_cast<const char*>(child->content);
    }
    const char* blanks = " \t\r\n";
    std::string::size_type first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    // For a newline, a blank, "libA.so" and a blank, first is 2 and the last non-blank is at 8, so
    // 8 - 2 + 1 = 7 characters are kept.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

} // namespace

bool PluginListReader::Read(const std::string& path, std::vector<std::string>& appFiles, std::vector<int>& dragFlags,
                            std::vector<std::string>& managerFiles, std::string* error)
{
    appFiles.clear();
    dragFlags.clear();
    managerFiles.clear();
    auto fail = [&](int line, const std::string& reason) {
        if (error != nullptr)
            *error = path + (line > 0 ? ", line " + std::to_string(line) : std::string()) + ": " + reason;
        return false;
    };

    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return errno == ENOENT ? true : fail(0, std::strerror(errno));
    // Checked before opening, since opening a named pipe could block until a writer appears.
    if (!S_ISREG(st.st_mode))
        return fail(0, S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file");
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    const std::string xml = content.str();
    // A failed open shows here, through the stream's failbit. Testing for blanks first would
    // report such a file as empty.
    if (!in || in.bad())
        return fail(0, "cannot be read");
    if (xml.find_first_not_of(" \t\r\n") == std::string::npos)
        return fail(0, "the file is empty");
    if (const int line = Base::XmlScreen::OverfullElementLine(xml))
        return fail(line, "an element with too many attributes");

    std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxt*)> parser(xmlNewParserCtxt(), xmlFreeParserCtxt);
    if (!parser)
        return fail(0, "no memory to read it");
    // The context does not own the returned document, so each return with a document in hand needs
    // its own xmlFreeDoc. NOERROR and NOWARNING only stop the printing; the context still records
    // the error read below.
    xmlDocPtr doc = xmlCtxtReadMemory(parser.get(), xml.data(), static_cast<int>(xml.size()), path.c_str(), nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (doc == nullptr) {
        const xmlError* parse = xmlCtxtGetLastError(parser.get());
        std::string reason = parse != nullptr && parse->message != nullptr ? parse->message : "not well-formed XML";
        reason.erase(reason.find_last_not_of(" \r\n") + 1);
        return fail(parse != nullptr ? parse->line : 0, reason);
    }

    const xmlNode* root = xmlDocGetRootElement(doc);
    if (root == nullptr || !NameIs(root->name, "PluginList")) {
        // Line and name are taken before xmlFreeDoc, because root points into the document.
        const int line = root != nullptr ? static_cast<int>(xmlGetLineNo(root)) : 0;
        const std::string name = root != nullptr ? reinterpret_cast<const char*>(root->name) : std::string();
        xmlFreeDoc(doc);
        return fail(line, "the root element is " + (name.empty() ? std::string("missing") : name) + ", not PluginList");
    }
    for (const xmlNode* node = root->children; node != nullptr; node = node->next) {
        if (node->type != XML_ELEMENT_NODE || !NameIs(node->name, "Plugin"))
            continue;
        const xmlAttr* id = node->properties;
        if (id == nullptr || !NameIs(id->name, "id"))
            continue;
        const xmlAttr* type = id->next;
        if (type == nullptr || !NameIs(type->name, "type"))
            continue;
        const std::string kind = AttrValue(type);
        const std::string file = ElementText(node);
        if (file.empty())
            continue;
        if (kind == "application") {
            const xmlAttr* drag = type->next;
            bool draggable = drag != nullptr && NameIs(drag->name, "drag") && AttrValue(drag) != "0";
            // Both vectors grow together, so dragFlags[i] belongs to appFiles[i]. Since only "0"
            // turns dragging off, drag="false" gives 1 as well.
            appFiles.push_back(file);
            dragFlags.push_back(draggable ? 1 : 0);
        } else if (kind == "manager") {
            managerFiles.push_back(file);
        }
    }
    xmlFreeDoc(doc);
    return true;
}

} // namespace orka6300
