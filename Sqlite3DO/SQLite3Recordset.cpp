/*
 * Steps through the rows of one prepared query and converts their columns to C++ values. Attach
 * takes over the statement and steps to the first row; MoveNext and Requery step further through
 * the same Step, which sets the end flag and the step code that Failed reads. The getters check
 * the index before they touch SQLite, and the overloads by name first turn the name into an index.
 * Date texts are read as local time, with the zone offset of the last hour kept between rows.
 */
#include "Sqlite3DO/SQLite3Recordset.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <stdexcept>

#include <sqlite3.h>

namespace Sqlite3DO {

namespace {

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day)
{
    // Years are counted from March, which puts the leap day at the end of the year. For 1970-01-01
    // this gives year 1969, era 4, year of era 369, day of year 306 and day of era 135080; 4 *
    // 146097 + 135080 - 719468 is 0.
    year -= month <= 2;
    // Division truncates towards zero, so negative years are shifted first: year -1 belongs to era
    // -1, not 0.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// Rounds down for a positive divisor, also before 1970: -1 second by 3600 is hour -1, where plain
// division gives 0.
int64_t FloorDiv(int64_t value, int64_t by) { return value / by - (value % by < 0); }

// The seconds since the epoch of a local wall-clock hour (`start`, minutes
// and seconds 0, given as seconds as if it were UTC as well), as mktime
// gives them; -1 when mktime fails. Where the zone keeps one offset for a
// day either side, the offset comes from localtime_r: mktime looks at the
// zone file again on every call (a file system call each, a fifth of
// reading a log page's rows).
std::time_t HourStart(std::tm start, int64_t wall)
{
    const auto offsetAt = [](int64_t t, long& offset) {
        const std::time_t at = static_cast<std::time_t>(t);
        std::tm local;
        if (localtime_r(&at, &local) == nullptr)
            return false;
        offset = local.tm_gmtoff;
        return true;
    };
    long before = 0, after = 0, at = 0;
    // Equal offsets a day before and after could still hide two changes in between, so the offset
    // at the resulting instant must agree as well. With 7200 at all three, wall 36000 gives 28800.
    // Near a change of offset mktime decides.
    if (offsetAt(wall - 86400, before) && offsetAt(wall + 86400, after) && before == after &&
        offsetAt(wall - before, at) && at == before)
        return static_cast<std::time_t>(wall - before);
    return std::mktime(&start);
}

// "YYYY-MM-DD hh:mm:ss" with digits only, read without sscanf (whose cost
// was a third of reading a log page's rows); false for any other text.
bool ReadPlainDateTime(const unsigned char* text, std::tm& tm)
{
    // The fields are written only after the whole shape has matched, so a refused text leaves tm
    // untouched for the sscanf fallback. Year and month are stored as written; the caller shifts
    // them to the tm conventions.
    static const char kShape[] = "dddd-dd-dd dd:dd:dd";
    for (int i = 0; i < 19; ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (kShape[i] == 'd' ? !digit : text[i] != static_cast<unsigned char>(kShape[i]))
            return false;
    }
    const auto number = [text](int from, int digits) {
        int value = 0;
        for (int i = from; i < from + digits; ++i)
            value = value * 10 + (text[i] - '0');
        return value;
    };
    tm.tm_year = number(0, 4);
    tm.tm_mon = number(5, 2);
    tm.tm_mday = number(8, 2);
    tm.tm_hour = number(11, 2);
    tm.tm_min = number(14, 2);
    tm.tm_sec = number(17, 2);
    return true;
}

} // namespace

// INT64_MIN is an hour no date reaches, so the first date read always looks up its offset.
CSQLite3Recordset::CSQLite3Recordset()
    : m_db(nullptr), m_stmt(nullptr), m_columnCount(0), m_eof(true), m_stepCode(SQLITE_DONE), m_zoneHour(INT64_MIN),
      m_zoneOffset(0)
{}

CSQLite3Recordset::~CSQLite3Recordset() { Finalize(); }

void CSQLite3Recordset::Attach(sqlite3* db, sqlite3_stmt* stmt)
{
    // A null statement leaves the record set as it was, rows and step code included.
    if (!db || !stmt)
        return;
    Finalize();
    m_db = db;
    m_stmt = stmt;
    m_columnCount = sqlite3_column_count(stmt);
    m_stepCode = SQLITE_DONE;
    // The first step happens here, so a step error handler must be set before the query to hear of
    // its failure.
    Step();
}

void CSQLite3Recordset::Step()
{
    m_stepCode = sqlite3_step(m_stmt);
    m_eof = m_stepCode != SQLITE_ROW;
    if (Failed() && m_onStepError)
        m_onStepError(m_stepCode, sqlite3_errmsg(m_db));
}

bool CSQLite3Recordset::Failed() const { return m_stepCode != SQLITE_ROW && m_stepCode != SQLITE_DONE; }

// The step code is kept, so Failed() still tells how the rows ended after the statement is gone.
void CSQLite3Recordset::Finalize()
{
    if (!IsValid())
        return;
    sqlite3_finalize(m_stmt);
    m_db = nullptr;
    m_stmt = nullptr;
    m_columnCount = 0;
    m_eof = true;
}

bool CSQLite3Recordset::MoveNext()
{
    // An error while stepping (damaged page, I/O) ends the rows for good.
    if (!IsValid() || Failed())
        return false;
    // Callers stop once IsEOF() is true: SQLite starts a finished statement again when it is
    // stepped once more.
    Step();
    return !m_eof;
}

bool CSQLite3Recordset::Requery()
{
    if (!IsValid())
        return false;
    // A reset keeps the bound values, so the same query runs again with the same parameters, also
    // after a failed step.
    sqlite3_reset(m_stmt);
    Step();
    return !m_eof;
}

// Without a statement the column count is 0, so every index throws and no getter reaches SQLite
// with a null statement.
void CSQLite3Recordset::CheckIndex(int index) const
{
    if (index < 0 || index >= m_columnCount)
        throw std::out_of_range("CSQLite3Recordset, iIndex out of range");
}

bool CSQLite3Recordset::GetColumnNames(std::vector<std::string>& names) const
{
    if (!IsValid())
        return false;
    names.resize(m_columnCount);
    for (int i = 0; i < m_columnCount; ++i)
        names[i] = sqlite3_column_name(m_stmt, i);
    return true;
}

std::string CSQLite3Recordset::GetColumnName(int index) const
{
    CheckIndex(index);
    const char* name = sqlite3_column_name(m_stmt, index);
    return name ? name : std::string();
}

int CSQLite3Recordset::GetColumnIndex(const std::string& name) const
{
    if (!IsValid() || name.empty())
        return -1;
    // The comparison is case-sensitive and the first match wins: of two columns both named "id",
    // the left one is found.
    for (int i = 0; i < m_columnCount; ++i) {
        const char* columnName = sqlite3_column_name(m_stmt, i);
        if (columnName && name == columnName)
            return i;
    }
    return -1;
}

int CSQLite3Recordset::IndexOrThrow(const std::string& name) const
{
    const int index = GetColumnIndex(name);
    if (index < 0)
        throw std::invalid_argument("Invalid filed name");
    return index;
}

int CSQLite3Recordset::GetColumnType(int index) const
{
    CheckIndex(index);
    // Ask for the type before reading the value: once a getter has made SQLite convert it, the
    // reported type is undefined.
    return sqlite3_column_type(m_stmt, index);
}

std::string CSQLite3Recordset::GetStringField(int index) const
{
    CheckIndex(index);
    const unsigned char* text = sqlite3_column_text(m_stmt, index);
    if (!text)
        return std::string();
    // The byte count is asked for after the text, since it then describes the converted text; it
    // also keeps embedded zero bytes. NULL reads as an empty string.
    return std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(m_stmt, index));
}

int CSQLite3Recordset::GetIntField(int index) const
{
    CheckIndex(index);
    // SQLite hands back the low 32 bits of a larger value, so 4294967297 reads as 1; GetInt64Field
    // keeps it whole.
    return sqlite3_column_int(m_stmt, index);
}

int64_t CSQLite3Recordset::GetInt64Field(int index) const
{
    CheckIndex(index);
    return sqlite3_column_int64(m_stmt, index);
}

double CSQLite3Recordset::GetDoubleField(int index) const
{
    CheckIndex(index);
    return sqlite3_column_double(m_stmt, index);
}

int64_t CSQLite3Recordset::GetDateTimeField(int index) const
{
    CheckIndex(index);
    const unsigned char* text = sqlite3_column_text(m_stmt, index);
    if (!text || sqlite3_column_bytes(m_stmt, index) != 19)
        return 0;
    std::tm tm;
    std::memset(&tm, 0, sizeof tm);
    // The fallback accepts other texts of 19 bytes, such as "2024-1-5 7:03:09.12". One number read
    // is enough; fields not reached stay 0.
    if (!ReadPlainDateTime(text, tm) &&
        std::sscanf(reinterpret_cast<const char*>(text), "%d-%d-%d %d:%d:%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                    &tm.tm_hour, &tm.tm_min, &tm.tm_sec) < 1)
        return -1;
    // Day 31 passes for every month: DaysFromCivil counts 2023-02-31 on to 3 March.
    const bool plain = tm.tm_mon >= 1 && tm.tm_mon <= 12 && tm.tm_mday >= 1 && tm.tm_mday <= 31 && tm.tm_hour >= 0 &&
                       tm.tm_hour <= 23 && tm.tm_min >= 0 && tm.tm_min <= 59 && tm.tm_sec >= 0 && tm.tm_sec <= 59;
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    tm.tm_isdst = -1;
    if (!plain)
        return static_cast<int64_t>(std::mktime(&tm)); // the C library's normalisation
    // The wall-clock reading as seconds, less the zone's offset for its hour.
    const int64_t local = DaysFromCivil(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) * 86400 + tm.tm_hour * 3600 +
                          tm.tm_min * 60 + tm.tm_sec;
    // At one hour ahead of UTC, "1970-01-02 10:20:30" gives local 123630 and hour 34. That hour
    // starts at 118800, so the offset is 122400 - 118800 = 3600 and the result 120030.
    const int64_t hour = FloorDiv(local, 3600);
    if (hour != m_zoneHour) {
        std::tm start = tm;
        start.tm_min = 0;
        start.tm_sec = 0;
        start.tm_isdst = -1;
        const std::time_t at = HourStart(start, hour * 3600);
        // Returns before the cache is written, so the stored hour and offset always belong
        // together.
        if (at == static_cast<std::time_t>(-1))
            return -1;
        m_zoneHour = hour;
        m_zoneOffset = hour * 3600 - static_cast<int64_t>(at);
    }
    return local - m_zoneOffset;
}

int64_t CSQLite3Recordset::GetTimeField(int index) const
{
    CheckIndex(index);
    const unsigned char* text = sqlite3_column_text(m_stmt, index);
    if (!text || sqlite3_column_bytes(m_stmt, index) != 8)
        return 0;
    std::tm tm;
    std::memset(&tm, 0, sizeof tm);
    if (std::sscanf(reinterpret_cast<const char*>(text), "%02d:%02d:%02d", &tm.tm_hour, &tm.tm_min, &tm.tm_sec) < 1)
        return -1;
    tm.tm_year = 70;
    tm.tm_mon = 0;
    // Three days past the epoch, the result stays positive whatever the zone's offset, clear of
    // the -1 for failure: "01:02:03" in UTC gives 262923.
    tm.tm_mday = 4;
    tm.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&tm));
}

// The overloads by name search the columns on every call and throw std::invalid_argument for an
// unknown name; in a long loop, fetch the index once with GetColumnIndex.
std::string CSQLite3Recordset::GetStringField(const std::string& name) const
{
    return GetStringField(IndexOrThrow(name));
}
int CSQLite3Recordset::GetIntField(const std::string& name) const { return GetIntField(IndexOrThrow(name)); }
int64_t CSQLite3Recordset::GetInt64Field(const std::string& name) const { return GetInt64Field(IndexOrThrow(name)); }
double CSQLite3Recordset::GetDoubleField(const std::string& name) const { return GetDoubleField(IndexOrThrow(name)); }
int64_t CSQLite3Recordset::GetDateTimeField(const std::string& name) const
{
    return GetDateTimeField(IndexOrThrow(name));
}
int64_t CSQLite3Recordset::GetTimeField(const std::string& name) const { return GetTimeField(IndexOrThrow(name)); }

} // namespace Sqlite3DO
