// A stand-in opengl32.dll: simple answers to the wgl* calls of the program and of Wine's gdi32,
// and a log of the calls (calls.log beside the DLL) for the tests to read. Which gl* names it
// exports, all bound to one stub, is up to the .def file that it is linked with.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string.h>

static HANDLE logFile = INVALID_HANDLE_VALUE;
static int pixelFormat;
static HGLRC const context = (HGLRC)(UINT_PTR)0xC0DE;

static void logCall(const char* call, const char* argument) {
    char line[256];
    size_t length = strlen(call);
    if (length > sizeof line - 2) {
        length = sizeof line - 2;
    }
    memcpy(line, call, length);
    if (argument) {
        size_t more = strlen(argument);
        if (more > sizeof line - 2 - length - 1) {
            more = sizeof line - 2 - length - 1;
        }
        line[length++] = ' ';
        memcpy(line + length, argument, more);
        length += more;
    }
    line[length++] = '\n';
    DWORD written;
    WriteFile(logFile, line, (DWORD)length, &written, NULL);
}

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved) {
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH) {
        char path[MAX_PATH];
        DWORD length = GetModuleFileNameA(self, path, MAX_PATH);
        while (length > 0 && path[length - 1] != '\\' && path[length - 1] != '/') {
            --length;
        }
        const char name[] = "calls.log";
        if (length + sizeof name > sizeof path) {
            return FALSE;
        }
        memcpy(path + length, name, sizeof name);
        logFile = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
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
    (void)dc;
    logCall("wglSwapBuffers", NULL);
    return TRUE;
}
