/*
 * Saves a key map and ties each map type to its table session. Save is written once for both maps
 * and reaches the right table through Traits. When it returns, m_map and m_saved are equal
 * whichever way the store answered.
 */
#include "logical/Config/KeyMapConfig.h"

#include "Base/Log.h"
#include "logical/System/DatabaseSession/JoystickSession.h"
#include "logical/System/DatabaseSession/KeyboardSession.h"

namespace orka6300 {

template <class Interface, class Traits>
StoreResult CKeyMapConfig<Interface, Traits>::Save()
{
    const Map& defaults = DefaultMap();
    bool isDefault = true;
    // Stops at the first differing key: joystick function 8 moved from 101 to 112 ends the loop
    // after i = 8, and the rows are replaced.
    for (int i = 0; i < kCount && isDefault; ++i)
        isDefault = m_map.KeyCode[i] == defaults.KeyCode[i];
    const StoreResult stored = isDefault ? Traits::Clear() : Traits::ClearAndInsert(m_map);
    if (stored) {
        m_saved = m_map;
        return stored;
    }
    ORKA_LOG_ERROR("jw", "Saving the %s key map failed.", Traits::Name());
    m_map = m_saved;
    return stored;
}

bool JoystickMapTraits::Query(Map& map) { return JoystickSession::Query(map); }
StoreResult JoystickMapTraits::ClearAndInsert(const Map& map) { return JoystickSession::ClearAndInsert(map); }
StoreResult JoystickMapTraits::Clear() { return JoystickSession::Clear(); }

bool KeyboardMapTraits::Query(Map& map) { return KeyboardSession::Query(map); }
StoreResult KeyboardMapTraits::ClearAndInsert(const Map& map) { return KeyboardSession::ClearAndInsert(map); }
StoreResult KeyboardMapTraits::Clear() { return KeyboardSession::Clear(); }

// The body of Save is visible only here and the header declares both instances extern, so a
// further map type needs its own line to link.
template class CKeyMapConfig<IJoystickConfig, JoystickMapTraits>;
template class CKeyMapConfig<IKeyboardConfig, KeyboardMapTraits>;

} // namespace orka6300
