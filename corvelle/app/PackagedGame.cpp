/*
 * Takes a packaged game's id and files out of a module's resources and makes its splash window.
 * ReadPackedGameId and ExtractPackedGameData each open the module for one call and start from
 * GAMEDATA: the first needs only its size, which seeds the unscrambling of GAMEID, while the
 * second unpacks its bytes. They share no state, and only the decoded id outlives its call.
 */
#include "app/PackagedGame.h"

#include "app/package/PackedId.h"
#include "app/package/ZipReader.h"
#include "dialogs/hub/HubSplash.h"

#include <cstring>
#include <vector>

namespace {

char g_hubPath[kMaxIdBytes + 1];

// The module whose resources are read; a named one is mapped as data only,
// so none of its code runs.
struct ResourceModule {
    HMODULE module = nullptr;
    bool loaded = false;

    explicit ResourceModule(const char* name)
    {
        if (name) {
            module = LoadLibraryExA(name, nullptr, LOAD_LIBRARY_AS_DATAFILE);
            loaded = module != nullptr;
        } else {
            module = GetModuleHandleA(nullptr);
        }
    }
    ~ResourceModule()
    {
        // Only a module this object loaded itself is released: GetModuleHandleA adds no reference,
        // so for the running program there is none to give back.
        if (loaded)
            FreeLibrary(module);
    }
    // The resource's bytes and size, or null.
    const unsigned char* Find(const char* name, DWORD* size) const
    {
        *size = 0;
        if (!module)
            return nullptr;
        HRSRC r = FindResourceA(module, name, MAKEINTRESOURCEA(10));   // RT_RCDATA
        if (!r)
            return nullptr;
        HGLOBAL g = LoadResource(module, r);
        const void* p = g ? LockResource(g) : nullptr;
        if (!p)
            return nullptr;
        *size = SizeofResource(module, r);
        return static_cast<const unsigned char*>(p);
    }
};

} // namespace

const char* ReadPackedGameId(const char* module)
{
    ResourceModule m(module);
    DWORD dataSize = 0, idSize = 0;
    if (!m.Find("GAMEDATA", &dataSize) || dataSize == 0)
        return nullptr;
    const unsigned char* id = m.Find("GAMEID", &idSize);
    if (!id || idSize == 0 || idSize > kMaxIdText)
        return nullptr;
    // The resource itself stays untouched.
    unsigned char text[kMaxIdText];
    memcpy(text, id, idSize);
    IdScrambler outer;
    // The length of GAMEDATA is the seed, so an archive of another size needs its id scrambled
    // anew.
    outer.Seed(dataSize);
    outer.Apply(text, idSize);
    if (!DecodePackedGameId(reinterpret_cast<const char*>(text), idSize, g_hubPath))
        return nullptr;
    return g_hubPath;
}

int ExtractPackedGameData(const char* module, const char* folder)
{
    ResourceModule m(module);
    DWORD size = 0;
    const unsigned char* data = m.Find("GAMEDATA", &size);
    if (!data || size == 0)
        return 0;
    char previous[MAX_PATH * 2] = "";
    bool moved = false;
    if (folder) {
        DWORD n = GetCurrentDirectoryA(sizeof previous, previous);
        // When the buffer is too small the call returns the size it needs, so n at or above the
        // buffer size means previous holds no path; stopping here avoids a move that could not be
        // undone.
        if (n == 0 || n >= sizeof previous)
            return 0;
        CreateDirectoryA(folder, nullptr);
        if (!SetCurrentDirectoryA(folder))
            return 0;
        moved = true;
    }
    int result = 1;
    ZipReader::Handle* zip = ZipReader::Open(data, size, ZipReader::kFromMemory);
    if (!zip) {
        result = 0;
    } else {
        ZipEntry count;
        // Index -1 gives the entry count in count.index, the bound of the loop below.
        ZipReader::GetEntry(zip, -1, &count);
        for (int i = 0; i < count.index; ++i) {
            ZipEntry e;
            if (ZipReader::GetEntry(zip, i, &e) != 0 ||
                ZipReader::ExtractEntry(zip, i, e.name, 0, ZipReader::kToFile) != 0)
                result = 0;
        }
        ZipReader::Close(zip);
    }
    // The current directory belongs to the whole process, so it is put back even when an entry
    // failed.
    if (moved)
        SetCurrentDirectoryA(previous);
    return result;
}

CWnd* CreateHubSplash(CWnd* parent, HubSplashInterface* hub, const char* hubPath)
{
    CHubSplash* splash = new CHubSplash(parent, hub, hubPath);
    // A splash without its page view would be an empty window the player
    // cannot log in from: the game then starts as without a splash.
    if (!splash->m_hWnd || !splash->GetBrowser()) {
        delete splash;
        return nullptr;
    }
    return splash;
}
