/*
 * Builds file and folder names for screenshots and maps type texts to indexes. AutoName cleans a
 * title and time into a valid Windows file name without extension; the folder functions add the
 * closing backslash so that callers can append a name directly. TypeIndex and TypeText must keep
 * the same table order, which the save dialog's filters share.
 */
#include "app/dialogs/ScreenshotName.h"

#include <cctype>
#include <cstring>

namespace shotname {

namespace {
bool Dropped(unsigned char c)
{
    // strchr also finds the closing zero, so a zero byte counts as dropped.
    return (c >= 1 && c <= 31) || std::strchr("*|\\/:\"<>?", c) != nullptr;
}

// Windows reserves these names in any letter case and even with an extension, so "con.txt" matches
// CON.
bool IsDeviceName(const std::string& name)
{
    // The part before the first dot, trailing blanks ignored, decides.
    std::string base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    std::string up;
    for (char c : base)
        up += (char)std::toupper((unsigned char)c);
    static const char* const fixed[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* f : fixed)
        if (up == f)
            return true;
    return up.size() == 4 && (up.compare(0, 3, "COM") == 0 || up.compare(0, 3, "LPT") == 0) &&
           up[3] >= '0' && up[3] <= '9';
}
}

std::string AutoName(const char* title, const char* timeText)
{
    std::string raw = (title && *title) ? title : "Game";
    raw += ' ';
    if (timeText)
        raw += timeText;
    std::string name;
    for (char c : raw)
        if (c && !Dropped((unsigned char)c))
            name += c;
    // Cuts from the front, because the time at the end is what tells the names apart.
    if (name.size() > 240)
        name = name.substr(name.size() - 240);
    // Windows strips dots and blanks from the end of a name, so the file would otherwise get
    // another name than the one reported.
    while (!name.empty() && (name.back() == '.' || name.back() == ' '))
        name.pop_back();
    if (name.find_first_not_of(". ") == std::string::npos)
        name = "Game";
    if (IsDeviceName(name))
        name = "_" + name;
    return name;
}

std::string AutoFolder(const char* userPath)
{
    std::string folder = userPath ? userPath : "";
    if (folder.empty() || folder.back() != '\\')
        folder += '\\';
    return folder + "screenshots\\";
}

int TypeIndex(const char* type)
{
    static const char* const types[] = {"bmp", "png", "gif", "jpg"};
    for (int i = 0; type && i < 4; ++i)
        if (std::strcmp(type, types[i]) == 0)
            return i;
    // Null or an unknown text falls back to png.
    return 1;
}

const char* TypeText(int index)
{
    static const char* const types[] = {"bmp", "png", "gif", "jpg"};
    return index >= 0 && index < 4 ? types[index] : nullptr;
}

std::string DialogFolder(const char* folder)
{
    std::string f = folder ? folder : "";
    // An empty folder stays empty, which lets RunScreenshotDialog pass no initial folder.
    if (!f.empty() && f.back() != '\\')
        f += '\\';
    return f;
}

} // namespace shotname
