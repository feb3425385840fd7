// Every call-back of the client and server objects is reachable through its
// base, and sits in the virtual slot its declaration order gives it.
#include "runtime_support.h"

#include "mirelith/client.h"
#include "mirelith/config.h"
#include "mirelith/events.h"
#include "mirelith/orvanelib.h"
#include "mirelith/paths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Every call-back overridden; each records its name.
struct Probe : VulkClientServer {
    // Names in the order the calls arrived. Both halves of the object write to this one list, so
    // the order test has to clear it between its client pass and its server pass.
    std::vector<std::string> calls;
    // The client and the server base both offer this call-back with the same signature, so this
    // one override answers for both. That is why its name opens kClientOrder as well as
    // kServerOrder.
    void DebugIO_Event(const char*) override { calls.push_back("DebugIO_Event"); }
    void PutsControl_CIO(const char*, const char*) override { calls.push_back("PutsControl_CIO"); }
    void Browse_CIO(const char*, const char*) override { calls.push_back("Browse_CIO"); }
    void PutsControlObject_CIO(Cid, const char*) override { calls.push_back("PutsControlObject_CIO"); }
    void ClearControl_CIO(const char*) override { calls.push_back("ClearControl_CIO"); }
    void SetStyleSheet_CIO(const char*) override { calls.push_back("SetStyleSheet_CIO"); }
    void PutsStatus_CIO(const char*) override { calls.push_back("PutsStatus_CIO"); }
    void PutsSystem_CIO(const char*, int) override { calls.push_back("PutsSystem_CIO"); }
    // The number in a Reserved name is its slot, counted from 1: this one is slot 9 in kSlots.
    // Such entries hold a place in the table. Taking one out would move every later call-back down
    // by one.
    void Reserved09_CIO(INT_PTR) override { calls.push_back("Reserved09_CIO"); }
    void PutsDebug_CIO(const char*) override { calls.push_back("PutsDebug_CIO"); }
    void PutsSpecial_CIO(const char*) override { calls.push_back("PutsSpecial_CIO"); }
    void Reserved12_CIO(INT_PTR, INT_PTR, INT_PTR, INT_PTR) override { calls.push_back("Reserved12_CIO"); }
    void Reserved13_CIO(INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR) override { calls.push_back("Reserved13_CIO"); }
    void ConnectionClosed_CIO() override { calls.push_back("ConnectionClosed_CIO"); }
    void StartReconnect_CIO() override { calls.push_back("StartReconnect_CIO"); }
    void Winset_CIO(const char*, IParam*, int) override { calls.push_back("Winset_CIO"); }
    void Winget_CIO(const char*, IParam**, int*) override { calls.push_back("Winget_CIO"); }
    // The empty braces give the zero value of the return type: a null pointer here, false or 0 in
    // the other overrides. The order test ignores these answers and looks only at the recorded
    // names.
    const char* GetElementType_CIO(const char*) override { calls.push_back("GetElementType_CIO"); return {}; }
    void Winclone_CIO(const char*, const char*) override { calls.push_back("Winclone_CIO"); }
    void ShowElement_CIO(const char*, unsigned char) override { calls.push_back("ShowElement_CIO"); }
    void SetMapView_CIO(const char*, signed char, short, short, int, int, int, int, int, int) override { calls.push_back("SetMapView_CIO"); }
    void SetIconSize_CIO(unsigned short, unsigned short, unsigned short) override { calls.push_back("SetIconSize_CIO"); }
    void SetMapGraphics_CIO(signed char) override { calls.push_back("SetMapGraphics_CIO"); }
    void SetMouseMode_CIO(signed char) override { calls.push_back("SetMouseMode_CIO"); }
    void Reserved25_CIO(INT_PTR) override { calls.push_back("Reserved25_CIO"); }
    void SetWorldDebug_CIO(unsigned char) override { calls.push_back("SetWorldDebug_CIO"); }
    void SetWorldLocal_CIO(unsigned char) override { calls.push_back("SetWorldLocal_CIO"); }
    bool Reserved28_CIO(INT_PTR, INT_PTR) override { calls.push_back("Reserved28_CIO"); return {}; }
    void BrowseLink_CIO(const char*) override { calls.push_back("BrowseLink_CIO"); }
    void RunLink_CIO(FILE*, long, uint32_t, unsigned char, const char*) override { calls.push_back("RunLink_CIO"); }
    void PutsControlFile_CIO(FILE*, long, uint32_t, unsigned char, const char*, const char*) override { calls.push_back("PutsControlFile_CIO"); }
    void BrowseResource_CIO(FILE*, long, uint32_t, unsigned char, const char*, const char*) override { calls.push_back("BrowseResource_CIO"); }
    void ExtractResource_CIO(FILE*, long, uint32_t, unsigned char, const char*) override { calls.push_back("ExtractResource_CIO"); }
    int Reserved34_CIO(INT_PTR) override { calls.push_back("Reserved34_CIO"); return {}; }
    void InstallFont_CIO(FILE*, long, uint32_t, unsigned char, const char*) override { calls.push_back("InstallFont_CIO"); }
    bool Reserved36_CIO(INT_PTR) override { calls.push_back("Reserved36_CIO"); return {}; }
    bool SetLaunchParams_CIO(unsigned char, const char*) override { calls.push_back("SetLaunchParams_CIO"); return {}; }
    bool Reserved38_CIO(INT_PTR, INT_PTR) override { calls.push_back("Reserved38_CIO"); return {}; }
    void InitMacros_CIO() override { calls.push_back("InitMacros_CIO"); }
    void ResetResources_CIO() override { calls.push_back("ResetResources_CIO"); }
    void Reserved41_CIO() override { calls.push_back("Reserved41_CIO"); }
    void RefreshMaps_CIO() override { calls.push_back("RefreshMaps_CIO"); }
    void SetTitle_CIO(const char*, int) override { calls.push_back("SetTitle_CIO"); }
    TQIcon* LoadIcon_CIO(uint32_t) override { calls.push_back("LoadIcon_CIO"); return {}; }
    void FreeIcon_CIO(uint32_t) override { calls.push_back("FreeIcon_CIO"); }
    void PrepareIcon_CIO(uint32_t) override { calls.push_back("PrepareIcon_CIO"); }
    TQIcon* FindIcon_CIO(uint32_t) override { calls.push_back("FindIcon_CIO"); return {}; }
    void GetIconSize_CIO(unsigned short, unsigned short*, unsigned short*) override { calls.push_back("GetIconSize_CIO"); }
    void StoreSound_CIO(uint32_t, int, FILE*, long) override { calls.push_back("StoreSound_CIO"); }
    int SoundCommand_CIO(Sound*) override { calls.push_back("SoundCommand_CIO"); return {}; }
    void StopSounds_CIO() override { calls.push_back("StopSounds_CIO"); }
    void LoadSkin_CIO(const char*, const char*, unsigned short) override { calls.push_back("LoadSkin_CIO"); }
    bool SkinIsLoaded_CIO() override { calls.push_back("SkinIsLoaded_CIO"); return {}; }
    bool NoSkinLoaded_CIO() override { calls.push_back("NoSkinLoaded_CIO"); return {}; }
    void SetWindowMode_CIO(unsigned short) override { calls.push_back("SetWindowMode_CIO"); }
    void ShowOptions_CIO(unsigned char) override { calls.push_back("ShowOptions_CIO"); }
    void CloseSplash_CIO() override { calls.push_back("CloseSplash_CIO"); }
    void PutsSplash_CIO(const char*, bool) override { calls.push_back("PutsSplash_CIO"); }
    void SplashEvent_CIO(int, int, const char*) override { calls.push_back("SplashEvent_CIO"); }
    void ResetPrompt_CIO() override { calls.push_back("ResetPrompt_CIO"); }
    void RefreshStats_CIO() override { calls.push_back("RefreshStats_CIO"); }
    void CidsInUse_CIO(void (*)(Cid)) override { calls.push_back("CidsInUse_CIO"); }
    unsigned short Reserved63_CIO() override { calls.push_back("Reserved63_CIO"); return {}; }
    unsigned short GetOptionList_CIO(const char***, const char***) override { calls.push_back("GetOptionList_CIO"); return {}; }
    bool SetOption_CIO(unsigned short, const char*) override { calls.push_back("SetOption_CIO"); return {}; }
    bool Reserved66_CIO(INT_PTR) override { calls.push_back("Reserved66_CIO"); return {}; }
    void Reserved67_CIO() override { calls.push_back("Reserved67_CIO"); }
    void Reserved68_CIO() override { calls.push_back("Reserved68_CIO"); }
    bool PromptAlert_CIO(const char*, const char*, const char*, const char*, bool) override { calls.push_back("PromptAlert_CIO"); return {}; }
    bool PromptFile_CIO(const char*, const char*, const char*, const char*, bool, bool, bool, int) override { calls.push_back("PromptFile_CIO"); return {}; }
    bool PromptText_CIO(const char*, const char*, const char*, const char*, bool) override { calls.push_back("PromptText_CIO"); return {}; }
    bool PromptCommandText_CIO(const char*, const char*, const char*, const char*, bool) override { calls.push_back("PromptCommandText_CIO"); return {}; }
    bool PromptList_CIO(const char*, const char*, const char*, const char*, bool) override { calls.push_back("PromptList_CIO"); return {}; }
    bool PromptColor_CIO(const char*, const char*, const char*, const char*, bool) override { calls.push_back("PromptColor_CIO"); return {}; }
    bool PromptNum_CIO(const char*, const char*, const char*, const char*, bool, float, float) override { calls.push_back("PromptNum_CIO"); return {}; }
    bool PromptMessage_CIO(const char*, const char*, const char*, const char*, bool) override { calls.push_back("PromptMessage_CIO"); return {}; }
    void DestroyPopups_CIO() override { calls.push_back("DestroyPopups_CIO"); }
    void ShowChoices_CIO(const char**, int) override { calls.push_back("ShowChoices_CIO"); }
    bool PromptListReady_CIO(const char**, int) override { calls.push_back("PromptListReady_CIO"); return {}; }
    void ReplaceInputText_CIO(const char*, const char*) override { calls.push_back("ReplaceInputText_CIO"); }
    void Reserved81_CIO(INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR) override { calls.push_back("Reserved81_CIO"); }
    bool HandleLink_CIO(const char*) override { calls.push_back("HandleLink_CIO"); return {}; }
    bool ConfirmRun_CIO(const char*, INT_PTR, INT_PTR) override { calls.push_back("ConfirmRun_CIO"); return {}; }
    bool ConfirmDownload_CIO(const char*, INT_PTR, INT_PTR) override { calls.push_back("ConfirmDownload_CIO"); return {}; }
    void DownloadProgress_CIO(const char*, long, long) override { calls.push_back("DownloadProgress_CIO"); }
    void DownloadDone_CIO() override { calls.push_back("DownloadDone_CIO"); }
    void UploadProgress_CIO(const char*, long, long) override { calls.push_back("UploadProgress_CIO"); }
    void UploadDone_CIO() override { calls.push_back("UploadDone_CIO"); }
    void PumpMouse_CIO() override { calls.push_back("PumpMouse_CIO"); }
    bool Reserved90_CIO(INT_PTR, INT_PTR) override { calls.push_back("Reserved90_CIO"); return {}; }
    void Reserved91_CIO(INT_PTR, INT_PTR) override { calls.push_back("Reserved91_CIO"); }
    bool LoginResult_CIO(int, const char*) override { calls.push_back("LoginResult_CIO"); return {}; }
    bool LoginFailed_CIO() override { calls.push_back("LoginFailed_CIO"); return {}; }
    void LoginAborted_CIO() override { calls.push_back("LoginAborted_CIO"); }
    void SetInputText_CIO(const char*) override { calls.push_back("SetInputText_CIO"); }
    void AddMacro_CIO(const char*, const char*, const char*) override { calls.push_back("AddMacro_CIO"); }
    void Reserved97_CIO(INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR) override { calls.push_back("Reserved97_CIO"); }
    void Reserved98_CIO(INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR) override { calls.push_back("Reserved98_CIO"); }
    int Reserved99_CIO(INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR) override { calls.push_back("Reserved99_CIO"); return {}; }
    void SetPointerState_CIO(unsigned short, unsigned short, unsigned short, unsigned short, unsigned short) override { calls.push_back("SetPointerState_CIO"); }
    void Quit_CIO() override { calls.push_back("Quit_CIO"); }
    void Tick_CIO() override { calls.push_back("Tick_CIO"); }
    void PumpSocket_CIO() override { calls.push_back("PumpSocket_CIO"); }
    bool HasResourceFiles_CIO(unsigned char) override { calls.push_back("HasResourceFiles_CIO"); return {}; }
    bool GuestLoginAllowed_CIO() override { calls.push_back("GuestLoginAllowed_CIO"); return {}; }
    bool ConnectOrLaunch_CIO(unsigned char, unsigned char) override { calls.push_back("ConnectOrLaunch_CIO"); return {}; }
    void ShowProfile_CIO(unsigned char, ProfileInfo*, int) override { calls.push_back("ShowProfile_CIO"); }
    // From here on the overrides belong to VulkServer, whose slots are counted afresh: after the
    // shared DebugIO_Event in slot 1, this is slot 2.
    void PutsLog_SIO(const char*) override { calls.push_back("PutsLog_SIO"); }
    void PutsDebug_SIO(const char*) override { calls.push_back("PutsDebug_SIO"); }
    void PutsStatus_SIO(const char*) override { calls.push_back("PutsStatus_SIO"); }
    void Reserved05_SIO(INT_PTR) override { calls.push_back("Reserved05_SIO"); }
    void Reserved06_SIO(INT_PTR, INT_PTR) override { calls.push_back("Reserved06_SIO"); }
    void Reserved07_SIO() override { calls.push_back("Reserved07_SIO"); }
    bool StartServerProcess_SIO(const char*, const char*, const char**, int, DWORD*) override { calls.push_back("StartServerProcess_SIO"); return {}; }
    bool ExecProcess_SIO(const char*, DWORD*) override { calls.push_back("ExecProcess_SIO"); return {}; }
    bool GetProcessExitCode_SIO(DWORD, int*) override { calls.push_back("GetProcessExitCode_SIO"); return {}; }
    void Reserved11_SIO() override { calls.push_back("Reserved11_SIO"); }
    void Reserved12_SIO() override { calls.push_back("Reserved12_SIO"); }
    // This member has the name of a Win32 function and hides it inside the class, so code in a
    // member must write ::GetCurrentProcessId() to reach the system's one.
    DWORD GetCurrentProcessId() override { calls.push_back("GetCurrentProcessId"); return {}; }
    bool KillProcess_SIO(DWORD) override { calls.push_back("KillProcess_SIO"); return {}; }
    unsigned char EchoFlag_SIO(unsigned char, int) override { calls.push_back("EchoFlag_SIO"); return {}; }
    void SetServerMode_SIO(int) override { calls.push_back("SetServerMode_SIO"); }
    void Reserved17_SIO(INT_PTR, INT_PTR) override { calls.push_back("Reserved17_SIO"); }
    bool ShowSecurityHelp_SIO(const char*, const char*) override { calls.push_back("ShowSecurityHelp_SIO"); return {}; }
    void ServerPortChanged_SIO(int, int) override { calls.push_back("ServerPortChanged_SIO"); }
    void Reserved20_SIO(INT_PTR) override { calls.push_back("Reserved20_SIO"); }
    int AllowExternalLibraries_SIO() override { calls.push_back("AllowExternalLibraries_SIO"); return {}; }
    void Reserved22_SIO(INT_PTR, INT_PTR, INT_PTR) override { calls.push_back("Reserved22_SIO"); }
    void NetworkProfileResult_SIO(NetworkProfileInfo*, int) override { calls.push_back("NetworkProfileResult_SIO"); }
    void Reserved24_SIO(INT_PTR, INT_PTR) override { calls.push_back("Reserved24_SIO"); }
    void UpdateAvailable_SIO(const char*, int) override { calls.push_back("UpdateAvailable_SIO"); }
    void ServerShutdown_SIO() override { calls.push_back("ServerShutdown_SIO"); }
    void CloseOnShutdown_SIO() override { calls.push_back("CloseOnShutdown_SIO"); }
    void UIAction_SIO(int, int, const char*) override { calls.push_back("UIAction_SIO"); }
    bool AllowGuestLogin_SIO() override { calls.push_back("AllowGuestLogin_SIO"); return {}; }
    void ShowSysDialog_SIO(bool) override { calls.push_back("ShowSysDialog_SIO"); }
    int PutsSplash_SIO(const char*) override { calls.push_back("PutsSplash_SIO"); return {}; }
    // Despite their names, this and the three call-backs below sit in the server's table, as slots
    // 32 to 35.
    void ClientSetHostingVisibility(WorldVisibilityEnum) override { calls.push_back("ClientSetHostingVisibility"); }
    const char* ClientGetPassport() override { calls.push_back("ClientGetPassport"); return {}; }
    bool ClientHubInfoExchange(INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR) override { calls.push_back("ClientHubInfoExchange"); return {}; }
    bool ClientMedalAction(INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR) override { calls.push_back("ClientMedalAction"); return {}; }
};

// The vtable index of a virtual member (Itanium C++ ABI: the pointer holds
// 1 + the byte offset of the slot).
template <class F> long SlotOf(F f)
{
    // Mirrors how the Itanium C++ ABI stores a pointer to member function: two machine words, the
    // first telling which function, the second how far to move the object pointer before the call.
    // Only the first is needed to find the slot.
    struct Rep {
        uintptr_t ptr;
        ptrdiff_t adj;
    } rep;
    // Stops the build where member pointers have another size, instead of letting the copy below
    // read the wrong bytes. Microsoft's compiler, for one, uses a single word for classes with
    // single inheritance.
    static_assert(sizeof(F) == sizeof(Rep), "member pointer layout");
    // The bytes are copied because reading a member pointer through a pointer to Rep would break
    // the language's aliasing rules.
    std::memcpy(&rep, &f, sizeof rep);
    // Bit 0 tells the two kinds apart: a virtual member holds an odd number, while a non-virtual
    // one holds the address of its function, which is even. The answer -1 cannot equal an expected
    // index, so a call-back that loses its virtual keyword fails the slot test.
    if (!(rep.ptr & 1))
        return -1;   // not virtual
    // With 8-byte pointers, the entry at index 3 lies at offset 24 and is stored as 25: (25 - 1) /
    // 8 = 3. With 4-byte pointers it is stored as 13, and (13 - 1) / 4 is 3 again, so the table
    // below holds for both widths.
    return static_cast<long>((rep.ptr - 1) / sizeof(void*));
}

// One row pairs the place a call-back should have with the place the compiler gave it.
struct SlotCheck {
    const char* name;
    // Counted from 1 in declaration order, leaving out the destructor.
    int slot;
    // Counted from 0 over the whole table, destructor entries included, as SlotOf measures it. The
    // slot test accounts for the difference between the two counts.
    long index;
};

// The members are named through their base classes, so the rows measure the tables of VulkClient
// and VulkServer themselves and not anything Probe adds. Client rows run from 1 to 107, then
// server rows start again at 1. SlotOf must deduce its type from the bare name, so an overload of
// a listed call-back would no longer compile here. A new call-back needs a row here, an override
// in Probe, a name in the order array, a call in the order test and a new count in the slot test.
const SlotCheck kSlots[] = {
    {"DebugIO_Event", 1, SlotOf(&VulkClient::DebugIO_Event)},
    {"PutsControl_CIO", 2, SlotOf(&VulkClient::PutsControl_CIO)},
    {"Browse_CIO", 3, SlotOf(&VulkClient::Browse_CIO)},
    {"PutsControlObject_CIO", 4, SlotOf(&VulkClient::PutsControlObject_CIO)},
    {"ClearControl_CIO", 5, SlotOf(&VulkClient::ClearControl_CIO)},
    {"SetStyleSheet_CIO", 6, SlotOf(&VulkClient::SetStyleSheet_CIO)},
    {"PutsStatus_CIO", 7, SlotOf(&VulkClient::PutsStatus_CIO)},
    {"PutsSystem_CIO", 8, SlotOf(&VulkClient::PutsSystem_CIO)},
    {"Reserved09_CIO", 9, SlotOf(&VulkClient::Reserved09_CIO)},
    {"PutsDebug_CIO", 10, SlotOf(&VulkClient::PutsDebug_CIO)},
    {"PutsSpecial_CIO", 11, SlotOf(&VulkClient::PutsSpecial_CIO)},
    {"Reserved12_CIO", 12, SlotOf(&VulkClient::Reserved12_CIO)},
    {"Reserved13_CIO", 13, SlotOf(&VulkClient::Reserved13_CIO)},
    {"ConnectionClosed_CIO", 14, SlotOf(&VulkClient::ConnectionClosed_CIO)},
    {"StartReconnect_CIO", 15, SlotOf(&VulkClient::StartReconnect_CIO)},
    {"Winset_CIO", 16, SlotOf(&VulkClient::Winset_CIO)},
    {"Winget_CIO", 17, SlotOf(&VulkClient::Winget_CIO)},
    {"GetElementType_CIO", 18, SlotOf(&VulkClient::GetElementType_CIO)},
    {"Winclone_CIO", 19, SlotOf(&VulkClient::Winclone_CIO)},
    {"ShowElement_CIO", 20, SlotOf(&VulkClient::ShowElement_CIO)},
    {"SetMapView_CIO", 21, SlotOf(&VulkClient::SetMapView_CIO)},
    {"SetIconSize_CIO", 22, SlotOf(&VulkClient::SetIconSize_CIO)},
    {"SetMapGraphics_CIO", 23, SlotOf(&VulkClient::SetMapGraphics_CIO)},
    {"SetMouseMode_CIO", 24, SlotOf(&VulkClient::SetMouseMode_CIO)},
    {"Reserved25_CIO", 25, SlotOf(&VulkClient::Reserved25_CIO)},
    {"SetWorldDebug_CIO", 26, SlotOf(&VulkClient::SetWorldDebug_CIO)},
    {"SetWorldLocal_CIO", 27, SlotOf(&VulkClient::SetWorldLocal_CIO)},
    {"Reserved28_CIO", 28, SlotOf(&VulkClient::Reserved28_CIO)},
    {"BrowseLink_CIO", 29, SlotOf(&VulkClient::BrowseLink_CIO)},
    {"RunLink_CIO", 30, SlotOf(&VulkClient::RunLink_CIO)},
    {"PutsControlFile_CIO", 31, SlotOf(&VulkClient::PutsControlFile_CIO)},
    {"BrowseResource_CIO", 32, SlotOf(&VulkClient::BrowseResource_CIO)},
    {"ExtractResource_CIO", 33, SlotOf(&VulkClient::ExtractResource_CIO)},
    {"Reserved34_CIO", 34, SlotOf(&VulkClient::Reserved34_CIO)},
    {"InstallFont_CIO", 35, SlotOf(&VulkClient::InstallFont_CIO)},
    {"Reserved36_CIO", 36, SlotOf(&VulkClient::Reserved36_CIO)},
    {"SetLaunchParams_CIO", 37, SlotOf(&VulkClient::SetLaunchParams_CIO)},
    {"Reserved38_CIO", 38, SlotOf(&VulkClient::Reserved38_CIO)},
    {"InitMacros_CIO", 39, SlotOf(&VulkClient::InitMacros_CIO)},
    {"ResetResources_CIO", 40, SlotOf(&VulkClient::ResetResources_CIO)},
    {"Reserved41_CIO", 41, SlotOf(&VulkClient::Reserved41_CIO)},
    {"RefreshMaps_CIO", 42, SlotOf(&VulkClient::RefreshMaps_CIO)},
    {"SetTitle_CIO", 43, SlotOf(&VulkClient::SetTitle_CIO)},
    {"LoadIcon_CIO", 44, SlotOf(&VulkClient::LoadIcon_CIO)},
    {"FreeIcon_CIO", 45, SlotOf(&VulkClient::FreeIcon_CIO)},
    {"PrepareIcon_CIO", 46, SlotOf(&VulkClient::PrepareIcon_CIO)},
    {"FindIcon_CIO", 47, SlotOf(&VulkClient::FindIcon_CIO)},
    {"GetIconSize_CIO", 48, SlotOf(&VulkClient::GetIconSize_CIO)},
    {"StoreSound_CIO", 49, SlotOf(&VulkClient::StoreSound_CIO)},
    {"SoundCommand_CIO", 50, SlotOf(&VulkClient::SoundCommand_CIO)},
    {"StopSounds_CIO", 51, SlotOf(&VulkClient::StopSounds_CIO)},
    {"LoadSkin_CIO", 52, SlotOf(&VulkClient::LoadSkin_CIO)},
    {"SkinIsLoaded_CIO", 53, SlotOf(&VulkClient::SkinIsLoaded_CIO)},
    {"NoSkinLoaded_CIO", 54, SlotOf(&VulkClient::NoSkinLoaded_CIO)},
    {"SetWindowMode_CIO", 55, SlotOf(&VulkClient::SetWindowMode_CIO)},
    {"ShowOptions_CIO", 56, SlotOf(&VulkClient::ShowOptions_CIO)},
    {"CloseSplash_CIO", 57, SlotOf(&VulkClient::CloseSplash_CIO)},
    {"PutsSplash_CIO", 58, SlotOf(&VulkClient::PutsSplash_CIO)},
    {"SplashEvent_CIO", 59, SlotOf(&VulkClient::SplashEvent_CIO)},
    {"ResetPrompt_CIO", 60, SlotOf(&VulkClient::ResetPrompt_CIO)},
    {"RefreshStats_CIO", 61, SlotOf(&VulkClient::RefreshStats_CIO)},
    {"CidsInUse_CIO", 62, SlotOf(&VulkClient::CidsInUse_CIO)},
    {"Reserved63_CIO", 63, SlotOf(&VulkClient::Reserved63_CIO)},
    {"GetOptionList_CIO", 64, SlotOf(&VulkClient::GetOptionList_CIO)},
    {"SetOption_CIO", 65, SlotOf(&VulkClient::SetOption_CIO)},
    {"Reserved66_CIO", 66, SlotOf(&VulkClient::Reserved66_CIO)},
    {"Reserved67_CIO", 67, SlotOf(&VulkClient::Reserved67_CIO)},
    {"Reserved68_CIO", 68, SlotOf(&VulkClient::Reserved68_CIO)},
    {"PromptAlert_CIO", 69, SlotOf(&VulkClient::PromptAlert_CIO)},
    {"PromptFile_CIO", 70, SlotOf(&VulkClient::PromptFile_CIO)},
    {"PromptText_CIO", 71, SlotOf(&VulkClient::PromptText_CIO)},
    {"PromptCommandText_CIO", 72, SlotOf(&VulkClient::PromptCommandText_CIO)},
    {"PromptList_CIO", 73, SlotOf(&VulkClient::PromptList_CIO)},
    {"PromptColor_CIO", 74, SlotOf(&VulkClient::PromptColor_CIO)},
    {"PromptNum_CIO", 75, SlotOf(&VulkClient::PromptNum_CIO)},
    {"PromptMessage_CIO", 76, SlotOf(&VulkClient::PromptMessage_CIO)},
    {"DestroyPopups_CIO", 77, SlotOf(&VulkClient::DestroyPopups_CIO)},
    {"ShowChoices_CIO", 78, SlotOf(&VulkClient::ShowChoices_CIO)},
    {"PromptListReady_CIO", 79, SlotOf(&VulkClient::PromptListReady_CIO)},
    {"ReplaceInputText_CIO", 80, SlotOf(&VulkClient::ReplaceInputText_CIO)},
    {"Reserved81_CIO", 81, SlotOf(&VulkClient::Reserved81_CIO)},
    {"HandleLink_CIO", 82, SlotOf(&VulkClient::HandleLink_CIO)},
    {"ConfirmRun_CIO", 83, SlotOf(&VulkClient::ConfirmRun_CIO)},
    {"ConfirmDownload_CIO", 84, SlotOf(&VulkClient::ConfirmDownload_CIO)},
    {"DownloadProgress_CIO", 85, SlotOf(&VulkClient::DownloadProgress_CIO)},
    {"DownloadDone_CIO", 86, SlotOf(&VulkClient::DownloadDone_CIO)},
    {"UploadProgress_CIO", 87, SlotOf(&VulkClient::UploadProgress_CIO)},
    {"UploadDone_CIO", 88, SlotOf(&VulkClient::UploadDone_CIO)},
    {"PumpMouse_CIO", 89, SlotOf(&VulkClient::PumpMouse_CIO)},
    {"Reserved90_CIO", 90, SlotOf(&VulkClient::Reserved90_CIO)},
    {"Reserved91_CIO", 91, SlotOf(&VulkClient::Reserved91_CIO)},
    {"LoginResult_CIO", 92, SlotOf(&VulkClient::LoginResult_CIO)},
    {"LoginFailed_CIO", 93, SlotOf(&VulkClient::LoginFailed_CIO)},
    {"LoginAborted_CIO", 94, SlotOf(&VulkClient::LoginAborted_CIO)},
    {"SetInputText_CIO", 95, SlotOf(&VulkClient::SetInputText_CIO)},
    {"AddMacro_CIO", 96, SlotOf(&VulkClient::AddMacro_CIO)},
    {"Reserved97_CIO", 97, SlotOf(&VulkClient::Reserved97_CIO)},
    {"Reserved98_CIO", 98, SlotOf(&VulkClient::Reserved98_CIO)},
    {"Reserved99_CIO", 99, SlotOf(&VulkClient::Reserved99_CIO)},
    {"SetPointerState_CIO", 100, SlotOf(&VulkClient::SetPointerState_CIO)},
    {"Quit_CIO", 101, SlotOf(&VulkClient::Quit_CIO)},
    {"Tick_CIO", 102, SlotOf(&VulkClient::Tick_CIO)},
    {"PumpSocket_CIO", 103, SlotOf(&VulkClient::PumpSocket_CIO)},
    {"HasResourceFiles_CIO", 104, SlotOf(&VulkClient::HasResourceFiles_CIO)},
    {"GuestLoginAllowed_CIO", 105, SlotOf(&VulkClient::GuestLoginAllowed_CIO)},
    {"ConnectOrLaunch_CIO", 106, SlotOf(&VulkClient::ConnectOrLaunch_CIO)},
    {"ShowProfile_CIO", 107, SlotOf(&VulkClient::ShowProfile_CIO)},
    {"DebugIO_Event", 1, SlotOf(&VulkServer::DebugIO_Event)},
    {"PutsLog_SIO", 2, SlotOf(&VulkServer::PutsLog_SIO)},
    {"PutsDebug_SIO", 3, SlotOf(&VulkServer::PutsDebug_SIO)},
    {"PutsStatus_SIO", 4, SlotOf(&VulkServer::PutsStatus_SIO)},
    {"Reserved05_SIO", 5, SlotOf(&VulkServer::Reserved05_SIO)},
    {"Reserved06_SIO", 6, SlotOf(&VulkServer::Reserved06_SIO)},
    {"Reserved07_SIO", 7, SlotOf(&VulkServer::Reserved07_SIO)},
    {"StartServerProcess_SIO", 8, SlotOf(&VulkServer::StartServerProcess_SIO)},
    {"ExecProcess_SIO", 9, SlotOf(&VulkServer::ExecProcess_SIO)},
    {"GetProcessExitCode_SIO", 10, SlotOf(&VulkServer::GetProcessExitCode_SIO)},
    {"Reserved11_SIO", 11, SlotOf(&VulkServer::Reserved11_SIO)},
    {"Reserved12_SIO", 12, SlotOf(&VulkServer::Reserved12_SIO)},
    {"GetCurrentProcessId", 13, SlotOf(&VulkServer::GetCurrentProcessId)},
    {"KillProcess_SIO", 14, SlotOf(&VulkServer::KillProcess_SIO)},
    {"EchoFlag_SIO", 15, SlotOf(&VulkServer::EchoFlag_SIO)},
    {"SetServerMode_SIO", 16, SlotOf(&VulkServer::SetServerMode_SIO)},
    {"Reserved17_SIO", 17, SlotOf(&VulkServer::Reserved17_SIO)},
    {"ShowSecurityHelp_SIO", 18, SlotOf(&VulkServer::ShowSecurityHelp_SIO)},
    {"ServerPortChanged_SIO", 19, SlotOf(&VulkServer::ServerPortChanged_SIO)},
    {"Reserved20_SIO", 20, SlotOf(&VulkServer::Reserved20_SIO)},
    {"AllowExternalLibraries_SIO", 21, SlotOf(&VulkServer::AllowExternalLibraries_SIO)},
    {"Reserved22_SIO", 22, SlotOf(&VulkServer::Reserved22_SIO)},
    {"NetworkProfileResult_SIO", 23, SlotOf(&VulkServer::NetworkProfileResult_SIO)},
    {"Reserved24_SIO", 24, SlotOf(&VulkServer::Reserved24_SIO)},
    {"UpdateAvailable_SIO", 25, SlotOf(&VulkServer::UpdateAvailable_SIO)},
    {"ServerShutdown_SIO", 26, SlotOf(&VulkServer::ServerShutdown_SIO)},
    {"CloseOnShutdown_SIO", 27, SlotOf(&VulkServer::CloseOnShutdown_SIO)},
    {"UIAction_SIO", 28, SlotOf(&VulkServer::UIAction_SIO)},
    {"AllowGuestLogin_SIO", 29, SlotOf(&VulkServer::AllowGuestLogin_SIO)},
    {"ShowSysDialog_SIO", 30, SlotOf(&VulkServer::ShowSysDialog_SIO)},
    {"PutsSplash_SIO", 31, SlotOf(&VulkServer::PutsSplash_SIO)},
    {"ClientSetHostingVisibility", 32, SlotOf(&VulkServer::ClientSetHostingVisibility)},
    {"ClientGetPassport", 33, SlotOf(&VulkServer::ClientGetPassport)},
    {"ClientHubInfoExchange", 34, SlotOf(&VulkServer::ClientHubInfoExchange)},
    {"ClientMedalAction", 35, SlotOf(&VulkServer::ClientMedalAction)},
};

// The names Probe must have recorded after the client pass, in the order of the slots: entry k
// belongs to slot k + 1, so entry 1, PutsControl_CIO, is slot 2. The texts must match those that
// Probe pushes, letter for letter.
const char* const kClientOrder[] = {"DebugIO_Event", "PutsControl_CIO", "Browse_CIO", "PutsControlObject_CIO", "ClearControl_CIO", "SetStyleSheet_CIO", "PutsStatus_CIO", "PutsSystem_CIO", "Reserved09_CIO", "PutsDebug_CIO", "PutsSpecial_CIO", "Reserved12_CIO", "Reserved13_CIO", "ConnectionClosed_CIO", "StartReconnect_CIO", "Winset_CIO", "Winget_CIO", "GetElementType_CIO", "Winclone_CIO", "ShowElement_CIO", "SetMapView_CIO", "SetIconSize_CIO", "SetMapGraphics_CIO", "SetMouseMode_CIO", "Reserved25_CIO", "SetWorldDebug_CIO", "SetWorldLocal_CIO", "Reserved28_CIO", "BrowseLink_CIO", "RunLink_CIO", "PutsControlFile_CIO", "BrowseResource_CIO", "ExtractResource_CIO", "Reserved34_CIO", "InstallFont_CIO", "Reserved36_CIO", "SetLaunchParams_CIO", "Reserved38_CIO", "InitMacros_CIO", "ResetResources_CIO", "Reserved41_CIO", "RefreshMaps_CIO", "SetTitle_CIO", "LoadIcon_CIO", "FreeIcon_CIO", "PrepareIcon_CIO", "FindIcon_CIO", "GetIconSize_CIO", "StoreSound_CIO", "SoundCommand_CIO", "StopSounds_CIO", "LoadSkin_CIO", "SkinIsLoaded_CIO", "NoSkinLoaded_CIO", "SetWindowMode_CIO", "ShowOptions_CIO", "CloseSplash_CIO", "PutsSplash_CIO", "SplashEvent_CIO", "ResetPrompt_CIO", "RefreshStats_CIO", "CidsInUse_CIO", "Reserved63_CIO", "GetOptionList_CIO", "SetOption_CIO", "Reserved66_CIO", "Reserved67_CIO", "Reserved68_CIO", "PromptAlert_CIO", "PromptFile_CIO", "PromptText_CIO", "PromptCommandText_CIO", "PromptList_CIO", "PromptColor_CIO", "PromptNum_CIO", "PromptMessage_CIO", "DestroyPopups_CIO", "ShowChoices_CIO", "PromptListReady_CIO", "ReplaceInputText_CIO", "Reserved81_CIO", "HandleLink_CIO", "ConfirmRun_CIO", "ConfirmDownload_CIO", "DownloadProgress_CIO", "DownloadDone_CIO", "UploadProgress_CIO", "UploadDone_CIO", "PumpMouse_CIO", "Reserved90_CIO", "Reserved91_CIO", "LoginResult_CIO", "LoginFailed_CIO", "LoginAborted_CIO", "SetInputText_CIO", "AddMacro_CIO", "Reserved97_CIO", "Reserved98_CIO", "Reserved99_CIO", "SetPointerState_CIO", "Quit_CIO", "Tick_CIO", "PumpSocket_CIO", "HasResourceFiles_CIO", "GuestLoginAllowed_CIO", "ConnectOrLaunch_CIO", "ShowProfile_CIO"};
// The same for the server pass. It also begins with DebugIO_Event, since the server's table has
// its own entry for that shared call-back.
const char* const kServerOrder[] = {"DebugIO_Event", "PutsLog_SIO", "PutsDebug_SIO", "PutsStatus_SIO", "Reserved05_SIO", "Reserved06_SIO", "Reserved07_SIO", "StartServerProcess_SIO", "ExecProcess_SIO", "GetProcessExitCode_SIO", "Reserved11_SIO", "Reserved12_SIO", "GetCurrentProcessId", "KillProcess_SIO", "EchoFlag_SIO", "SetServerMode_SIO", "Reserved17_SIO", "ShowSecurityHelp_SIO", "ServerPortChanged_SIO", "Reserved20_SIO", "AllowExternalLibraries_SIO", "Reserved22_SIO", "NetworkProfileResult_SIO", "Reserved24_SIO", "UpdateAvailable_SIO", "ServerShutdown_SIO", "CloseOnShutdown_SIO", "UIAction_SIO", "AllowGuestLogin_SIO", "ShowSysDialog_SIO", "PutsSplash_SIO", "ClientSetHostingVisibility", "ClientGetPassport", "ClientHubInfoExchange", "ClientMedalAction"};

} // namespace

// Guards the binary layout. A caller built against these classes picks a call-back by its position
// in the table, so inserting, removing or reordering a virtual member would make it call the wrong
// function without any compile error. For example, DebugIO_Event is slot 1 and must have index 2,
// behind the destructor entries at 0 and 1.
TEST(ClientObjectsTest, EveryCallbackSitsInItsDeclaredSlot)
{
    // Two destructor entries come first, so slot n (n >= 1) is index n + 1.
    for (const SlotCheck& c : kSlots)
        EXPECT_EQ(c.index, c.slot + 1) << c.name;
    // Fixed totals, so that a name added to or dropped from an order array has to be confirmed
    // here as well.
    EXPECT_EQ(sizeof(kClientOrder) / sizeof(kClientOrder[0]), 107u);
    EXPECT_EQ(sizeof(kServerOrder) / sizeof(kServerOrder[0]), 35u);
}

// Complements the slot test: that one measures positions, while this one makes the calls and
// checks that each reaches its own override. The calls below must stay in declaration order,
// because the recorded names are compared with the order arrays entry by entry.
TEST(ClientObjectsTest, EveryCallbackIsReachableInDeclarationOrder)
{
    // One object serves both passes, seen first as a client and then as a server.
    Probe probe;
    {
        // Calling through the base pointer matters: the call then goes by the base's table, as it
        // would from code that knows only VulkClient.
        VulkClient* c = &probe;
        // Empty braces pass the zero value of each parameter, whatever its type: a null pointer,
        // 0, false or an empty object. That is enough because Probe never looks at its arguments.
        c->DebugIO_Event({});
        c->PutsControl_CIO({}, {});
        c->Browse_CIO({}, {});
        c->PutsControlObject_CIO({}, {});
        c->ClearControl_CIO({});
        c->SetStyleSheet_CIO({});
        c->PutsStatus_CIO({});
        c->PutsSystem_CIO({}, {});
        c->Reserved09_CIO({});
        c->PutsDebug_CIO({});
        c->PutsSpecial_CIO({});
        c->Reserved12_CIO({}, {}, {}, {});
        c->Reserved13_CIO({}, {}, {}, {}, {});
        c->ConnectionClosed_CIO();
        c->StartReconnect_CIO();
        c->Winset_CIO({}, {}, {});
        c->Winget_CIO({}, {}, {});
        c->GetElementType_CIO({});
        c->Winclone_CIO({}, {});
        c->ShowElement_CIO({}, {});
        c->SetMapView_CIO({}, {}, {}, {}, {}, {}, {}, {}, {}, {});
        c->SetIconSize_CIO({}, {}, {});
        c->SetMapGraphics_CIO({});
        c->SetMouseMode_CIO({});
        c->Reserved25_CIO({});
        c->SetWorldDebug_CIO({});
        c->SetWorldLocal_CIO({});
        c->Reserved28_CIO({}, {});
        c->BrowseLink_CIO({});
        c->RunLink_CIO({}, {}, {}, {}, {});
        c->PutsControlFile_CIO({}, {}, {}, {}, {}, {});
        c->BrowseResource_CIO({}, {}, {}, {}, {}, {});
        c->ExtractResource_CIO({}, {}, {}, {}, {});
        c->Reserved34_CIO({});
        c->InstallFont_CIO({}, {}, {}, {}, {});
        c->Reserved36_CIO({});
        c->SetLaunchParams_CIO({}, {});
        c->Reserved38_CIO({}, {});
        c->InitMacros_CIO();
        c->ResetResources_CIO();
        c->Reserved41_CIO();
        c->RefreshMaps_CIO();
        c->SetTitle_CIO({}, {});
        c->LoadIcon_CIO({});
        c->FreeIcon_CIO({});
        c->PrepareIcon_CIO({});
        c->FindIcon_CIO({});
        c->GetIconSize_CIO({}, {}, {});
        c->StoreSound_CIO({}, {}, {}, {});
        c->SoundCommand_CIO({});
        c->StopSounds_CIO();
        c->LoadSkin_CIO({}, {}, {});
        c->SkinIsLoaded_CIO();
        c->NoSkinLoaded_CIO();
        c->SetWindowMode_CIO({});
        c->ShowOptions_CIO({});
        c->CloseSplash_CIO();
        c->PutsSplash_CIO({}, {});
        c->SplashEvent_CIO({}, {}, {});
        c->ResetPrompt_CIO();
        c->RefreshStats_CIO();
        // The argument is a null function pointer here. Probe does not call it; an override that
        // did would crash.
        c->CidsInUse_CIO({});
        c->Reserved63_CIO();
        c->GetOptionList_CIO({}, {});
        c->SetOption_CIO({}, {});
        c->Reserved66_CIO({});
        c->Reserved67_CIO();
        c->Reserved68_CIO();
        c->PromptAlert_CIO({}, {}, {}, {}, {});
        c->PromptFile_CIO({}, {}, {}, {}, {}, {}, {}, {});
        c->PromptText_CIO({}, {}, {}, {}, {});
        c->PromptCommandText_CIO({}, {}, {}, {}, {});
        c->PromptList_CIO({}, {}, {}, {}, {});
        c->PromptColor_CIO({}, {}, {}, {}, {});
        c->PromptNum_CIO({}, {}, {}, {}, {}, {}, {});
        c->PromptMessage_CIO({}, {}, {}, {}, {});
        c->DestroyPopups_CIO();
        c->ShowChoices_CIO({}, {});
        c->PromptListReady_CIO({}, {});
        c->ReplaceInputText_CIO({}, {});
        c->Reserved81_CIO({}, {}, {}, {}, {}, {}, {}, {});
        c->HandleLink_CIO({});
        c->ConfirmRun_CIO({}, {}, {});
        c->ConfirmDownload_CIO({}, {}, {});
        c->DownloadProgress_CIO({}, {}, {});
        c->DownloadDone_CIO();
        c->UploadProgress_CIO({}, {}, {});
        c->UploadDone_CIO();
        c->PumpMouse_CIO();
        c->Reserved90_CIO({}, {});
        c->Reserved91_CIO({}, {});
        c->LoginResult_CIO({}, {});
        c->LoginFailed_CIO();
        c->LoginAborted_CIO();
        c->SetInputText_CIO({});
        c->AddMacro_CIO({}, {}, {});
        c->Reserved97_CIO({}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {});
        c->Reserved98_CIO({}, {}, {}, {}, {}, {}, {});
        c->Reserved99_CIO({}, {}, {}, {}, {}, {});
        c->SetPointerState_CIO({}, {}, {}, {}, {});
        c->Quit_CIO();
        c->Tick_CIO();
        c->PumpSocket_CIO();
        c->HasResourceFiles_CIO({});
        c->GuestLoginAllowed_CIO();
        c->ConnectOrLaunch_CIO({}, {});
        c->ShowProfile_CIO({}, {}, {});
    }
    // The size has to be settled first, and with ASSERT, because the loop runs over the recorded
    // calls and uses the same index in kClientOrder. One call too many would read past the end of
    // the array.
    ASSERT_EQ(probe.calls.size(), sizeof(kClientOrder) / sizeof(kClientOrder[0]));
    // The index is printed plus one, so a failure message gives the slot number used in kSlots.
    for (size_t k = 0; k < probe.calls.size(); ++k)
        EXPECT_EQ(probe.calls[k], kClientOrder[k]) << "client slot " << k + 1;
    // Without this the server's names would follow the 107 client names, and the comparison below
    // would fail on its size.
    probe.calls.clear();
    {
        // The conversion selects the VulkServer part of the same object, so the calls below go by
        // the server's slots.
        VulkServer* s = &probe;
        // Arrives at the same override as the first call of the client pass, but by way of the
        // server's slot 1.
        s->DebugIO_Event({});
        s->PutsLog_SIO({});
        s->PutsDebug_SIO({});
        s->PutsStatus_SIO({});
        s->Reserved05_SIO({});
        s->Reserved06_SIO({}, {});
        s->Reserved07_SIO();
        s->StartServerProcess_SIO({}, {}, {}, {}, {});
        s->ExecProcess_SIO({}, {});
        s->GetProcessExitCode_SIO({}, {});
        s->Reserved11_SIO();
        s->Reserved12_SIO();
        s->GetCurrentProcessId();
        s->KillProcess_SIO({});
        s->EchoFlag_SIO({}, {});
        s->SetServerMode_SIO({});
        s->Reserved17_SIO({}, {});
        s->ShowSecurityHelp_SIO({}, {});
        s->ServerPortChanged_SIO({}, {});
        s->Reserved20_SIO({});
        s->AllowExternalLibraries_SIO();
        s->Reserved22_SIO({}, {}, {});
        s->NetworkProfileResult_SIO({}, {});
        s->Reserved24_SIO({}, {});
        s->UpdateAvailable_SIO({}, {});
        s->ServerShutdown_SIO();
        s->CloseOnShutdown_SIO();
        s->UIAction_SIO({}, {}, {});
        s->AllowGuestLogin_SIO();
        s->ShowSysDialog_SIO({});
        s->PutsSplash_SIO({});
        s->ClientSetHostingVisibility({});
        s->ClientGetPassport();
        s->ClientHubInfoExchange({}, {}, {}, {}, {}, {});
        s->ClientMedalAction({}, {}, {}, {}, {}, {});
    }
    // The same guard as in the client pass: equal sizes first, then the loop may index
    // kServerOrder.
    ASSERT_EQ(probe.calls.size(), sizeof(kServerOrder) / sizeof(kServerOrder[0]));
    for (size_t k = 0; k < probe.calls.size(); ++k)
        EXPECT_EQ(probe.calls[k], kServerOrder[k]) << "server slot " << k + 1;
}

// Here the bodies that VulkClientServer itself supplies are under test, with nothing overridden.
// Their answers differ from the zero values that Probe returns: most of these slots say true or 1,
// while Reserved36_CIO says false and Reserved63_CIO says 0. A client that leaves a slot alone
// gets these values, so changing one changes what such a client answers.
TEST(ClientObjectsTest, UnnamedSlotsGiveTheirConstantAnswers)
{
    // That this compiles is part of the check: the class can be created as it is, so a client need
    // override only what it uses.
    VulkClientServer o;
    // Calls go through the two bases, so they are resolved by the same tables that the slot tests
    // measure.
    VulkClient& c = o;
    VulkServer& s = o;
    EXPECT_TRUE(c.Reserved28_CIO(0, 0));
    EXPECT_EQ(c.Reserved34_CIO(0), 1);
    EXPECT_FALSE(c.Reserved36_CIO(0));
    EXPECT_TRUE(c.SetLaunchParams_CIO(1, "x"));
    EXPECT_TRUE(c.Reserved38_CIO(0, 0));
    EXPECT_EQ(c.Reserved63_CIO(), 0);
    EXPECT_TRUE(c.Reserved66_CIO(0));
    EXPECT_TRUE(c.Reserved90_CIO(0, 0));
    EXPECT_EQ(c.Reserved99_CIO(0, 0, 0, 0, 0, 0), 1);
    // Returns its first argument: 7 goes in and 7 comes out.
    EXPECT_EQ(s.EchoFlag_SIO(7, 0), 7);
    // The leading :: names the Win32 function, whose answer the member must match.
    EXPECT_EQ(s.GetCurrentProcessId(), ::GetCurrentProcessId());
}

namespace {

// A client that answers the few call-backs the core's own bodies use.
struct Client : VulkClientServer {
    // Counters rather than flags, so that a call-back arriving twice shows up. optionsShown starts
    // at -1 to tell "never called" from the values 0 and 1 that ShowOptions_CIO can store.
    int ticks = 0, quits = 0, connectOrLaunch = 0, optionsShown = -1;
    // The latest link passed to BrowseLink_CIO, kept as a copy so that it can be compared after
    // the call has returned.
    std::string browsed;
    // Flipped by a test to see whether the server side's guest answer follows the client's.
    bool guestAllowed = true;
    void Tick_CIO() override { ++ticks; }
    void Quit_CIO() override { ++quits; }
    bool ConnectOrLaunch_CIO(unsigned char connectNow, unsigned char noLaunch) override
    {
        // Checked inside the call-back, since the arguments are gone by the time the test looks at
        // the counter. Any request to connect or launch in these tests must arrive with both flags
        // at 0.
        EXPECT_EQ(connectNow, 0);
        EXPECT_EQ(noLaunch, 0);
        ++connectOrLaunch;
        return true;
    }
    void BrowseLink_CIO(const char* link) override { browsed = link; }
    bool GuestLoginAllowed_CIO() override { return guestAllowed; }
    void ShowOptions_CIO(unsigned char show) override { optionsShown = show; }
};

} // namespace

// Shutting down must be possible from any state and in any order: before a start, twice in a row,
// and with the timer library freed before the client. No window exists here and neither InitClient
// nor TimeLib::Init is called, so each of these calls finds nothing to undo.
TEST(ClientObjectsTest, CloseClientAndTimeLibFreeAreSafeWithoutStart)
{
    {
        // The inner block makes the destructor run before the last TimeLib::Free instead of at the
        // end of the test.
        Client c;
        c.CloseClient();   // never started
        c.CloseClient();
        // Freed while c still exists, so the close in the destructor runs after the timer library
        // has been shut down.
        TimeLib::Free();   // never started
        EXPECT_FALSE(c.IsClientStarted());
    }   // the destructor closes again
    TimeLib::Free();
}

// Follows a client through its life: set the rate, start the time library, start the client, pump
// messages until it ticks, close it and see the ticks stop. Ticks arrive as window messages, so
// nothing ticks unless the window's messages are pumped.
TEST(ClientObjectsTest, TheTickRunsAtTheConfiguredRateWhileNoWorld)
{
    // Declared before the client, and therefore destroyed after it: the window that receives the
    // time messages is still there when the client's destructor runs.
    rt::EventWindow win;
    // Stored before InitClient, so that the client starts with this rate. The value is in
    // milliseconds, as the tick lag checked below shows.
    ASSERT_TRUE(SetUserConfig("tick-ms", "20", 1));
    // Tells the time library which window to notify and with which message. It comes before
    // InitClient because the client's ticks depend on it.
    ASSERT_TRUE(TimeLib::Init(win.hwnd(), rt::kTimeMsg));
    Client c;
    c.TurnSupportedGlitzOn(127);
    EXPECT_EQ(c.GetSupportedGlitz(), 127);
    ASSERT_TRUE(c.InitClient());
    EXPECT_TRUE(c.InitClient());   // again: harmless
    // The lag is given in seconds: 20 ms / 1000 = 0.02.
    EXPECT_DOUBLE_EQ(c.GetTickLag(), 0.02);
    // Three ticks at 20 ms take about 60 ms. The 5000 is only an upper limit for a slow machine,
    // since the wait ends when the third tick has been counted.
    ASSERT_TRUE(win.PumpUntil([&] { return c.ticks >= 3; }, 5000));
    EXPECT_GE(win.timeMessages, 3);   // ticks came as time messages
    // The window and the time library are left running on purpose: if the client failed to stop
    // its own ticking, the next wait would still deliver ticks.
    c.CloseClient();
    int after = c.ticks;
    // The condition never holds, so this pumps for the full 100 ms, five periods at the set rate,
    // which gives a stray tick time to appear. Its result is ignored because running out of time
    // is the expected end.
    win.PumpUntil([] { return false; }, 100);
    EXPECT_EQ(c.ticks, after);
    SetUserConfig("tick-ms", nullptr, 1);
    TimeLib::Free();
    // A second close, this time after the time library is gone; the destructor then closes once
    // more.
    c.CloseClient();
}

// Asks a client that was never started and has no world for nearly everything it can be asked.
// Each question must have a definite empty answer, not a crash or a stale value: false for
// actions, 0 for counts, null for texts and an empty Cid for a location. Callers therefore have to
// test a returned text for null before using it.
TEST(ClientObjectsTest, WithoutAWorldCallsSendNothingAndAnswerNone)
{
    rt::EventWindow win;
    // The time library runs although InitClient is never called, so work that a call put off could
    // still be delivered by the wait at the end.
    ASSERT_TRUE(TimeLib::Init(win.hwnd(), rt::kTimeMsg));
    Client c;
    // Differs from the empty Cid() passed further down, so the answers are those for an object
    // nobody knows and not for a missing argument.
    Cid obj(5, 1);
    EXPECT_FALSE(c.PlayingPromptIsOn());
    EXPECT_FALSE(c.UrlPromptIsOn());
    EXPECT_EQ(c.GetDefaultPromptText(), nullptr);
    EXPECT_EQ(c.CommandEvent(0, 0, 1), 0);
    // An ordinary command needs a world to receive it, so it counts as not handled. The next test
    // shows the contrast: ".quit" is answered by the core itself.
    EXPECT_EQ(c.ParseCommand("say hi", 0, 1), 0);
    EXPECT_FALSE(c.ExecMacro("north"));
    EXPECT_FALSE(c.GenConnectToServerCommand("127.0.0.1:5000"));
    EXPECT_FALSE(c.GuestLogin());
    EXPECT_FALSE(c.ImportResources("x.rsc"));
    EXPECT_FALSE(c.PutsPager("<close>", "", 0));
    EXPECT_FALSE(c.Login("key", "crypt", 1));
    EXPECT_EQ(c.GetCurrentLoginKey(), nullptr);
    // Left unset on purpose: a count of 0 tells the caller that there is no entry to read.
    const char* names[4];
    EXPECT_EQ(c.GetKeyList(names, 4), 0);
    EXPECT_FALSE(c.GenClickCommand(obj, nullptr, 1, 1, 0, 0, 1, "", "map"));
    EXPECT_FALSE(c.GenMouseDropCommand(obj, Cid(), "map", Cid(), nullptr, 0, 0, 1, "", "a", "b"));
    EXPECT_TRUE(c.GetCidLoc(obj).IsNull());
    EXPECT_EQ(c.GetCidName(obj), nullptr);
    EXPECT_EQ(c.GetCidSuffix(obj), nullptr);
    unsigned short slots[50];
    EXPECT_EQ(c.GetCidIconList(obj, slots, 50), 0);
    // Both start with values other than the expected ones, so the checks below prove that the call
    // writes them even though it returns false: POINTER_ICON becomes POINTER_DEFAULT, and 1
    // becomes 0xffff.
    PointerEnum kind = POINTER_ICON;
    unsigned short slot = 1;
    EXPECT_FALSE(c.GetCidPointer(obj, POINTER_MODE_OVER, &kind, &slot));
    EXPECT_EQ(kind, POINTER_DEFAULT);
    EXPECT_EQ(slot, 0xffff);
    EXPECT_FALSE(c.CidIsDropZone(obj));
    const char* verbs[256];
    EXPECT_EQ(c.GetVerbList(obj, verbs, nullptr, 256), 0);
    EXPECT_EQ(c.GetPlayerVerbList(verbs, nullptr, 256), 0);
    EXPECT_EQ(c.GenVerbText("look"), nullptr);
    EXPECT_EQ(c.GenAddArgText("look", obj), nullptr);
    EXPECT_EQ(c.GetHelpStr("look"), nullptr);
    EXPECT_EQ(c.GetStats(), nullptr);
    EXPECT_EQ(c.GetServerPort(), 0);
    EXPECT_EQ(c.GetWorldChannel(), nullptr);
    EXPECT_EQ(c.GetWorldPath(), nullptr);
    EXPECT_FALSE(c.OpenServerPort("5000", WORLD_PUBLIC, nullptr));
    EXPECT_EQ(c.ClientGetPassport(), nullptr);
    // Relies on there being no macros.tqs in the user's configuration. The macro test writes such
    // a file and deletes it again for this reason among others.
    EXPECT_FALSE(c.LoadDefaultScript("macros.tqs"));
    // A world address is refused here, unlike the web link in the next test, which is passed on to
    // the client.
    EXPECT_FALSE(c.HandleLink("orvane://1.2.3.4:5000"));
    // Nothing of the above reached the client later either.
    win.PumpUntil([] { return false; }, 100);
    // The counters are read only after the wait, so a call-back queued by one of the calls above
    // would have been delivered and counted by now.
    EXPECT_EQ(c.quits, 0);
    EXPECT_EQ(c.connectOrLaunch, 0);
    TimeLib::Free();
}

// The counterpart of the previous test: things that work without a world because the core does
// them itself or passes them to a call-back. Two ways of answering are mixed here. Quitting and
// connecting reach the client later, through the message loop, while links, guest logins and
// options reach it inside the call, so their results can be checked on the next line.
TEST(ClientObjectsTest, WhatTheCoreAnswersOnItsOwn)
{
    rt::EventWindow win;
    ASSERT_TRUE(TimeLib::Init(win.hwnd(), rt::kTimeMsg));
    Client c;
    // ".quit" reaches the client's quit call-back, later, not inside the call.
    EXPECT_EQ(c.ParseCommand(".quit", 0, 0), 1);
    // Still 0 right after the call: the request is only queued. A client may thus pass on a
    // command from inside its own handler without being told to quit in the middle of it.
    EXPECT_EQ(c.quits, 0);
    // The pager attempt ends at once: the client is asked to connect or launch.
    EXPECT_TRUE(c.ConnectToOrvanePager());
    // One wait covers both delayed call-backs, whichever comes first, and asks for exactly one of
    // each.
    ASSERT_TRUE(win.PumpUntil([&] { return c.quits == 1 && c.connectOrLaunch == 1; }, 3000));
    // Web links go to the client's browser.
    EXPECT_TRUE(c.HandleLink("https://example.org/page"));
    // No messages are pumped in between, so the link must have been handed over within HandleLink.
    EXPECT_EQ(c.browsed, "https://example.org/page");
    // Arguments are added as the command parser reads them.
    EXPECT_STREQ(c.GenAddArgText("look", "sword"), "look sword");
    // Two rules at once: a command that already ends in a space gets no second one, and an
    // argument containing a space is put in quotes so that it is read back as one.
    EXPECT_STREQ(c.GenAddArgText("look ", "rusty sword"), "look \"rusty sword\"");
    EXPECT_STREQ(c.GenAddArgText("say", "a \"q\" \\"), "say \"a \\\"q\\\" \\\\\"");
    // With no command in front there is no separating space, and a single word stays unquoted.
    EXPECT_STREQ(c.GenAddArgText("", "x"), "x");
    // Case and spaces do not count when key names are compared: "Big Wolf" and "bigwolf" are the
    // same key.
    EXPECT_TRUE(c.KeyNamesEquivalent("Big Wolf", "bigwolf"));
    // A missing name matches nothing and must not be read.
    EXPECT_FALSE(c.KeyNamesEquivalent("Wolf", nullptr));
    // The server side's core bodies forward to the client side.
    EXPECT_TRUE(c.AllowGuestLogin_SIO());
    // Changing the client's answer between two calls shows that the server side asks the client
    // each time and does not remember the first reply.
    c.guestAllowed = false;
    EXPECT_FALSE(c.AllowGuestLogin_SIO());
    // True must arrive at ShowOptions_CIO as 1; the counter was -1 until now, so the call is
    // proved as well as its value.
    c.ShowSysDialog_SIO(true);
    EXPECT_EQ(c.optionsShown, 1);
    // Client does not override this call-back, so the core's own body runs and stores the value
    // that GetWorldVisibility reads back.
    c.ClientSetHostingVisibility(WORLD_PRIVATE);
    EXPECT_EQ(c.GetWorldVisibility(), WORLD_PRIVATE);
    c.SetServerSafetyLevel(SAFETY_SAFE);
    EXPECT_EQ(c.GetServerSafetyLevel(), SAFETY_SAFE);
    // Options the client changes are stored in set 1.
    c.UserDoConfig("popup-messages", "off");
    // The second argument is the fallback for a missing setting. It is "on" here, so reading "off"
    // proves that the value was stored.
    EXPECT_STREQ(GetConfig("popup-messages", "on", 1), "off");
    c.SetLocalSkinPath("C:\\skins\\w\\");
    // The path comes back exactly as given, with its closing backslash.
    EXPECT_STREQ(c.GetLocalSkinPath(), "C:\\skins\\w\\");
    c.SetLocalSkinPath(nullptr);
    // Passing null takes the path away, and the getter then answers null rather than an empty
    // text.
    EXPECT_EQ(c.GetLocalSkinPath(), nullptr);
    // A client destroyed with a call-back pending is never called.
    Client* gone = new Client;
    // Leaves a quit request waiting, as at the start of this test.
    gone->ParseCommand(".quit", 0, 0);
    // The object must go before any message is pumped; otherwise the request would be delivered
    // while the client still exists and the case would not be tested.
    delete gone;
    // Delivers what is still queued. There is nothing left to compare, since the counter went with
    // the object: a request still aimed at the deleted client would show as a crash or a memory
    // checker's report.
    win.PumpUntil([] { return false; }, 100);
    TimeLib::Free();
}

// Loads a macro script from the user's configuration and checks which lines become macros. Reading
// is lenient: a line that cannot be used is passed over and the load still succeeds, whereas a
// missing file or a null name makes it fail.
TEST(ClientObjectsTest, DefaultScriptMacrosArriveAsLocalMacros)
{
    // Records what it is given. The class is local to the test because no other test needs macros.
    struct Macros : VulkClientServer {
        std::vector<std::string> got;
        void AddMacro_CIO(const char* key, const char* kind, const char* command) override
        {
            // Joins the three parts with a bar so that one comparison covers key, kind and
            // command. The kind is expected to be "local macro" for each entry from a script.
            got.push_back(std::string(key) + "|" + kind + "|" + command);
        }
    } c;
    // The section opens with "MACRO" and closes with "end", and only lines between them count, so
    // the South line gives nothing. Leading spaces and tabs, both line endings and both comment
    // styles must be accepted. Once C++ has read its own escapes, the F5 line in the file is
    // F5+REP "say \"hi\"", and the script reader must then remove the outer quotes and the inner
    // backslashes.
    std::string script =
        "<junk outside>\n"
        "# a comment\n"
        "MACRO\r\n"
        "  North   north\r\n"
        "\tSHIFT+F2 \".screenshot\"\n"
        "F5+REP \"say \\\"hi\\\"\"\n"
        "Lonely\n"                 // no command: skipped
        "F6 \"unclosed\n"          // skipped
        "// another comment\n"
        "end\n"
        "South south\n";           // outside a macro section
    // LoadDefaultScript is given a bare file name, so the script has to lie where
    // GetUserConfigFile places it.
    ASSERT_TRUE(testsupport::WriteFileText(GetUserConfigFile("macros.tqs"), script));
    // The macros arrive during this call. No window or time library is set up in this test, so
    // nothing could deliver them later.
    ASSERT_TRUE(c.LoadDefaultScript("macros.tqs"));
    // Three of the lines survive, in file order. A quoted and an unquoted command arrive alike,
    // without quotes, and spaces inside a quoted command are kept.
    std::vector<std::string> want = {"North|local macro|north", "SHIFT+F2|local macro|.screenshot",
                                     "F5+REP|local macro|say \"hi\""};
    EXPECT_EQ(c.got, want);
    // Clears the way for the missing-file check on the next line, and keeps the script from being
    // found by the test that expects no macros.tqs.
    DeleteFileA(GetUserConfigFile("macros.tqs"));
    EXPECT_FALSE(c.LoadDefaultScript("macros.tqs"));
    EXPECT_FALSE(c.LoadDefaultScript(nullptr));
    // The data symbol of the trace switch is reachable from the program.
    orvane_crash_trace = 1;
    // Runs the trace path with the switch on. Nothing is compared; the call only has to link and
    // return.
    c.DebugIO_Event("trace line\n");
    // The switch is global to the program, so it is turned off again before other tests run.
    orvane_crash_trace = 0;
}
