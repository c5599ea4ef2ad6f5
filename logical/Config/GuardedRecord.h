#pragma once

// A settings record behind its own lock: any thread reads and writes one
// field at a time by member pointer, or the whole record at once.

#include <cstddef>
#include <mutex>
#include <string>

#include "logical/Config/ConfigLimits.h"

namespace orka6300 {

template <class Record>
class CGuardedRecord
{
public:
    explicit CGuardedRecord(const Record& record = Record()) : m_record(record) {}

    template <class T>
    T Read(T Record::*field) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_record.*field;
    }
    template <class T>
    bool Write(T Record::*field, const T& value)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_record.*field = value;
        return true;
    }
    // A text over its limit is refused (false, field unchanged).
    bool WriteText(std::string Record::*field, const std::string& value, std::size_t maxChars)
    {
        return FitsChars(value, maxChars) && Write(field, value);
    }

    Record Get() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_record;
    }
    void Set(const Record& record)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_record = record;
    }

private:
    mutable std::mutex m_mutex;
    Record m_record;
};

} // namespace orka6300
