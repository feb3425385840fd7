/*
 * Builds the folder and file names the program works with from two roots, its own folder and a
 * per-user folder, and hands them out as C strings from a shared ring. Caller-supplied names are
 * checked before they are joined to a folder, and a refused name gives null. The config, skin and
 * cache getters only build a name, while the picture, help and program-folder lookups also test
 * that the file exists. Picture lookup depends on the world last given to SetPictureWorld.
 */
#include <windows.h>
#include <shlobj.h>

#include "mirelith/paths.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Returned paths live in a ring so a caller may hold a few at once.
const char* Keep(const std::string& s)
{
    // A pointer handed out stays valid until the sixteenth later call reuses its slot: call 1 and
    // call 17 both write slot 0. Callers that need a path for longer must copy it.
    static std::string ring[16];
    static unsigned next = 0;
    std::string& slot = ring[next++ % 16];
    slot = s;
    return slot.c_str();
}

std::string WithSlash(std::string s)
{
    if (s.empty() || (s.back() != '\\' && s.back() != '/'))
        s += '\\';
    return s;
}

std::string ExeFolder()
{
    char buf[MAX_PATH * 4];
    DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
    // A count of 0 means failure and a full buffer means a cut-off path. Both give an empty string
    // here, so the result falls back to the current folder.
    std::string s(buf, n < sizeof buf ? n : 0);
    size_t slash = s.find_last_of("\\/");
    return slash == std::string::npos ? std::string(".\\") : s.substr(0, slash + 1);
}

bool Exists(const std::string& path)
{
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

std::string UserRoot()
{
    std::string root;
    const char* env = std::getenv("MIRELITH_USER_DIR");
    if (env && *env) {
        root = env;
    } else {
        char buf[MAX_PATH];
        if (SHGetFolderPathA(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, buf) == S_OK)
            root = std::string(buf) + "\\ORVANE";
        else
            root = ExeFolder() + "user";
    }
    while (root.size() > 3 && (root.back() == '\\' || root.back() == '/'))
        root.pop_back();
    return root;
}

const char* InFolder(const std::string& folder, const char* name)
{
    if (!NameInside(name))
        return nullptr;
    std::string f = WithSlash(folder);
    // A null or empty name that gets this far yields the folder itself, with its trailing slash.
    return Keep(name && *name ? f + name : f);
}

} // namespace

const char* GetUserPath()
{
    std::string root = UserRoot();
    // CreatePathTo makes only the folders before the last separator, so without the added slash
    // the root folder itself would be left out.
    CreatePathTo(WithSlash(root).c_str());
    return Keep(root);
}

const char* GetUserConfigFile(const char* name)
{
    return InFolder(UserRoot() + "\\cfg", name);
}

const char* GetSystemConfigFile(const char* name)
{
    return InFolder(ExeFolder() + "cfg", name);
}

const char* GetSkinFile(const char* name, const char* world)
{
    std::string folder = UserRoot() + "\\skins\\";
    if (world && *world) {
        char* safe = SafeFolderName(world);
        if (!safe)
            return nullptr;
        folder += safe;
        std::free(safe);
    } else {
        folder += "~default";   // no world name encodes to this
    }
    return InFolder(folder, name);
}

const char* GetRscFile(const char* name)
{
    return InFolder(UserRoot() + "\\cache", name);
}

namespace {

std::string g_pictureWorld;
bool g_pictureWorldSet = false;

// A plain file: not a folder, link, device or anything else the name might
// reach through.
bool PlainFileAt(const char* path)
{
    if (!path)
        return false;
    DWORD a = GetFileAttributesA(path);
    return a != INVALID_FILE_ATTRIBUTES &&
           !(a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE));
}

} // namespace

void SetPictureWorld(const char* world)
{
    // Null and "" differ: null switches the skin lookup off, while an empty name keeps it on and
    // searches the ~default folder.
    g_pictureWorldSet = world != nullptr;
    g_pictureWorld = world ? world : "";
}

const char* FindPictureFile(const char* name)
{
    if (!PlainResourceName(name))
        return nullptr;
    if (g_pictureWorldSet) {
        // A world name that cannot be encoded gives null, which PlainFileAt turns down, so the
        // search goes on to the cache.
        const char* p = GetSkinFile(name, g_pictureWorld.empty() ? nullptr : g_pictureWorld.c_str());
        if (PlainFileAt(p))
            return p;
    }
    const char* p = GetRscFile(name);
    return PlainFileAt(p) ? p : nullptr;
}

FILE* OpenPictureFile(const char* name)
{
    const char* path = FindPictureFile(name);
    return path ? std::fopen(path, "rb") : nullptr;
}

const char* GetHelpFile(const char* name)
{
    if (!name || !*name || !NameInside(name))
        return nullptr;
    std::string a = ExeFolder() + name;
    if (Exists(a))
        return Keep(a);
    std::string b = ExeFolder() + "help\\" + name;
    if (Exists(b))
        return Keep(b);
    return nullptr;
}

const char* GetBinFile(const char* name)
{
    if (!name || !*name || !NameInside(name))
        return nullptr;
    std::string a = ExeFolder() + name;
    return Exists(a) ? Keep(a) : nullptr;
}

const char* GetKeyFile(const char* name)
{
    return GetUserConfigFile(name);
}

time_t FileModTime(const char* path)
{
    if (!path || !*path)
        return 0;
    struct _stat64 st;
    if (_stat64(path, &st) != 0)
        return 0;
    return static_cast<time_t>(st.st_mtime);
}

bool CreatePathTo(const char* path)
{
    if (!path)
        return false;
    std::string p = path;
    size_t last = p.find_last_of("\\/");
    if (last == std::string::npos)
        return true;   // a bare name: the current folder exists
    std::string dir = p.substr(0, last);
    if (dir.empty() || (dir.size() == 2 && dir[1] == ':'))
        return true;
    // Walk the folders from the top, creating what is missing.
    size_t start = 0;
    // Starts past "C:\" so the drive is never created. For C:\a\b\f.txt the loop then tries C:\a
    // and C:\a\b.
    if (dir.size() >= 2 && dir[1] == ':')
        start = 3;
    else if (dir.compare(0, 2, "\\\\") == 0) {
        // \\server\share is given; start after it
        size_t s1 = dir.find_first_of("\\/", 2);
        size_t s2 = s1 == std::string::npos ? s1 : dir.find_first_of("\\/", s1 + 1);
        if (s2 == std::string::npos)
            return true;
        start = s2 + 1;
    }
    for (size_t k = start; k <= dir.size(); ++k) {
        if (k == dir.size() || dir[k] == '\\' || dir[k] == '/') {
            std::string part = dir.substr(0, k);
            if (part.empty())
                continue;
            DWORD a = GetFileAttributesA(part.c_str());
            if (a == INVALID_FILE_ATTRIBUTES) {
                // Another process may make the folder between the test and this call, so "already
                // exists" counts as success.
                if (!CreateDirectoryA(part.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
                    return false;
            } else if (!(a & FILE_ATTRIBUTE_DIRECTORY)) {
                return false;
            }
        }
    }
    return true;
}
