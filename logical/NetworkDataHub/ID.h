#pragma once

// The system's int identifier type, as queued signals carry it (meta type "ID").
typedef int ID;

namespace orka6300 {
// Registers "ID" with Qt's meta-type system; safe to call more than once.
void RegisterIDMetaType();
} // namespace orka6300
