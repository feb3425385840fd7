#pragma once
#ifndef RC_INVOKED // resource scripts see none of this
// Files: CFile over a Win32 file handle, CStdioFile over a C stream with
// line-oriented text, CFileStatus (times, size, attributes, full name) and
// CFileException.
//
// Failures throw CFileException* (the catcher calls Delete()), except Open,
// which reports into an optional exception object and returns FALSE, and
// Abort, which never throws.
#include <windows.h>

#include <cstdio>

#include "classlib_api.h"
#include "cl_core.h"
#include "cl_string.h"
#include "cl_time.h"

class CLASSLIB_API CFileException : public CException {
    DECLARE_DYNAMIC(CFileException)
public:
    enum {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile,
    };

    explicit CFileException(int cause = none, LONG osError = -1, LPCSTR fileName = nullptr);

    int m_cause;
    LONG m_lOsError;
    CString m_strFileName;

    // The cause for a Win32 error code (GetLastError).
    static int OsErrorToException(LONG osError);
    [[noreturn]] static void ThrowOsError(LONG osError, LPCSTR fileName = nullptr);
    [[noreturn]] static void Throw(int cause, LONG osError = -1, LPCSTR fileName = nullptr);

    BOOL GetErrorMessage(LPSTR error, UINT maxError, PUINT helpContext = nullptr) override;
};

[[noreturn]] CLASSLIB_API void AfxThrowFileException(int cause, LONG osError = -1, LPCSTR fileName = nullptr);

struct CFileStatus {
    CTime m_ctime;          // creation
    CTime m_mtime;          // last write
    CTime m_atime;          // last access
    ULONGLONG m_size = 0;   // bytes
    BYTE m_attribute = 0;   // low byte of the file attributes
    BYTE m_padding = 0;
    char m_szFullName[MAX_PATH] = {};
};

class CLASSLIB_API CFile : public CObject {
    DECLARE_DYNAMIC(CFile)
public:
    enum OpenFlags {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum SeekPosition { begin = 0x0, current = 0x1, end = 0x2 };
    static const HANDLE hFileNull;

    CFile();
    explicit CFile(HANDLE hFile);
    // Opens or throws CFileException.
    CFile(LPCSTR fileName, UINT openFlags);
    ~CFile() override; // closes an open file, ignoring errors

    HANDLE m_hFile;
    operator HANDLE() const { return m_hFile; }

    virtual BOOL Open(LPCSTR fileName, UINT openFlags, CFileException* error = nullptr);
    virtual void Close();
    virtual void Abort();

    virtual UINT Read(void* buffer, UINT count);
    virtual void Write(const void* buffer, UINT count);
    virtual void Flush();
    virtual ULONGLONG Seek(LONGLONG offset, UINT from);
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    virtual ULONGLONG GetPosition() const;
    virtual ULONGLONG GetLength() const;
    virtual void SetLength(ULONGLONG newLength);

    virtual CString GetFileName() const;  // "name.ext"
    virtual CString GetFileTitle() const; // "name"
    virtual CString GetFilePath() const;  // the full path
    virtual void SetFilePath(LPCSTR newName);

    // The status of this open file.
    BOOL GetStatus(CFileStatus& status) const;

    static void Rename(LPCSTR oldName, LPCSTR newName); // throws
    static void Remove(LPCSTR fileName);                // throws
    // The status of a file by name; FALSE when it does not exist.
    static BOOL GetStatus(LPCSTR fileName, CFileStatus& status);
    // Writes the times (those not zero) and the attributes back to a file.
    // Throws CFileException when the file is missing or cannot be opened for
    // writing. A read-only file gets its times and then its attributes.
    static void SetStatus(LPCSTR fileName, const CFileStatus& status);

protected:
    BOOL m_bCloseOnDelete;
    CString m_strFileName;
};

class CLASSLIB_API CStdioFile : public CFile {
    DECLARE_DYNAMIC(CStdioFile)
public:
    CStdioFile();
    explicit CStdioFile(FILE* openStream);
    CStdioFile(LPCSTR fileName, UINT openFlags); // throws
    ~CStdioFile() override;

    FILE* m_pStream;

    // Text files unless typeBinary is given: "\r\n" reads as "\n" and "\n"
    // writes as "\r\n".
    BOOL Open(LPCSTR fileName, UINT openFlags, CFileException* error = nullptr) override;
    void Close() override;
    void Abort() override;

    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    void Flush() override;
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetPosition() const override;
    ULONGLONG GetLength() const override;

    // The next line without its line end ("\n", and a "\r" before it);
    // FALSE at the end of the file when nothing was read.
    BOOL ReadString(CString& line);
    // Up to max-1 characters, keeping the "\n"; null at the end of the file.
    LPSTR ReadString(LPSTR buffer, UINT max);
    void WriteString(LPCSTR text);
};
#endif // RC_INVOKED
