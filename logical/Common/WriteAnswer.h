#pragma once

#include <string>
#include <utility>

#include "logical/Common/StoreResult.h"

namespace orka6300 {

// The answer of a manager's write: turned down by the manager itself with
// its own code (kind 0 of Base::Error: a name in use, a limit reached), by
// the device with the SDK's code (kind 1), or the store's answer. No caller may drop it; `if (!answer)` asks whether the
// write was not made.
class [[nodiscard]] WriteAnswer
{
public:
    // Made.
    WriteAnswer() = default;
    // The store's answer, taken or refused. `store` is the store that gave
    // it: a store of the program folder by its name, or a store kept in a
    // file of its own (a plug-in's) by its path.
    WriteAnswer(StoreResult stored, std::string store = "Entity")
        : m_stored(std::move(stored)), m_store(std::move(store))
    {}
    static WriteAnswer Code(int code)
    {
        WriteAnswer answer;
        answer.m_code = code;
        return answer;
    }
    // The device refused the change with the SDK's error code.
    static WriteAnswer DeviceCode(int code)
    {
        WriteAnswer answer = Code(code);
        answer.m_kind = 1;
        return answer;
    }

    explicit operator bool() const { return m_code == 0 && static_cast<bool>(m_stored); }
    // The manager's or the device's code (0: none, the store answered), of
    // the Base::Error kind Kind().
    int Code() const { return m_code; }
    int Kind() const { return m_kind; }
    const StoreResult& Stored() const { return m_stored; }
    const std::string& Store() const { return m_store; }

private:
    int m_kind = 0;
    int m_code = 0;
    StoreResult m_stored;
    std::string m_store = "Entity";
};

} // namespace orka6300
