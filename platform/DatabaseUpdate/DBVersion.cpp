/*
 * Turns dotted version texts into four 16-bit numbers, orders them, and reads the version a
 * database file carries. Both parsers go through ReadVersion, which opens the file read-only and
 * hands the stored text to the parsing constructor; the comparison functions rest on the sign of
 * Compare.
 */
#include "DatabaseUpdate/DBVersion.h"

#include <cstdlib>

#include "DatabaseUpdate/SqliteFile.h"

namespace DatabaseUpdate {

CDBVersion::CDBVersion(const std::string& dotted) : m_parts{0, 0, 0, 0}
{
    std::uint16_t parts[4] = {0, 0, 0, 0};
    std::size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        std::size_t end = pos;
        while (end < dotted.size() && dotted[end] >= '0' && dotted[end] <= '9')
            ++end;
        const bool last = i == 3;
        if (end == pos || end - pos > 5 ||
            (last ? end != dotted.size() : (end >= dotted.size() || dotted[end] != '.'))) {
            m_valid = false;
            return;
        }
        const unsigned long value = std::strtoul(dotted.substr(pos, end - pos).c_str(), nullptr, 10);
        if (value > 65535) {
            m_valid = false;
            return;
        }
        parts[i] = static_cast<std::uint16_t>(value);
        pos = end + 1;
    }
    for (int i = 0; i < 4; ++i)
        m_parts[i] = parts[i];
}

std::string CDBVersion::ToString() const
{
    return std::to_string(m_parts[0]) + "." + std::to_string(m_parts[1]) + "." + std::to_string(m_parts[2]) + "." +
           std::to_string(m_parts[3]);
}

int CDBVersion::Compare(const CDBVersion& other) const
{
    for (int i = 0; i < 4; ++i) {
        if (m_parts[i] != other.m_parts[i])
            return m_parts[i] < other.m_parts[i] ? -1 : 1;
    }
    return 0;
}

bool IsNetSysVersionLess(const CNetSysDBVersion& a, const CNetSysDBVersion& b) { return a.Compare(b) < 0; }
bool IsNetSysVersionLessOrEqual(const CNetSysDBVersion& a, const CNetSysDBVersion& b) { return a.Compare(b) <= 0; }
bool IsNetSysVersionGreaterOrEqual(const CNetSysDBVersion& a, const CNetSysDBVersion& b) { return a.Compare(b) >= 0; }
bool IsNetSysVersionGreater(const CNetSysDBVersion& a, const CNetSysDBVersion& b) { return a.Compare(b) > 0; }
bool IsNetSysVersionEqual(const CNetSysDBVersion& a, const CNetSysDBVersion& b) { return a.Compare(b) == 0; }
bool IsResourceSysVersionLess(const CResourceSysDBVersion& a, const CResourceSysDBVersion& b)
{
    return a.Compare(b) < 0;
}

namespace {

bool ReadVersion(const std::string& path, CDBVersion& version, std::string& error)
{
    details::CSqliteFile db;
    std::string text;
    bool found = false;
    if (!db.Open(path, true) || !db.QueryText("SELECT Version FROM DBVersion LIMIT 1", std::string(), text, found)) {
        error = db.Error();
        return false;
    }
    // Parsed into a local, so the caller's version keeps its value on failure.
    CDBVersion read(text);
    if (!found || !read.IsValid()) {
        error = "no valid version in " + path;
        return false;
    }
    version = read;
    return true;
}

} // namespace

bool CNetSysDBParser::GetVersion(const std::string& path, CNetSysDBVersion& version)
{
    return ReadVersion(path, version, m_error);
}

bool CResourceSysParser::GetVersion(const std::string& path, CResourceSysDBVersion& version)
{
    return ReadVersion(path, version, m_error);
}

} // namespace DatabaseUpdate
