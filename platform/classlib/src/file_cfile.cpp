/*
 * Wraps Win32 file handles and C runtime streams in file objects and turns their failures into
 * exceptions thrown by pointer. Open creates a handle, marks it as owned through m_bCloseOnDelete
 * and stores the full path that later errors quote; Close and Abort reset all three. The stream
 * class opens through the base class first, then passes the handle to a runtime descriptor and a
 * FILE, which then carry its reads and writes. Open and both GetStatus forms report failure by
 * return value, while the I/O calls throw. The static functions work on a path and need no open
 * object.
 */
#include "cl_file.h"

#include <fcntl.h>
#include <io.h>

#include <cstring>

IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(CFile, CObject)
IMPLEMENT_DYNAMIC(CStdioFile, CFile)

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

// ---------------------------------------------------------------------------
// CFileException

CFileException::CFileException(int cause, LONG osError, LPCSTR fileName)
    : m_cause(cause), m_lOsError(osError), m_strFileName(fileName ? fileName : "")
{
}

// Many Win32 codes fold into one cause, so the mapping cannot be reversed and the OS code is kept
// beside it in the exception. For example, ERROR_FILE_EXISTS comes out as accessDenied.
int CFileException::OsErrorToException(LONG osError)
{
    switch (static_cast<DWORD>(osError)) {
    case NO_ERROR:
        return none;
    case ERROR_FILE_NOT_FOUND:
        return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
        return badPath;
    case ERROR_TOO_MANY_OPEN_FILES:
        return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_NETWORK_ACCESS_DENIED:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return accessDenied;
    case ERROR_INVALID_HANDLE:
    case ERROR_INVALID_ACCESS:
        return invalidFile;
    case ERROR_CURRENT_DIRECTORY:
        return removeCurrentDir;
    case ERROR_CANNOT_MAKE:
        return directoryFull;
    case ERROR_SEEK:
    case ERROR_NEGATIVE_SEEK:
    case ERROR_SEEK_ON_DEVICE:
        return badSeek;
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_NOT_READY:
        return hardIO;
    case ERROR_SHARING_VIOLATION:
    case ERROR_SHARING_BUFFER_EXCEEDED:
        return sharingViolation;
    case ERROR_LOCK_VIOLATION:
    case ERROR_DRIVE_LOCKED:
    case ERROR_LOCK_FAILED:
        return lockViolation;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return diskFull;
    case ERROR_HANDLE_EOF:
        return endOfFile;
    default:
        return genericException;
    }
}

// An OS code of NO_ERROR maps to none, which is raised to genericException so that the thrown
// object does not claim that nothing went wrong. The object is allocated on the heap, so handlers
// catch a pointer.
void CFileException::ThrowOsError(LONG osError, LPCSTR fileName)
{
    int cause = OsErrorToException(osError);
    throw new CFileException(cause == none ? genericException : cause, osError, fileName);
}

// Unlike ThrowOsError, this passes the cause through unchanged. Callers give -1 as the OS error
// where no Win32 code describes the failure, such as a short write.
void CFileException::Throw(int cause, LONG osError, LPCSTR fileName)
{
    throw new CFileException(cause, osError, fileName);
}

void AfxThrowFileException(int cause, LONG osError, LPCSTR fileName)
{
    CFileException::Throw(cause, osError, fileName);
}

// The help context is zeroed before the buffer is checked, so it is set even when the result is
// FALSE. Text that does not fit is cut.
BOOL CFileException::GetErrorMessage(LPSTR error, UINT maxError, PUINT helpContext)
{
    if (helpContext)
        *helpContext = 0;
    if (!error || maxError == 0)
        return FALSE;
    // Indexed directly by cause, so the order must match the codes from none to endOfFile. Each
    // text holds exactly one %s, because the formatting call passes one argument.
    static const char* const kTexts[] = {
        "No error occurred with %s.",
        "An unknown error occurred while accessing %s.",
        "%s was not found.",
        "%s contains an invalid path.",
        "%s could not be opened because there are too many open files.",
        "Access to %s was denied.",
        "An invalid file handle was associated with %s.",
        "%s could not be removed because it is the current directory.",
        "%s could not be created because the directory is full.",
        "Seek failed on %s.",
        "A hardware I/O error was reported while accessing %s.",
        "A sharing violation occurred while accessing %s.",
        "A locking violation occurred while accessing %s.",
        "Disk full while accessing %s.",
        "An attempt was made to access %s past its end.",
    };
    // A cause outside the table would read beyond its ends, so it gets the generic text.
    int cause = (m_cause >= none && m_cause <= endOfFile) ? m_cause : genericException;
    const char* name = m_strFileName.IsEmpty() ? "an unnamed file" : static_cast<LPCSTR>(m_strFileName);
    _snprintf(error, maxError, kTexts[cause], name);
    // _snprintf writes no terminator when the text fills the buffer. With maxError 10, nine
    // characters survive and the tenth byte becomes zero.
    error[maxError - 1] = '\0';
    return TRUE;
}

// ---------------------------------------------------------------------------
// CFile

namespace {

// Fills a caller's exception object (when given) from an OS error.
void Report(CFileException* error, LONG osError, LPCSTR fileName)
{
    if (!error)
        return;
    // Promotes none in the same way as ThrowOsError, so a given OS code yields the same cause
    // whether it is thrown or reported.
    int cause = CFileException::OsErrorToException(osError);
    error->m_cause = cause == CFileException::none ? CFileException::genericException : cause;
    error->m_lOsError = osError;
    error->m_strFileName = fileName ? fileName : "";
}

CString FullPath(LPCSTR name)
{
    char buf[MAX_PATH];
    char* filePart = nullptr;
    DWORD n = ::GetFullPathNameA(name, sizeof buf, buf, &filePart);
    // When the buffer is too small the call returns the size it needs, so a large n means buf
    // holds no usable path. The name is then kept as given and may be relative.
    if (n == 0 || n >= sizeof buf)
        return CString(name);
    return CString(buf);
}

} // namespace

CFile::CFile() : m_hFile(hFileNull), m_bCloseOnDelete(FALSE) {}

// The handle is borrowed: the destructor leaves it open, but an explicit Close or Abort still
// closes it.
CFile::CFile(HANDLE hFile) : m_hFile(hFile), m_bCloseOnDelete(FALSE) {}

// Open fills the exception on the stack, and Throw copies its fields into a heap object. A failed
// Open leaves no handle behind, which matters because the destructor does not run when a
// constructor throws.
CFile::CFile(LPCSTR fileName, UINT openFlags) : m_hFile(hFileNull), m_bCloseOnDelete(FALSE)
{
    CFileException e;
    if (!Open(fileName, openFlags, &e))
        CFileException::Throw(e.m_cause, e.m_lOsError, e.m_strFileName);
}

// Abort is used because Close can throw, which a destructor must not do. By now the derived part
// is gone, so this reaches CFile::Abort even for a stream object; CStdioFile therefore needs its
// own destructor.
CFile::~CFile()
{
    if (m_hFile != hFileNull && m_bCloseOnDelete)
        Abort();
}

// Members change only after CreateFileA has succeeded, so a failed call leaves the object as it
// was and another Open can follow.
BOOL CFile::Open(LPCSTR fileName, UINT openFlags, CFileException* error)
{
    // One object holds one handle. Replacing it here would lose the old one, so Close or Abort
    // must come first.
    if (m_hFile != hFileNull) {
        if (error) {
            error->m_cause = CFileException::genericException;
            error->m_lOsError = ERROR_ALREADY_ASSIGNED;
            error->m_strFileName = fileName ? fileName : "";
        }
        return FALSE;
    }
    if (!fileName || !*fileName) {
        Report(error, ERROR_INVALID_NAME, fileName);
        return FALSE;
    }
    openFlags &= ~static_cast<UINT>(typeBinary | typeText);

    DWORD access;
    // The low two bits are one value, not separate flags. A value matching none of the three modes
    // is refused before the disk is touched.
    switch (openFlags & 3) {
    case modeRead:
        access = GENERIC_READ;
        break;
    case modeWrite:
        access = GENERIC_WRITE;
        break;
    case modeReadWrite:
        access = GENERIC_READ | GENERIC_WRITE;
        break;
    default:
        Report(error, ERROR_INVALID_PARAMETER, fileName);
        return FALSE;
    }
    DWORD share;
    // The flags say what others are denied, while Win32 asks what they are allowed, so the sense
    // is reversed: shareDenyWrite becomes FILE_SHARE_READ.
    switch (openFlags & 0x70) {
    case shareDenyWrite:
        share = FILE_SHARE_READ;
        break;
    case shareDenyRead:
        share = FILE_SHARE_WRITE;
        break;
    case shareDenyNone:
        share = FILE_SHARE_READ | FILE_SHARE_WRITE;
        break;
    default: // shareCompat, shareExclusive
        share = 0;
        break;
    }
    // Without modeCreate the file must already exist. With it, CREATE_ALWAYS empties an existing
    // file, while adding modeNoTruncate selects OPEN_ALWAYS and keeps the contents.
    DWORD creation = OPEN_EXISTING;
    if (openFlags & modeCreate)
        creation = (openFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;

    // Child processes can inherit the handle unless modeNoInherit is given.
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, (openFlags & modeNoInherit) ? FALSE : TRUE};
    HANDLE h = ::CreateFileA(fileName, access, share, &sa, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        Report(error, static_cast<LONG>(::GetLastError()), fileName);
        return FALSE;
    }
    m_hFile = h;
    m_bCloseOnDelete = TRUE;
    // The path is made absolute now, so a later change of the current directory does not alter
    // which file the name refers to.
    m_strFileName = FullPath(fileName);
    return TRUE;
}

void CFile::Close()
{
    BOOL ok = TRUE;
    DWORD err = 0;
    if (m_hFile != hFileNull) {
        ok = ::CloseHandle(m_hFile);
        if (!ok)
            err = ::GetLastError();
    }
    // The state is cleared before any throw, so after a failed close the destructor does not try
    // the handle again. The name is copied first so that the exception can still quote it.
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    CString name = m_strFileName;
    m_strFileName.Empty();
    if (!ok)
        CFileException::ThrowOsError(static_cast<LONG>(err), name);
}

// Drops any error from CloseHandle, which lets the destructor use it. With no open handle it just
// resets the fields, so repeated calls do no harm.
void CFile::Abort()
{
    if (m_hFile != hFileNull)
        ::CloseHandle(m_hFile);
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    m_strFileName.Empty();
}

UINT CFile::Read(void* buffer, UINT count)
{
    if (count == 0)
        return 0;
    DWORD read = 0;
    if (!::ReadFile(m_hFile, buffer, count, &read, nullptr))
        CFileException::ThrowOsError(static_cast<LONG>(::GetLastError()), m_strFileName);
    // A count below the request is not an error. At end of file ReadFile succeeds with zero bytes,
    // so 0 for a nonzero request marks the end.
    return read;
}

void CFile::Write(const void* buffer, UINT count)
{
    if (count == 0)
        return;
    DWORD written = 0;
    if (!::WriteFile(m_hFile, buffer, count, &written, nullptr))
        CFileException::ThrowOsError(static_cast<LONG>(::GetLastError()), m_strFileName);
    // The call itself succeeded here, so GetLastError has nothing to tell; a short write is
    // reported as a full disk.
    if (written != count)
        CFileException::Throw(CFileException::diskFull, -1, m_strFileName);
}

void CFile::Flush()
{
    if (m_hFile != hFileNull && !::FlushFileBuffers(m_hFile))
        CFileException::ThrowOsError(static_cast<LONG>(::GetLastError()), m_strFileName);
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from)
{
    // Any value other than begin and current counts from the end. An offset of -10 from the end of
    // a 100-byte file gives position 90.
    DWORD method = from == begin ? FILE_BEGIN : from == current ? FILE_CURRENT : FILE_END;
    LARGE_INTEGER dist, pos;
    dist.QuadPart = offset;
    if (!::SetFilePointerEx(m_hFile, dist, &pos, method))
        CFileException::ThrowOsError(static_cast<LONG>(::GetLastError()), m_strFileName);
    return static_cast<ULONGLONG>(pos.QuadPart);
}

ULONGLONG CFile::GetPosition() const
{
    LARGE_INTEGER zero, pos;
    zero.QuadPart = 0;
    // Moving by zero bytes from the current position reports it without changing it.
    if (!::SetFilePointerEx(m_hFile, zero, &pos, FILE_CURRENT))
        CFileException::ThrowOsError(static_cast<LONG>(::GetLastError()), m_strFileName);
    return static_cast<ULONGLONG>(pos.QuadPart);
}

ULONGLONG CFile::GetLength() const
{
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(m_hFile, &size))
        CFileException::ThrowOsError(static_cast<LONG>(::GetLastError()), m_strFileName);
    return static_cast<ULONGLONG>(size.QuadPart);
}

void CFile::SetLength(ULONGLONG newLength)
{
    // SetEndOfFile cuts or extends the file at the current position, so the seek must come first.
    // The position stays at the new end afterwards.
    Seek(static_cast<LONGLONG>(newLength), begin);
    if (!::SetEndOfFile(m_hFile))
        CFileException::ThrowOsError(static_cast<LONG>(::GetLastError()), m_strFileName);
}

CString CFile::GetFileName() const
{
    LPCSTR path = m_strFileName;
    LPCSTR name = path;
    // Each separator moves name one past itself, so the part after the last one remains.
    // "C:\logs\run.txt" gives "run.txt", the colon covers "C:run.txt", and a path ending in a
    // separator gives an empty name.
    for (LPCSTR p = path; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':')
            name = p + 1;
    return CString(name);
}

CString CFile::GetFileTitle() const
{
    CString name = GetFileName();
    // The last dot decides: "a.tar.gz" gives "a.tar", and ".rc" gives an empty title because its
    // dot is at index 0.
    int dot = name.ReverseFind('.');
    return dot >= 0 ? name.Left(dot) : name;
}

CString CFile::GetFilePath() const
{
    return m_strFileName;
}

// Changes just the recorded name; nothing on disk is renamed and the open handle stays the same.
void CFile::SetFilePath(LPCSTR newName)
{
    m_strFileName = newName ? FullPath(newName) : CString();
}

BOOL CFile::GetStatus(CFileStatus& status) const
{
    status = CFileStatus();
    lstrcpynA(status.m_szFullName, m_strFileName, MAX_PATH);
    if (m_hFile == hFileNull)
        return FALSE;
    FILETIME c, a, w;
    if (!::GetFileTime(m_hFile, &c, &a, &w))
        return FALSE;
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(m_hFile, &size))
        return FALSE;
    status.m_ctime = CTime(c);
    status.m_atime = CTime(a);
    status.m_mtime = CTime(w);
    status.m_size = static_cast<ULONGLONG>(size.QuadPart);
    if (!m_strFileName.IsEmpty()) {
        // Attributes are looked up by path, not by handle. If that fails, m_attribute keeps its
        // default and the call still succeeds.
        DWORD attrs = ::GetFileAttributesA(m_strFileName);
        if (attrs != INVALID_FILE_ATTRIBUTES)
            status.m_attribute = static_cast<BYTE>(attrs);
    }
    return TRUE;
}

void CFile::Rename(LPCSTR oldName, LPCSTR newName)
{
    if (!::MoveFileA(oldName, newName))
        CFileException::ThrowOsError(static_cast<LONG>(::GetLastError()), oldName);
}

void CFile::Remove(LPCSTR fileName)
{
    if (!::DeleteFileA(fileName))
        CFileException::ThrowOsError(static_cast<LONG>(::GetLastError()), fileName);
}

BOOL CFile::GetStatus(LPCSTR fileName, CFileStatus& status)
{
    status = CFileStatus();
    if (!fileName || !*fileName)
        return FALSE;
    char* filePart = nullptr;
    DWORD n = ::GetFullPathNameA(fileName, MAX_PATH, status.m_szFullName, &filePart);
    // A path that does not fit is refused, not cut, and the name is cleared because the buffer
    // then holds nothing dependable.
    if (n == 0 || n >= MAX_PATH) {
        status.m_szFullName[0] = '\0';
        return FALSE;
    }
    // Attribute data, not a directory search: wildcards never match here.
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExA(fileName, GetFileExInfoStandard, &data))
        return FALSE;
    // Flags above the low byte are lost: 0x2020 is stored as 0x20. SetStatus therefore takes the
    // high bits from the file itself.
    status.m_attribute = static_cast<BYTE>(data.dwFileAttributes);
    // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    // High 1 and low 5 give 4294967301.
    status.m_size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    status.m_ctime = CTime(data.ftCreationTime);
    status.m_atime = CTime(data.ftLastAccessTime);
    status.m_mtime = CTime(data.ftLastWriteTime);
    return TRUE;
}

void CFile::SetStatus(LPCSTR fileName, const CFileStatus& status)
{
    DWORD current = ::GetFileAttributesA(fileName);
    if (current == INVALID_FILE_ATTRIBUTES)
        CFileException::ThrowOsError(static_cast<LONG>(::GetLastError()), fileName);

    // The attribute byte replaces the low byte; the directory bit is the file's own.
    DWORD wanted = (current & ~0xFFu) | (status.m_attribute & ~static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY)) |
                   (current & FILE_ATTRIBUTE_DIRECTORY);
    // FILE_ATTRIBUTE_NORMAL is valid only on its own, so it is dropped beside other flags and
    // supplied when none are left. For a plain file, 0x82 becomes 0x02 and 0 becomes 0x80.
    if (wanted & ~static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL))
        wanted &= ~static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL);
    if (wanted == 0)
        wanted = FILE_ATTRIBUTE_NORMAL;

    // A zero modification time skips all three times, even if the others are set. Times come
    // before attributes, since a read-only flag set first would block the open below.
    if (status.m_mtime.GetTime() != 0) {
        FILETIME c, a, w;
        BOOL hasC = status.m_ctime.GetTime() != 0 && status.m_ctime.GetAsFileTime(c);
        BOOL hasA = status.m_atime.GetTime() != 0 && status.m_atime.GetAsFileTime(a);
        if (!status.m_mtime.GetAsFileTime(w))
            CFileException::Throw(CFileException::genericException, ERROR_INVALID_PARAMETER, fileName);

        // A read-only file cannot be opened for writing: lift the flag meanwhile.
        if (current & FILE_ATTRIBUTE_READONLY) {
            DWORD writable = current & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
            if (!::SetFileAttributesA(fileName, writable ? writable : FILE_ATTRIBUTE_NORMAL))
                CFileException::ThrowOsError(static_cast<LONG>(::GetLastError()), fileName);
        }
        // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileA open a directory, so directories can
        // be stamped too.
        HANDLE h = ::CreateFileA(fileName, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        DWORD err = h == INVALID_HANDLE_VALUE ? ::GetLastError() : NO_ERROR;
        if (h != INVALID_HANDLE_VALUE) {
            // A null pointer leaves that time on the file unchanged.
            if (!::SetFileTime(h, hasC ? &c : nullptr, hasA ? &a : nullptr, &w))
                err = ::GetLastError();
            ::CloseHandle(h);
        }
        if (err != NO_ERROR) {
            if (current & FILE_ATTRIBUTE_READONLY)
                ::SetFileAttributesA(fileName, current); // leave the file as it was
            CFileException::ThrowOsError(static_cast<LONG>(err), fileName);
        }
        // Read again because the read-only flag may have been lifted above. With current and
        // wanted both 0x01, the old value would match, the final call would be skipped and the
        // file would stay writable.
        current = ::GetFileAttributesA(fileName);
    }
    if (wanted != current && !::SetFileAttributesA(fileName, wanted))
        CFileException::ThrowOsError(static_cast<LONG>(::GetLastError()), fileName);
}

// ---------------------------------------------------------------------------
// CStdioFile

CStdioFile::CStdioFile() : m_pStream(nullptr) {}

// The stream is borrowed, so the destructor leaves it open. m_hFile is the handle beneath that
// same stream, not a second one to close.
CStdioFile::CStdioFile(FILE* openStream) : m_pStream(openStream)
{
    if (openStream)
        m_hFile = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(openStream)));
}

CStdioFile::CStdioFile(LPCSTR fileName, UINT openFlags) : m_pStream(nullptr)
{
    CFileException e;
    if (!Open(fileName, openFlags, &e))
        CFileException::Throw(e.m_cause, e.m_lOsError, e.m_strFileName);
}

// Must run before ~CFile: Abort closes the stream and resets m_hFile, so the base destructor finds
// no handle to close a second time.
CStdioFile::~CStdioFile()
{
    if (m_pStream && m_bCloseOnDelete)
        Abort();
}

BOOL CStdioFile::Open(LPCSTR fileName, UINT openFlags, CFileException* error)
{
    if (m_pStream) {
        Report(error, ERROR_ALREADY_ASSIGNED, fileName);
        return FALSE;
    }
    if (!CFile::Open(fileName, openFlags & ~static_cast<UINT>(typeText | typeBinary), error))
        return FALSE;

    bool binary = (openFlags & typeBinary) != 0;
    int fdFlags = binary ? _O_BINARY : _O_TEXT;
    char mode[4] = {};
    switch (openFlags & 3) {
    case modeRead:
        fdFlags |= _O_RDONLY;
        mode[0] = 'r';
        break;
    case modeWrite:
        fdFlags |= _O_WRONLY;
        mode[0] = 'w';
        break;
    // CFile::Open has already refused anything but the three modes, so this is read-write. The
    // longest mode string, "r+b", just fits the array with its terminator.
    default:
        fdFlags |= _O_RDWR;
        mode[0] = 'r';
        mode[1] = '+';
        break;
    }
    std::strcat(mode, binary ? "b" : "t");

    // On success the descriptor owns the handle, and after _fdopen the FILE owns the descriptor.
    // One fclose then releases all of them; calling CloseHandle as well would close the handle
    // twice.
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(m_hFile), fdFlags);
    FILE* stream = fd >= 0 ? _fdopen(fd, mode) : nullptr;
    if (!stream) {
        if (fd >= 0)
            _close(fd); // closes the handle too
        else
            ::CloseHandle(m_hFile);
        m_hFile = hFileNull;
        m_bCloseOnDelete = FALSE;
        if (error) {
            error->m_cause = CFileException::tooManyOpenFiles;
            error->m_lOsError = -1;
            error->m_strFileName = fileName;
        }
        m_strFileName.Empty();
        return FALSE;
    }
    m_pStream = stream;
    return TRUE;
}

void CStdioFile::Close()
{
    int rc = 0;
    // fclose writes out buffered data, so a failed write may first show up here. It is reported as
    // diskFull whatever the cause.
    if (m_pStream)
        rc = fclose(m_pStream);
    m_pStream = nullptr;
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    CString name = m_strFileName;
    m_strFileName.Empty();
    if (rc != 0)
        CFileException::Throw(CFileException::diskFull, -1, name);
}

// Buffered data is still written by fclose; the difference from Close is that a failure is
// ignored.
void CStdioFile::Abort()
{
    if (m_pStream)
        fclose(m_pStream);
    m_pStream = nullptr;
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    m_strFileName.Empty();
}

UINT CStdioFile::Read(void* buffer, UINT count)
{
    if (count == 0)
        return 0;
    size_t n = fread(buffer, 1, count, m_pStream);
    // A partial read is returned as a short count. The throw is for a read that yields nothing
    // with the stream in error, since plain end of file returns 0.
    if (n == 0 && ferror(m_pStream)) {
        clearerr(m_pStream);
        CFileException::Throw(CFileException::genericException, -1, m_strFileName);
    }
    return static_cast<UINT>(n);
}

void CStdioFile::Write(const void* buffer, UINT count)
{
    if (count && fwrite(buffer, 1, count, m_pStream) != count) {
        clearerr(m_pStream);
        CFileException::Throw(CFileException::diskFull, -1, m_strFileName);
    }
}

void CStdioFile::Flush()
{
    if (m_pStream && fflush(m_pStream) != 0)
        CFileException::Throw(CFileException::diskFull, -1, m_strFileName);
}

ULONGLONG CStdioFile::Seek(LONGLONG offset, UINT from)
{
    int whence = from == begin ? SEEK_SET : from == current ? SEEK_CUR : SEEK_END;
    if (_fseeki64(m_pStream, offset, whence) != 0)
        CFileException::Throw(CFileException::badSeek, -1, m_strFileName);
    return static_cast<ULONGLONG>(_ftelli64(m_pStream));
}

ULONGLONG CStdioFile::GetPosition() const
{
    __int64 pos = _ftelli64(m_pStream);
    if (pos < 0)
        CFileException::Throw(CFileException::invalidFile, -1, m_strFileName);
    return static_cast<ULONGLONG>(pos);
}

ULONGLONG CStdioFile::GetLength() const
{
    // The length is found by moving to the end and back, so the starting position is saved first
    // and restored afterwards.
    __int64 pos = _ftelli64(m_pStream);
    if (pos < 0 || _fseeki64(m_pStream, 0, SEEK_END) != 0)
        CFileException::Throw(CFileException::badSeek, -1, m_strFileName);
    __int64 len = _ftelli64(m_pStream);
    _fseeki64(m_pStream, pos, SEEK_SET);
    return static_cast<ULONGLONG>(len);
}

// Long lines are gathered in pieces of up to 255 characters: 600 characters plus the line end
// arrive as 255, 255 and 91. An empty line returns TRUE with an empty string, while FALSE means
// the end was reached with nothing read.
BOOL CStdioFile::ReadString(CString& line)
{
    line.Empty();
    char buf[256];
    bool any = false;
    while (fgets(buf, sizeof buf, m_pStream)) {
        any = true;
        size_t n = std::strlen(buf);
        if (n && buf[n - 1] == '\n') {
            buf[--n] = '\0';
            if (n && buf[n - 1] == '\r')
                buf[--n] = '\0';
            line += buf;
            return TRUE;
        }
        line += buf;
    }
    if (ferror(m_pStream)) {
        clearerr(m_pStream);
        CFileException::Throw(CFileException::genericException, -1, m_strFileName);
    }
    // A last line without a line end may end in "\r" in binary mode.
    int len = line.GetLength();
    if (len && line[len - 1] == '\r')
        line = line.Left(len - 1);
    return any ? TRUE : FALSE;
}

// Unlike the CString form, this keeps the line end in the buffer, and a line longer than max - 1
// characters comes back over several calls. Null means end of file or an unusable buffer.
LPSTR CStdioFile::ReadString(LPSTR buffer, UINT max)
{
    if (!buffer || max == 0)
        return nullptr;
    LPSTR r = fgets(buffer, static_cast<int>(max), m_pStream);
    if (!r && ferror(m_pStream)) {
        clearerr(m_pStream);
        CFileException::Throw(CFileException::genericException, -1, m_strFileName);
    }
    return r;
}

void CStdioFile::WriteString(LPCSTR text)
{
    if (!text)
        return;
    // fputs adds no line end, so the caller puts one in the text.
    if (fputs(text, m_pStream) == EOF)
        CFileException::Throw(CFileException::diskFull, -1, m_strFileName);
}
