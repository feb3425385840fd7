#pragma once
#ifndef RC_INVOKED // resource scripts see none of this
// CTime: a point in time, whole seconds since 1970-01-01 00:00 UTC; the
// components and Format read it in local time (FormatGmt in UTC).
// CTimeSpan: a signed number of seconds.
#include <windows.h>

#include <ctime>

#include "classlib_api.h"
#include "cl_string.h"

class CLASSLIB_API CTimeSpan {
public:
    CTimeSpan() = default;
    CTimeSpan(__time64_t seconds) : m_span(seconds) {}
    CTimeSpan(LONG days, int hours, int mins, int secs)
        : m_span(((static_cast<__time64_t>(days) * 24 + hours) * 60 + mins) * 60 + secs) {}

    __time64_t GetTimeSpan() const { return m_span; }
    LONGLONG GetDays() const { return m_span / (24 * 3600); }
    LONGLONG GetTotalHours() const { return m_span / 3600; }
    LONG GetHours() const { return static_cast<LONG>(GetTotalHours() - GetDays() * 24); }
    LONGLONG GetTotalMinutes() const { return m_span / 60; }
    LONG GetMinutes() const { return static_cast<LONG>(GetTotalMinutes() - GetTotalHours() * 60); }
    LONGLONG GetTotalSeconds() const { return m_span; }
    LONG GetSeconds() const { return static_cast<LONG>(m_span - GetTotalMinutes() * 60); }

    CTimeSpan operator+(CTimeSpan o) const { return CTimeSpan(m_span + o.m_span); }
    CTimeSpan operator-(CTimeSpan o) const { return CTimeSpan(m_span - o.m_span); }
    bool operator==(CTimeSpan o) const { return m_span == o.m_span; }
    bool operator!=(CTimeSpan o) const { return m_span != o.m_span; }
    bool operator<(CTimeSpan o) const { return m_span < o.m_span; }
    bool operator>(CTimeSpan o) const { return m_span > o.m_span; }

private:
    __time64_t m_span = 0;
};

class CLASSLIB_API CTime {
public:
    CTime() = default;
    CTime(__time64_t time) : m_time(time) {}
    // A local date and time; dst < 0 lets the system decide daylight saving.
    // An impossible date gives the invalid time (-1).
    CTime(int year, int month, int day, int hour, int min, int sec, int dst = -1);
    CTime(const SYSTEMTIME& st, int dst = -1);
    // A file time (UTC) taken exactly to the second; zero gives time 0.
    CTime(const FILETIME& ft, int dst = -1);

    static CTime GetCurrentTime();
    static BOOL IsValidFILETIME(const FILETIME& ft);

    __time64_t GetTime() const { return m_time; }
    bool IsValid() const { return m_time >= 0; }

    // Local components; 0 for an invalid time.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const; // 1 = Sunday

    // Broken-down time in the caller's buffer; null for an invalid time.
    struct tm* GetLocalTm(struct tm* out) const;
    struct tm* GetGmtTm(struct tm* out) const;
    BOOL GetAsSystemTime(SYSTEMTIME& st) const;  // local
    BOOL GetAsFileTime(FILETIME& ft) const;      // UTC

    // strftime-style formats (%a %A %b %B %c %d %H %I %j %m %M %p %S %U %w %W
    // %x %X %y %Y %z %Z %%, with the '#' flag). Unknown specifiers are copied
    // as they are.
    CString Format(LPCSTR format) const;
    CString FormatGmt(LPCSTR format) const;

    CTime operator+(CTimeSpan s) const { return CTime(m_time + s.GetTimeSpan()); }
    CTime operator-(CTimeSpan s) const { return CTime(m_time - s.GetTimeSpan()); }
    CTimeSpan operator-(CTime t) const { return CTimeSpan(m_time - t.m_time); }
    CTime& operator+=(CTimeSpan s) { m_time += s.GetTimeSpan(); return *this; }
    CTime& operator-=(CTimeSpan s) { m_time -= s.GetTimeSpan(); return *this; }
    bool operator==(CTime t) const { return m_time == t.m_time; }
    bool operator!=(CTime t) const { return m_time != t.m_time; }
    bool operator<(CTime t) const { return m_time < t.m_time; }
    bool operator>(CTime t) const { return m_time > t.m_time; }
    bool operator<=(CTime t) const { return m_time <= t.m_time; }
    bool operator>=(CTime t) const { return m_time >= t.m_time; }

private:
    CString FormatTm(LPCSTR format, const struct tm* tm) const;
    __time64_t m_time = 0;
};
#endif // RC_INVOKED
