// A stand-in opengl32.dll: simple answers to the wgl* calls of the program and of Wine's gdi32,
// and a log of the calls (calls.log beside the DLL) for the tests to read. Which gl* names it
// exports, all bound to one stub, is up to the .def file that it is linked with. Built with
// REFUSE_WINDOWS, it makes every window creation on the loading thread fail; with
// FAIL_CLIENT_QUERY, the program's GetClientRect fails and the first present resizes the window.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <stdio.h>
#include <string.h>

static HANDLE logFile = INVALID_HANDLE_VALUE;
static int pixelFormat;
static HGLRC const context = (HGLRC)(UINT_PTR)0xC0DE;

static void logCall(const char* call, const char* argument) {
    char line[256];
    const int length = snprintf(line, sizeof line - 1, argument ? "%s %s" : "%s", call, argument);
    if (length < 0) {
        return;
    }
    const DWORD size = (DWORD)(length < (int)sizeof line - 1 ? length : (int)sizeof line - 2);
    line[size] = '\n';
    DWORD written;
    WriteFile(logFile, line, size + 1, &written, NULL);
}

// The log beside the DLL, however long the folder's path.
static HANDLE openLog(HINSTANCE self) {
    static wchar_t path[32768];
    const wchar_t name[] = L"calls.log";
    DWORD length = GetModuleFileNameW(self, path, 32768);
    while (length > 0 && path[length - 1] != L'\\' && path[length - 1] != L'/') {
        --length;
    }
    if (length == 0 || length + sizeof name / sizeof *name > 32768) {
        return INVALID_HANDLE_VALUE;
    }
    memcpy(path + length, name, sizeof name);
    return CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
}

#ifdef REFUSE_WINDOWS
// A creation hook that answers 1 refuses the window: CreateWindowExW yields null.
static LRESULT CALLBACK refuseCreation(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) {
        logCall("refused a window", NULL);
        return 1;
    }
    return CallNextHookEx(NULL, code, wParam, lParam);
}
#endif

#ifdef FAIL_CLIENT_QUERY
static BOOL WINAPI failingGetClientRect(HWND window, RECT* rect) {
    (void)window;
    (void)rect;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
}

// Points the executable's imports of the original at the replacement. The loader has filled
// them before any DLL's entry point runs, and the program reads them only after.
static void replaceImport(ULONG_PTR original, ULONG_PTR replacement) {
    BYTE* base = (BYTE*)GetModuleHandleW(NULL);
    const IMAGE_NT_HEADERS* headers =
        (const IMAGE_NT_HEADERS*)(base + ((const IMAGE_DOS_HEADER*)base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY imports =
        headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (const IMAGE_IMPORT_DESCRIPTOR* dll =
             (const IMAGE_IMPORT_DESCRIPTOR*)(base + imports.VirtualAddress);
         dll->Name; ++dll) {
        for (IMAGE_THUNK_DATA* entry = (IMAGE_THUNK_DATA*)(base + dll->FirstThunk);
             entry->u1.Function; ++entry) {
            if (entry->u1.Function == original) {
                DWORD protection;
                VirtualProtect(entry, sizeof *entry, PAGE_READWRITE, &protection);
                entry->u1.Function = replacement;
                VirtualProtect(entry, sizeof *entry, protection, &protection);
                logCall("replaced an import", NULL);
            }
        }
    }
}
#endif

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved) {
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH) {
        logFile = openLog(self);
        if (logFile == INVALID_HANDLE_VALUE) {
            return FALSE;
        }
#ifdef REFUSE_WINDOWS
        SetWindowsHookExW(WH_CBT, refuseCreation, NULL, GetCurrentThreadId());
#endif
#ifdef FAIL_CLIENT_QUERY
        replaceImport((ULONG_PTR)GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetClientRect"),
                      (ULONG_PTR)failingGetClientRect);
#endif
    }
    return TRUE;
}

void WINAPI standInGl(void) {
    logCall("gl", NULL);
}

HGLRC WINAPI standInCreateContext(HDC dc) {
    (void)dc;
    logCall("wglCreateContext", NULL);
    return context;
}

BOOL WINAPI standInMakeCurrent(HDC dc, HGLRC rc) {
    (void)dc;
    logCall("wglMakeCurrent", rc == context ? "context" : rc ? "other" : "null");
    return TRUE;
}

BOOL WINAPI standInDeleteContext(HGLRC rc) {
    (void)rc;
    logCall("wglDeleteContext", NULL);
    return TRUE;
}

// As OpenGL 1.1's opengl32.dll: its own functions are exports, not extensions.
PROC WINAPI standInGetProcAddress(LPCSTR name) {
    logCall("wglGetProcAddress", name);
    return NULL;
}

int WINAPI standInChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* request) {
    (void)dc;
    (void)request;
    logCall("wglChoosePixelFormat", NULL);
    return 1;
}

BOOL WINAPI standInSetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* request) {
    (void)dc;
    (void)request;
    logCall("wglSetPixelFormat", NULL);
    pixelFormat = format;
    return TRUE;
}

int WINAPI standInGetPixelFormat(HDC dc) {
    (void)dc;
    logCall("wglGetPixelFormat", NULL);
    return pixelFormat;
}

// One format: double-buffered 32-bit RGBA with a 24-bit depth buffer.
int WINAPI standInDescribePixelFormat(HDC dc, int format, UINT size,
                                      PIXELFORMATDESCRIPTOR* description) {
    (void)dc;
    logCall("wglDescribePixelFormat", NULL);
    if (description && format == 1 && size >= sizeof *description) {
        memset(description, 0, sizeof *description);
        description->nSize = (WORD)sizeof *description;
        description->nVersion = 1;
        description->dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
        description->iPixelType = PFD_TYPE_RGBA;
        description->cColorBits = 32;
        description->cDepthBits = 24;
        description->iLayerType = PFD_MAIN_PLANE;
    }
    return 1;
}

BOOL WINAPI standInSwapBuffers(HDC dc) {
    logCall("wglSwapBuffers", NULL);
#ifdef FAIL_CLIENT_QUERY
    // The resize's WM_SIZE reaches the window procedure, which then queries the client area.
    static int presents;
    if (++presents == 1) {
        const HWND window = WindowFromDC(dc);
        char handle[24];
        snprintf(handle, sizeof handle, "%llu", (unsigned long long)(UINT_PTR)window);
        logCall("resizing window", handle);
        SetWindowPos(window, NULL, 0, 0, 300, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
#else
    (void)dc;
#endif
    return TRUE;
}
