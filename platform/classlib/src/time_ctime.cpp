/*
 * Holds a moment as seconds since 1970 in m_time and converts it to and from calendar fields,
 * SYSTEMTIME, FILETIME and text. A negative m_time marks an invalid time, which the constructors
 * set for input they cannot represent. The field getters, GetAsSystemTime and Format go through
 * GetLocalTm and give local time, while FILETIME and FormatGmt work in UTC. For an invalid time
 * the getters return 0, the conversions FALSE and the formatters an empty string.
 */
#include "cl_time.h"

#include <cstring>
#include <string>

namespace {

// 100-ns intervals between 1601-01-01 and 1970-01-01.
const ULONGLONG kEpochDiff = 116444736000000000ULL;
const ULONGLONG kTicksPerSecond = 10000000ULL;

} // namespace

CTime::CTime(int year, int month, int day, int hour, int min, int sec, int dst)
{
    struct tm t = {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = min;
    t.tm_sec = sec;
    t.tm_isdst = dst;
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
        min < 0 || min > 59 || sec < 0 || sec > 59) {
        m_time = -1;
        return;
    }
    // Reads the fields as local time and returns -1 for moments before 1970. A day past the end of
    // its month passes the check above and rolls over: February 30, 2023 becomes March 2.
    m_time = _mktime64(&t);
}

CTime::CTime(const SYSTEMTIME& st, int dst)
    : CTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, dst)
{
}

CTime::CTime(const FILETIME& ft, int)
{
    ULONGLONG ticks = (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    // A zero FILETIME becomes time 0 rather than invalid, although IsValidFILETIME rejects it.
    // Otherwise fractions of a second are dropped: 25000000 ticks past the epoch give 2.
    if (ticks == 0)
        m_time = 0;
    else if (ticks < kEpochDiff)
        m_time = -1;
    else
        m_time = static_cast<__time64_t>((ticks - kEpochDiff) / kTicksPerSecond);
}

CTime CTime::GetCurrentTime()
{
    return CTime(_time64(nullptr));
}

BOOL CTime::IsValidFILETIME(const FILETIME& ft)
{
    ULONGLONG ticks = (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    return ticks >= kEpochDiff;
}

// Fills the caller's struct and returns it, or null on failure, so callers must test the result
// before reading any field.
struct tm* CTime::GetLocalTm(struct tm* out) const
{
    if (!out || m_time < 0 || _localtime64_s(out, &m_time) != 0)
        return nullptr;
    return out;
}

struct tm* CTime::GetGmtTm(struct tm* out) const
{
    if (!out || m_time < 0 || _gmtime64_s(out, &m_time) != 0)
        return nullptr;
    return out;
}

int CTime::GetYear() const
{
    struct tm t;
    return GetLocalTm(&t) ? t.tm_year + 1900 : 0;
}
int CTime::GetMonth() const
{
    struct tm t;
    return GetLocalTm(&t) ? t.tm_mon + 1 : 0;
}
int CTime::GetDay() const
{
    struct tm t;
    return GetLocalTm(&t) ? t.tm_mday : 0;
}
int CTime::GetHour() const
{
    // A result of 0 can mean midnight as well as an invalid time; the same ambiguity holds for
    // minutes and seconds.
    struct tm t;
    return GetLocalTm(&t) ? t.tm_hour : 0;
}
int CTime::GetMinute() const
{
    struct tm t;
    return GetLocalTm(&t) ? t.tm_min : 0;
}
int CTime::GetSecond() const
{
    struct tm t;
    return GetLocalTm(&t) ? t.tm_sec : 0;
}
int CTime::GetDayOfWeek() const
{
    struct tm t;
    // Counts from 1 for Sunday to 7 for Saturday, leaving 0 for failure. GetAsSystemTime stores
    // the day without this shift, as SYSTEMTIME starts at 0.
    return GetLocalTm(&t) ? t.tm_wday + 1 : 0;
}

BOOL CTime::GetAsSystemTime(SYSTEMTIME& st) const
{
    struct tm t;
    if (!GetLocalTm(&t))
        return FALSE;
    st = SYSTEMTIME{};
    st.wYear = static_cast<WORD>(t.tm_year + 1900);
    st.wMonth = static_cast<WORD>(t.tm_mon + 1);
    st.wDayOfWeek = static_cast<WORD>(t.tm_wday);
    st.wDay = static_cast<WORD>(t.tm_mday);
    st.wHour = static_cast<WORD>(t.tm_hour);
    st.wMinute = static_cast<WORD>(t.tm_min);
    st.wSecond = static_cast<WORD>(t.tm_sec);
    return TRUE;
}

BOOL CTime::GetAsFileTime(FILETIME& ft) const
{
    if (m_time < 0)
        return FALSE;
    ULONGLONG ticks = static_cast<ULONGLONG>(m_time) * kTicksPerSecond + kEpochDiff;
    ft.dwLowDateTime = static_cast<DWORD>(ticks);
    ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return TRUE;
}

CString CTime::FormatTm(LPCSTR format, const struct tm* tm) const
{
    if (!format || !tm)
        return CString();
    // The C runtime rejects unknown specifiers by ending the program, so each
    // known one is formatted on its own and anything else copied verbatim.
    static const char kKnown[] = "aAbBcdHIjmMpSUwWxXyYzZ";
    std::string out;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        const char* start = p;
        bool alt = false;
        if (p[1] == '#') {
            alt = true;
            ++p;
        }
        char spec = p[1];
        if (spec == '%') {
            out += '%';
            ++p;
            continue;
        }
        // The '\0' test comes first because strchr would match the terminator of kKnown. In
        // "%H:%Q" at 14:00, %H becomes 14, then only the '%' is copied here and the loop adds the
        // Q as plain text, giving "14:%Q".
        if (spec == '\0' || !std::strchr(kKnown, spec)) {
            out.append(start, p + 1 - start);
            continue;
        }
        ++p;
        char one[4] = {'%', 0, 0, 0};
        if (alt) {
            one[1] = '#';
            one[2] = spec;
        } else {
            one[1] = spec;
        }
        char buf[256];
        // strftime returns 0 when the result does not fit, and then nothing is appended.
        size_t n = strftime(buf, sizeof buf, one, tm);
        out.append(buf, n);
    }
    return CString(out.c_str());
}

CString CTime::Format(LPCSTR format) const
{
    struct tm t;
    return FormatTm(format, GetLocalTm(&t));
}

CString CTime::FormatGmt(LPCSTR format) const
{
    struct tm t;
    return FormatTm(format, GetGmtTm(&t));
}
