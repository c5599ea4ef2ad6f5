#pragma once

// CGenericDS: a small XML data store. One document is loaded from a file,
// walked by element, read and changed, and saved back.
//
// Nodes are handles into the loaded document; they stay valid until the next
// LoadXML, Clear or the store's destruction. Only element nodes are handed
// out: text, comments and processing instructions are not children here.
// A null node is accepted everywhere and yields the empty answer.

#include <QString>

struct _xmlDoc;
struct _xmlNode;

namespace OrkaGUIToolkit {

class CGenericDS
{
public:
    typedef _xmlNode* Node;

    CGenericDS();
    ~CGenericDS();
    CGenericDS(const CGenericDS&) = delete;
    CGenericDS& operator=(const CGenericDS&) = delete;

    // Replaces the document by the file's; false (and an empty store) when
    // the file cannot be read or is not well-formed XML. No DTD, external
    // entity or network access is ever made.
    bool LoadXML(const QString& path);
    // Replaces the document by a new one holding only a root element of that
    // name; the root, or null when the name is no valid element name.
    Node CreateDocument(const QString& rootName);
    // Writes the document (UTF-8, indented) whole or not at all (the file
    // keeps its mode); false without a document or when the file cannot be
    // written, and then the earlier file stays as it was; error (may be
    // null) gets the errno of the failure.
    bool SaveXML(const QString& path, int* error = nullptr) const;
    void Clear();
    bool IsLoaded() const { return m_doc != nullptr; }

    // The root element, or null.
    Node GetRoot() const;
    // Number of element children.
    int GetChildCount(Node parent) const;
    // The index-th element child (from 0), or null.
    Node GetChild(Node parent, int index) const;
    // The first element child with exactly that name, or null.
    Node GetChild(Node parent, const QString& name) const;

    QString GetName(Node node) const;
    // The element's own text; false when it holds none (empty element).
    bool GetValue(Node node, QString& value) const;
    QString GetValue(Node node) const;
    // Replaces the element's content by the text (escaped when saved).
    bool SetValue(Node node, const QString& value);
    // Appends a new element child; the child, or null when the parent is
    // null or the name is no valid element name.
    Node AddChild(Node parent, const QString& name);

    // The attribute's text; false when the element has no such attribute.
    bool GetAttribute(Node node, const QString& name, QString& value) const;
    QString GetAttribute(Node node, const QString& name) const;
    // Sets (adds or replaces) the attribute; the value is escaped when saved.
    bool SetAttribute(Node node, const QString& name, const QString& value);

private:
    _xmlDoc* m_doc;
};

} // namespace OrkaGUIToolkit
