#include "controller/plugin/PluginListReader.h"

#include <cstring>
#include <fstream>
#include <sstream>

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
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

} // namespace

void PluginListReader::Read(const std::string& path, std::vector<std::string>& appFiles, std::vector<int>& dragFlags,
                            std::vector<std::string>& managerFiles)
{
    appFiles.clear();
    dragFlags.clear();
    managerFiles.clear();

    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    const std::string xml = content.str();
    if (!in || Base::XmlScreen::OverfullElementLine(xml) != 0)
        return;
    xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), path.c_str(), nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (doc == nullptr)
        return;

    const xmlNode* root = xmlDocGetRootElement(doc);
    if (root != nullptr && NameIs(root->name, "PluginList")) {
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
                appFiles.push_back(file);
                dragFlags.push_back(draggable ? 1 : 0);
            } else if (kind == "manager") {
                managerFiles.push_back(file);
            }
        }
    }
    xmlFreeDoc(doc);
}

} // namespace orka6300
