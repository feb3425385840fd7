// The checked heap: the C++ runtime DLL's imports of the C allocator are
// pointed at a page allocator. Each block takes whole pages of one reserved
// region, its size in a header before it; freeing decommits the pages.
#include "guarded_heap.h"

#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstring>

namespace testsupport {

namespace {

typedef void* (*MallocFn)(size_t);
typedef void (*FreeFn)(void*);
typedef void* (*ReallocFn)(void*, size_t);
typedef void* (*CallocFn)(size_t, size_t);

const size_t kPage = 4096;
const size_t kHeader = 16;   // keeps blocks 16-byte aligned
const size_t kRegion = size_t(16) << 30;

char* g_base = nullptr;
volatile LONG64 g_used = 0;
volatile LONG g_on = 0;
volatile LONG g_freed = 0;
MallocFn g_malloc = nullptr;
FreeFn g_free = nullptr;
ReallocFn g_realloc = nullptr;
CallocFn g_calloc = nullptr;
PVOID g_handler = nullptr;

bool Guarded(const void* p)
{
    return g_base && p >= g_base && p < g_base + kRegion;
}

size_t BlockSize(const void* p) { return *reinterpret_cast<const size_t*>(static_cast<const char*>(p) - kHeader); }

void* GuardedAlloc(size_t n)
{
    size_t pages = (n + kHeader + kPage - 1) / kPage;
    LONG64 end = InterlockedAdd64(&g_used, static_cast<LONG64>(pages * kPage));
    if (static_cast<size_t>(end) > kRegion)
        return nullptr;
    char* start = g_base + (end - static_cast<LONG64>(pages * kPage));
    if (!VirtualAlloc(start, pages * kPage, MEM_COMMIT, PAGE_READWRITE))
        return nullptr;
    *reinterpret_cast<size_t*>(start) = n;
    return start + kHeader;
}

void GuardedFree(void* p)
{
    char* start = static_cast<char*>(p) - kHeader;
    size_t pages = (BlockSize(p) + kHeader + kPage - 1) / kPage;
    InterlockedIncrement(&g_freed);
    VirtualFree(start, pages * kPage, MEM_DECOMMIT);
}

void* HookMalloc(size_t n) { return g_on ? GuardedAlloc(n) : g_malloc(n); }

void HookFree(void* p)
{
    if (Guarded(p))
        GuardedFree(p);
    else
        g_free(p);
}

void* HookRealloc(void* p, size_t n)
{
    if (!Guarded(p))
        return p || !g_on ? g_realloc(p, n) : GuardedAlloc(n);
    if (!n) {
        GuardedFree(p);
        return nullptr;
    }
    void* fresh = HookMalloc(n);
    if (!fresh)
        return nullptr;
    size_t old = BlockSize(p);
    std::memcpy(fresh, p, old < n ? old : n);
    GuardedFree(p);
    return fresh;
}

void* HookCalloc(size_t count, size_t size)
{
    if (!g_on)
        return g_calloc(count, size);
    if (size && count > static_cast<size_t>(-1) / size)
        return nullptr;
    return GuardedAlloc(count * size);   // committed pages are zero
}

LONG CALLBACK ReportFault(EXCEPTION_POINTERS* info)
{
    EXCEPTION_RECORD* r = info->ExceptionRecord;
    if (r->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && r->NumberParameters >= 2 &&
        Guarded(reinterpret_cast<void*>(r->ExceptionInformation[1]))) {
        fprintf(stderr, "GuardedHeap: %s of freed memory at %p (code at %p)\n",
                r->ExceptionInformation[0] ? "write" : "read",
                reinterpret_cast<void*>(r->ExceptionInformation[1]), r->ExceptionAddress);
        fflush(stderr);
        // The fault ends the program here, failing its run, rather than in a
        // debugger that would wait.
        TerminateProcess(GetCurrentProcess(), 3);
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

// Points the module's imports of name (from the C runtime) at hook; the old
// target goes to *old when it is still unset. False when no import was found.
bool Patch(HMODULE module, const char* name, void* hook, void** old)
{
    char* base = reinterpret_cast<char*>(module);
    IMAGE_DOS_HEADER* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    IMAGE_NT_HEADERS* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    IMAGE_DATA_DIRECTORY dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!dir.VirtualAddress)
        return false;
    bool found = false;
    for (IMAGE_IMPORT_DESCRIPTOR* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
         d->Name; ++d) {
        if (_stricmp(base + d->Name, "msvcrt.dll") != 0 || !d->OriginalFirstThunk)
            continue;
        IMAGE_THUNK_DATA* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
        IMAGE_THUNK_DATA* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            IMAGE_IMPORT_BY_NAME* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<char*>(byName->Name), name) != 0)
                continue;
            DWORD protect = 0;
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &protect);
            if (!*old)
                *old = reinterpret_cast<void*>(slots->u1.Function);
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(hook);
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protect, &protect);
            found = true;
        }
    }
    return found;
}

bool Install()
{
    if (g_base)
        return true;
    HMODULE runtime = GetModuleHandleA("libstdc++-6.dll");
    if (!runtime)
        return false;
    g_base = static_cast<char*>(VirtualAlloc(nullptr, kRegion, MEM_RESERVE, PAGE_NOACCESS));
    if (!g_base)
        return false;
    // The originals first, so the hooks never run without them.
    HMODULE crt = GetModuleHandleA("msvcrt.dll");
    g_malloc = reinterpret_cast<MallocFn>(GetProcAddress(crt, "malloc"));
    g_free = reinterpret_cast<FreeFn>(GetProcAddress(crt, "free"));
    g_realloc = reinterpret_cast<ReallocFn>(GetProcAddress(crt, "realloc"));
    g_calloc = reinterpret_cast<CallocFn>(GetProcAddress(crt, "calloc"));
    if (!g_malloc || !g_free || !g_realloc || !g_calloc)
        return false;
    void* unused = nullptr;
    bool ok = Patch(runtime, "malloc", reinterpret_cast<void*>(HookMalloc), &unused);
    Patch(runtime, "calloc", reinterpret_cast<void*>(HookCalloc), &unused);
    // Every module of the program's own folder frees and grows through the
    // hooks, so a guarded block handed to any of them is released rightly.
    char exe[MAX_PATH];
    DWORD len = GetModuleFileNameA(nullptr, exe, sizeof exe);
    while (len > 0 && exe[len - 1] != '\\')
        --len;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, GetCurrentProcessId());
    MODULEENTRY32 entry;
    entry.dwSize = sizeof entry;
    for (BOOL more = Module32First(snap, &entry); more; more = Module32Next(snap, &entry)) {
        if (_strnicmp(entry.szExePath, exe, len) != 0)
            continue;
        Patch(entry.hModule, "free", reinterpret_cast<void*>(HookFree), &unused);
        Patch(entry.hModule, "realloc", reinterpret_cast<void*>(HookRealloc), &unused);
    }
    CloseHandle(snap);
    g_handler = AddVectoredExceptionHandler(1, ReportFault);
    return ok;
}

} // namespace

GuardedHeap::GuardedHeap()
{
    active_ = Install();
    if (active_)
        InterlockedExchange(&g_on, 1);
}

GuardedHeap::~GuardedHeap() { InterlockedExchange(&g_on, 0); }

long GuardedHeap::FreedCount() { return g_freed; }

} // namespace testsupport
