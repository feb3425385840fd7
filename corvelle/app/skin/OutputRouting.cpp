// Output routing: the world's text, objects, files, clears, style sheets,
// classed lines and pages reach the skin's controls, the options window and
// the file cache.
#include "app/skin/ControlFactory.h"
#include "app/OptionsDlg.h"
#include "app/skin/OutputText.h"
#include "app/WclientDlg.h"

#include "mirelith/orvanelib.h"
#include "mirelith/pixels.h"
#include "views/text/ElemFont.h"
#include "views/util/FileUtil.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "controls/text/IOutputCtrl.h"

namespace {

// Only an output control has a sheet to set; for a control of another kind the cast gives null and
// the call does nothing.
void SetOutputStyle(CIWindowCtrl* control, const char* sheet)
{
    if (CIOutputCtrl* output = dynamic_cast<CIOutputCtrl*>(control))
        output->SetStyle(sheet);
}

// Never null: SetOutputStyleHook puts SetOutputStyle back when it is given null, so
// SetStyleSheet_CIO calls through it without a test.
void (*g_outputStyle)(CIWindowCtrl*, const char*) = SetOutputStyle;

// The focus goes back where it was once a control has printed.
class FocusKeeper {
public:
    // Made on the stack just before a control prints, so the destructor runs on each way out of
    // the function, early returns included.
    FocusKeeper() : m_focus(::GetFocus()) {}
    ~FocusKeeper()
    {
        // Printing may have destroyed the window that had the focus, hence the IsWindow test. A
        // null m_focus means no window of this thread had the focus, and then nothing is moved.
        if (m_focus && ::IsWindow(m_focus) && ::GetFocus() != m_focus)
            ::SetFocus(m_focus);
    }

private:
    HWND m_focus;
};

// The control a target names: an output control first, then any kind.
ElemEntry* FindTarget(CWclientDlg* dlg, const std::string& id)
{
    // The first look-up settles the case where an output control and another kind of element both
    // answer to the id: the output control wins. Kind -1 then accepts whatever is registered.
    ElemEntry* e = dlg->FindElement(id.c_str(), CTRL_TYPE_OUTPUT);
    return e ? e : dlg->FindElement(id.c_str(), -1);
}

bool EqualNoCase(const char* a, const char* b) { return _stricmp(a, b) == 0; }

// Pages are written from world text: they get the mark that makes the browser
// treat a local file as coming from the Internet, not from this machine.
const char kPageZoneMark[] = "<!-- saved from url=(0014)about:internet -->\n";

// Goes in front of the page text. The script address is relative, so the browser looks for
// pngfix.js beside the page, which is why MakeBrowserPage writes that file into the cache. The
// conditional comment keeps version 7 and later from loading it.
const char kPngFixPrefix[] =
    "<!--[if lt IE 7.]>\n<script defer type=text/javascript src=pngfix.js></script>\n"
    "<![endif]-->\n";

// Older browsers draw PNG and TQI pictures through the alpha image filter.
const char kPngFixScript[] =
    "var v = navigator.appVersion.split('MSIE');\n"
    "var version = parseFloat(v[1]);\n"
    "if (version >= 5.5 && document.body.filters) {\n"
    " for (var i = 0; i < document.images.length; i++) {\n"
    "  var img = document.images[i];\n"
    "  var ext = img.src.substring(img.src.length - 3, img.src.length).toUpperCase();\n"
    "  if (ext == 'PNG' || ext == 'TQI') {\n"
    "   var imgID = img.id ? \"id='\" + img.id + \"' \" : '';\n"
    "   var imgClass = img.className ? \"class='\" + img.className + \"' \" : '';\n"
    "   var imgTitle = img.title ? \"title='\" + img.title + \"' \" : \"title='\" + img.alt + \"' \";\n"
    "   var imgStyle = 'display:inline-block;' + img.style.cssText;\n"
    "   if (img.align == 'left') imgStyle = 'float:left;' + imgStyle;\n"
    "   if (img.align == 'right') imgStyle = 'float:right;' + imgStyle;\n"
    "   if (img.parentElement.href) imgStyle = 'cursor:hand;' + imgStyle;\n"
    "   var strNewHTML = '<span ' + imgID + imgClass + imgTitle\n"
    "    + \" style='\" + 'width:' + img.width + 'px; height:' + img.height + 'px;' + imgStyle + ';'\n"
    "    + \"filter:progid:DXImageTransform.Microsoft.AlphaImageLoader\"\n"
    "    + \"(src='\" + img.src + \"', sizingMethod='scale');\\\"></span>';\n"
    "   img.outerHTML = strNewHTML;\n"
    "   i = i - 1;\n"
    "  }\n"
    " }\n"
    "}\n";

// A browse waiting for its page's object references.
struct BrowseRequest {
    CString text;
    // Kept as text and parsed only when the page is ready, because the parsed map is shared and
    // another browse may refill it during the wait. Empty means no option map at all.
    CString options;
    // Stays 1 unless the default browser element has its own setting; it decides whether
    // MakeBrowserPage may put the picture script in front of the page.
    int autoFormat = 1;
};

// One object reference of a page being loaded.
struct ObjectRefRequest {
    // References still to be completed. It starts at the full number for the page, and the one
    // that brings it to zero frees it together with the text.
    int* outstanding;           // shared by the page's references
    std::string* text;          // shared page text
    std::string reference;      // "[0x...]"
    // Owned by the page's references together: the last one runs and deletes it, or
    // CancelPageLoads deletes it unrun.
    ClassyCallback* browse;     // the page's call-back
};

// References whose look-up the core took and has not answered yet.
std::vector<ObjectRefRequest*> g_waitingRefs;

// Takes the reference off the list without deleting it; the caller still has to finish it through
// ReferenceDone. A reference that is not listed is ignored.
void ForgetWaiting(ObjectRefRequest* ref)
{
    for (size_t i = 0; i < g_waitingRefs.size(); ++i)
        if (g_waitingRefs[i] == ref) {
            g_waitingRefs.erase(g_waitingRefs.begin() + i);
            return;
        }
}

// The function runs before the delete, so it still finds data and owner in place. What data points
// to is not freed here: the function must take it over, as BrowseCallback does.
void RunAndDelete(ClassyCallback* callback)
{
    if (callback->function)
        callback->function(callback);
    delete callback;
}

void OptionsToMap(const outtext::OptionList& list, CMapStringToString& map)
{
    map.RemoveAll();
    // SetAt replaces an existing value, so when an option is given twice the later one counts.
    for (auto& kv : list)
        map.SetAt(kv.first.c_str(), kv.second.c_str());
}

// The shared option map of the browse options (valid until the next parse).
CMapStringToString& ParseBrowseOptions(const char* text)
{
    // One map for all callers, and they may change it: taking out "file" alters what the next user
    // of the same parse sees. Do not hold the reference across a call that may parse again.
    static CMapStringToString map;
    OptionsToMap(outtext::ParseOptions(text), map);
    return map;
}

void BrowseCallback(ClassyCallback* callback)
{
    BrowseRequest* request = static_cast<BrowseRequest*>(callback->data);
    CWclientDlg* dlg = static_cast<CWclientDlg*>(callback->owner);
    // The request now belongs to this function alone, which deletes it at the end; the call-back
    // is left with nothing to point at.
    callback->data = nullptr;
    if (!request)
        return;
    if (dlg) {
        // The same map goes through both steps: MakeBrowserPage may use up "file", then
        // ShowBrowser reads "display" and "window". A null path means no page could be written,
        // and the browser is left as it was.
        CMapStringToString* map =
            request->options.IsEmpty() ? nullptr : &ParseBrowseOptions(request->options);
        const char* path = dlg->MakeBrowserPage(request->text, map, request->autoFormat);
        if (path)
            dlg->ShowBrowser(path, map);
    }
    delete request;
}

// One reference completed (with a result, or refused): the page goes on once
// the last one is in.
void ReferenceDone(ObjectRefRequest* ref)
{
    // With three references the counter goes 3, 2, 1, 0, in whatever order the answers come. Only
    // the step to 0 copies the finished text into the request, frees the shared parts and runs the
    // page; the earlier ones delete just their own record.
    if (--*ref->outstanding == 0) {
        ClassyCallback* browse = ref->browse;
        if (BrowseRequest* request = static_cast<BrowseRequest*>(browse->data))
            request->text = ref->text->c_str();
        delete ref->outstanding;
        delete ref->text;
        RunAndDelete(browse);
    }
    delete ref;
}

void ObjectRefCallback(ClassyCallback* callback)
{
    ObjectRefRequest* ref = static_cast<ObjectRefRequest*>(callback->data);
    CWclientDlg* dlg = static_cast<CWclientDlg*>(callback->owner);
    callback->data = nullptr;
    if (!ref)
        return;
    // Must come before ReferenceDone deletes the record, or CancelPageLoads would later find a
    // dangling pointer in the list.
    ForgetWaiting(ref);
    if (RscResult* result = callback->result) {
        // Taking the result off the call-back makes this function its one owner; its name is
        // released with free, the record itself with delete.
        callback->result = nullptr;
        if (dlg) {
            // The file's name in the cache, as the page addresses it.
            std::string base = outtext::BaseName(result->name);
            CString safe = dlg->GetResourceCache().GetFname(base.c_str());
            if (!safe.IsEmpty()) {
                // The address in the page and the file written next both come from the same base
                // name, so they must change together. If the cache rules leave no name, the
                // reference stays in the text as it was and nothing is stored.
                outtext::ReplaceFirst(*ref->text, ref->reference,
                                      outtext::EncodePageAddress((const char*)safe));
                dlg->ExtractResource_CIO(result->file, result->size, result->crc, result->kind,
                                         base.c_str());
            }
        }
        free(result->name);
        delete result;
    }
    // Reached without a result as well, since a reference that never counted down would hold the
    // page back for good.
    ReferenceDone(ref);
}

} // namespace

void SetOutputStyleHook(void (*setStyle)(CIWindowCtrl*, const char*))
{
    g_outputStyle = setStyle ? setStyle : SetOutputStyle;
}

// ---- targeted output ----

void CWclientDlg::PutsControl_CIO(const char* text, const char* target)
{
    std::string id, where;
    outtext::SplitTarget(target, id, where);
    ElemEntry* e = FindTarget(this, id);
    if (!e) {
        // Before the first skin load the text waits for its control.
        if (!m_skinLoaded && !m_quitting) {
            // The list holds pairs, id at even places and text at odd ones, so it is walked in
            // steps of two. Text for an id already waiting is joined to its entry: "a" and then
            // "b" for one id are delivered as a single "ab".
            for (INT_PTR i = 0; i + 1 < m_pendingTexts.GetSize(); i += 2)
                if (m_pendingTexts[i] == id.c_str()) {
                    m_pendingTexts[i + 1] += text ? text : "";
                    return;
                }
            m_pendingTexts.Add(id.c_str());
            m_pendingTexts.Add(text ? text : "");
        }
        return;
    }
    FocusKeeper focus;
    e->control->PutText(CString(text ? text : ""), where.c_str());
}

void CWclientDlg::PutsControlObject_CIO(Cid object, const char* target)
{
    std::string id, where;
    outtext::SplitTarget(target, id, where);
    // Unlike text, an object whose control does not exist is dropped, not kept for the first skin
    // load.
    if (ElemEntry* e = FindTarget(this, id)) {
        FocusKeeper focus;
        e->control->PutObject(object, where.c_str());
    }
}

void CWclientDlg::ClearControl_CIO(const char* target)
{
    std::string id, where;
    outtext::SplitTarget(target, id, where);
    if (ElemEntry* e = FindTarget(this, id)) {
        FocusKeeper focus;
        // A zero from PutClear means the control did not clear itself that way; it then gets an
        // empty text for the same place.
        if (!e->control->PutClear(where.c_str()))
            e->control->PutText(CString(), where.c_str());
    }
}

void CWclientDlg::PutsControlFile_CIO(FILE* file, long size, uint32_t crc, unsigned char kind,
                                      const char* name, const char* target)
{
    std::string id, where;
    outtext::SplitTarget(target, id, where);
    ElemEntry* e = FindTarget(this, id);
    if (!e)
        return;
    FocusKeeper focus;
    // The control is first offered the open stream. Only when it declines is the resource stored
    // in the cache and offered again as a path.
    if (e->control->PutFile(file, CString(name ? name : "")))
        return;
    CString path = ExtractToCache(file, size, crc, name, kind);
    if (!path.IsEmpty())
        e->control->PutFile(path, where.c_str());
}

void CWclientDlg::SetStyleSheet_CIO(const char* text)
{
    if (!m_skinLoaded) {
        // Sheets add up until the skin is loaded, but one equal to everything gathered so far is
        // skipped: the same sheet sent twice is kept once.
        if (text && m_pendingStyle != text)
            m_pendingStyle += text;
        return;
    }
    ElemEntry* e = GetDefaultElement(CTRL_TYPE_OUTPUT);
    if (!e || !text)
        return;
    std::string sheet = outtext::ExtractStyleSheet(text);
    FocusKeeper focus;
    // The style is set before the text is put, so the text is already shown under the new sheet.
    g_outputStyle(e->control, sheet.c_str());
    e->control->PutText(CString(text), "");
}

void CWclientDlg::DeliverPendingOutput()
{
    if (!m_skinLoaded)
        return;
    if (!m_pendingStyle.IsEmpty()) {
        // The member is emptied before the call, so the sheet is passed from a copy that outlives
        // it.
        CString style = m_pendingStyle;
        m_pendingStyle.Empty();
        // Goes ahead of the waiting texts, which are then printed with the sheet in force.
        SetStyleSheet_CIO(style);
    }
    CStringArray pending;
    // The texts are moved to a local list first, so the member is already empty and free to change
    // while the controls print. An entry whose control the loaded skin lacks is dropped by
    // PutsControl_CIO, which no longer queues at this point.
    pending.Append(m_pendingTexts);
    m_pendingTexts.RemoveAll();
    for (INT_PTR i = 0; i + 1 < pending.GetSize(); i += 2)
        PutsControl_CIO(pending[i + 1], pending[i]);
}

// ---- classed output ----

void CWclientDlg::PutsClass(const char* text, const char* cls, int special)
{
    if (m_quitting || !text || !*text || !cls)
        return;
    ::OutputDebugStringA(text);
    ElemEntry* output = nullptr;
    // Status and debug lines do not go to the output control; the options window, if there is one,
    // is their only place on screen. For other classes output may still be null when no such
    // control exists.
    if (!EqualNoCase(cls, "status") && !EqualNoCase(cls, "debug"))
        output = GetDefaultElement(CTRL_TYPE_OUTPUT);
    if (m_options) {
        CString line;
        line.Format("<span class=\"%s\">%s</span>", cls, text);
        // The second argument tells the options window whether the line is also going to an output
        // control.
        m_options->AddMessage(line, output != nullptr, special);
    }
    if (output) {
        CString line;
        line.Format("<pre class=\"system %s\">%s</pre>", cls, text);
        output->control->PutText(line, "");
    }
}

void CWclientDlg::PutsStatus_CIO(const char* text) { PutsClass(text, "status", 0); }
void CWclientDlg::PutsSystem_CIO(const char* text, int) { PutsClass(text, "system", 0); }
void CWclientDlg::PutsSpecial_CIO(const char* text) { PutsClass(text, "special", 1); }

void CWclientDlg::PutsDebug_CIO(const char* text)
{
    if (m_debugOption || m_traceSwitch)
        PutsClass(text, "debug", 0);
}

void CWclientDlg::CidsInUse_CIO(void (*report)(Cid))
{
    if (!report)
        return;
    for (int i = 0; i < m_registry.GetCount(); ++i) {
        ElemEntry* e = m_registry.GetAt(i);
        // The registry may still hold an element whose window died with its parent, so each
        // control is tested before it is called.
        if (ElemRegistry::IsAlive(e->control))
            e->control->CidsInUse(report);
    }
}

// ---- browser pages ----

void CWclientDlg::Browse_CIO(const char* text, const char* options)
{
    // Pages sent before the first skin load are dropped.
    if (!m_skinLoaded || m_quitting)
        return;
    if (!text || !*text) {
        // An empty text needs no page or object look-up; ShowBrowser takes it as the order to
        // clear the browser or hide its window.
        ShowBrowser(text, (options && *options) ? &ParseBrowseOptions(options) : nullptr);
        return;
    }
    BrowseRequest* request = new BrowseRequest;
    request->text = text;
    request->options = options ? options : "";
    if (ElemEntry* browser = GetDefaultElement(CTRL_TYPE_BROWSER))
        if (IWindowElem* elem = browser->control->GetWindowElem())
            if (elem->type == CTRL_TYPE_BROWSER)
                request->autoFormat = static_cast<IBrowserElem*>(elem)->autoFormat;
    // The call-back and the request inside it belong to LoadPageResources from here on; the page
    // may be shown before this call returns or much later.
    LoadPageResources(new ClassyCallback(BrowseCallback, this, request));
}

// Takes the call-back over. A page without object references is run at once; otherwise each
// reference becomes a look-up of its own, and the page runs when the last of them is done.
void CWclientDlg::LoadPageResources(ClassyCallback* callback)
{
    if (!callback)
        return;
    BrowseRequest* request = static_cast<BrowseRequest*>(callback->data);
    std::vector<std::string> refs;
    // The data is a BrowseRequest only when the function is BrowseCallback, so the request is not
    // read before that has been checked. Other call-backs have no references and simply run.
    if (request && callback->function == BrowseCallback)
        refs = outtext::FindObjectReferences(request->text);
    if (refs.empty()) {
        RunAndDelete(callback);
        return;
    }
    // Set to the full number before the first look-up. If it were raised one at a time, an answer
    // arriving inside the loop would bring it to zero and run the page too early.
    int* outstanding = new int(static_cast<int>(refs.size()));
    std::string* text = new std::string((const char*)request->text);
    for (const std::string& ref : refs) {
        ObjectRefRequest* r = new ObjectRefRequest{outstanding, text, ref, callback};
        ClassyCallback* look = new ClassyCallback(ObjectRefCallback, this, r);
        // Listed before the core is asked, because the answer may come inside the call and
        // ObjectRefCallback expects to take the record off the list.
        g_waitingRefs.push_back(r);
        if (!orvanelib.LookupUrlResource(ref.c_str(), look)) {
            // Refused: the call-back and its request stay ours; the reference
            // counts as done without a result.
            ForgetWaiting(r);
            look->data = nullptr;
            delete look;
            // If this was the last one outstanding, the page is run here and the shared text and
            // counter are gone; the loop does not touch them again.
            ReferenceDone(r);
        }
    }
}

void CWclientDlg::CancelPageLoads()
{
    // The core drops our call-backs unrun; what they carried is freed here.
    ClassyCallback::DeletingObject(this);
    std::vector<ObjectRefRequest*> refs;
    // The list is emptied in one step before anything is freed, so no freed record can be reached
    // through it.
    refs.swap(g_waitingRefs);
    std::vector<int*> counters;
    for (ObjectRefRequest* ref : refs) {
        // References of one page share counter, text and call-back, so the counter's address
        // serves as the page's identity. With two references from one page and one from another,
        // three records are deleted but the shared parts only twice.
        bool seen = false;
        for (int* c : counters)
            seen = seen || c == ref->outstanding;
        if (!seen) {
            counters.push_back(ref->outstanding);
            delete static_cast<BrowseRequest*>(ref->browse->data);
            ref->browse->data = nullptr;
            delete ref->browse;
            delete ref->text;
            delete ref->outstanding;
        }
        delete ref;
    }
}

// Turns page text into a file in the cache and returns its path, or null when there is no text or
// the file cannot be written. The path lives in a static string and holds until the next call.
const char* CWclientDlg::MakeBrowserPage(const char* text, CMapStringToString* params,
                                         int autoFormat)
{
    static CString s_lastPage;
    static int s_browserVersion = 0;
    // 1.
    if (!text)
        return nullptr;
    // 2.
    if (!s_browserVersion) {
        char path[260];
        char* part = nullptr;
        // Set before the search, so a missing library or unreadable version counts as 7, which
        // needs no picture script. Being non-zero, it also stops the search from being repeated.
        s_browserVersion = 7;
        if (::SearchPathA(nullptr, "shdocvw.dll", nullptr, sizeof path, path, &part))
            if (int* digits = getVersionDigits(path))
                if (digits[0] > 0)
                    s_browserVersion = digits[0];
    }
    // 3.
    CString page = text;
    if (s_browserVersion < 7) {
        CString script = m_cache.GetPath("pngfix.js");
        if (!existsFile(script))
            if (FILE* f = fopen(script, "wt")) {
                fputs(kPngFixScript, f);
                fclose(f);
            }
        // 4.
        CString lower = page;
        // Only the search uses the lower-case copy; the page itself keeps its letters.
        lower.MakeLower();
        if (autoFormat && (lower.Find(".png") >= 0 || lower.Find(".tqi") >= 0))
            page = CString(kPngFixPrefix) + page;
    }
    // 5.
    unsigned long key = CacheList::GetCRC(page) + ::GetCurrentProcessId();
    // The key is taken after the script lines were added, so a page with them and one without are
    // different entries. The process id makes the same text give each running client its own key.
    CString found = m_cache.FindPath(key);
    if (!found.IsEmpty()) {
        // A page taken from the cache keeps the Internet-zone mark: one whose
        // file lost it (or was replaced) is written again below.
        // (The mark is compared without its line end, which text mode wrote as CR LF.)
        const size_t markLength = sizeof kPageZoneMark - 2;
        bool marked = false;
        if (FILE* f = fopen(found, "rb")) {
            // The mark takes 46 bytes with its line end and closing zero, so 44 are read and
            // compared. A shorter file gives a smaller n and counts as unmarked.
            char head[sizeof kPageZoneMark] = {};
            size_t n = fread(head, 1, markLength, f);
            fclose(f);
            marked = n == markLength && memcmp(head, kPageZoneMark, markLength) == 0;
        }
        if (marked) {
            s_lastPage = found;
            return s_lastPage;
        }
    }
    // 6. A named page keeps the cache's name rules and a page extension.
    CString path = found;
    CString file;
    // Looked at only when no file was found under the key; an unmarked file that was found is
    // written again at its own path.
    if (path.IsEmpty() && params && params->Lookup("file", file)) {
        params->RemoveKey("file");
        CString name = m_cache.GetFname(file);
        CString lower = name;
        lower.MakeLower();
        // The test ignores case: Map.HTML stays as it is, while notes.txt becomes notes.txt.htm.
        if (!name.IsEmpty() && lower.Right(4) != ".htm" && lower.Right(5) != ".html")
            name += ".htm";
        if (!name.IsEmpty())
            path = m_cache.AddFilePath(name, nullptr, key, 0);
    }
    if (path.IsEmpty())
        path = m_cache.AddBufPath(page, ".htm", key, 1);
    // 7.
    FILE* f = fopen(path, "wt");
    if (!f) {
        PutsSystem_CIO("Unable to open cache file.\n", 0);
        return nullptr;
    }
    bool ok = fputs(kPageZoneMark, f) >= 0 && fputs(page, f) >= 0;
    // fclose writes out what is still buffered, so a full disk may show only here. It is called
    // first in the test so that the file is closed even when a write failed, and can then be
    // deleted.
    if (fclose(f) != 0 || !ok) {
        ::DeleteFileA(path);
        PutsSystem_CIO("Unable to write cache file.\n", 0);
        return nullptr;
    }
    s_lastPage = path;
    return s_lastPage;
}

// With text, which is a path or address, it loads and shows; with none it clears and hides. A
// window named in the options is shown or hidden itself, while m_browserShown follows only the
// unnamed, default browser.
void CWclientDlg::ShowBrowser(const char* text, CMapStringToString* options)
{
    // 1.
    if (!m_skinLoaded)
        return;
    CString value;
    // 2.
    if (options && options->Lookup("display", value) && atoi(value) == 0)
        return;
    bool empty = !text || !*text;
    // 3. The browser, and the window around it.
    CIWindowCtrl* browser = nullptr;
    CIWindowCtrl* window = nullptr;
    bool named = options && options->Lookup("window", value) && !value.IsEmpty();
    if (named) {
        // The name is tried as a main window, then as a browser control, and last as a window to
        // create. In a main window the first living browser whose direct parent it is gets taken;
        // one nested deeper does not count.
        if (CIWindowCtrl* main = m_registry.GetMainWindow(value)) {
            window = main;
            HWND mh = main->GetWnd()->GetSafeHwnd();
            for (int i = 0; i < m_registry.GetCount() && !browser; ++i) {
                ElemEntry* e = m_registry.GetAt(i);
                if (e->type == CTRL_TYPE_BROWSER && ElemRegistry::IsAlive(e->control) &&
                    ::GetParent(e->control->GetWnd()->GetSafeHwnd()) == mh)
                    browser = e->control;
            }
        } else if (ElemEntry* e = FindElement(value, CTRL_TYPE_BROWSER)) {
            browser = e->control;
        } else if (empty) {
            // Nothing of that name exists, so there is nothing to clear, and no window is created
            // just to be hidden.
            return;
        } else {
            window = CreateBrowserWindow(value);
            ElemEntry* b = window ? FindElement(value + ".browser", CTRL_TYPE_BROWSER) : nullptr;
            if (!b)
                return;
            browser = b->control;
        }
    } else if (ElemEntry* e = GetDefaultElement(CTRL_TYPE_BROWSER)) {
        browser = e->control;
    }
    if (!empty) {
        // 4. No browser control yet: the page waits for the next skin load.
        if (!browser) {
            // There is one place for a waiting page, so a later one replaces it.
            m_pendingBrowse = text;
            m_browserShown = 1;
            return;
        }
        browser->PutFile(CString(text), "");
        if (window)
            window->SetVisibleFlag(1);
        else if (!named)
            m_browserShown = 1;
        return;
    }
    // 5.
    if (window)
        window->SetVisibleFlag(0);
    if (browser)
        browser->PutText(CString(), "");
    if (!named)
        m_browserShown = 0;
}

void CWclientDlg::BrowseResource_CIO(FILE* file, long size, uint32_t crc, unsigned char kind,
                                     const char* name, const char* options)
{
    outtext::OptionList list = outtext::ParseOptions(options);
    CMapStringToString& map = ParseBrowseOptions(options);
    CString fileName;
    // When nothing in the text parses as an option, the whole of it is taken as the file name.
    // Otherwise "file" gives the name and is taken out, and the rest goes on to ShowBrowser.
    if (list.empty())
        fileName = options ? options : (name ? name : "");
    else if (map.Lookup("file", fileName))
        map.RemoveKey("file");
    else
        fileName = name ? name : "";
    CString path = ExtractToCache(file, size, crc, fileName, kind);
    ShowBrowser(path, list.empty() ? nullptr : &map);
}

// ---- resources into the cache ----

void CWclientDlg::ExtractResource_CIO(FILE* file, long size, uint32_t crc, unsigned char kind,
                                      const char* name)
{
    ExtractToCache(file, size, crc, name, kind);
}

void CWclientDlg::InstallFont_CIO(FILE* file, long size, uint32_t crc, unsigned char kind,
                                  const char* name)
{
    CString path = ExtractToCache(file, size, crc, name, kind);
    if (!path.IsEmpty())
        InstallTempFont(path);
}

namespace {

// Whether the file at `path` holds the `size` bytes from the stream's position
// (which it keeps).
bool SameFileContent(FILE* stream, long size, const char* path)
{
    FILE* in = fopen(path, "rb");
    if (!in)
        return false;
    // The cheap length test comes first, so the checksums are worked out only for files of equal
    // size. It leaves the file at its end, hence the rewind before the checksum.
    bool same = _fseeki64(in, 0, SEEK_END) == 0 && _ftelli64(in) == size;
    if (same) {
        rewind(in);
        same = CacheList::GetCRC(in, size) == CacheList::GetCRC(stream, size);
    }
    fclose(in);
    return same;
}

} // namespace

// Returns the path of a file with this content, reusing a stored one where it can, or an empty
// string on failure. The copy reads from where the stream stands on entry, so the checks made
// before it must leave that position alone.
CString CWclientDlg::ExtractToCache(FILE* file, long size, uint32_t crc, const char* name,
                                    unsigned char kind)
{
    if (!file || size < 0)
        return CString();
    // World names keep the cache's name rules; one that leaves no file name
    // is stored under its content key.
    CString safe = m_cache.GetFname(name);
    // From here on a null source means the resource has no usable name and goes by its content key
    // alone.
    const char* source = safe.IsEmpty() ? nullptr : name;
    // 1.
    if (crc == 0)
        crc = CacheList::GetCRC(file, size);
    // 2.
    CString cached = m_cache.FindPath(crc);
    CString target = source ? m_cache.GetPath(source) : CString();
    // 3.
    if (!cached.IsEmpty()) {
        if (!source)
            return cached;
        int exists = existsFile(target);
        // The content is in the cache already. If the name is free, the cached file is copied to
        // it; if the name is recorded with the same checksum, it is used as it stands. A name
        // holding other content falls through and is written anew.
        if (!exists || m_cache.GetCachedCRC(source) == crc) {
            if (!exists && cached.CompareNoCase(target) != 0) {
                if (!copyFile(cached, target))
                    return cached;
                m_cache.SetCachedCRC(source, crc);
            }
            return target;
        }
    }
    // The core keeps its resources in this folder too: the file at the name's
    // path may be the very one being read. Rewriting it would empty it, so a
    // file there with this content is taken as the copy.
    if (source && existsFile(target) && SameFileContent(file, size, target)) {
        m_cache.SetCachedCRC(source, crc);
        return target;
    }
    // 4.
    CString path = m_cache.AddFilePath(source, nullptr, crc, 0);
    FILE* out = fopen(path, "wb");
    if (!out) {
        PutsSystem_CIO("Unable to open cache file.\n", 0);
        return CString();
    }
    char block[512];
    long left = size;
    const char* failure = nullptr;
    while (left > 0 && !failure) {
        // A resource of 1200 bytes is copied as 512, 512 and 176. Asking only for what is left
        // keeps the copy from running into whatever follows the resource in the stream.
        size_t want = left < (long)sizeof block ? (size_t)left : sizeof block;
        size_t got = fread(block, 1, want, file);
        // A short read means the stream ended before the promised size and is a failure, not an
        // early end.
        if (got != want)
            failure = "Unable to read cache file.\n";
        if (got && fwrite(block, 1, got, out) != got)
            failure = "Unable to write cache file.\n";
        left -= (long)got;
    }
    if (fclose(out) != 0 && !failure)
        failure = "Unable to write cache file.\n";
    if (failure) {
        // No partial file stays behind under the content's key.
        ::DeleteFileA(path);
        PutsSystem_CIO(failure, 0);
        return CString();
    }
    // The picture is decoded and written back to the same path as PNG. The reading handle is
    // closed before writePixels opens the file; a picture that cannot be read stays as it was
    // copied.
    if (kind == 3) {
        if (FILE* in = fopen(path, "rb")) {
            ColRGBA* pixels = nullptr;
            int w = 0, h = 0;
            int read = readPixels(in, nullptr, &pixels, &w, &h, path, -1, -1);
            fclose(in);
            if (read && pixels)
                writePixels(path, ICON_PNG, pixels, w, h);
            free(pixels);
        }
    }
    return path;
}

// ---- objects shown by controls ----

// The object's name and suffix from the core; its composite icon comes with
// the render managers' icon registry (no image list exists before it).
void CWclientDlg::GetObjectInfo(ObjectInfoRequest* request)
{
    if (!request)
        return;
    MapRenderManager& icons = request->smallIcons ? m_smallRenderManager : m_renderManager;
    request->imageList = icons.GetImageList();
    // Remains -1 when the object has no icons or there is no image list.
    request->imageIndex = -1;
    // The object's icons over each other, in the list of the size asked for.
    unsigned short slots[50];
    int count = request->cid.IsNull() ? 0 : GetCidIconList(request->cid, slots, 50);
    if (count > 0 && request->imageList) {
        unsigned wide[50];
        // The icon numbers are widened for GetCompositeIndex. The count is held to 50 here and
        // below because that is all the array has room for.
        for (int i = 0; i < count && i < 50; ++i)
            wide[i] = slots[i];
        request->imageIndex = icons.GetCompositeIndex(wide, count < 50 ? count : 50);
    }
    const char* name = GetCidName(request->cid);
    request->name = name ? name : "";
    request->name.Trim();
    const char* suffix = GetCidSuffix(request->cid);
    request->suffix = suffix ? suffix : "";
}
