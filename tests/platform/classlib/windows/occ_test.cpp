// Hosting controls: event handlers called with an event's arguments, and
// dialog templates split into their plain items and their OLE control items.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib.h"

namespace {

// Writes each call into a text log, so that one string comparison checks which handlers ran, in
// what order and with which converted arguments.
class CEventTarget : public CCmdTarget {
public:
    std::string log;
    int cancelTo = 1;
    void OnText(LPCSTR text, long n) { log += std::string("text(") + (text ? text : "null") + "," + std::to_string(n) + ") "; }
    void OnWide(BSTR text) { log += "wide(" + std::to_string(text ? SysStringLen(text) : 0) + ") "; }
    void OnNavigate(LPDISPATCH disp, VARIANT* url, BOOL* cancel)
    {
        // The logged type number tells what url really points to: 8 is VT_BSTR, so the handler
        // received the inner VARIANT and not the reference wrapped around it.
        log += std::string("nav(") + (disp ? "disp" : "null") + "," + std::to_string(V_VT(url)) + ") ";
        *cancel = cancelTo;
    }
    void OnNone() { log += "none "; }
    DECLARE_EVENTSINK_MAP()
};

// Ties events 10 to 13 of control 1 to the handlers. The VTS list must match each handler's
// parameters, since the arguments are converted and passed according to it.
BEGIN_EVENTSINK_MAP(CEventTarget, CCmdTarget)
    ON_EVENT(CEventTarget, 1, 10, OnText, VTS_BSTR VTS_I4)
    ON_EVENT(CEventTarget, 1, 11, OnWide, VTS_BSTR)
    ON_EVENT(CEventTarget, 1, 12, OnNavigate, VTS_DISPATCH VTS_PVARIANT VTS_PBOOL)
    ON_EVENT(CEventTarget, 1, 13, OnNone, VTS_NONE)
END_EVENTSINK_MAP()

HRESULT Fire(CEventTarget& t, LONG dispid, std::vector<VARIANT> args)
{
    // DISPPARAMS holds arguments last first, so a call written as {title, 7} is passed on as {7,
    // title}. Only the VARIANT structures are copied; strings still belong to the caller, which is
    // why one title can serve several calls.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS dp = {reversed.empty() ? nullptr : reversed.data(), nullptr, (UINT)reversed.size(), 0};
    return AfxInvokeEventHandler(&t, t.FindEventSinkEntry(1, dispid), &dp);
}

VARIANT Text(const wchar_t* s)
{
    // The returned VARIANT owns its BSTR, to be released with VariantClear.
    VARIANT v;
    V_VT(&v) = VT_BSTR;
    V_BSTR(&v) = SysAllocString(s);
    return v;
}

VARIANT Number(VARTYPE vt, LONG n)
{
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = vt;
    if (vt == VT_I2) V_I2(&v) = (SHORT)n;
    else V_I4(&v) = n;
    return v;
}

} // namespace

TEST(ControlEvents, HandlersGetTheEventsArgumentsInTheirOwnTypes)
{
    CEventTarget t;
    VARIANT title = Text(L"Page");
    // Strings reach a narrow handler as text; numbers are coerced.
    EXPECT_EQ(Fire(t, 10, {title, Number(VT_I2, 7)}), S_OK);
    EXPECT_EQ(Fire(t, 11, {title}), S_OK);
    EXPECT_EQ(Fire(t, 13, {}), S_OK);
    // An out-parameter is written back as the caller's VARIANT_BOOL.
    VARIANT url = Text(L"file:///x");
    // Wraps url by reference, the form in which an event passes a VARIANT pointer; url must
    // outlive the calls.
    VARIANT urlRef;
    V_VT(&urlRef) = VT_VARIANT | VT_BYREF;
    V_VARIANTREF(&urlRef) = &url;
    // VARIANT_TRUE is -1 in 16 bits, while the handler writes a 32-bit BOOL of 1. The checks below
    // therefore see -1 only if the value was converted on the way back, not copied as it was.
    VARIANT_BOOL cancel = VARIANT_FALSE;
    VARIANT cancelRef;
    V_VT(&cancelRef) = VT_BOOL | VT_BYREF;
    V_BOOLREF(&cancelRef) = &cancel;
    VARIANT disp;
    V_VT(&disp) = VT_DISPATCH;
    V_DISPATCH(&disp) = nullptr;
    EXPECT_EQ(Fire(t, 12, {disp, urlRef, cancelRef}), S_OK);
    EXPECT_EQ(cancel, VARIANT_TRUE);
    t.cancelTo = 0;
    EXPECT_EQ(Fire(t, 12, {disp, urlRef, cancelRef}), S_OK);
    EXPECT_EQ(cancel, VARIANT_FALSE);
    EXPECT_EQ(t.log, "text(Page,7) wide(4) none nav(null,8) nav(null,8) ");

    // A wrong count or an argument that does not convert calls nothing.
    t.log.clear();
    // Event 10 takes two arguments and event 13 none, so one argument is too few for the first and
    // too many for the second.
    EXPECT_EQ(Fire(t, 10, {title}), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Fire(t, 13, {title}), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Fire(t, 10, {title, Text(L"not a number")}), DISP_E_TYPEMISMATCH);
    // The third parameter is an out-parameter, and a plain VT_I4 value offers no place to write
    // the answer to.
    EXPECT_EQ(Fire(t, 12, {disp, urlRef, Number(VT_I4, 1)}), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(t.log, "");
    VariantClear(&title);
    VariantClear(&url);
}

namespace {

// A dialog template written item by item (DIALOG or DIALOGEX form).
struct TemplateWriter {
    // The template is built as 16-bit words because its fields are words, double words and UTF-16
    // text.
    std::vector<WORD> w;
    bool ex;
    explicit TemplateWriter(bool isEx) : ex(isEx) {}
    // Low word first, as a little-endian DWORD lies in memory.
    void Dword(DWORD d)
    {
        w.push_back(LOWORD(d));
        w.push_back(HIWORD(d));
    }
    void Text(const wchar_t* s)
    {
        for (; *s; ++s)
            w.push_back((WORD)*s);
        w.push_back(0);
    }
    void Align()
    {
        // Each item must start on a DWORD boundary, which means an even number of words: after 37
        // words one zero is added, after 38 none.
        if (w.size() & 1)
            w.push_back(0);
    }
    void Header(WORD count)
    {
        // DS_SETFONT promises that font fields follow the title; without it the size and face name
        // written below would be read as part of the first item.
        DWORD style = DS_SETFONT | WS_POPUP | WS_CAPTION;
        if (ex) {
            // Version 1 followed by 0xFFFF is what marks the extended form. That form also puts a
            // help id first and the extended style before the style, the reverse of the plain
            // form.
            w.push_back(1);
            w.push_back(0xFFFF);
            Dword(0);
            Dword(0);
            Dword(style);
        } else {
            Dword(style);
            Dword(0);
        }
        // Must equal the number of Item calls that follow, since a reader of the template walks
        // exactly this many items.
        w.push_back(count);
        for (WORD v : {10, 10, 200, 100})
            w.push_back(v);
        w.push_back(0);  // no menu
        w.push_back(0);  // default class
        Text(L"split");
        w.push_back(8);
        if (ex) {
            w.push_back(FW_NORMAL);
            w.push_back(0);  // italic, charset
        }
        Text(L"MS Sans Serif");
    }
    // Writes one control. A non-null cls is stored as a class name and atom is ignored; otherwise
    // atom names a predefined class, such as 0x0080 for a button or 0x0081 for an edit control.
    void Item(WORD id, const wchar_t* cls, WORD atom, short x, short y, short cx, short cy, DWORD style)
    {
        Align();
        if (ex) {
            Dword(0);
            Dword(0);
            Dword(style);
        } else {
            Dword(style);
            Dword(0);
        }
        for (short v : {x, y, cx, cy})
            w.push_back((WORD)v);
        // The id takes two words in the extended form and one in the plain form, so a wrong width
        // would shift everything after it.
        if (ex)
            Dword(id);
        else
            w.push_back(id);
        if (cls) {
            Text(cls);
        } else {
            w.push_back(0xFFFF);
            w.push_back(atom);
        }
        Text(L"");
        w.push_back(0);  // no creation data
    }
};

} // namespace

TEST(ControlTemplates, OleItemsAreTakenOutOfBothTemplateForms)
{
    for (bool ex : {false, true}) {
        TemplateWriter t(ex);
        t.Header(3);
        t.Item(101, nullptr, 0x0080, 5, 5, 50, 14, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON);
        // The class id in braces as class name marks this as the OLE item. It stands between two
        // plain items, so the split must also carry on correctly after removing it.
        t.Item(102, L"{8856F961-340A-11D0-A96B-00C04FD705A2}", 0, 5, 25, 150, 60, WS_CHILD | WS_VISIBLE | WS_TABSTOP);
        t.Item(103, nullptr, 0x0081, 60, 5, 80, 12, WS_CHILD | WS_VISIBLE | WS_BORDER);
        AFX_OCC_DIALOG_INFO info;
        ASSERT_TRUE(AfxSplitDialogTemplate(reinterpret_cast<LPCDLGTEMPLATE>(t.w.data()), &info)) << ex;
        ASSERT_EQ(info.items.size(), 1u);
        EXPECT_EQ(info.items[0].nID, 102u);
        EXPECT_EQ(info.items[0].rcDialogUnits.left, 5);
        // The rectangle stores edges, not sizes: top 25 plus height 60 gives 85.
        EXPECT_EQ(info.items[0].rcDialogUnits.bottom, 85);
        EXPECT_TRUE(info.items[0].dwStyle & WS_TABSTOP);
        EXPECT_EQ(info.items[0].clsid.Data1, 0x8856F961u);
        // The rest makes a dialog with the two plain controls.
        HWND dlg = CreateDialogIndirectParamA(GetModuleHandleA(nullptr),
                                              reinterpret_cast<LPCDLGTEMPLATE>(info.newTemplate.data()), nullptr,
                                              [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
        // Letting the system build the dialog proves that the rewritten template, with its reduced
        // count and alignment, is still well formed.
        ASSERT_NE(dlg, nullptr) << ex;
        EXPECT_NE(GetDlgItem(dlg, 101), nullptr);
        EXPECT_NE(GetDlgItem(dlg, 103), nullptr);
        EXPECT_EQ(GetDlgItem(dlg, 102), nullptr);
        DestroyWindow(dlg);
    }
    // A template without OLE items is left alone.
    TemplateWriter plain(true);
    plain.Header(1);
    plain.Item(101, nullptr, 0x0080, 5, 5, 50, 14, WS_CHILD | WS_VISIBLE);
    AFX_OCC_DIALOG_INFO info;
    EXPECT_FALSE(AfxSplitDialogTemplate(reinterpret_cast<LPCDLGTEMPLATE>(plain.w.data()), &info));
    EXPECT_TRUE(info.items.empty());
    EXPECT_TRUE(info.newTemplate.empty());
}

// A dialog whose OLE control cannot be made (an unknown class id) is still
// made, with its other controls, while a manager is installed.
TEST(ControlTemplates, AControlThatCannotBeMadeLeavesTheDialog)
{
    // The manager is shared by the whole program, so the earlier one is kept and put back at the
    // end.
    COccManager* before = AfxGetOccManager();
    AfxEnableControlContainer();
    TemplateWriter t(true);
    t.Header(2);
    t.Item(101, nullptr, 0x0080, 5, 5, 50, 14, WS_CHILD | WS_VISIBLE);
    t.Item(102, L"{00000000-1111-2222-3333-444455556666}", 0, 5, 25, 100, 50, WS_CHILD | WS_VISIBLE);
    CDialog dlg;
    ASSERT_TRUE(dlg.CreateIndirect(reinterpret_cast<LPCDLGTEMPLATE>(t.w.data()), nullptr));
    EXPECT_NE(dlg.GetDlgItem(101), nullptr);
    EXPECT_EQ(dlg.GetDlgItem(102), nullptr);
    // Either outcome is accepted: no container was made at all, or one that does not hold the
    // failed control.
    EXPECT_TRUE(dlg.m_pCtrlCont == nullptr || dlg.m_pCtrlCont->FindItem(102) == nullptr);
    dlg.DestroyWindow();
    AfxEnableControlContainer(before);
}
