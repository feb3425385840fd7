#pragma once
// The client's file cache: one folder of browser pages, resources and sound
// files, with two tables in memory, one by the CRC of a file's content and one
// by name. The tables are not saved; the folder keeps its files between runs.
//
// The cache names files but never writes them: AddFilePath and AddBufPath
// return the path, and the caller writes the content there. Names pass through
// GetFname, so whatever a name from the world holds, the path lies directly
// inside the folder.
//
// The files the cache has named in a folder set with SetDir are listed in that
// folder's index file. At destruction the temporary entries are deleted, the
// other entries' last-access times are set to now, and every file of the index
// whose last access lies 7 whole days or more back is deleted. Other files of
// the folder are never touched, and a folder that was never set (the default,
// the system's temporary folder) is never swept.
//
// The index's files stay within a count and a size (SetLimits; 512 files and
// 128 MiB unless set): each time a file is added, the files last written
// longest ago are deleted until the others (the new one included) fit.
//
// GUI thread only.
#include <cstdio>

#include "cl_coll.h"
#include "cl_string.h"

#include <paneloft/api.h>

struct CacheEntry {
    CString path;      // full path of the cached file
    int temporary = 0; // deleted when the cache is destroyed
    unsigned long crc = 0;
};

class PANELOFT_API CacheList {
public:
    CacheList();
    ~CacheList();
    CacheList(const CacheList&) = delete;
    CacheList& operator=(const CacheList&) = delete;

    // The folder, created (one level) when missing; stored with one trailing
    // backslash. Null or empty leaves the folder as it was.
    void SetDir(const char* folder);
    CString GetDir();

    // The safe bare file name of a name (see CacheFileName) and its path in the
    // folder.
    CString GetFname(const char* name);
    CString GetPath(const char* name);

    // The content key: CRC of a text (without its zero; null is empty), of
    // length bytes, or of a stream from its position (at most length bytes,
    // -1 to the end; the position is restored).
    static unsigned long GetCRC(const char* text);
    static unsigned long GetCRC(const unsigned char* data, int length);
    static unsigned long GetCRC(FILE* stream, int length);

    // The path holding that content, or "" (an entry whose file is gone is
    // dropped).
    CString FindPath(unsigned long crc);
    // The content key of the file entered under name; 0xFFFFFFFF when none.
    unsigned long GetCachedCRC(const char* name);
    // Records that name's file now holds crc (when name has an entry whose file
    // exists).
    void SetCachedCRC(const char* name, unsigned long crc);

    // Enters a file under crc (0: the CRC of the file source) and under source,
    // and returns its path: the folder, GetFname(source) (or the CRC in hex
    // when source is null) and the extension. An older entry of the same path
    // loses its file.
    CString AddFilePath(const char* source, const char* extension, unsigned long crc,
                        int temporary);
    // Enters a text under crc (0: the CRC of the text) and under the CRC in hex;
    // returns the folder, the hex name and the extension.
    CString AddBufPath(const char* text, const char* extension, unsigned long crc, int temporary);

    // The most files and bytes the index's files may hold.
    void SetLimits(int files, unsigned long long bytes);

private:
    using ByCrc = CMap<unsigned long, unsigned long, CacheEntry, const CacheEntry&>;
    using ByName = CMap<CString, LPCSTR, CacheEntry, const CacheEntry&>;

    CString PathOf(const CString& fileName) const;
    void NoteOwnFile(const CString& fileName);
    void Sweep();
    void Trim(const CString& adding);

    ByCrc m_byCrc;
    ByName m_byName;
    CString m_dir;
    int m_dirSet = 0;          // SetDir chose the folder
    CMapStringToPtr m_noted;   // names already listed in the index this run
    int m_maxFiles = 512;
    unsigned long long m_maxBytes = 128ull << 20;
};
