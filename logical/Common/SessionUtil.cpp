#include "logical/Common/SessionUtil.h"

#include "Base/StringUtil.h"

namespace orka6300 {
namespace SessionUtil {

int GetMaxID(CBaseDBConn *conn, const std::string &table)
{
    Recordset rs;
    if (!conn->Execute("SELECT MAX(ID) FROM " + table + " ", rs) || rs.IsEOF())
        return -1;
    return rs.GetIntField(0);
}

std::string Bounded(const std::string &text, std::size_t maxChars)
{
    return Base::StringUtil::Utf8Truncate(text, maxChars);
}

} // namespace SessionUtil
} // namespace orka6300
