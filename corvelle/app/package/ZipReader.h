#pragma once
// ZipReader: lists and extracts the entries of a ZIP archive read from a file
// handle, a file name or memory, to files, open handles or memory. Failures
// are numeric codes (corvzip::kErr*), also kept as the last error.
#include <windows.h>

#include <cstddef>

struct ZipEntry {
    int index;                 // for index -1: the number of entries
    char name[260];            // as stored, cut to 259 characters
    DWORD attributes;          // FILE_ATTRIBUTE_* for the extracted file
    FILETIME accessTime;
    FILETIME creationTime;
    FILETIME modificationTime;
    DWORD compressedSize;
    DWORD uncompressedSize;
};

class ZipReader {
public:
    struct Handle;

    enum { kFromHandle = 1, kFromFile = 2, kFromMemory = 3 };
    enum { kToHandle = 1, kToFile = 2, kToMemory = 3 };

    // mode 1: source is a HANDLE (length unused); 2: a file name; 3: memory
    // of length bytes, which must outlive the handle. Null on failure.
    static Handle* Open(const void* source, size_t length, int mode);
    // index -1 gives the number of entries in entry->index.
    static int GetEntry(Handle* zip, int index, ZipEntry* entry);
    // mode 1: target is an open HANDLE; 2: a file name (relative to the
    // current directory); 3: a buffer of length bytes, filled call by call
    // (0x600 while bytes came, then 0).
    static int ExtractEntry(Handle* zip, int index, void* target, size_t length, int mode);
    static int Close(Handle* zip);
    // The code the last operation left.
    static int LastError();
};
