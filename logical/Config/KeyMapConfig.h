#pragma once

// The USB joystick and PC keyboard key maps: key code per control function.
// The first functions of each map are fixed and cannot be rebound.

#include <vector>

#include "logical/Common/StoreResult.h"
#include "logical/Common/SystemDBStruct.h"

namespace orka6300 {

class IJoystickConfig
{
public:
    virtual ~IJoystickConfig() = default;
    // The function numbers in order.
    virtual bool GetKeyMap(std::vector<int>& functions) const = 0;
    // The key bound to the function; 0 for an unknown function.
    virtual int GetKey(int function) const = 0;
    // The lowest function bound to the key; -1 for key 0 or an unbound key.
    virtual int GetFunctionByKey(int key) const = 0;

    // The same look-up under the name the options page uses.
    int GetKeyByFunction(int key) const { return GetFunctionByKey(key); }
};

class IKeyboardConfig
{
public:
    virtual ~IKeyboardConfig() = default;
    virtual bool GetKeyMap(std::vector<int>& functions) const = 0;
    virtual int GetKey(int function) const = 0;
    virtual int GetFunctionByKey(int key) const = 0;

    int GetKeyByFunction(int key) const { return GetFunctionByKey(key); }
};

// The shared behaviour of both maps. Traits give the map type, the number of
// fixed functions and the table session.
template <class Interface, class Traits>
class CKeyMapConfig : public Interface
{
public:
    typedef typename Traits::Map Map;
    static constexpr int kCount = Map::kCount;
    static constexpr int kFixedCount = Traits::kFixedCount;

    CKeyMapConfig() = default;
    CKeyMapConfig(const CKeyMapConfig&) = delete;
    CKeyMapConfig& operator=(const CKeyMapConfig&) = delete;

    // The built-in map, made once.
    static const Map& DefaultMap()
    {
        static const Map defaults;
        return defaults;
    }

    bool GetKeyMap(std::vector<int>& functions) const override
    {
        functions.assign(m_map.FunctionIndex, m_map.FunctionIndex + kCount);
        return true;
    }

    int GetKey(int function) const override { return function >= 0 && function < kCount ? m_map.KeyCode[function] : 0; }

    int GetFunctionByKey(int key) const override
    {
        if (key == 0)
            return -1;
        for (int i = 0; i < kCount; ++i)
            if (m_map.KeyCode[i] == key)
                return i;
        return -1;
    }

    // Binds the key (0 unbinds) in memory; false for a fixed or unknown function.
    bool SetKey(int function, int key)
    {
        if (function < kFixedCount || function >= kCount)
            return false;
        m_map.KeyCode[function] = key;
        return true;
    }

    // True when the table held at least one row; else the default map is in
    // place. Takes what the store holds after a write around a Save that the
    // store refused.
    bool Load()
    {
        const bool found = Traits::Query(m_map);
        if (!found)
            m_map = DefaultMap();
        m_saved = m_map;
        return found;
    }

    // A map equal to the default empties the table, so an older map cannot
    // come back; any other map replaces the rows. Refused, with the write's
    // own error: the map goes back to the saved one.
    StoreResult Save();

    // Refused, the stored map stays.
    StoreResult RestoreDefault()
    {
        StoreResult cleared = Traits::Clear();
        if (cleared)
            m_map = m_saved = DefaultMap();
        return cleared;
    }
    // The default map as the edit, not stored (see Load).
    void EditDefaults() { m_map = DefaultMap(); }

    void UnLoad() {}

private:
    Map m_map;
    Map m_saved; // what the store holds
};

struct JoystickMapTraits
{
    typedef JoystickKeyMap Map;
    static constexpr int kFixedCount = 8;
    static bool Query(Map& map);
    static StoreResult ClearAndInsert(const Map& map);
    static StoreResult Clear();
    static const char* Name() { return "joystick"; }
};

struct KeyboardMapTraits
{
    typedef KeyboardKeyMap Map;
    static constexpr int kFixedCount = 4;
    static bool Query(Map& map);
    static StoreResult ClearAndInsert(const Map& map);
    static StoreResult Clear();
    static const char* Name() { return "keyboard"; }
};

class CJoystickConfig : public CKeyMapConfig<IJoystickConfig, JoystickMapTraits>
{};

class CKeyboardConfig : public CKeyMapConfig<IKeyboardConfig, KeyboardMapTraits>
{};

extern template class CKeyMapConfig<IJoystickConfig, JoystickMapTraits>;
extern template class CKeyMapConfig<IKeyboardConfig, KeyboardMapTraits>;

} // namespace orka6300
