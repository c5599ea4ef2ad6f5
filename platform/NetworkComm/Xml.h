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

template <class T>
class XmlList
{
public:
    void Add(T item) { Own().push_back(std::move(item)); }
    void Reserve(std::size_t count) { Own().reserve(count); }
    const std::vector<T>& Items() const { return m_items ? *m_items : Empty(); }
    std::size_t Size() const { return m_items ? m_items->size() : 0; }
    void Clear() { m_items.reset(); }
    // Copies share their items until one of them changes: a large list kept
    // to be handed out again costs nothing to copy.
    bool SharesItemsWith(const XmlList& other) const { return m_items && m_items == other.m_items; }

private:
    std::vector<T>& Own()
    {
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
};

} // namespace networkcomm
