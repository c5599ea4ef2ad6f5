#pragma once

// The element types the protocol's XML objects are made of, and a list of
// objects of one kind.

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace networkcomm {

class XmlStringElement
{
public:
    const std::string& Data() const { return m_data; }
    void SetData(std::string data) { m_data = std::move(data); }

private:
    std::string m_data;
};

class XmlIntegerElement
{
public:
    // Wide enough to carry any number a peer sends; the handlers range-check it.
    long long Data() const { return m_data; }
    void SetData(long long data) { m_data = data; }

private:
    long long m_data = 0;
};

// A document written once and handed out as it is to every reader, with the
// entity tag that names this version of it.
struct XmlDocument
{
    std::string body;
    std::string tag;
};

template <class T>
class XmlList
{
public:
    void Add(T item) { Own().push_back(std::move(item)); }
    void Reserve(std::size_t count) { Own().reserve(count); }
    const std::vector<T>& Items() const { return m_items ? *m_items : Empty(); }
    std::size_t Size() const { return m_items ? m_items->size() : 0; }
    void Clear()
    {
        m_items.reset();
        m_document.reset();
    }
    // Copies share their items (and document) until one of them changes: a
    // large list kept to be handed out again costs nothing to copy.
    // The list's document, written once; null when none was attached or the
    // list changed since.
    const std::shared_ptr<const XmlDocument>& Document() const { return m_document; }
    void SetDocument(std::shared_ptr<const XmlDocument> document) { m_document = std::move(document); }

private:
    std::vector<T>& Own()
    {
        m_document.reset();
        if (!m_items)
            m_items = std::make_shared<std::vector<T>>();
        else if (m_items.use_count() > 1)
            m_items = std::make_shared<std::vector<T>>(*m_items);
        return *m_items;
    }
    static const std::vector<T>& Empty()
    {
        static const std::vector<T> empty;
        return empty;
    }

    std::shared_ptr<std::vector<T>> m_items;
    std::shared_ptr<const XmlDocument> m_document;
};

} // namespace networkcomm
