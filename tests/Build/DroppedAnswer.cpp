// A caller of a store write: with DROP_ANSWER it drops the answer, which must
// not compile; without, it uses it, which must.
#include "logical/Entity/DatabaseSession/SMSSession.h"

bool RemoveServer(int id)
{
#ifdef DROP_ANSWER
    orka6300::SMSSession::Delete(id);
    return true;
#else
    return static_cast<bool>(orka6300::SMSSession::Delete(id));
#endif
}
