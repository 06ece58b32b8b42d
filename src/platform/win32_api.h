// One table of the Windows, GDI and WGL calls that the viewer's start-up, frame loop, window
// procedure, teardown and OpenGL loader make: the real table holds the system's functions, and
// tests swap in a recording stand-in of the same shape. The fatal stop stands apart and calls
// Windows directly, so that its report and its exit are real whatever fills the table.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#define CUBE_WIN32_CALLS(X) \
    X(GetModuleHandleW)     \
    X(LoadIconW)            \
    X(LoadCursorW)          \
    X(RegisterClassExW)     \
    X(CreateWindowExW)      \
    X(ShowWindow)           \
    X(UpdateWindow)         \
    X(GetDC)                \
    X(ReleaseDC)            \
    X(PeekMessageW)         \
    X(TranslateMessage)     \
    X(DispatchMessageW)     \
    X(DefWindowProcW)       \
    X(PostQuitMessage)      \
    X(GetClientRect)        \
    X(DestroyWindow)        \
    X(ChoosePixelFormat)    \
    X(SetPixelFormat)       \
    X(SwapBuffers)          \
    X(wglCreateContext)     \
    X(wglMakeCurrent)       \
    X(wglDeleteContext)     \
    X(wglGetProcAddress)    \
    X(LoadLibraryA)         \
    X(GetProcAddress)       \
    X(GetLastError)

struct Win32Api {
#define CUBE_WIN32_FIELD(name) decltype(&::name) name;
    CUBE_WIN32_CALLS(CUBE_WIN32_FIELD)
#undef CUBE_WIN32_FIELD
};

// The system's own functions.
extern const Win32Api realWin32;

// The table in use; starts as realWin32.
extern Win32Api win32;
