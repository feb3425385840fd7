#pragma once
// CString: a narrow-character string with value semantics. The object is one
// pointer to its characters (always terminated); the length and capacity sit
// in a header just before them, so GetLength() is constant time and a
// CString can be converted to const char* for free.
#include <windows.h>
#include <oleauto.h>
#include <stdarg.h>
#include <stdio.h>
#include "classlib_api.h"

#if defined(__GNUC__)
#define CL_PRINTF_FMT(f, a) __attribute__((format(__MINGW_PRINTF_FORMAT, f, a)))
#else
#define CL_PRINTF_FMT(f, a)
#endif

class CLASSLIB_API CString {
public:
    CString();
    CString(const CString& src);
    CString(CString&& src) noexcept;
    // A string resource id made with MAKEINTRESOURCE loads that string.
    CString(const char* psz);
    CString(const unsigned char* psz);
    CString(const char* pch, int nLength);
    CString(char ch, int nRepeat = 1);
    // Wide text is converted to the ANSI code page.
    CString(const wchar_t* pwsz);
    ~CString();

    int GetLength() const { return Header()->nLength; }
    BOOL IsEmpty() const { return Header()->nLength == 0; }
    void Empty();

    char GetAt(int nIndex) const;
    char operator[](int nIndex) const { return GetAt(nIndex); }
    void SetAt(int nIndex, char ch);
    operator const char*() const { return m_pchData; }
    const char* GetString() const { return m_pchData; }

    CString& operator=(const CString& src);
    CString& operator=(CString&& src) noexcept;
    CString& operator=(const char* psz);
    CString& operator=(const unsigned char* psz);
    CString& operator=(char ch);
    CString& operator=(const wchar_t* pwsz);

    CString& operator+=(const CString& s);
    CString& operator+=(const char* psz);
    CString& operator+=(char ch);
    CString& Append(const char* pch, int nLength);
    void AppendChar(char ch) { *this += ch; }

    // Ordinal comparisons (strcmp); the NoCase forms fold ASCII case.
    int Compare(const char* psz) const;
    int CompareNoCase(const char* psz) const;
    // Locale-aware comparisons.
    int Collate(const char* psz) const;
    int CollateNoCase(const char* psz) const;

    // Extraction: out-of-range arguments are clamped, never an error.
    CString Mid(int nFirst) const;
    CString Mid(int nFirst, int nCount) const;
    CString Left(int nCount) const;
    CString Right(int nCount) const;
    CString SpanIncluding(const char* pszCharSet) const;
    CString SpanExcluding(const char* pszCharSet) const;
    CString Tokenize(const char* pszTokens, int& iStart) const;

    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();

    // Edits; each returns the count changed or the new length.
    int Replace(char chOld, char chNew);
    int Replace(const char* pszOld, const char* pszNew);
    int Remove(char ch);
    int Insert(int nIndex, char ch);
    int Insert(int nIndex, const char* psz);
    int Delete(int nIndex, int nCount = 1);

    // White space is what isspace() calls white space.
    CString& Trim();
    CString& Trim(char chTarget);
    CString& Trim(const char* pszTargets);
    CString& TrimLeft();
    CString& TrimLeft(char chTarget);
    CString& TrimLeft(const char* pszTargets);
    CString& TrimRight();
    CString& TrimRight(char chTarget);
    CString& TrimRight(const char* pszTargets);

    // Searches return the zero-based index, or -1.
    int Find(char ch, int nStart = 0) const;
    int Find(const char* pszSub, int nStart = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(const char* pszCharSet) const;

    void Format(const char* pszFormat, ...) CL_PRINTF_FMT(2, 3);
    void Format(UINT nFormatID, ...);
    void FormatV(const char* pszFormat, va_list args);
    void AppendFormat(const char* pszFormat, ...) CL_PRINTF_FMT(2, 3);

    // Loads a string resource, searching the resource chain.
    BOOL LoadString(UINT nID);

    // Direct buffer access: after writing, ReleaseBuffer(-1) takes the length
    // from the terminator, ReleaseBuffer(n) sets it to n.
    char* GetBuffer(int nMinBufLength = 0);
    void ReleaseBuffer(int nNewLength = -1);
    char* GetBufferSetLength(int nNewLength);
    void FreeExtra();
    char* LockBuffer() { return GetBuffer(0); }
    void UnlockBuffer() {}
    int GetAllocLength() const { return Header()->nAlloc; }

    BSTR AllocSysString() const;

private:
    struct Data {
        int nLength;
        int nAlloc; // characters available, terminator not counted
    };
    Data* Header() const { return reinterpret_cast<Data*>(m_pchData) - 1; }
    void Reserve(int nChars, bool keep);
    void Assign(const char* pch, int nLength);
    void SetLength(int nLength);
    void Release();

    char* m_pchData;
};

CLASSLIB_API CString operator+(const CString& a, const CString& b);
CLASSLIB_API CString operator+(const CString& a, const char* b);
CLASSLIB_API CString operator+(const char* a, const CString& b);
CLASSLIB_API CString operator+(const CString& a, char b);
CLASSLIB_API CString operator+(char a, const CString& b);

inline bool operator==(const CString& a, const CString& b) { return a.GetLength() == b.GetLength() && a.Compare(b) == 0; }
inline bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
inline bool operator==(const char* a, const CString& b) { return b.Compare(a) == 0; }
inline bool operator!=(const CString& a, const CString& b) { return !(a == b); }
inline bool operator!=(const CString& a, const char* b) { return a.Compare(b) != 0; }
inline bool operator!=(const char* a, const CString& b) { return b.Compare(a) != 0; }
inline bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
inline bool operator<(const CString& a, const char* b) { return a.Compare(b) < 0; }
inline bool operator<(const char* a, const CString& b) { return b.Compare(a) > 0; }
inline bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
inline bool operator>(const CString& a, const char* b) { return a.Compare(b) > 0; }
inline bool operator>(const char* a, const CString& b) { return b.Compare(a) < 0; }
inline bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
inline bool operator<=(const CString& a, const char* b) { return a.Compare(b) <= 0; }
inline bool operator<=(const char* a, const CString& b) { return b.Compare(a) >= 0; }
inline bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }
inline bool operator>=(const CString& a, const char* b) { return a.Compare(b) >= 0; }
inline bool operator>=(const char* a, const CString& b) { return b.Compare(a) <= 0; }
