// The client's own command actions: the command dialog, ".reboot", the
// screenshots and the macro editor.
#include "app/WclientDlg.h"

#include "app/dialogs/CommandDlg.h"
#include "app/dialogs/ScreenshotName.h"
#include "app/resource.h"
#include "controls/base/IWindowCtrl.h"
#include "map/ClientMapCtrl.h"

#include "mirelith/config.h"
#include "mirelith/paths.h"
#include "mirelith/pixels.h"

#include <commdlg.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// Puts modal windows in front of the client and acts on their answers. ReleaseKeys is called
// before such a window opens, and a confirmed command goes out through RunCommand as
// SourceInternal. SaveScreenshot takes its pixels from the map that ScreenshotMap finds, then
// either builds a PNG name itself or has RunScreenshotDialog fill in a ScreenshotChoice; the
// naming rules come from shotname. Owner windows are looked up afresh through GetDefaultElement,
// with a fallback when the element or its control is missing.
const char kNotHere[] = "This feature requires the world to be running on your machine.";

// True for a folder of that name as well; a path whose attributes can't be read counts as free.
bool FileExists(const std::string& path)
{
    DWORD a = ::GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES;
}

// The text as markup text: &, < and > as entities.
std::string MarkupText(const std::string& text)
{
    // Working from the source one character at a time keeps the & of an added entity from being
    // escaped again. The quote is replaced too because SaveScreenshot puts the result inside a
    // quoted href.
    std::string out;
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

// The folder all file dialogs of the client start in.
CString& FileDialogFolder()
{
    // One instance lives until the program ends; it is returned by reference so that callers can
    // assign to it.
    static CString folder;
    return folder;
}

} // namespace

int CWclientDlg::ShowMessageBox(const char* text, const char* title, UINT type)
{
    ReleaseKeys();
    CWnd* owner = nullptr;
    if (ElemEntry* e = GetDefaultElement(CTRL_TYPE_MAIN))
        owner = e->control ? e->control->GetWnd() : nullptr;
    // Without a main window the box belongs to this dialog.
    return ::MessageBoxA(owner ? owner->GetSafeHwnd() : m_hWnd, text, title, type);
}

int CWclientDlg::AskCommandText(CString& text)
{
    CCommandDlg dlg(this);
    dlg.SetTitle("Enter Command");
    dlg.SetHelp("Enter a verb or command.");
    if (!dlg.Run())
        return 0;
    text = dlg.GetText();
    return 1;
}

// The command dialog: the focus goes back where it was, or to the default
// main window when that window is gone.
void CWclientDlg::RunCommandDialog()
{
    // Taken before the dialog opens, because the dialog moves the focus to itself.
    HWND focus = ::GetFocus();
    ReleaseKeys();
    CString text;
    const int ok = AskCommandText(text);
    // The modal loop keeps handling messages, so the window that had the focus may have been
    // destroyed meanwhile.
    if (focus && ::IsWindow(focus)) {
        if (::GetFocus() != focus)
            ::SetFocus(focus);
    } else if (ElemEntry* e = GetDefaultElement(CTRL_TYPE_MAIN)) {
        if (e->control && e->control->GetWnd())
            e->control->GetWnd()->SetFocus();
    }
    // The command runs after the focus is restored, so a focus change made by the command is not
    // undone here.
    if (ok)
        RunCommand(text, SourceInternal, 0, 0, nullptr, 1, 0);
}

// ShowHostDialog, ShowProfiler: hosting/HostingCallbacks.cpp.

void CWclientDlg::ConfirmReboot()
{
    ReleaseKeys();
    if (!IsWorldLocal()) {
        ShowMessageBox(kNotHere, "Error", MB_OK | MB_ICONERROR);
        return;
    }
    // Closing the box or pressing Cancel gives another result than IDOK, and nothing is sent.
    if (ShowMessageBox("Are you sure you want to reboot?", "Reboot", MB_OKCANCEL) == IDOK)
        RunCommand(".debug reboot", SourceInternal, 0, 0, nullptr, 0, 0);
}

int CWclientDlg::IsMapVisible()
{
    ElemEntry* e = GetDefaultElement(CTRL_TYPE_MAP);
    CWnd* w = e && e->control ? e->control->GetWnd() : nullptr;
    // IsWindowVisible also looks at the parent windows, so a map inside a hidden parent counts as
    // not visible.
    return w && w->GetSafeHwnd() && w->IsWindowVisible();
}

// The IsAlive test must stay ahead of the dynamic_cast, which reads the object itself. The result
// is null unless the default map element holds a live, visible CClientMapCtrl.
CClientMapCtrl* CWclientDlg::ScreenshotMap()
{
    ElemEntry* e = GetDefaultElement(CTRL_TYPE_MAP);
    if (!e || !ElemRegistry::IsAlive(e->control))
        return nullptr;
    CClientMapCtrl* map = dynamic_cast<CClientMapCtrl*>(e->control);
    return map && map->GetSafeHwnd() && map->IsWindowVisible() ? map : nullptr;
}

int CWclientDlg::RunScreenshotDialog(ScreenshotChoice& choice)
{
    char file[MAX_PATH] = {};
    // Copies at most MAX_PATH - 1 characters and always ends the text; the buffer then serves as
    // both the suggested name and the result.
    lstrcpynA(file, choice.name, sizeof file);
    // The filter list must end in two zero bytes: the written one and the one the literal adds.
    static const char filter[] = "BMP Files (*.bmp)\0*.bmp\0PNG Files (*.png)\0*.png\0"
                                 "GIF Files (*.gif)\0*.gif\0JPEG Files (*.jpg)\0*.jpg\0"
                                 "All Files (*.*)\0*.*\0";
    static const char* const exts[] = {"bmp", "png", "gif", "jpg"};
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    CWnd* owner = this;
    if (ElemEntry* e = GetDefaultElement(CTRL_TYPE_MAIN))
        if (e->control && e->control->GetWnd())
            owner = e->control->GetWnd();
    ofn.hwndOwner = owner->GetSafeHwnd();
    ofn.lpstrFilter = filter;
    // Filter indexes start at 1, so type 1 (png) selects filter 2.
    ofn.nFilterIndex = (DWORD)choice.type + 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = choice.folder.IsEmpty() ? nullptr : (const char*)choice.folder;
    ofn.lpstrTitle = "Save Screenshot As";
    ofn.lpstrDefExt = exts[choice.type >= 0 && choice.type < 4 ? choice.type : 1];
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    // Cancel and a failed dialog both return 0 here, before anything in choice has been changed.
    if (!::GetSaveFileNameA(&ofn))
        return 0;
    choice.path = file;
    // "All Files" is filter 5 and gives 4, one past the known types; SaveScreenshot checks for
    // that.
    choice.type = (int)ofn.nFilterIndex - 1;
    // nFileOffset is where the file name starts, so the folder keeps its backslash: for C:\a\b.png
    // it is 5, which leaves C:\a\.
    std::string dir(file, ofn.nFileOffset ? ofn.nFileOffset : 0);
    choice.folder = dir.c_str();
    return 1;
}

// The pixel buffer belongs to this method once CapturePixels returns it, and is released with
// std::free. A return added after the capture must free it as well.
void CWclientDlg::SaveScreenshot(unsigned char automatic)
{
    // 1-2. The picture: the map's last rendered frame, whichever renderer
    // drew it, at the frame's own size.
    CClientMapCtrl* map = ScreenshotMap();
    if (!map)
        return;
    int width = 0, height = 0;
    ColRGBA* pixels = map->CapturePixels(&width, &height);
    if (pixels && (width < 1 || height < 1)) {
        std::free(pixels);
        pixels = nullptr;
    }
    // Full alpha makes the saved picture opaque whatever the renderer left there. The size is
    // multiplied as size_t so that a large frame doesn't overflow int.
    if (pixels)
        for (size_t i = 0; i < static_cast<size_t>(width) * static_cast<size_t>(height); ++i)
            pixels[i].a = 255;
    if (!pixels) {
        // An automatic screenshot reports in the output, so no modal box interrupts the user.
        if (automatic) {
            PutsSystem_CIO("Unable to save screenshot.\n", 0);
        } else {
            ShowMessageBox("Unable to save screenshot.", "Error", MB_OK | MB_ICONWARNING);
        }
        return;
    }
    if (automatic) {
        // 3. A name from the world's title and the time, in the user folder.
        const std::string folder = shotname::AutoFolder(GetUserPath());
        char when[100] = {};
        std::time_t now = std::time(nullptr);
        std::tm local = {};
        localtime_s(&local, &now);
        // Gives text such as 2024-03-05 142530; the time has no colons, which a Windows file name
        // can't hold.
        std::strftime(when, sizeof when, "%Y-%m-%d %H%M%S", &local);
        std::string path = folder + shotname::AutoName(m_worldTitle, when);
        bool ok = CreatePathTo(path.c_str());
        // A taken name gets " (1)" up to " (99)" before the extension. If all of these exist, ok
        // stays false and the failure line is printed instead of an old file being overwritten.
        if (ok && FileExists(path + ".png")) {
            ok = false;
            for (int n = 1; n <= 99; ++n) {
                std::string numbered = path + " (" + std::to_string(n) + ")";
                if (!FileExists(numbered + ".png")) {
                    path = numbered;
                    ok = true;
                    break;
                }
            }
        }
        path += ".png";
        if (ok)
            ok = writePixels(path.c_str(), ICON_PNG, pixels, width, height) != 0;
        if (ok) {
            const std::string shown = MarkupText(path);
            std::string line = "Saved screenshot to <a href=\"" + shown + "\">" + shown + "</a>\n";
            PutsSystem_CIO(line.c_str(), 0);
        } else {
            PutsSystem_CIO("Unable to save screenshot.\n", 0);
        }
    } else {
        // 4. The save dialog.
        CString remembered = FileDialogFolder();
        ScreenshotChoice choice;
        const char* dir = GetConfig("screenshot-dir", "", 1);
        // The configured folder wins over the remembered one. DialogFolder ends a non-empty folder
        // with a backslash, so the file name can be appended directly.
        choice.folder = shotname::DialogFolder(dir && *dir ? dir : (const char*)remembered).c_str();
        const char* typeText = GetConfig("screenshot-type", "png", 1);
        choice.type = shotname::TypeIndex(typeText);
        // The first free "scrnshotN": free when neither the bare name nor the
        // name with the shown type's extension exists.
        const std::string base = std::string(choice.folder) + "scrnshot";
        // TypeIndex gives 0 to 3 for any text, so TypeText can't return null here.
        const std::string ext = std::string(".") + shotname::TypeText(choice.type);
        // If scrnshot1.png exists and the type is png, scrnshot2 is tried next. With all 100
        // taken, choice.name stays as constructed.
        for (int n = 1; n <= 100; ++n) {
            const std::string candidate = base + std::to_string(n);
            if (!FileExists(candidate) && !FileExists(candidate + ext)) {
                choice.name = ("scrnshot" + std::to_string(n)).c_str();
                break;
            }
        }
        ReleaseKeys();
        if (RunScreenshotDialog(choice)) {
            static const IconType types[] = {ICON_BMP, ICON_PNG, ICON_GIF, ICON_JPEG};
            // PNG and the configured type text stand when "All Files" was chosen, since its type 4
            // has no table entry.
            IconType type = ICON_PNG;
            CString text = typeText ? typeText : "png";
            if (choice.type >= 0 && choice.type < 4) {
                type = types[choice.type];
                text = shotname::TypeText(choice.type);
            }
            if (!writePixels(choice.path, type, pixels, width, height))
                ShowMessageBox("Unable to save screenshot.", "Error", MB_OK | MB_ICONWARNING);
            // Stored once the dialog was confirmed, even if the write failed; a cancelled dialog
            // leaves the configuration alone.
            SetUserConfig("screenshot-dir", choice.folder, 1);
            SetUserConfig("screenshot-type", text, 1);
            WriteConfig();
        }
        // Puts back the folder from before the dialog; the one chosen for screenshots is kept in
        // the configuration instead.
        FileDialogFolder() = remembered;
    }
    std::free(pixels);
}

// EditMacros: macros/LocalMacros.cpp.
