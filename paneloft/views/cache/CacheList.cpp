/*
 * Tracks cached files by content CRC and by name, and decides which of them to delete. AddFilePath
 * and AddBufPath register an entry and return its path, but do not write the content. Once SetDir
 * has chosen a folder, added names are also noted in an index file there; Trim reads it to hold
 * the limits, and Sweep reads it to delete old files when the list is destroyed. The two maps hold
 * separate copies of an entry, and FindPath and GetCachedCRC drop a copy whose file has vanished.
 */
#include "views/cache/CacheList.h"

#include "cl_file.h"
#include "cl_time.h"

#include <windows.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "views/cache/CacheCrc.h"
#include "views/cache/CacheName.h"

namespace {

constexpr UINT kBuckets = 17;
constexpr INT_PTR kBlock = 10;
constexpr __time64_t kDay = 86400;
constexpr __time64_t kStaleDays = 7;

// True when path names an existing file (not a folder); lastAccess, when
// given, receives its last-access time.
bool FileStatus(const char* path, __time64_t* lastAccess = nullptr)
{
    CFileStatus status;
    if (!path || !*path || !CFile::GetStatus(path, status))
        return false;
    if (status.m_attribute & FILE_ATTRIBUTE_DIRECTORY)
        return false;
    if (lastAccess)
        *lastAccess = status.m_atime.GetTime();
    return true;
}

// Sets the file's last-access time to now; the creation and last-write times
// are written back as they were. A file whose status cannot be written
// (missing, in use, not writable) is left as it is.
bool TouchAccess(const char* path, __time64_t now)
{
    CFileStatus status;
    if (!CFile::GetStatus(path, status))
        return false;
    status.m_atime = CTime(now);
    try {
        CFile::SetStatus(path, status);
    } catch (CFileException* e) {
        e->Delete();
        return false;
    }
    return true;
}

CString HexName(unsigned long crc)
{
    CString s;
    // Lower-case hex without leading zeros: 0xAF gives "af".
    s.Format("%lx", crc);
    return s;
}

std::string ReadWholeFile(const CString& path)
{
    std::string data;
    FILE* f = fopen(path, "rb");
    // A file that cannot be opened reads as empty, so a folder without an index simply lists no
    // names.
    if (!f)
        return data;
    char block[4096];
    size_t n;
    while ((n = fread(block, 1, sizeof block, f)) > 0)
        data.append(block, n);
    fclose(f);
    return data;
}

} // namespace

CacheList::CacheList() : m_byCrc(kBlock), m_byName(kBlock)
{
    m_byCrc.InitHashTable(kBuckets);
    m_byName.InitHashTable(kBuckets);
    char temp[MAX_PATH + 1] = {};
    const DWORD n = GetTempPathA(MAX_PATH, temp);
    // GetTempPathA returns 0 on failure and the needed size when the buffer is too small; neither
    // result may be used as a path.
    m_dir = (n > 0 && n < MAX_PATH) ? temp : "";
    // PathOf only joins strings, so m_dir has to end in a backslash.
    if (m_dir.IsEmpty() || m_dir[m_dir.GetLength() - 1] != '\\')
        m_dir += '\\';
}

CacheList::~CacheList()
{
    Sweep();
}

void CacheList::SetDir(const char* folder)
{
    if (!folder || !*folder)
        return;
    CString dir = folder;
    if (dir[dir.GetLength() - 1] == '\\')
        dir = dir.Left(dir.GetLength() - 1);
    if (GetFileAttributesA(dir) == INVALID_FILE_ATTRIBUTES)
        CreateDirectoryA(dir, nullptr);
    m_dir = dir + "\\";
    m_dirSet = 1;
    // The noted names belong to the previous folder's index. If they stayed, NoteOwnFile would
    // skip them and the new folder's index would lack them.
    m_noted.RemoveAll();
}

CString CacheList::GetDir()
{
    return m_dir;
}

CString CacheList::GetFname(const char* name)
{
    return CString(CacheFileName(name).c_str());
}

CString CacheList::GetPath(const char* name)
{
    return m_dir + GetFname(name);
}

CString CacheList::PathOf(const CString& fileName) const
{
    return m_dir + fileName;
}

unsigned long CacheList::GetCRC(const char* text)
{
    return text ? CacheCrc(text, strlen(text)) : kCacheCrcStart;
}

unsigned long CacheList::GetCRC(const unsigned char* data, int length)
{
    return data && length > 0 ? CacheCrc(data, static_cast<size_t>(length)) : kCacheCrcStart;
}

unsigned long CacheList::GetCRC(FILE* stream, int length)
{
    uint32_t crc = kCacheCrcStart;
    if (!stream)
        return crc;
    const __int64 start = _ftelli64(stream);
    // Large blocks let the CRC run its interleaved path.
    std::vector<unsigned char> block(64 * 1024);
    // A negative length reads to the end and 0 reads nothing. A length of 100000 is read as 65536
    // and then 34464 bytes.
    long long left = length < 0 ? -1 : length;
    while (left != 0) {
        size_t want = block.size();
        if (left > 0 && static_cast<unsigned long long>(left) < want)
            want = static_cast<size_t>(left);
        const size_t got = fread(block.data(), 1, want, stream);
        if (got == 0)
            break;
        crc = CacheCrcUpdate(crc, block.data(), got);
        if (left > 0)
            left -= static_cast<long long>(got);
    }
    // Reading may have hit the end of the file. The flags are cleared and the position restored,
    // so the caller finds the stream where it was.
    clearerr(stream);
    if (start >= 0)
        _fseeki64(stream, start, SEEK_SET);
    return crc;
}

CString CacheList::FindPath(unsigned long crc)
{
    CacheEntry e;
    if (!m_byCrc.Lookup(crc, e))
        return CString();
    if (!FileStatus(e.path)) {
        // Only this map's copy goes; the name map checks its own in GetCachedCRC.
        m_byCrc.RemoveKey(crc);
        return CString();
    }
    return e.path;
}

unsigned long CacheList::GetCachedCRC(const char* name)
{
    CacheEntry e;
    if (!name || !m_byName.Lookup(name, e))
        return 0xFFFFFFFFul;
    if (!FileStatus(e.path)) {
        m_byName.RemoveKey(name);
        return 0xFFFFFFFFul;
    }
    return e.crc;
}

void CacheList::SetCachedCRC(const char* name, unsigned long crc)
{
    if (!name)
        return;
    if (ByName::CPair* pair = m_byName.PLookup(name)) {
        // The pointer leads into the name map, so this changes the stored entry itself. The copy
        // in the CRC map keeps its old value and key.
        if (FileStatus(pair->value.path))
            pair->value.crc = crc;
        return;
    }
    // A copy the caller put at this name's path is the cache's own file too,
    // so the sweep may retire it.
    const CString fileName = GetFname(name);
    if (!fileName.IsEmpty() && FileStatus(PathOf(fileName)))
        NoteOwnFile(fileName);
}

CString CacheList::AddFilePath(const char* source, const char* extension, unsigned long crc,
                               int temporary)
{
    // A crc of 0 asks for the value to be computed from the source. If the source is null or
    // cannot be opened, 0xFFFFFFFF remains.
    if (crc == 0) {
        crc = 0xFFFFFFFFul;
        if (source)
            if (FILE* f = fopen(source, "rb")) {
                crc = GetCRC(f, -1);
                fclose(f);
            }
    }
    CString fileName = source ? GetFname(source) : HexName(crc);
    if (extension)
        fileName = CString(CacheFileName(fileName + extension).c_str());
    const CString path = PathOf(fileName);

    if (source) {
        // The first other entry that names this path gives it up, with its file.
        POSITION pos = m_byCrc.GetStartPosition();
        while (pos) {
            unsigned long key;
            CacheEntry e;
            m_byCrc.GetNextAssoc(pos, key, e);
            if (e.path == path) {
                // The path is about to stand for new content, and the old key would otherwise lead
                // FindPath to it. Adding the same source again also lands here, so its cached file
                // has to be written anew.
                DeleteFileA(e.path);
                m_byCrc.RemoveKey(key);
                break;
            }
        }
    }
    CacheEntry entry;
    entry.path = path;
    entry.temporary = temporary;
    entry.crc = crc;
    m_byCrc.SetAt(crc, entry);
    if (source)
        m_byName.SetAt(source, entry);
    // The name is noted first because Trim takes its list of files from the index on disk.
    NoteOwnFile(fileName);
    Trim(fileName);
    return path;
}

CString CacheList::AddBufPath(const char* text, const char* extension, unsigned long crc,
                              int temporary)
{
    if (crc == 0)
        crc = GetCRC(text);
    // The hex CRC without the extension is the key in the name map, so GetCachedCRC finds this
    // entry under that text.
    const CString name = HexName(crc);
    CString fileName = name;
    if (extension)
        fileName = CString(CacheFileName(fileName + extension).c_str());
    CacheEntry entry;
    entry.path = PathOf(fileName);
    entry.temporary = temporary;
    entry.crc = crc;
    m_byCrc.SetAt(crc, entry);
    m_byName.SetAt(name, entry);
    NoteOwnFile(fileName);
    Trim(fileName);
    return entry.path;
}

void CacheList::SetLimits(int files, unsigned long long bytes)
{
    // The limit is at least 1, since Trim does not remove the file being added.
    m_maxFiles = files < 1 ? 1 : files;
    m_maxBytes = bytes;
}

void CacheList::Trim(const CString& adding)
{
    if (!m_dirSet)
        return;
    struct File {
        std::string name;
        ULONGLONG written;
        unsigned long long bytes;
    };
    const CString indexPath = PathOf(kCacheIndexName);
    const std::string index = ReadWholeFile(indexPath);
    std::vector<File> files;
    int count = 0;
    unsigned long long total = 0;
    CMapStringToPtr seen;   // an index may list a name more than once
    for (const std::string& name : ParseCacheIndex(index.data(), index.size())) {
        // Windows file names ignore case, so names that differ only in case are one file and must
        // not be counted twice.
        CString lower = name.c_str();
        lower.MakeLower();
        void* v;
        if (seen.Lookup(lower, v))
            continue;
        seen.SetAt(lower, nullptr);
        WIN32_FILE_ATTRIBUTE_DATA d;
        const CString path = PathOf(name.c_str());
        if (!GetFileAttributesExA(path, GetFileExInfoStandard, &d) ||
            (d.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
            continue;
        ++count;
        const unsigned long long bytes = (static_cast<unsigned long long>(d.nFileSizeHigh) << 32) | d.nFileSizeLow;
        total += bytes;
        // The file being added counts toward both totals but is no candidate for deletion.
        if (adding.CompareNoCase(name.c_str()) == 0)
            continue;
        files.push_back({name, (static_cast<ULONGLONG>(d.ftLastWriteTime.dwHighDateTime) << 32) |
                                   d.ftLastWriteTime.dwLowDateTime, bytes});
    }
    // The new file counts as one more when it has no content yet.
    if (!FileStatus(PathOf(adding)))
        ++count;
    // With a limit of 3, three indexed files and a new one not yet written, count is 4 and the
    // oldest file has to go.
    if (count <= m_maxFiles && total <= m_maxBytes)
        return;
    // Oldest write time first; files with equal times keep their index order.
    std::stable_sort(files.begin(), files.end(),
                     [](const File& a, const File& b) { return a.written < b.written; });
    bool removed = false;
    for (const File& f : files) {
        if (count <= m_maxFiles && total <= m_maxBytes)
            break;
        // A file that cannot be deleted stays in the totals, and the next one is tried. Taking the
        // name out of m_noted lets a later add write it to the index again.
        if (DeleteFileA(PathOf(f.name.c_str()))) {
            --count;
            total -= f.bytes;
            m_noted.RemoveKey(f.name.c_str());
            removed = true;
        }
    }
    if (!removed)
        return;
    // The index keeps the names whose files are still there.
    std::string keep;
    // The added name is kept even without a file, as its content may not have been written yet.
    for (const std::string& name : ParseCacheIndex(index.data(), index.size()))
        if (FileStatus(PathOf(name.c_str())) || adding.CompareNoCase(name.c_str()) == 0) {
            keep += name;
            keep += '\n';
        }
    if (FILE* f = fopen(indexPath, "wb")) {
        fwrite(keep.data(), 1, keep.size(), f);
        fclose(f);
    }
}

void CacheList::NoteOwnFile(const CString& fileName)
{
    // Only a folder chosen with SetDir keeps an index: the default folder is
    // never swept.
    if (!m_dirSet || fileName.IsEmpty())
        return;
    void* seen;
    // Spares the index a second line for a name already noted in this folder. The name is
    // remembered only after the index could be opened, so a failed attempt is repeated on the next
    // add.
    if (m_noted.Lookup(fileName, seen))
        return;
    if (FILE* f = fopen(PathOf(kCacheIndexName), "ab")) {
        fprintf(f, "%s\n", fileName.GetString());
        fclose(f);
        m_noted.SetAt(fileName, nullptr);
    }
}

void CacheList::Sweep()
{
    const __time64_t now = _time64(nullptr);

    // 1. The entries of this run: temporary files go; the others are in use, so
    // their last access becomes now and the folder sweep passes them by.
    CMapStringToPtr inUse;
    CMapStringToPtr done;
    auto settle = [&](const CacheEntry& e) {
        void* seen;
        // One path can appear in both maps, and the first copy met decides whether the file is
        // temporary.
        if (done.Lookup(e.path, seen))
            return;
        done.SetAt(e.path, nullptr);
        if (e.temporary) {
            DeleteFileA(e.path);
        } else if (FileStatus(e.path)) {
            TouchAccess(e.path, now);
            // Recorded apart from the access time, because TouchAccess can fail and the file must
            // still survive step 2.
            inUse.SetAt(e.path, nullptr);
        }
    };
    for (POSITION pos = m_byCrc.GetStartPosition(); pos;) {
        unsigned long key;
        CacheEntry e;
        m_byCrc.GetNextAssoc(pos, key, e);
        settle(e);
    }
    for (POSITION pos = m_byName.GetStartPosition(); pos;) {
        CString key;
        CacheEntry e;
        m_byName.GetNextAssoc(pos, key, e);
        settle(e);
    }

    // 2. The folder: only one set with SetDir, and only the files its index
    // lists. A file last accessed 7 whole days or more ago is deleted.
    if (!m_dirSet)
        return;
    const CString indexPath = PathOf(kCacheIndexName);
    const std::string index = ReadWholeFile(indexPath);
    std::string keep;
    for (const std::string& name : ParseCacheIndex(index.data(), index.size())) {
        const CString path = PathOf(name.c_str());
        __time64_t access = 0;
        // Leaving the loop here also takes the name out of the index, which covers the temporary
        // files deleted in step 1.
        if (!FileStatus(path, &access))
            continue; // gone, or not a plain file: not ours to touch
        void* seen;
        // The division drops part days: 604799 seconds give 6 and the file stays, 604800 give 7
        // and it is stale.
        const bool stale = !inUse.Lookup(path, seen) && (now - access) / kDay >= kStaleDays;
        // If the deletion fails, the name stays in the index and a later sweep can try again.
        if (stale && DeleteFileA(path))
            continue;
        keep += name;
        keep += '\n';
    }
    // With no names left, the index file itself is removed.
    if (keep.empty()) {
        DeleteFileA(indexPath);
    } else if (FILE* f = fopen(indexPath, "wb")) {
        fwrite(keep.data(), 1, keep.size(), f);
        fclose(f);
    }
}
