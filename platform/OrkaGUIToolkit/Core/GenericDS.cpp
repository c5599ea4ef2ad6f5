/*
 * Wraps a libxml2 document tree behind Qt strings. LoadXML() or CreateDocument() fills the store,
 * the node methods walk and change the tree in place, and SaveXML() turns it into text and writes
 * that through WriteFileWhole(). The store owns the whole tree through m_doc; nodes are plain
 * pointers into it and are never freed by the caller. Strings cross the border as UTF-8 in both
 * directions.
 */
#include "OrkaGUIToolkit/Core/GenericDS.h"

#include <QFile>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cerrno>

#include "Base/XmlScreen.h"
#include "OrkaGUIToolkit/Core/FileUtil.h"

namespace OrkaGUIToolkit {

namespace {

// The pointer is borrowed from the byte array, which must outlive its use. That is why names are
// kept in local variables before being passed on.
const xmlChar* ToXml(const QByteArray& utf8) { return reinterpret_cast<const xmlChar*>(utf8.constData()); }

QString FromXml(const xmlChar* text)
{
    return text == nullptr ? QString() : QString::fromUtf8(reinterpret_cast<const char*>(text));
}

bool IsElement(const xmlNode* node) { return node != nullptr && node->type == XML_ELEMENT_NODE; }

// A name the saved file can read back as one element or attribute name.
bool IsXmlName(const QByteArray& utf8) { return !utf8.isEmpty() && xmlValidateNameValue(ToXml(utf8)) != 0; }

} // namespace

CGenericDS::CGenericDS() : m_doc(nullptr) {}

CGenericDS::~CGenericDS() { Clear(); }

void CGenericDS::Clear()
{
    if (m_doc != nullptr) {
        xmlFreeDoc(m_doc);
        m_doc = nullptr;
    }
}

bool CGenericDS::LoadXML(const QString& path)
{
    // The old document goes first, so every failure below leaves an empty store and all earlier
    // nodes invalid.
    Clear();
    if (path.isEmpty())
        return false;
    // Entities are left unexpanded and nothing is fetched from outside the file.
    const int options = XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray content = in.readAll();
    // Any result but 0 refuses the content before the parser sees it. The parser then gets these
    // same bytes instead of reading the file again, so what was checked is what is parsed.
    if (Base::XmlScreen::OverfullElementLine(content.toStdString()) != 0)
        return false;
    const QByteArray file = QFile::encodeName(path);
    xmlDoc* doc = xmlReadMemory(content.constData(), content.size(), file.constData(), nullptr, options);
    if (doc == nullptr)
        return false;
    // The new document belongs to the store only once it is in m_doc; until then each way out must
    // free it here.
    if (xmlDocGetRootElement(doc) == nullptr) {
        xmlFreeDoc(doc);
        return false;
    }
    m_doc = doc;
    return true;
}

bool CGenericDS::SaveXML(const QString& path, int* error) const
{
    if (m_doc == nullptr || path.isEmpty()) {
        if (error != nullptr)
            *error = EINVAL;
        return false;
    }
    xmlChar* text = nullptr;
    int size = 0;
    // The final 1 asks for indentation. libxml2 allocates the text, and a null pointer afterwards
    // is the only sign of failure.
    xmlDocDumpFormatMemoryEnc(m_doc, &text, &size, "UTF-8", 1);
    if (text == nullptr) {
        if (error != nullptr)
            *error = ENOMEM;
        return false;
    }
    // Whole or not at all: a full disk must not leave the earlier file cut or empty.
    const bool written =
        WriteFileWhole(path, QByteArray::fromRawData(reinterpret_cast<const char*>(text), size), error);
    // fromRawData() does not copy, so the text may be freed only after the write has finished.
    xmlFree(text);
    return written;
}

CGenericDS::Node CGenericDS::CreateDocument(const QString& rootName)
{
    // This comes before the name check, so an invalid name also costs the earlier document.
    Clear();
    const QByteArray name = rootName.toUtf8();
    if (!IsXmlName(name))
        return nullptr;
    xmlDoc* doc = xmlNewDoc(ToXml("1.0"));
    if (doc == nullptr)
        return nullptr;
    xmlNode* root = xmlNewDocNode(doc, nullptr, ToXml(name), nullptr);
    if (root == nullptr) {
        xmlFreeDoc(doc);
        return nullptr;
    }
    xmlDocSetRootElement(doc, root);
    m_doc = doc;
    return root;
}

CGenericDS::Node CGenericDS::GetRoot() const { return m_doc == nullptr ? nullptr : xmlDocGetRootElement(m_doc); }

int CGenericDS::GetChildCount(Node parent) const
{
    if (!IsElement(parent))
        return 0;
    int count = 0;
    for (xmlNode* child = parent->children; child != nullptr; child = child->next)
        if (IsElement(child))
            ++count;
    return count;
}

CGenericDS::Node CGenericDS::GetChild(Node parent, int index) const
{
    if (!IsElement(parent) || index < 0)
        return nullptr;
    for (xmlNode* child = parent->children; child != nullptr; child = child->next) {
        if (!IsElement(child))
            continue;
        // The index counts down over elements only. With index 1 and the children text, a, b, the
        // text is skipped, a lowers the index to 0 and b is returned. Each call starts at the
        // first child, so walking a long list by index gets slow.
        if (index-- == 0)
            return child;
    }
    return nullptr;
}

CGenericDS::Node CGenericDS::GetChild(Node parent, const QString& name) const
{
    if (!IsElement(parent))
        return nullptr;
    const QByteArray wanted = name.toUtf8();
    // The comparison is exact and case-sensitive. libxml2 keeps a declared namespace prefix apart
    // from the name, so it takes no part.
    for (xmlNode* child = parent->children; child != nullptr; child = child->next)
        if (IsElement(child) && xmlStrcmp(child->name, ToXml(wanted)) == 0)
            return child;
    return nullptr;
}

QString CGenericDS::GetName(Node node) const { return IsElement(node) ? FromXml(node->name) : QString(); }

bool CGenericDS::GetValue(Node node, QString& value) const
{
    if (!IsElement(node))
        return false;
    QByteArray text;
    bool found = false;
    // Joins the element's direct text and CDATA pieces and passes over child elements: for
    // <a>x<b>y</b>z</a> the value of a is "xz". When nothing is found, value keeps what the caller
    // had in it.
    for (xmlNode* child = node->children; child != nullptr; child = child->next) {
        if ((child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) && child->content != nullptr) {
            text += reinterpret_cast<const char*>(child->content);
            found = true;
        }
    }
    if (!found)
        return false;
    value = QString::fromUtf8(text);
    return true;
}

QString CGenericDS::GetValue(Node node) const
{
    // A missing text and an empty one look the same here; the form with the bool result tells them
    // apart.
    QString value;
    GetValue(node, value);
    return value;
}

bool CGenericDS::SetValue(Node node, const QString& value)
{
    if (!IsElement(node))
        return false;
    // Removes all children, elements included, so nodes below this one must not be used
    // afterwards. The text is not passed here because this call would read entity references in
    // it.
    xmlNodeSetContent(node, nullptr);
    const QByteArray utf8 = value.toUtf8();
    // A text node keeps the characters as they are; they are escaped on save.
    xmlNode* text = xmlNewDocTextLen(m_doc, ToXml(utf8), utf8.size());
    if (text == nullptr)
        return false;
    xmlAddChild(node, text);
    return true;
}

CGenericDS::Node CGenericDS::AddChild(Node parent, const QString& name)
{
    const QByteArray utf8 = name.toUtf8();
    if (!IsElement(parent) || !IsXmlName(utf8))
        return nullptr;
    // With no namespace given, libxml2 lets the child take over its parent's.
    return xmlNewChild(parent, nullptr, ToXml(utf8), nullptr);
}

bool CGenericDS::SetAttribute(Node node, const QString& name, const QString& value)
{
    const QByteArray attr = name.toUtf8();
    if (!IsElement(node) || !IsXmlName(attr))
        return false;
    // xmlSetProp takes the value as text and escapes it on save.
    return xmlSetProp(node, ToXml(attr), ToXml(value.toUtf8())) != nullptr;
}

bool CGenericDS::GetAttribute(Node node, const QString& name, QString& value) const
{
    if (!IsElement(node))
        return false;
    const QByteArray attr = name.toUtf8();
    // Finds only attributes without a namespace. The result is a copy owned by the caller, so it
    // is converted first and then freed.
    xmlChar* text = xmlGetNoNsProp(node, ToXml(attr));
    if (text == nullptr)
        return false;
    value = FromXml(text);
    xmlFree(text);
    return true;
}

QString CGenericDS::GetAttribute(Node node, const QString& name) const
{
    QString value;
    GetAttribute(node, name, value);
    return value;
}

} // namespace OrkaGUIToolkit
