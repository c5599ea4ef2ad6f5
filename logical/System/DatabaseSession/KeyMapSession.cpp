/*
 * Reads and replaces the key codes of the joystick and the keyboard, kept in one table each as
 * rows of key index and key code. Two templates do the work for both map types; the session
 * functions supply the table name, which is joined into the SQL because a table name cannot be a
 * bound parameter.
 */
#include "logical/System/DatabaseSession/JoystickSession.h"
#include "logical/System/DatabaseSession/KeyboardSession.h"

#include "logical/Common/SessionUtil.h"

namespace orka6300 {

using namespace SessionUtil;

namespace {

template <class Map>
bool QueryMap(const std::string& table, Map& keyMap)
{
    keyMap = Map();
    Recordset rs;
    if (!GetSystemDBConn()->Execute("SELECT * FROM " + table, rs))
        return false;
    bool taken = false;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        const unsigned int index = static_cast<unsigned int>(rs.GetIntField(0));
        // The cast makes a negative index huge, so one comparison rejects both ends: -1 becomes
        // 4294967295 and its row is skipped. Of two rows with the same index, the one read later
        // wins.
        if (index < static_cast<unsigned int>(Map::kCount)) {
            keyMap.KeyCode[index] = rs.GetIntField(1);
            taken = true;
        }
    }
    return taken && !rs.Failed();
}

template <class Map>
StoreResult WriteMap(const std::string& table, const Map& keyMap)
{
    CBaseDBConn* conn = GetSystemDBConn();
    return InSavepoint(conn, "KeyMapSave", [&] {
        StoreResult ok = conn->Execute("DELETE FROM " + table);
        // The loop ends at the first refused insert, and returning that refusal makes the
        // savepoint bring the deleted rows back.
        for (int i = 0; ok && i < Map::kCount; ++i)
            ok = conn->Execute("INSERT INTO " + table + " VALUES(?, ?)", Params{i, keyMap.KeyCode[i]});
        return ok;
    });
}

} // namespace

namespace JoystickSession {

bool Query(JoystickKeyMap& keyMap) { return QueryMap("Joystick", keyMap); }
StoreResult ClearAndInsert(const JoystickKeyMap& keyMap) { return WriteMap("Joystick", keyMap); }
StoreResult Clear() { return GetSystemDBConn()->Write("DELETE FROM Joystick"); }
StoreResult BeginTransaction() { return GetSystemDBConn()->BeginTransaction(); }
StoreResult CommitTransaction() { return GetSystemDBConn()->CommitTransaction(); }

} // namespace JoystickSession

namespace KeyboardSession {

bool Query(KeyboardKeyMap& keyMap) { return QueryMap("Keyboard", keyMap); }
StoreResult ClearAndInsert(const KeyboardKeyMap& keyMap) { return WriteMap("Keyboard", keyMap); }
StoreResult Clear() { return GetSystemDBConn()->Write("DELETE FROM Keyboard"); }
StoreResult BeginTransaction() { return GetSystemDBConn()->BeginTransaction(); }
StoreResult CommitTransaction() { return GetSystemDBConn()->CommitTransaction(); }

} // namespace KeyboardSession
} // namespace orka6300
