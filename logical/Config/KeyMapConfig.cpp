#include "logical/Config/KeyMapConfig.h"

#include "Base/Log.h"
#include "logical/System/DatabaseSession/JoystickSession.h"
#include "logical/System/DatabaseSession/KeyboardSession.h"

namespace orka6300 {

template <class Interface, class Traits>
bool CKeyMapConfig<Interface, Traits>::Save()
{
    const Map& defaults = DefaultMap();
    bool isDefault = true;
    for (int i = 0; i < kCount && isDefault; ++i)
        isDefault = m_map.KeyCode[i] == defaults.KeyCode[i];
    if (isDefault ? Traits::Clear() : Traits::ClearAndInsert(m_map))
        return true;
    ORKA_LOG_ERROR("jw", "Saving the %s key map failed.", Traits::Name());
    return false;
}

bool JoystickMapTraits::Query(Map& map) { return JoystickSession::Query(map); }
bool JoystickMapTraits::ClearAndInsert(const Map& map)
{
    return static_cast<bool>(JoystickSession::ClearAndInsert(map));
}
bool JoystickMapTraits::Clear() { return static_cast<bool>(JoystickSession::Clear()); }

bool KeyboardMapTraits::Query(Map& map) { return KeyboardSession::Query(map); }
bool KeyboardMapTraits::ClearAndInsert(const Map& map)
{
    return static_cast<bool>(KeyboardSession::ClearAndInsert(map));
}
bool KeyboardMapTraits::Clear() { return static_cast<bool>(KeyboardSession::Clear()); }

template class CKeyMapConfig<IJoystickConfig, JoystickMapTraits>;
template class CKeyMapConfig<IKeyboardConfig, KeyboardMapTraits>;

} // namespace orka6300
