// packgame: makes a packaged game, a copy of the client that carries the
// game's scrambled hub path ("GAMEID") and its ZIP archive ("GAMEDATA").
//
//   packgame CLIENT.exe HUBPATH ARCHIVE.zip OUT.exe   (Windows build)
//   packgame --resources HUBPATH ARCHIVE.zip FOLDER   (both builds)
//
// The first form copies the client and adds both resources to the copy. The
// second writes FOLDER/GAMEID.bin, FOLDER/GAMEDATA.zip and FOLDER/game.rc, the
// inputs for linking the resources into a client with a resource compiler.
// The archive is checked first: it must open and every entry name must be one
// the client extracts.
#include "app/package/PackedId.h"
#include "app/package/ZipArchive.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

int Usage()
{
    fprintf(stderr,
            "usage: packgame CLIENT.exe HUBPATH ARCHIVE.zip OUT.exe\n"
            "       packgame --resources HUBPATH ARCHIVE.zip FOLDER\n");
    return 2;
}

bool ReadAll(const std::string& path, std::string* out)
{
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return false;
    out->assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return !f.bad();
}

bool WriteAll(const std::string& path, const std::string& data)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(data.data(), std::streamsize(data.size()));
    return bool(f);
}

// A hub path is a short plain text: printable characters, no quotes.
bool HubPathUsable(const std::string& hub)
{
    if (hub.empty() || hub.size() > kMaxIdBytes)
        return false;
    for (unsigned char c : hub)
        if (c < 0x21 || c > 0x7E || c == '"')
            return false;
    return true;
}

bool ArchiveUsable(const std::string& data)
{
    corvzip::MemorySource src(data.data(), data.size());
    corvzip::Archive archive;
    int r = archive.Open(&src);
    if (r != 0) {
        fprintf(stderr, "packgame: the archive does not open (code %d)\n", r);
        return false;
    }
    for (int i = 0; i < archive.Count(); ++i) {
        corvzip::CentralEntry e;
        if (archive.Central(i, &e) != 0) {
            fprintf(stderr, "packgame: entry %d of the archive cannot be read\n", i);
            return false;
        }
        if (corvzip::EntryNameRefused(e.name)) {
            fprintf(stderr, "packgame: the client would refuse the entry name \"%s\"\n", e.name.c_str());
            return false;
        }
    }
    return true;
}

#ifdef _WIN32
bool AddResources(const std::string& client, const std::string& out, const std::string& id,
                  const std::string& data)
{
    if (!CopyFileA(client.c_str(), out.c_str(), FALSE)) {
        fprintf(stderr, "packgame: cannot copy %s to %s\n", client.c_str(), out.c_str());
        return false;
    }
    HANDLE h = BeginUpdateResourceA(out.c_str(), FALSE);
    bool ok = h != nullptr;
    WORD lang = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
    ok = ok && UpdateResourceA(h, RT_RCDATA, "GAMEID", lang, const_cast<char*>(id.data()), DWORD(id.size()));
    ok = ok && UpdateResourceA(h, RT_RCDATA, "GAMEDATA", lang, const_cast<char*>(data.data()),
                               DWORD(data.size()));
    if (h && !EndUpdateResourceA(h, ok ? FALSE : TRUE))
        ok = false;
    if (!ok) {
        fprintf(stderr, "packgame: cannot add the resources to %s\n", out.c_str());
        DeleteFileA(out.c_str());
    }
    return ok;
}
#endif

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5)
        return Usage();
    bool resourcesOnly = strcmp(argv[1], "--resources") == 0;
    std::string hub = argv[2], archivePath = argv[3], out = argv[4];
    if (!HubPathUsable(hub)) {
        fprintf(stderr, "packgame: the hub path must be 1 to %u printable characters without blanks or quotes\n",
                unsigned(kMaxIdBytes));
        return 1;
    }
    std::string data;
    if (!ReadAll(archivePath, &data) || data.empty()) {
        fprintf(stderr, "packgame: cannot read the archive %s\n", archivePath.c_str());
        return 1;
    }
    if (data.size() > 0xFFFFFFFFu) {
        fprintf(stderr, "packgame: the archive is too large\n");
        return 1;
    }
    if (!ArchiveUsable(data))
        return 1;
    std::string id;
    if (!EncodePackedGameId(hub, uint32_t(data.size()), &id))
        return 1;
    if (resourcesOnly) {
        std::string dir = out;
        if (!dir.empty() && dir.back() != '/' && dir.back() != '\\')
            dir += '/';
        bool ok = WriteAll(dir + "GAMEID.bin", id) && WriteAll(dir + "GAMEDATA.zip", data) &&
                  WriteAll(dir + "game.rc", "GAMEID RCDATA \"GAMEID.bin\"\nGAMEDATA RCDATA \"GAMEDATA.zip\"\n");
        if (!ok) {
            fprintf(stderr, "packgame: cannot write into %s\n", out.c_str());
            return 1;
        }
        return 0;
    }
#ifdef _WIN32
    return AddResources(argv[1], out, id, data) ? 0 : 1;
#else
    fprintf(stderr, "packgame: this build writes resource inputs only (--resources)\n");
    return 1;
#endif
}
