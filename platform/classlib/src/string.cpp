/*
 * Implements a narrow-character string held through one pointer to its text, with length and
 * capacity stored in a header directly before the characters. Strings that own no buffer share one
 * static empty representation, so writing and freeing paths first test for it or for a zero
 * length. Reserve obtains memory, SetLength records the length and terminator, and Release gives
 * the memory back; editing methods must reserve before they write and set the length afterwards.
 * Methods whose arguments may point into the string being changed usually build the result in a
 * temporary and move it in at the end.
 */
#include "cl_string.h"
#include "cl_core.h"

#include <ctype.h>
#include <new>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// The shared empty string: length 0, capacity 0, a terminator. Never written.
struct EmptyRep {
    int nLength;
    int nAlloc;
    char chNil[8];
};
EmptyRep g_empty = {0, 0, {0}};

char* EmptyData() { return g_empty.chNil; }

int SafeLen(const char* psz) { return psz ? (int)strlen(psz) : 0; }

// strchr also matches the terminator of set, so '\0' is turned away first; otherwise every set
// would seem to contain it.
bool IsIn(char ch, const char* set) { return ch != '\0' && set && strchr(set, ch) != nullptr; }

} // namespace

CString::CString() : m_pchData(EmptyData()) {}

CString::CString(const CString& src) : m_pchData(EmptyData()) { Assign(src.m_pchData, src.GetLength()); }

// Takes over the buffer and leaves src on the shared empty string, so src's destructor has nothing
// to free.
CString::CString(CString&& src) noexcept : m_pchData(src.m_pchData) { src.m_pchData = EmptyData(); }

CString::CString(const char* psz) : m_pchData(EmptyData())
{
    // A pointer value below 65536 is a string resource ID made by MAKEINTRESOURCE, not an address,
    // and must not be read as text. Null is tested first and gives an empty string.
    if (psz && IS_INTRESOURCE(psz))
        LoadString(LOWORD(reinterpret_cast<ULONG_PTR>(psz)));
    else
        Assign(psz, SafeLen(psz));
}

CString::CString(const unsigned char* psz) : CString(reinterpret_cast<const char*>(psz)) {}

CString::CString(const char* pch, int nLength) : m_pchData(EmptyData())
{
    if (pch && nLength > 0)
        Assign(pch, nLength);
}

CString::CString(char ch, int nRepeat) : m_pchData(EmptyData())
{
    if (nRepeat > 0) {
        Reserve(nRepeat, false);
        memset(m_pchData, ch, nRepeat);
        SetLength(nRepeat);
    }
}

CString::CString(const wchar_t* pwsz) : m_pchData(EmptyData()) { *this = pwsz; }

// Converts to the ANSI code page in two passes: the first call, with no output buffer, only
// measures, and the second writes. The byte count can exceed n, as one wide character may need
// several bytes.
CString& CString::operator=(const wchar_t* pwsz)
{
    int n = pwsz ? (int)wcslen(pwsz) : 0;
    int bytes = n ? WideCharToMultiByte(CP_ACP, 0, pwsz, n, nullptr, 0, nullptr, nullptr) : 0;
    if (bytes <= 0) {
        Empty();
        return *this;
    }
    CString r;
    r.Reserve(bytes, false);
    WideCharToMultiByte(CP_ACP, 0, pwsz, n, r.m_pchData, bytes, nullptr, nullptr);
    // With an explicit input length the conversion writes no terminator, so SetLength has to add
    // it.
    r.SetLength(bytes);
    return *this = static_cast<CString&&>(r);
}

CString::~CString() { Release(); }

void CString::Release()
{
    // The shared empty string is static storage and must never reach free. Pointing back at it
    // afterwards makes a second Release harmless.
    if (m_pchData != EmptyData())
        free(Header());
    m_pchData = EmptyData();
}

// Makes room for nChars characters plus the terminator; keep copies the old text.
void CString::Reserve(int nChars, bool keep)
{
    // With keep false the old text is lost only if a new block is needed; a buffer that is already
    // large enough is returned untouched, old length included. Callers must therefore set the
    // length themselves.
    if (nChars < 0)
        nChars = 0;
    if (m_pchData != EmptyData() && nChars <= Header()->nAlloc)
        return;
    int nAlloc = nChars;
    // Doubling keeps repeated appends cheap: a full string of 20 characters that needs 21 gets
    // room for 40. Short strings get at least 15.
    if (keep && nAlloc < 2 * GetLength())
        nAlloc = 2 * GetLength();
    if (nAlloc < 15)
        nAlloc = 15;
    // One block holds the header, nAlloc characters and the terminator. If malloc fails, the
    // exception leaves before Release, so the string keeps its old contents.
    Data* d = static_cast<Data*>(malloc(sizeof(Data) + (size_t)nAlloc + 1));
    if (!d)
        throw std::bad_alloc();
    char* p = reinterpret_cast<char*>(d + 1);
    int nKeep = keep ? GetLength() : 0;
    memcpy(p, m_pchData, nKeep);
    p[nKeep] = '\0';
    d->nLength = nKeep;
    d->nAlloc = nAlloc;
    // The old buffer can go only now, since the copy above reads from it.
    Release();
    m_pchData = p;
}

void CString::SetLength(int nLength)
{
    // A string on the shared representation stays empty whatever length is passed. For an owned
    // buffer, nLength must lie between 0 and nAlloc, because the terminator is written at that
    // index.
    if (m_pchData == EmptyData())
        return;
    Header()->nLength = nLength;
    m_pchData[nLength] = '\0';
}

// Copies pch[0..nLength) in; pch may point into this string's own buffer.
void CString::Assign(const char* pch, int nLength)
{
    // Empty input keeps an owned buffer for reuse and just sets its length to 0, whereas Empty
    // gives the memory back.
    if (nLength <= 0 || !pch) {
        if (m_pchData != EmptyData())
            SetLength(0);
        return;
    }
    if (m_pchData != EmptyData() && nLength <= Header()->nAlloc) {
        // memmove rather than memcpy, because source and destination may overlap here.
        memmove(m_pchData, pch, nLength);
        SetLength(nLength);
        return;
    }
    // The text is copied before the move assignment frees the old buffer, so pch stays readable
    // until it is no longer needed.
    CString tmp;
    tmp.Reserve(nLength, false);
    memcpy(tmp.m_pchData, pch, nLength);
    tmp.SetLength(nLength);
    *this = static_cast<CString&&>(tmp);
}

void CString::Empty() { Release(); }

char CString::GetAt(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetLength())
        return '\0';
    return m_pchData[nIndex];
}

void CString::SetAt(int nIndex, char ch)
{
    // Storing '\0' is refused because it would cut the text short for the C functions while the
    // recorded length stayed the same.
    if (nIndex < 0 || nIndex >= GetLength() || ch == '\0')
        return;
    m_pchData[nIndex] = ch;
}

CString& CString::operator=(const CString& src)
{
    if (this != &src)
        Assign(src.m_pchData, src.GetLength());
    return *this;
}

CString& CString::operator=(CString&& src) noexcept
{
    if (this != &src) {
        Release();
        m_pchData = src.m_pchData;
        src.m_pchData = EmptyData();
    }
    return *this;
}

CString& CString::operator=(const char* psz)
{
    // Unlike the constructor, assignment does no resource ID check, so psz must be null or point
    // to real text.
    Assign(psz, SafeLen(psz));
    return *this;
}

CString& CString::operator=(const unsigned char* psz) { return *this = reinterpret_cast<const char*>(psz); }

CString& CString::operator=(char ch)
{
    Assign(&ch, ch ? 1 : 0);
    return *this;
}

CString& CString::Append(const char* pch, int nLength)
{
    if (!pch || nLength <= 0)
        return *this;
    int nOld = GetLength();
    // The source may lie inside this buffer, which Reserve may move.
    bool inside = m_pchData != EmptyData() && pch >= m_pchData && pch <= m_pchData + nOld;
    ptrdiff_t off = inside ? pch - m_pchData : 0;
    Reserve(nOld + nLength, true);
    // For s += s with 10 characters and capacity 15, Reserve(20) frees the block pch pointed to;
    // the saved offset 0 finds the same text in the new one.
    if (inside)
        pch = m_pchData + off;
    memmove(m_pchData + nOld, pch, nLength);
    SetLength(nOld + nLength);
    return *this;
}

CString& CString::operator+=(const CString& s) { return Append(s.m_pchData, s.GetLength()); }
CString& CString::operator+=(const char* psz) { return Append(psz, SafeLen(psz)); }
CString& CString::operator+=(char ch) { return ch ? Append(&ch, 1) : *this; }

CString operator+(const CString& a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}
CString operator+(const CString& a, const char* b)
{
    CString r(a);
    r += b;
    return r;
}
CString operator+(const char* a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}
CString operator+(const CString& a, char b)
{
    CString r(a);
    r += b;
    return r;
}
CString operator+(char a, const CString& b)
{
    CString r(a, 1);
    r += b;
    return r;
}

int CString::Compare(const char* psz) const { return strcmp(m_pchData, psz ? psz : ""); }
int CString::CompareNoCase(const char* psz) const { return _stricmp(m_pchData, psz ? psz : ""); }
int CString::Collate(const char* psz) const { return strcoll(m_pchData, psz ? psz : ""); }
int CString::CollateNoCase(const char* psz) const { return _stricoll(m_pchData, psz ? psz : ""); }

CString CString::Mid(int nFirst) const { return Mid(nFirst, GetLength()); }

CString CString::Mid(int nFirst, int nCount) const
{
    int len = GetLength();
    if (nFirst < 0)
        nFirst = 0;
    if (nCount < 0)
        nCount = 0;
    if (nFirst >= len)
        return CString();
    // The sum is taken in 64 bits so that a huge nCount cannot overflow. For "hello", Mid(3, 10)
    // gives 13 > 5, so nCount becomes 2 and the result is "lo".
    if ((long long)nFirst + nCount > len)
        nCount = len - nFirst;
    return CString(m_pchData + nFirst, nCount);
}

CString CString::Left(int nCount) const
{
    if (nCount < 0)
        nCount = 0;
    if (nCount > GetLength())
        nCount = GetLength();
    return CString(m_pchData, nCount);
}

CString CString::Right(int nCount) const
{
    if (nCount < 0)
        nCount = 0;
    if (nCount > GetLength())
        nCount = GetLength();
    return CString(m_pchData + GetLength() - nCount, nCount);
}

// A null set acts as an empty one: the result here is empty, while SpanExcluding returns the whole
// string.
CString CString::SpanIncluding(const char* set) const
{
    return Left((int)strspn(m_pchData, set ? set : ""));
}

CString CString::SpanExcluding(const char* set) const
{
    return Left((int)strcspn(m_pchData, set ? set : ""));
}

// Returns the next token and moves iStart past it; callers loop until iStart is -1, since that,
// not the returned text, marks the end. With "a,,b" and ",", the first call returns "a" and sets
// iStart to 2, the second skips the extra comma, returns "b" and sets 5, and the third finds 5 >=
// 4 and sets -1.
CString CString::Tokenize(const char* tokens, int& iStart) const
{
    int len = GetLength();
    if (iStart < 0 || iStart >= len) {
        iStart = -1;
        return CString();
    }
    // Without delimiters the rest of the string is a single token, and iStart = len makes the
    // following call report the end.
    if (!tokens || !*tokens) {
        CString r = Mid(iStart);
        iStart = len;
        return r;
    }
    int i = iStart + (int)strspn(m_pchData + iStart, tokens);
    if (i >= len) {
        iStart = -1;
        return CString();
    }
    int n = (int)strcspn(m_pchData + i, tokens);
    iStart = i + n + 1;
    return CString(m_pchData + i, n);
}

CString& CString::MakeUpper()
{
    if (GetLength())
        CharUpperBuffA(m_pchData, GetLength());
    return *this;
}

CString& CString::MakeLower()
{
    if (GetLength())
        CharLowerBuffA(m_pchData, GetLength());
    return *this;
}

CString& CString::MakeReverse()
{
    for (int i = 0, j = GetLength() - 1; i < j; ++i, --j) {
        char t = m_pchData[i];
        m_pchData[i] = m_pchData[j];
        m_pchData[j] = t;
    }
    return *this;
}

int CString::Replace(char chOld, char chNew)
{
    if (chOld == chNew || chOld == '\0' || chNew == '\0')
        return 0;
    int n = 0;
    for (int i = 0; i < GetLength(); ++i)
        if (m_pchData[i] == chOld) {
            m_pchData[i] = chNew;
            ++n;
        }
    return n;
}

// Counts the matches first so that the result can be reserved in one go, then copies the pieces
// between them. Matches do not overlap: "aa" occurs once in "aaa". Replacing "-" by "--" in
// "a-b-c" reserves 5 + 2 * (2 - 1) = 7.
int CString::Replace(const char* pszOld, const char* pszNew)
{
    int nOld = SafeLen(pszOld);
    if (nOld == 0)
        return 0;
    int nNew = SafeLen(pszNew);
    int count = 0;
    for (const char* p = strstr(m_pchData, pszOld); p; p = strstr(p + nOld, pszOld))
        ++count;
    if (count == 0)
        return 0;
    CString r;
    r.Reserve(GetLength() + count * (nNew - nOld), false);
    const char* src = m_pchData;
    for (const char* p = strstr(src, pszOld); p; p = strstr(src, pszOld)) {
        r.Append(src, (int)(p - src));
        r.Append(pszNew, nNew);
        src = p + nOld;
    }
    r.Append(src, (int)(m_pchData + GetLength() - src));
    *this = static_cast<CString&&>(r);
    return count;
}

// Compacts in place: j trails i and advances only for characters that stay, so "banana" without
// 'a' becomes "bnn" and 3 is returned.
int CString::Remove(char ch)
{
    int len = GetLength(), j = 0;
    for (int i = 0; i < len; ++i)
        if (m_pchData[i] != ch)
            m_pchData[j++] = m_pchData[i];
    SetLength(j);
    return len - j;
}

int CString::Insert(int nIndex, char ch)
{
    return ch ? Insert(nIndex, CString(ch, 1)) : GetLength();
}

int CString::Insert(int nIndex, const char* psz)
{
    int nIns = SafeLen(psz);
    if (nIns == 0)
        return GetLength();
    if (nIndex < 0)
        nIndex = 0;
    if (nIndex > GetLength())
        nIndex = GetLength();
    // The result is built apart from the current buffer, so psz may point into this string.
    CString r(m_pchData, nIndex);
    r.Append(psz, nIns);
    r.Append(m_pchData + nIndex, GetLength() - nIndex);
    *this = static_cast<CString&&>(r);
    return GetLength();
}

int CString::Delete(int nIndex, int nCount)
{
    int len = GetLength();
    if (nIndex < 0)
        nIndex = 0;
    // This return also covers the empty string, keeping the memmove below away from the shared
    // representation.
    if (nCount <= 0 || nIndex >= len)
        return len;
    if ((long long)nIndex + nCount > len)
        nCount = len - nIndex;
    memmove(m_pchData + nIndex, m_pchData + nIndex + nCount, len - nIndex - nCount);
    SetLength(len - nCount);
    return len - nCount;
}

// The right end goes first, so that TrimLeft has fewer characters to shift down.
CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(char ch) { return TrimRight(ch).TrimLeft(ch); }
CString& CString::Trim(const char* set) { return TrimRight(set).TrimLeft(set); }

CString& CString::TrimLeft()
{
    int i = 0;
    // isspace is undefined for negative values, which a plain char above 127 can have, hence the
    // cast.
    while (i < GetLength() && isspace((unsigned char)m_pchData[i]))
        ++i;
    return i ? (Delete(0, i), *this) : *this;
}

CString& CString::TrimLeft(char ch)
{
    int i = 0;
    while (i < GetLength() && m_pchData[i] == ch)
        ++i;
    return i ? (Delete(0, i), *this) : *this;
}

CString& CString::TrimLeft(const char* set)
{
    int i = 0;
    while (i < GetLength() && IsIn(m_pchData[i], set))
        ++i;
    return i ? (Delete(0, i), *this) : *this;
}

CString& CString::TrimRight()
{
    int n = GetLength();
    while (n > 0 && isspace((unsigned char)m_pchData[n - 1]))
        --n;
    SetLength(n);
    return *this;
}

CString& CString::TrimRight(char ch)
{
    int n = GetLength();
    while (n > 0 && m_pchData[n - 1] == ch)
        --n;
    SetLength(n);
    return *this;
}

CString& CString::TrimRight(const char* set)
{
    int n = GetLength();
    while (n > 0 && IsIn(m_pchData[n - 1], set))
        --n;
    SetLength(n);
    return *this;
}

int CString::Find(char ch, int nStart) const
{
    if (nStart < 0)
        nStart = 0;
    // strchr would find the terminator when asked for '\0', so that search is refused.
    if (nStart >= GetLength() || ch == '\0')
        return -1;
    const char* p = strchr(m_pchData + nStart, ch);
    return p ? (int)(p - m_pchData) : -1;
}

int CString::Find(const char* pszSub, int nStart) const
{
    if (!pszSub)
        return -1;
    if (nStart < 0)
        nStart = 0;
    // A start equal to the length is allowed, so an empty pszSub is found at the very end.
    if (nStart > GetLength())
        return -1;
    const char* p = strstr(m_pchData + nStart, pszSub);
    return p ? (int)(p - m_pchData) : -1;
}

int CString::ReverseFind(char ch) const
{
    if (ch == '\0')
        return -1;
    const char* p = strrchr(m_pchData, ch);
    return p ? (int)(p - m_pchData) : -1;
}

int CString::FindOneOf(const char* set) const
{
    if (!set || !*set)
        return -1;
    size_t n = strcspn(m_pchData, set);
    // strcspn returns the full length when nothing matches, which has to be told apart from a real
    // index.
    return n < (size_t)GetLength() ? (int)n : -1;
}

void CString::FormatV(const char* pszFormat, va_list args)
{
    if (!pszFormat) {
        Empty();
        return;
    }
    va_list measure;
    // The measuring pass uses up its argument list, so it works on a copy and leaves args for the
    // pass that writes.
    va_copy(measure, args);
    int n = vsnprintf(nullptr, 0, pszFormat, measure);
    va_end(measure);
    if (n <= 0) {
        Empty();
        return;
    }
    // Format into a fresh buffer: the arguments may point into this string.
    CString r;
    r.Reserve(n, false);
    vsnprintf(r.m_pchData, (size_t)n + 1, pszFormat, args);
    r.SetLength(n);
    *this = static_cast<CString&&>(r);
}

void CString::Format(const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

void CString::Format(UINT nFormatID, ...)
{
    CString fmt;
    // If the resource is missing, fmt stays empty and FormatV leaves this string empty too.
    fmt.LoadString(nFormatID);
    va_list args;
    va_start(args, nFormatID);
    FormatV(fmt, args);
    va_end(args);
}

void CString::AppendFormat(const char* pszFormat, ...)
{
    CString r;
    va_list args;
    va_start(args, pszFormat);
    r.FormatV(pszFormat, args);
    va_end(args);
    *this += r;
}

BOOL CString::LoadString(UINT nID)
{
    // String resources are stored in blocks of 16, numbered from 1: ID 100 lies in block (100 >>
    // 4) + 1 = 7, and the search is for the module holding that block.
    HINSTANCE h = AfxFindResourceHandle(MAKEINTRESOURCE((nID >> 4) + 1), RT_STRING);
    const wchar_t* p = nullptr;
    // A buffer size of 0 makes LoadStringW store a pointer to the resource text itself in p. That
    // text need not be terminated, so only n characters may be read.
    int n = h ? LoadStringW(h, nID, reinterpret_cast<LPWSTR>(&p), 0) : 0;
    if (n <= 0 || !p) {
        Empty();
        return FALSE;
    }
    int bytes = WideCharToMultiByte(CP_ACP, 0, p, n, nullptr, 0, nullptr, nullptr);
    CString r;
    r.Reserve(bytes, false);
    WideCharToMultiByte(CP_ACP, 0, p, n, r.m_pchData, bytes, nullptr, nullptr);
    r.SetLength(bytes);
    *this = static_cast<CString&&>(r);
    return TRUE;
}

// Returns a writable buffer of at least the requested size, never the shared empty string, since
// Reserve allocates even for 0. After writing, callers must use ReleaseBuffer so that the recorded
// length matches the text.
char* CString::GetBuffer(int nMinBufLength)
{
    if (nMinBufLength < GetLength())
        nMinBufLength = GetLength();
    Reserve(nMinBufLength, true);
    return m_pchData;
}

void CString::ReleaseBuffer(int nNewLength)
{
    if (m_pchData == EmptyData())
        return;
    // A negative length means the text is terminated and should be measured; the search stops at
    // the capacity.
    if (nNewLength < 0)
        nNewLength = (int)strnlen(m_pchData, (size_t)Header()->nAlloc);
    if (nNewLength > Header()->nAlloc)
        nNewLength = Header()->nAlloc;
    SetLength(nNewLength);
}

char* CString::GetBufferSetLength(int nNewLength)
{
    if (nNewLength < 0)
        nNewLength = 0;
    GetBuffer(nNewLength);
    SetLength(nNewLength);
    return m_pchData;
}

void CString::FreeExtra()
{
    if (m_pchData != EmptyData() && Header()->nAlloc > GetLength()) {
        // The copy is sized to the text alone; for an empty string it needs no buffer at all, so
        // the old one is simply freed.
        CString r(m_pchData, GetLength());
        *this = static_cast<CString&&>(r);
    }
}

BSTR CString::AllocSysString() const
{
    int n = MultiByteToWideChar(CP_ACP, 0, m_pchData, GetLength(), nullptr, 0);
    // The BSTR belongs to the caller, who releases it with SysFreeString. SysAllocStringLen adds
    // the terminator itself, so only n characters are filled in.
    BSTR b = SysAllocStringLen(nullptr, n);
    if (b && n)
        MultiByteToWideChar(CP_ACP, 0, m_pchData, GetLength(), b, n);
    return b;
}
