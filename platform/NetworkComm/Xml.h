#pragma once

// The element types the protocol's XML objects are made of, and a list of
// objects of one kind.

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
    void Add(T item) { m_items.push_back(std::move(item)); }
    void Reserve(std::size_t count) { m_items.reserve(count); }
    const std::vector<T>& Items() const { return m_items; }
    std::size_t Size() const { return m_items.size(); }
    void Clear() { m_items.clear(); }

private:
    std::vector<T> m_items;
};

} // namespace networkcomm
