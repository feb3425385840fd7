/*
 * Opens a ZIP archive from a disk handle, a file name or memory and writes its entries to files,
 * handles or the caller's buffer. Open builds a Handle with a byte source, the parsed archive and
 * the current folder, and the other calls work on it until Close deletes it. Extraction checks the
 * entry's headers and overlap mark, and for files and handles its name, then passes the data
 * through the Handle's one EntryData. A valid GetEntry call or another entry therefore ends a
 * memory extraction in progress. Each public call but LastError stores its result in one global
 * code.
 */
#include "app/package/ZipReader.h"

#include "app/package/ZipArchive.h"

#include <cstring>
#include <memory>
#include <string>

using namespace corvzip;

namespace {

int g_lastError = 0;

int Fail(int code)
{
    g_lastError = code;
    return code;
}

const size_t kPiece = 256 * 1024;   // bytes written at a time
const size_t kPathLimit = MAX_PATH - 1;   // 259 characters

// A disk file from its position at opening on.
class HandleSource : public Source {
public:
    HandleSource(HANDLE h, uint64_t start) : h_(h), start_(start) {}
    uint64_t Size() override
    {
        LARGE_INTEGER size;
        if (!GetFileSizeEx(h_, &size) || uint64_t(size.QuadPart) < start_)
            return 0;
        return uint64_t(size.QuadPart) - start_;
    }
    bool ReadAt(uint64_t offset, void* out, size_t n) override
    {
        LARGE_INTEGER at;
        at.QuadPart = LONGLONG(start_ + offset);
        // Seeks before every read, as a duplicated handle shares its file position with the
        // caller's handle. Reading therefore moves the caller's position too.
        if (!SetFilePointerEx(h_, at, nullptr, FILE_BEGIN))
            return false;
        char* p = static_cast<char*>(out);
        while (n > 0) {
            DWORD got = 0;
            DWORD ask = n > 0x40000000 ? 0x40000000 : DWORD(n);
            // ReadFile may give fewer bytes than asked, so the loop goes on; success with none
            // means the file's end.
            if (!ReadFile(h_, p, ask, &got, nullptr) || got == 0)
                return false;
            p += got;
            n -= got;
        }
        return true;
    }

private:
    HANDLE h_;
    uint64_t start_;
};

FILETIME FromUnix(uint32_t seconds)
{
    // FILETIME counts 100 ns steps from 1601. The added constant is the 11644473600 seconds up to
    // 1970, so an input of 0 gives exactly that constant.
    uint64_t t = uint64_t(seconds) * 10000000ull + 116444736000000000ull;
    FILETIME ft;
    ft.dwLowDateTime = DWORD(t);
    ft.dwHighDateTime = DWORD(t >> 32);
    return ft;
}

FILETIME FromDos(uint32_t dosTime)
{
    FILETIME local = {}, ft = {};
    // DOS times are local, with the date in the high half. An impossible date, such as month 0 in
    // a zero value, leaves the result zero.
    if (DosDateTimeToFileTime(WORD(dosTime >> 16), WORD(dosTime), &local))
        LocalFileTimeToFileTime(&local, &ft);
    return ft;
}

std::string WithBackslashes(const std::string& name)
{
    std::string s = name;
    for (char& c : s)
        if (c == '/')
            c = '\\';
    return s;
}

bool StartsWithNoCase(const std::string& s, const std::string& prefix)
{
    return s.size() >= prefix.size() && _strnicmp(s.c_str(), prefix.c_str(), prefix.size()) == 0;
}

bool IsDirectory(const std::string& path)
{
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

struct ZipReader::Handle {
    int kind = 1;
    HANDLE owned = INVALID_HANDLE_VALUE;
    std::unique_ptr<Source> source;
    Archive archive;
    EntryData stream;
    // The entry that stream is delivering to memory, or -1.
    int streamIndex = -1;
    // The entry whose finished record is in cached, or -1.
    int cachedIndex = -1;
    ZipEntry cached{};
    std::string base;   // the current directory at opening, with "\"

    ~Handle()
    {
        stream.End();
        if (owned != INVALID_HANDLE_VALUE)
            CloseHandle(owned);
    }

    void CloseStream()
    {
        stream.End();
        streamIndex = -1;
    }

    // The entry's record, central header and local header; 0 or a code.
    int Read(int index, ZipEntry* out, CentralEntry* central, LocalEntry* local)
    {
        int r = archive.Central(index, central);
        if (r != kOk)
            return r;
        // The local header is read even when the record is cached, because callers need the data
        // offset. Its extra-field error keeps its code; other faults become kErrLocalHeader.
        r = archive.Local(index, local);
        if (r == kErrLocalExtra)
            return r;
        if (r != kOk)
            return kErrLocalHeader;
        if (index == cachedIndex) {
            *out = cached;
            return kOk;
        }
        ZipEntry e{};
        e.index = index;
        // The record's name is cut to fit its array, so the extraction code works with the whole
        // central name.
        size_t n = central->name.size() < sizeof e.name - 1 ? central->name.size() : sizeof e.name - 1;
        memcpy(e.name, central->name.data(), n);
        e.name[n] = '\0';
        e.attributes = EntryAttributes(central->externalAttributes);
        // All three times start as the DOS time; the local UT block replaces just those it holds.
        e.accessTime = e.creationTime = e.modificationTime = FromDos(central->dosTime);
        ExtendedTimes t = ParseExtendedTimes(local->extra.data(), local->extra.size());
        if (t.hasModified)
            e.modificationTime = FromUnix(t.modified);
        if (t.hasAccessed)
            e.accessTime = FromUnix(t.accessed);
        if (t.hasCreated)
            e.creationTime = FromUnix(t.created);
        e.compressedSize = central->compressedSize;
        e.uncompressedSize = central->uncompressedSize;
        cached = e;
        cachedIndex = index;
        *out = e;
        return kOk;
    }

    // The whole stored name, joined to the base folder and made canonical,
    // must stay inside it and within the path limit.
    bool NameAccepted(const std::string& name, std::string* full)
    {
        if (EntryNameRefused(name))
            return false;
        std::string joined = base + WithBackslashes(name);
        if (joined.size() > kPathLimit)
            return false;
        char canon[MAX_PATH * 2];
        // When the buffer is too small the call returns the size it needs, which the second test
        // catches; zero means failure.
        DWORD n = GetFullPathNameA(joined.c_str(), sizeof canon, canon, nullptr);
        if (n == 0 || n >= sizeof canon || n > kPathLimit)
            return false;
        std::string c(canon, n);
        // base ends in a backslash, so with "C:\app\" the path "C:\app2\x" does not pass as
        // inside. A path equal to the base is refused as well.
        if (!StartsWithNoCase(c, base) || c.size() <= base.size())
            return false;
        *full = c;
        return true;
    }

    // Creates each level of the name's folders below the base folder, the
    // outer first; the last level too when the name is a folder.
    bool MakeLevels(const std::string& name, bool whole)
    {
        std::string rel = WithBackslashes(name);
        if (!whole) {
            size_t cut = rel.rfind('\\');
            rel = cut == std::string::npos ? std::string() : rel.substr(0, cut);
        }
        // Each backslash, and the end of the string, closes one level. For "a\b\c.txt" without
        // whole, rel is "a\b": pos 1 creates "a" and pos 3 creates "a\b".
        for (size_t pos = 0; pos <= rel.size(); ++pos) {
            if (pos < rel.size() && rel[pos] != '\\')
                continue;
            if (pos == 0 || rel[pos - 1] == '\\')
                continue;   // empty levels
            std::string dir = base + rel.substr(0, pos);
            if (!CreateDirectoryA(dir.c_str(), nullptr) && !IsDirectory(dir))
                return false;
        }
        return true;
    }

    // Writes the entry's data to the handle; 0, kErrData or a Begin code.
    int WriteData(const CentralEntry& central, const LocalEntry& local, HANDLE out)
    {
        int r = stream.Begin(source.get(), central, local.dataOffset);
        if (r != kOk)
            return r;
        std::unique_ptr<char[]> buf(new char[kPiece]);
        for (;;) {
            size_t got = stream.Read(buf.get(), kPiece);
            // Written before the state is looked at, since the last piece arrives together with
            // kDone.
            if (got) {
                DWORD wrote = 0;
                if (!WriteFile(out, buf.get(), DWORD(got), &wrote, nullptr) || wrote != got) {
                    stream.End();
                    return kErrData;
                }
            }
            EntryData::State s = stream.GetState();
            if (s == EntryData::kDone)
                break;
            if (s != EntryData::kMore) {
                stream.End();
                return kErrData;
            }
        }
        stream.End();
        return kOk;
    }

    int Extract(int index, void* target, int mode)
    {
        CloseStream();
        ZipEntry e;
        CentralEntry central;
        LocalEntry local;
        int r = Read(index, &e, &central, &local);
        if (r != kOk)
            return r;
        std::string full;
        if (!NameAccepted(central.name, &full))
            return kErrCreate;
        if (archive.DataRefused(index))
            return kErrStructure;
        // Some writers mark folders only by the trailing "/".
        bool folder = (e.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || EntryNameIsDirectory(central.name);
        if (mode == kToHandle) {
            if (folder)
                return kOk;
            HANDLE out = static_cast<HANDLE>(target);
            r = WriteData(central, local, out);
            // Times are set after the data, as writing would change them, and only on disk files,
            // since the target may be a pipe.
            if (r == kOk && GetFileType(out) == FILE_TYPE_DISK)
                SetFileTime(out, &e.creationTime, &e.accessTime, &e.modificationTime);
            return r;
        }
        if (folder)
            return MakeLevels(central.name, true) ? kOk : kErrCreate;
        if (!MakeLevels(central.name, false))
            return kErrCreate;
        const char* path = static_cast<const char*>(target);
        DWORD attributes = e.attributes & ~DWORD(FILE_ATTRIBUTE_DIRECTORY);
        // A file created read-only still accepts writes through the handle that created it.
        // Sharing is off, so no one else can open the file until it is complete and closed.
        HANDLE out = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, attributes, nullptr);
        if (out == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
            // An earlier extraction's read-only file is overwritten like any other.
            DWORD old = GetFileAttributesA(path);
            if (old != INVALID_FILE_ATTRIBUTES && !(old & FILE_ATTRIBUTE_DIRECTORY) &&
                (old & FILE_ATTRIBUTE_READONLY) &&
                SetFileAttributesA(path, old & ~DWORD(FILE_ATTRIBUTE_READONLY)))
                out = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, attributes, nullptr);
        }
        if (out == INVALID_HANDLE_VALUE)
            return kErrCreate;
        r = WriteData(central, local, out);
        if (r == kOk)
            SetFileTime(out, &e.creationTime, &e.accessTime, &e.modificationTime);
        // The handle must be closed before DeleteFileA, as it shares nothing, and the attributes
        // are reset to normal because a read-only file can't be deleted.
        CloseHandle(out);
        if (r != kOk) {
            // No partial file stays behind.
            SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(path);
        }
        return r;
    }

    int Stream(int index, void* target, size_t length)
    {
        // The same index continues where the last call stopped; another one starts afresh. A
        // 10-byte entry read with a 4-byte buffer returns kMoreData three times, then kOk, and a
        // further call begins again at byte 0.
        if (index != streamIndex) {
            CloseStream();
            ZipEntry e;
            CentralEntry central;
            LocalEntry local;
            int r = Read(index, &e, &central, &local);
            if (r != kOk)
                return r;
            if (archive.DataRefused(index))
                return kErrStructure;
            r = stream.Begin(source.get(), central, local.dataOffset);
            if (r != kOk)
                return r;
            streamIndex = index;
        }
        size_t got = stream.Read(target, length);
        EntryData::State s = stream.GetState();
        // A check sum fault is found with the last piece, so that call reports kErrMemoryData
        // although bytes were already put in the buffer.
        if (s == EntryData::kReadFault || s == EntryData::kCorrupt) {
            CloseStream();
            return kErrMemoryData;
        }
        // kMoreData means this call produced bytes, even if they were the last. The count is not
        // returned, so the caller works it out from the uncompressed size.
        if (got)
            return kMoreData;
        CloseStream();
        return kOk;
    }
};

ZipReader::Handle* ZipReader::Open(const void* source, size_t length, int mode)
{
    // Until release() below, a failure return frees the Handle and closes the file handle it owns.
    std::unique_ptr<Handle> z(new Handle);
    if (mode == kFromHandle) {
        HANDLE h = const_cast<HANDLE>(source);
        if (!h || h == INVALID_HANDLE_VALUE || GetFileType(h) != FILE_TYPE_DISK) {
            Fail(kErrNotDisk);
            return nullptr;
        }
        // The archive works on its own duplicate, so the caller may close the original while the
        // archive stays open.
        HANDLE dup = nullptr;
        if (!DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &dup, 0, FALSE,
                             DUPLICATE_SAME_ACCESS)) {
            Fail(kErrDuplicate);
            return nullptr;
        }
        z->owned = dup;
        LARGE_INTEGER zero = {}, at = {};
        // The current position becomes the archive's offset 0, so the caller must place it before
        // opening.
        if (!SetFilePointerEx(dup, zero, &at, FILE_CURRENT)) {
            Fail(kErrRead);
            return nullptr;
        }
        z->source.reset(new HandleSource(dup, uint64_t(at.QuadPart)));
    } else if (mode == kFromFile) {
        const char* name = static_cast<const char*>(source);
        HANDLE h = name ? CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr)
                        : INVALID_HANDLE_VALUE;
        if (h == INVALID_HANDLE_VALUE) {
            Fail(kErrCreate);
            return nullptr;
        }
        z->owned = h;
        z->source.reset(new HandleSource(h, 0));
    } else if (mode == kFromMemory) {
        if (!source && length) {
            Fail(kErrArgument);
            return nullptr;
        }
        // The block is not copied and must stay valid until Close.
        z->source.reset(new MemorySource(source, length));
    } else {
        Fail(kErrArgument);
        return nullptr;
    }
    // Taken once here, so a later change of the current directory does not move the folder that
    // names are checked against and created below.
    char cwd[MAX_PATH * 2];
    DWORD n = GetCurrentDirectoryA(sizeof cwd, cwd);
    z->base.assign(cwd, n < sizeof cwd ? n : 0);
    if (z->base.empty() || z->base.back() != '\\')
        z->base += '\\';
    int r = z->archive.Open(z->source.get());
    if (r != kOk) {
        Fail(r);
        return nullptr;
    }
    Fail(kOk);
    return z.release();
}

int ZipReader::GetEntry(Handle* zip, int index, ZipEntry* entry)
{
    if (!zip || !entry)
        return Fail(kErrArgument);
    if (zip->kind != 1)
        return Fail(kErrHandleKind);
    if (index < -1 || index >= zip->archive.Count())
        return Fail(kErrArgument);
    zip->CloseStream();
    // Index -1 asks for the number of entries, returned in the index field of an otherwise empty
    // record.
    if (index == -1) {
        *entry = ZipEntry{};
        entry->index = zip->archive.Count();
        return Fail(kOk);
    }
    CentralEntry central;
    LocalEntry local;
    return Fail(zip->Read(index, entry, &central, &local));
}

int ZipReader::ExtractEntry(Handle* zip, int index, void* target, size_t length, int mode)
{
    if (!zip)
        return Fail(kErrArgument);
    if (zip->kind != 1)
        return Fail(kErrHandleKind);
    // A memory target may be null when length is 0; the other two modes need a target and ignore
    // length.
    if (mode == kToMemory) {
        if (index < 0 || index >= zip->archive.Count() || (!target && length))
            return Fail(kErrArgument);
        return Fail(zip->Stream(index, target, length));
    }
    if ((mode != kToHandle && mode != kToFile) || !target || index < 0 ||
        index >= zip->archive.Count())
        return Fail(kErrArgument);
    return Fail(zip->Extract(index, target, mode));
}

int ZipReader::Close(Handle* zip)
{
    if (!zip)
        return Fail(kErrArgument);
    if (zip->kind != 1)
        return Fail(kErrHandleKind);
    // The destructor ends inflation and closes the file handle if the Handle owns one; a memory
    // block stays with the caller.
    delete zip;
    return Fail(kOk);
}

int ZipReader::LastError() { return g_lastError; }
