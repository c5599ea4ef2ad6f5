#pragma once

// Versions of the earlier-version databases "NetSys.db" and "ResourceSys.db".
// A version is four 16-bit parts; it is stored in the file's one-row table
// DBVersion(Version TEXT) as the dotted text "a.b.c.d".

#include <cstdint>
#include <string>

namespace DatabaseUpdate {

class CDBVersion
{
public:
    CDBVersion() : m_parts{0, 0, 0, 0} {}
    CDBVersion(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) : m_parts{a, b, c, d} {}
    // From "a.b.c.d"; a text that is not four numbers up to 65535 gives 0.0.0.0
    // and IsValid() false.
    explicit CDBVersion(const std::string& dotted);

    bool IsValid() const { return m_valid; }
    std::uint16_t Part(int i) const { return m_parts[i]; }
    std::string ToString() const;

    // Part by part from the first; the first part that differs decides.
    int Compare(const CDBVersion& other) const;

private:
    std::uint16_t m_parts[4];
    bool m_valid = true;
};

class CNetSysDBVersion : public CDBVersion
{
public:
    using CDBVersion::CDBVersion;
};

class CResourceSysDBVersion : public CDBVersion
{
public:
    using CDBVersion::CDBVersion;
};

bool IsNetSysVersionLess(const CNetSysDBVersion& a, const CNetSysDBVersion& b);
bool IsNetSysVersionLessOrEqual(const CNetSysDBVersion& a, const CNetSysDBVersion& b);
bool IsNetSysVersionGreaterOrEqual(const CNetSysDBVersion& a, const CNetSysDBVersion& b);
bool IsNetSysVersionGreater(const CNetSysDBVersion& a, const CNetSysDBVersion& b);
bool IsNetSysVersionEqual(const CNetSysDBVersion& a, const CNetSysDBVersion& b);
bool IsResourceSysVersionLess(const CResourceSysDBVersion& a, const CResourceSysDBVersion& b);

// Reads the version stored in a database file (UTF-8 path). False, with the
// reason in GetLastErrorMsg, when the file is no database of that kind.
class CNetSysDBParser
{
public:
    bool GetVersion(const std::string& path, CNetSysDBVersion& version);
    std::string GetLastErrorMsg() const { return m_error; }

private:
    std::string m_error;
};

class CResourceSysParser
{
public:
    bool GetVersion(const std::string& path, CResourceSysDBVersion& version);
    std::string GetLastErrorMsg() const { return m_error; }

private:
    std::string m_error;
};

} // namespace DatabaseUpdate
