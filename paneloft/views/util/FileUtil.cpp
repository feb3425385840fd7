/*
 * Wraps file, folder, version, process and command line services of Windows and the C runtime in
 * free functions that report failure through their result. Copying and deletion walk a tree
 * recursively through one folder enumerator, and a failed entry lowers the result without ending
 * the walk. The path functions funnel into RebuildPath and then into one shared buffer, so
 * gotoPath, fullPath, longPath and also getDirectory replace the text an earlier call returned.
 * The version and command line functions keep their results in static storage of their own.
 */
#include "views/util/FileUtil.h"

#include <shlobj.h>
#include <shellapi.h>
#include <direct.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "views/util/CommandWords.h"
#include "views/util/PathRebuild.h"

namespace {

// The longest command line the system passes to a new process, without the
// terminating zero.
constexpr size_t kMaxCommandLine = 32766;

bool IsSep(char c)
{
    return c == '\\' || c == '/';
}

void DropTrailingSep(std::string& s)
{
    if (!s.empty() && IsSep(s.back()))
        s.pop_back();
}

bool IsDot(const char* name)
{
    return !strcmp(name, ".") || !strcmp(name, "..");
}

// Calls f(name, attributes) for every entry of folder except "." and "..".
template <class F> void ForEachEntry(const std::string& folder, F f)
{
    // A folder that cannot be opened looks the same as an empty one: f is not called and the
    // caller gets no error.
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return;
    do {
        if (!IsDot(fd.cFileName))
            f(std::string(fd.cFileName), fd.dwFileAttributes);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
}

bool IsLink(DWORD attributes)
{
    // INVALID_FILE_ATTRIBUTES has every bit set, the link bit included. Without the first test a
    // destination that does not exist yet would count as a link and CopyEntry would refuse it.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

int CopyEntry(const std::string& source, const std::string& destination)
{
    const DWORD a = GetFileAttributesA(source.c_str());
    if (a == INVALID_FILE_ATTRIBUTES)
        return 0;
    // A link (symbolic link, junction, mount point) may lead out of the tree, on
    // either side; it is neither read through nor written through.
    if (IsLink(a) || IsLink(GetFileAttributesA(destination.c_str())))
        return 0;
    if (a & FILE_ATTRIBUTE_DIRECTORY) {
        // The result is not checked because the folder may already exist; the source is then
        // merged into it, and entries found only in the destination stay.
        CreateDirectoryA(destination.c_str(), nullptr);
        int ok = 1;
        // A failed entry clears ok but its siblings are still copied, so a result of 0 can leave a
        // partial copy behind.
        ForEachEntry(source, [&](const std::string& name, DWORD) {
            if (!CopyEntry(source + "\\" + name, destination + "\\" + name))
                ok = 0;
        });
        return ok;
    }
    return CopyFileA(source.c_str(), destination.c_str(), FALSE) ? 1 : 0;
}

int RemoveEntry(const std::string& path)
{
    const DWORD a = GetFileAttributesA(path.c_str());
    if (a == INVALID_FILE_ATTRIBUTES)
        return 0;
    if (a & FILE_ATTRIBUTE_DIRECTORY) {
        // A linked folder is removed as a link; its target is not entered.
        if (a & FILE_ATTRIBUTE_REPARSE_POINT)
            return RemoveDirectoryA(path.c_str()) ? 1 : 0;
        int ok = 1;
        ForEachEntry(path, [&](const std::string& name, DWORD) {
            if (!RemoveEntry(path + "\\" + name))
                ok = 0;
        });
        // Runs after the contents are gone, since the system removes only empty folders. An entry
        // that could not be deleted therefore makes this call fail as well.
        if (!RemoveDirectoryA(path.c_str()))
            ok = 0;
        return ok;
    }
    // A file, or a link to a file: the link goes, not its target.
    return DeleteFileA(path.c_str()) ? 1 : 0;
}

// Static buffers of the functions that return pointers.
std::vector<char> g_commandLine;
// These pointers lead into g_commandLine, so the two must be refilled together.
std::vector<char*> g_words;
char g_version[260];
int g_versionDigits[4];
char g_path[260];
void (*g_debugCallback)(const char*) = nullptr;

char* StorePath(const std::string& s)
{
    // 259 characters plus the terminating zero fill g_path exactly. A longer text returns null and
    // leaves the previous content in place.
    if (s.size() > 259)
        return nullptr;
    memcpy(g_path, s.c_str(), s.size() + 1);
    return g_path;
}

int CALLBACK BrowseCallback(HWND window, UINT message, LPARAM, LPARAM data)
{
    // data is the lParam that getDirectory sets to the caller's folder text. The dialog can take a
    // selection only once it is initialised; TRUE says that data is a path text, not an item list.
    if (message == BFFM_INITIALIZED && data)
        SendMessageA(window, BFFM_SETSELECTIONA, TRUE, data);
    return 0;
}

} // namespace

void splitPath(CString path, CString& folder, CString& name)
{
    // ReverseFind gives -1 when nothing is found, so the larger index is the last separator of
    // either kind. For "C:\a/b.txt" the indexes are 2 and 4, which gives "C:\a/" and "b.txt".
    const int k = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
    if (k < 0) {
        folder = "";
        name = path;
    } else {
        folder = path.Left(k + 1);
        name = path.Mid(k + 1);
    }
}

CString extractDir(const char* path)
{
    CString folder, name;
    splitPath(path ? path : "", folder, name);
    return folder;
}

namespace {

// Gives globalDir and localDir a common form to compare and join: "C:/app" becomes "C:\app\". An
// empty or null text stays empty, which both take as "no base".
CString NormalisedDir(const char* text)
{
    CString s = text ? text : "";
    s.Replace('/', '\\');
    if (!s.IsEmpty() && s[s.GetLength() - 1] != '\\')
        s += '\\';
    return s;
}

} // namespace

CString globalDir(const char* path, const char* base)
{
    const CString p = NormalisedDir(path), b = NormalisedDir(base);
    if (b.IsEmpty())
        return p;
    if (!p.IsEmpty() && p[0] == '\\') {
        CString onDrive;
        // _getdrive counts from 1 for A, so drive 3 gives 'C' and "\x\" becomes "C:\x\".
        onDrive.Format("%c:%s", 'A' + _getdrive() - 1, p.GetString());
        return onDrive;
    }
    if (p.GetLength() >= 3 && isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':' && p[2] == '\\')
        return p;
    return b + p;
}

CString localDir(const char* path, const char* base)
{
    const CString p = NormalisedDir(path), b = NormalisedDir(base);
    if (b.IsEmpty())
        return p;
    CString up = p, ub = b;
    up.MakeUpper();
    ub.MakeUpper();
    if (up == ub)
        return CString();
    // The trailing separator makes the prefix end at a whole folder name: base "C:\app\" matches
    // "c:\App\Img\" and leaves "Img\", but does not match "C:\apple\". The upper-case copies serve
    // only for comparing; the result keeps the letter case of path.
    if (up.Left(ub.GetLength()) == ub)
        return p.Mid(b.GetLength());
    return p;
}

CString substr(CString text, const char* find, const char* replace)
{
    if (!find || !*find)
        return text;
    // An empty find has already been turned away; its length of 0 would keep the loop below at the
    // same position for ever.
    const int findLength = static_cast<int>(strlen(find));
    CString out;
    int from = 0;
    // Searches the original text and builds the result separately, so inserted text is never
    // searched. Replacing "aa" by "a" in "aaaa" matches at 0 and 2 and gives "aa".
    for (int at; (at = text.Find(find, from)) >= 0; from = at + findLength) {
        out += text.Mid(from, at - from);
        out += replace ? replace : "";
    }
    out += text.Mid(from);
    return out;
}

CString getFile(const char* path)
{
    if (!path || !*path)
        return CString();
    char full[500];
    if (!_fullpath(full, path, sizeof full))
        return CString();
    std::string stored;
    if (!RebuildPath(full, true, stored))
        return CString();
    return CString(stored.c_str());
}

int FileList(const char* folder, CStringArray& names)
{
    names.RemoveAll();
    if (!folder || !*folder)
        return 0;
    std::string f = folder;
    // ForEachEntry adds its own separator, so "C:\" is passed as "C:" and searched as "C:\*".
    if (f.back() == '\\')
        f.pop_back();
    ForEachEntry(f, [&](const std::string& name, DWORD) { names.Add(name.c_str()); });
    return static_cast<int>(names.GetSize());
}

int existsFile(const char* path)
{
    if (!path || !*path)
        return 0;
    std::string p = path;
    // A root must keep its separator, because "C:" alone means the current folder of that drive.
    // Other paths lose theirs, since _stat can fail on a folder name that ends in one.
    const bool root = p.size() == 3 && isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':' &&
                      IsSep(p[2]);
    if (!root)
        DropTrailingSep(p);
    struct _stat st;
    return _stat(p.c_str(), &st) == 0 ? 1 : 0;
}

int copyFile(const char* source, const char* destination)
{
    if (!source || !destination)
        return 0;
    std::string src = source, dst = destination;
    DropTrailingSep(src);
    DropTrailingSep(dst);
    // Create every folder on the way to the destination; failures are ignored.
    std::string built;
    // A folder is created at each separator, from the text before it. For "C:\a\b.txt" the tries
    // are "C:", which fails harmlessly, and "C:\a"; the last part is left to CopyEntry.
    for (char c : dst) {
        if (IsSep(c) && !built.empty())
            CreateDirectoryA(built.c_str(), nullptr);
        built += IsSep(c) ? '\\' : c;
    }
    return CopyEntry(src, dst);
}

int removeFile(const char* path)
{
    if (!path)
        return 0;
    std::string p = path;
    DropTrailingSep(p);
    return RemoveEntry(p);
}

int recycleFile(const char* path)
{
    // One entry closed by two zeros in 262 characters.
    char list[262] = {};
    if (!path || !*path || strlen(path) > sizeof list - 2)
        return 0;
    strcpy(list, path);
    SHFILEOPSTRUCTA op = {};
    op.wFunc = FO_DELETE;
    op.pFrom = list;
    op.fFlags = FOF_ALLOWUNDO;
    // The shell can return 0 although the user cancelled, so the abort flag is checked too.
    return SHFileOperationA(&op) == 0 && !op.fAnyOperationsAborted ? 1 : 0;
}

int execProcess(const char* commandLine, PROCESS_INFORMATION* info)
{
    if (info)
        memset(info, 0, sizeof *info);
    if (!commandLine)
        return 0;
    const size_t n = strlen(commandLine);
    if (n > kMaxCommandLine)
        return 0;
    // The system may write into the command line, so it gets its own copy.
    std::vector<char> line(commandLine, commandLine + n + 1);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    // With no separate program name, the system takes the program from the first word of the line;
    // a program path with blanks should therefore be quoted.
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi))
        return 0;
    if (info) {
        *info = pi;
    } else {
        // Closing the handles does not end the process; it only gives up this side's references,
        // which nobody else would release.
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    return 1;
}

int getCommandLine(char*** words)
{
    const char* line = GetCommandLineA();
    if (!line)
        return 0;
    g_commandLine.assign(line, line + strlen(line) + 1);
    SplitCommandWords(g_commandLine.data(), g_words);
    // Counted before the closing null pointer is added, so the null is not part of the result.
    const int count = static_cast<int>(g_words.size());
    g_words.push_back(nullptr); // the array ends in a null pointer, like argv
    if (words)
        *words = g_words.data();
    return count;
}

int getDirectory(const char* title, char* folder)
{
    if (!folder)
        return 0;
    size_t n = strlen(folder);
    if (n && folder[n - 1] == '\\')
        folder[n - 1] = '\0';
    BROWSEINFOA bi = {};
    bi.lpszTitle = title;
    bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    bi.lpfn = BrowseCallback;
    bi.lParam = reinterpret_cast<LPARAM>(folder);
    LPITEMIDLIST item = SHBrowseForFolderA(&bi);
    if (!item)
        return 0;
    char chosen[MAX_PATH] = {};
    const BOOL ok = SHGetPathFromIDListA(item, chosen);
    // The item list belongs to the caller of SHBrowseForFolderA and is freed before the checks, so
    // the failure returns below do not leak it.
    CoTaskMemFree(item);
    if (!ok || !*chosen)
        return 0;
    const char* full = fullPath(chosen);
    if (!full)
        return 0;
    const size_t m = strlen(full);
    const bool slash = m && full[m - 1] == '\\';
    // Room is needed for the separator and the zero: 258 characters without a separator just fit
    // the 260 of folder, 259 do not.
    if (m + (slash ? 0 : 1) > 259)
        return 0;
    // full points into g_path, which a caller may also have passed as folder; memmove allows that
    // overlap.
    memmove(folder, full, m + 1);
    if (!slash)
        strcat(folder, "\\");
    return 1;
}

char* getVersion(const char* file)
{
    if (!file)
        return nullptr;
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(file, &handle);
    if (!size)
        return nullptr;
    std::vector<char> block(size);
    if (!GetFileVersionInfoA(file, 0, size, block.data()))
        return nullptr;
    struct Translation {
        WORD language;
        WORD codePage;
    };
    Translation* tr = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&tr),
                        &length) ||
        !tr || length < sizeof(Translation))
        return nullptr;
    char key[64];
    // The strings are stored under language and code page as eight hex digits: language 0x0409
    // with code page 0x04B0 gives "\StringFileInfo\040904B0\FileVersion". Only the first
    // translation listed is tried.
    snprintf(key, sizeof key, "\\StringFileInfo\\%04X%04X\\FileVersion", tr->language,
             tr->codePage);
    char* text = nullptr;
    if (!VerQueryValueA(block.data(), key, reinterpret_cast<void**>(&text), &length) || !text)
        return nullptr;
    const size_t n = strnlen(text, length ? length : sizeof g_version - 1);
    const size_t keep = n < sizeof g_version - 1 ? n : sizeof g_version - 1;
    // text lies inside block, which is freed on return, so it is copied out, cut to 259 characters
    // if longer.
    memcpy(g_version, text, keep);
    g_version[keep] = '\0';
    return g_version;
}

int* getVersionDigits(const char* file)
{
    // This call also overwrites the text that an earlier getVersion returned.
    const char* text = getVersion(file);
    if (!text)
        return nullptr;
    ParseVersionDigits(text, g_versionDigits);
    return g_versionDigits;
}

char* longPath(const char* path)
{
    if (!path)
        return nullptr;
    std::string out;
    // The result is ignored, unlike in getFile: a path with missing parts is still wanted here.
    RebuildPath(path, false, out);
    return StorePath(out);
}

char* fullPath(const char* path)
{
    if (!path)
        return nullptr;
    char full[260];
    if (!_fullpath(full, path, sizeof full))
        return nullptr;
    return longPath(full);
}

char* gotoPath(const char* path)
{
    if (!path)
        return nullptr;
    if (!_strnicmp(path, "file:", 5)) {
        path += 5;
        while (IsSep(*path))
            ++path;
    }
    char* full = fullPath(path);
    if (!full)
        return nullptr;
    std::string folder = full;
    const size_t k = folder.rfind('\\');
    if (k != std::string::npos) {
        folder.resize(k);
        // Cutting "C:\x.txt" at its separator leaves "C:", which would mean the drive's current
        // folder instead of its root.
        if (folder.size() == 2 && folder[1] == ':')
            folder += '\\';
        // A failed change is not reported; the caller gets the full path either way.
        SetCurrentDirectoryA(folder.c_str());
    }
    return full;
}

void SetDebugCallback(void (*callback)(const char* text))
{
    // There is one slot: a new callback replaces the old one, and null turns the output off.
    g_debugCallback = callback;
}

void VulkwinDebug(const char* text)
{
    if (g_debugCallback)
        g_debugCallback(text);
}
