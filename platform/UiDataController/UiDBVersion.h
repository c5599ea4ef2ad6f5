#pragma once

// The version type of the client's files ("Setup.xml" and the databases):
// the dotted four-part version of the database layer, with operators.

#include <string>

#include "DatabaseUpdate/DBVersion.h"

namespace UiDataController {

class CDBVersion : public DatabaseUpdate::CDBVersion
{
public:
    using DatabaseUpdate::CDBVersion::CDBVersion;

    bool operator<(const CDBVersion& other) const { return Compare(other) < 0; }
    bool operator>(const CDBVersion& other) const { return Compare(other) > 0; }
    bool operator==(const CDBVersion& other) const { return Compare(other) == 0; }
    bool operator!=(const CDBVersion& other) const { return Compare(other) != 0; }
    bool operator<=(const CDBVersion& other) const { return Compare(other) <= 0; }
    bool operator>=(const CDBVersion& other) const { return Compare(other) >= 0; }
};

} // namespace UiDataController
