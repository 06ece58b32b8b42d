/*
 * Plays Win32, WGL and OpenGL for the unit tests: each function logs its call as text, then
 * answers from script or with a fixed value. SetUp puts the Win32 and WGL functions into the win32
 * table, and loadRecordingGl puts the OpenGL ones into gl::addresses. Messages take two routes:
 * peekMessageW takes them off script.queue for dispatchMessageW to deliver, while creating,
 * showing and destroying the window can send theirs straight to the window procedure. Tests
 * compare record.calls as text, so a change to a helper's format changes what they must expect.
 */
#include "recording_platform.h"

#include "platform/gl_loader.h"
#include "viewer.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace standin {

State state;

namespace {

std::string number(long long value) {
    return std::to_string(value);
}

// Capital digits after a small x, without padding: 255 gives 0xFF and 15 gives 0xF. The 24
// characters hold the prefix and the 16 digits of a 64-bit value.
std::string hex(unsigned long long value) {
    char text[24] = "0x";
    char* end = std::to_chars(text + 2, text + sizeof text, value, 16).ptr;
    for (char* c = text + 2; c < end; ++c) {
        *c = static_cast<char>(std::toupper(*c));
    }
    return std::string(text, end);
}

// The shortest text that reads back as the same double. A float is widened first, so 0.5f gives
// 0.5 but 0.1f gives 0.10000000149011612.
std::string real(double value) {
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// Known handles get names, so expected logs need no numbers; another value is written in hex,
// which makes a wrong handle show up.
std::string handle(const void* value) {
    const std::pair<const void*, const char*> names[] = {
        {nullptr, "null"},    {instance, "instance"}, {icon, "icon"},
        {arrow, "arrow"},     {window, "window"},     {dc, "dc"},
        {context, "context"}, {opengl32, "opengl32"},
    };
    for (const auto& [known, name] : names) {
        if (value == known) {
            return name;
        }
    }
    return hex(reinterpret_cast<std::uintptr_t>(value));
}

std::string text(const wchar_t* value) {
    if (!value) {
        return "null";
    }
    std::string narrow = "\"";
    for (; *value; ++value) {
        narrow += static_cast<char>(*value); // the viewer's texts are ASCII
    }
    return narrow + "\"";
}

// A resource name below 0x10000 is a number in a pointer's place and must not be read as text:
// MAKEINTRESOURCEW(32512) gives 32512.
std::string resource(const wchar_t* value) {
    return IS_INTRESOURCE(value) ? number(reinterpret_cast<std::intptr_t>(value)) : text(value);
}

// Compares addresses, not contents: the log tells whether the program still uses the MSG that it
// first gave PeekMessageW.
std::string messageRecord(const MSG* message) {
    return (message == record.message ? "msg " : "another MSG ") + hex(message->message);
}

void log(const char* name, std::initializer_list<std::string> arguments) {
    std::string line = std::string(name) + "(";
    const char* separator = "";
    for (const auto& argument : arguments) {
        line += separator + argument;
        separator = ", ";
    }
    line += ")";
    if (record.echo) {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    record.calls.push_back(line);
}

// Runs the window procedure within the caller, as a sent message does, and passes by the queue.
// With no procedure it answers 0.
LRESULT send(UINT message, WPARAM wParam, LPARAM lParam) {
    return record.windowProcedure ? record.windowProcedure(window, message, wParam, lParam) : 0;
}

// Win32, GDI and WGL.

HMODULE WINAPI getModuleHandleW(LPCWSTR name) {
    log("GetModuleHandleW", {text(name)});
    return instance;
}

HICON WINAPI loadIconW(HINSTANCE module, LPCWSTR name) {
    log("LoadIconW", {handle(module), resource(name)});
    return icon;
}

HCURSOR WINAPI loadCursorW(HINSTANCE module, LPCWSTR name) {
    log("LoadCursorW", {handle(module), resource(name)});
    return arrow;
}

ATOM WINAPI registerClassExW(const WNDCLASSEXW* c) {
    record.windowProcedure = c->lpfnWndProc;
    log("RegisterClassExW",
        {"cbSize=" + number(c->cbSize), "style=" + hex(c->style),
         std::string("lpfnWndProc=") + (c->lpfnWndProc == WndProc ? "WndProc" : "other"),
         "cbClsExtra=" + number(c->cbClsExtra), "cbWndExtra=" + number(c->cbWndExtra),
         "hInstance=" + handle(c->hInstance), "hIcon=" + handle(c->hIcon),
         "hCursor=" + handle(c->hCursor),
         "hbrBackground=" + number(reinterpret_cast<std::intptr_t>(c->hbrBackground)),
         "lpszMenuName=" + text(c->lpszMenuName), "lpszClassName=" + text(c->lpszClassName),
         "hIconSm=" + handle(c->hIconSm)});
    return 0xC001;
}

HWND WINAPI createWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x,
                            int y, int width, int height, HWND parent, HMENU menu, HINSTANCE module,
                            LPVOID parameter) {
    log("CreateWindowExW", {hex(exStyle), text(className), text(title), hex(style), number(x),
                            number(y), number(width), number(height), handle(parent), handle(menu),
                            handle(module), handle(parameter)});
    if (!script.created) {
        return nullptr; // refused before any message, as a creation hook refuses
    }
    record.destroyed = false;
    // The window procedure gets 384 by 361 before the caller has the handle; lParam holds the
    // width in its low word and the height in its high word.
    send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(384, 361)); // creation sizes the window
    return script.created;
}

BOOL WINAPI showWindow(HWND w, int show) {
    log("ShowWindow", {handle(w), number(show)});
    if (script.sizeOnShow) {
        send(WM_SIZE, SIZE_MAXIMIZED, 0);
    }
    return FALSE;
}

BOOL WINAPI updateWindow(HWND w) {
    log("UpdateWindow", {handle(w)});
    return TRUE;
}

HDC WINAPI getDC(HWND w) {
    log("GetDC", {handle(w)});
    return dc;
}

int WINAPI releaseDC(HWND w, HDC d) {
    log("ReleaseDC", {handle(w), handle(d)});
    return 1;
}

BOOL WINAPI peekMessageW(LPMSG message, HWND w, UINT low, UINT high, UINT remove) {
    if (!record.message) {
        record.message = message;
    }
    log("PeekMessageW", {message == record.message ? "msg" : "another MSG", handle(w), number(low),
                         number(high), number(remove)});
    if (script.queue.empty()) {
        return FALSE;
    }
    *message = script.queue.front();
    // Taken off whatever the window, the range and remove say; the log alone shows what was asked.
    script.queue.pop_front();
    return TRUE;
}

BOOL WINAPI translateMessage(const MSG* message) {
    log("TranslateMessage", {messageRecord(message)});
    return FALSE;
}

LRESULT WINAPI dispatchMessageW(const MSG* message) {
    log("DispatchMessageW", {messageRecord(message)});
    // A message without a window, such as the WM_QUIT from postQuitMessage, reaches no window
    // procedure.
    return message->hwnd ? send(message->message, message->wParam, message->lParam) : 0;
}

BOOL WINAPI destroyWindow(HWND w) {
    log("DestroyWindow", {handle(w)});
    if (record.destroyed) {
        return FALSE;
    }
    // Set before the message goes out, so that a DestroyWindow from within the WM_DESTROY handling
    // returns FALSE and sends nothing more.
    record.destroyed = true;
    send(WM_DESTROY, 0, 0);
    return TRUE;
}

LRESULT WINAPI defWindowProcW(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    log("DefWindowProcW",
        {handle(w), hex(message), number(static_cast<long long>(wParam)), number(lParam)});
    if (message == WM_CLOSE) {
        win32.DestroyWindow(w); // what default handling does with a close request
    }
    return defaultResult;
}

void WINAPI postQuitMessage(int code) {
    log("PostQuitMessage", {number(code)});
    MSG quit = {};
    quit.message = WM_QUIT;
    quit.wParam = static_cast<WPARAM>(code);
    // Goes to the back, so messages already waiting are taken first. Its hwnd stays null, so
    // dispatchMessageW delivers it nowhere.
    script.queue.push_back(quit);
}

BOOL WINAPI getClientRect(HWND w, LPRECT rect) {
    log("GetClientRect", {handle(w)});
    // On a scripted failure the caller's rectangle is left as it was.
    if (script.clientQuery) {
        *rect = script.client;
    }
    return script.clientQuery;
}

int WINAPI choosePixelFormat(HDC d, const PIXELFORMATDESCRIPTOR* p) {
    // Kept for setPixelFormat, which compares this address: a copy with equal fields would be
    // logged as other.
    record.request = p;
    // Only the fields that are not zero, so that the log shows every other one is.
    std::string fields;
    // Zero adds nothing, and a space goes only between fields: nVersion 1 and cColorBits 32 with
    // nothing else set give "nVersion=1 cColorBits=32".
    const auto field = [&](const char* name, unsigned long value, bool asHex = false) {
        if (value) {
            fields += (fields.empty() ? "" : " ") + std::string(name) + "=" +
                      (asHex ? hex(value) : number(static_cast<long long>(value)));
        }
    };
    field("nSize", p->nSize);
    field("nVersion", p->nVersion);
    field("dwFlags", p->dwFlags, true);
    field("iPixelType", p->iPixelType);
    field("cColorBits", p->cColorBits);
    field("cRedBits", p->cRedBits);
    field("cRedShift", p->cRedShift);
    field("cGreenBits", p->cGreenBits);
    field("cGreenShift", p->cGreenShift);
    field("cBlueBits", p->cBlueBits);
    field("cBlueShift", p->cBlueShift);
    field("cAlphaBits", p->cAlphaBits);
    field("cAlphaShift", p->cAlphaShift);
    field("cAccumBits", p->cAccumBits);
    field("cAccumRedBits", p->cAccumRedBits);
    field("cAccumGreenBits", p->cAccumGreenBits);
    field("cAccumBlueBits", p->cAccumBlueBits);
    field("cAccumAlphaBits", p->cAccumAlphaBits);
    field("cDepthBits", p->cDepthBits);
    field("cStencilBits", p->cStencilBits);
    field("cAuxBuffers", p->cAuxBuffers);
    field("iLayerType", p->iLayerType);
    field("bReserved", p->bReserved);
    field("dwLayerMask", p->dwLayerMask);
    field("dwVisibleMask", p->dwVisibleMask);
    field("dwDamageMask", p->dwDamageMask);
    log("ChoosePixelFormat", {handle(d), "{" + fields + "}"});
    return pixelFormat;
}

BOOL WINAPI setPixelFormat(HDC d, int format, const PIXELFORMATDESCRIPTOR* p) {
    log("SetPixelFormat",
        {handle(d), number(format), p == record.request ? "same request" : "other"});
    return TRUE;
}

BOOL WINAPI swapBuffers(HDC d) {
    log("SwapBuffers", {handle(d)});
    return TRUE;
}

HGLRC WINAPI wglCreateContext_(HDC d) {
    log("wglCreateContext", {handle(d)});
    return context;
}

BOOL WINAPI wglMakeCurrent_(HDC d, HGLRC c) {
    log("wglMakeCurrent", {handle(d), handle(c)});
    return TRUE;
}

BOOL WINAPI wglDeleteContext_(HGLRC c) {
    log("wglDeleteContext", {handle(c)});
    return TRUE;
}

std::string quoted(const char* value) {
    return std::string("\"") + value + "\"";
}

PROC WINAPI wglGetProcAddress_(LPCSTR name) {
    log("wglGetProcAddress", {quoted(name)});
    return script.wglAnswer(name);
}

HMODULE WINAPI loadLibraryA(LPCSTR name) {
    log("LoadLibraryA", {quoted(name)});
    return script.loadLibrary();
}

FARPROC WINAPI getProcAddress(HMODULE module, LPCSTR name) {
    log("GetProcAddress", {handle(module), quoted(name)});
    return script.exported(name);
}

DWORD WINAPI getLastError() {
    log("GetLastError", {});
    return script.lastError;
}

// Designated initializers must keep the order in which Win32Api declares its members.
const Win32Api recordingWin32 = {
    .GetModuleHandleW = getModuleHandleW,
    .LoadIconW = loadIconW,
    .LoadCursorW = loadCursorW,
    .RegisterClassExW = registerClassExW,
    .CreateWindowExW = createWindowExW,
    .ShowWindow = showWindow,
    .UpdateWindow = updateWindow,
    .GetDC = getDC,
    .ReleaseDC = releaseDC,
    .PeekMessageW = peekMessageW,
    .TranslateMessage = translateMessage,
    .DispatchMessageW = dispatchMessageW,
    .DefWindowProcW = defWindowProcW,
    .PostQuitMessage = postQuitMessage,
    .GetClientRect = getClientRect,
    .DestroyWindow = destroyWindow,
    .ChoosePixelFormat = choosePixelFormat,
    .SetPixelFormat = setPixelFormat,
    .SwapBuffers = swapBuffers,
    .wglCreateContext = wglCreateContext_,
    .wglMakeCurrent = wglMakeCurrent_,
    .wglDeleteContext = wglDeleteContext_,
    .wglGetProcAddress = wglGetProcAddress_,
    .LoadLibraryA = loadLibraryA,
    .GetProcAddress = getProcAddress,
    .GetLastError = getLastError,
};

// OpenGL.

std::string glEnum(GLenum value) {
    char text[8];
    // At least four digits, unlike hex: 7 gives 0x0007, and 0x4100 stays 0x4100. The 8 characters
    // hold up to five digits; snprintf cuts off more.
    std::snprintf(text, sizeof text, "0x%04X", value);
    return text;
}

void APIENTRY glBegin_(GLenum mode) {
    log("glBegin", {glEnum(mode)});
}
void APIENTRY glClear_(GLbitfield mask) {
    log("glClear", {glEnum(mask)});
}
void APIENTRY glClearColor_(GLclampf r, GLclampf g, GLclampf b, GLclampf a) {
    log("glClearColor", {real(r), real(g), real(b), real(a)});
}
void APIENTRY glClearDepth_(GLclampd depth) {
    log("glClearDepth", {real(depth)});
}
void APIENTRY glDepthFunc_(GLenum func) {
    log("glDepthFunc", {glEnum(func)});
}
void APIENTRY glEnable_(GLenum capability) {
    log("glEnable", {glEnum(capability)});
}
void APIENTRY glEnd_() {
    log("glEnd", {});
}
void APIENTRY glFrustum_(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f) {
    log("glFrustum", {real(l), real(r), real(b), real(t), real(n), real(f)});
}
// Reads four values whatever the name, so v must point to at least four.
void APIENTRY glLightfv_(GLenum light, GLenum name, const GLfloat* v) {
    log("glLightfv",
        {glEnum(light), glEnum(name),
         "{" + real(v[0]) + ", " + real(v[1]) + ", " + real(v[2]) + ", " + real(v[3]) + "}"});
}
void APIENTRY glLoadIdentity_() {
    log("glLoadIdentity", {});
}
void APIENTRY glMatrixMode_(GLenum mode) {
    log("glMatrixMode", {glEnum(mode)});
}
void APIENTRY glNormal3f_(GLfloat x, GLfloat y, GLfloat z) {
    // Stays current until the next glNormal3f, as in OpenGL; glVertex3f_ pairs it with each
    // vertex.
    record.normal = {x, y, z};
    log("glNormal3f", {real(x), real(y), real(z)});
}
void APIENTRY glRotatef_(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) {
    log("glRotatef", {real(angle), real(x), real(y), real(z)});
}
void APIENTRY glTranslatef_(GLfloat x, GLfloat y, GLfloat z) {
    log("glTranslatef", {real(x), real(y), real(z)});
}
void APIENTRY glVertex3f_(GLfloat x, GLfloat y, GLfloat z) {
    record.vertices.push_back({record.normal, {x, y, z}});
    log("glVertex3f", {real(x), real(y), real(z)});
}
void APIENTRY glViewport_(GLint x, GLint y, GLsizei width, GLsizei height) {
    log("glViewport", {number(x), number(y), number(width), number(height)});
}
// Bound to every name without a recorder of its own. Its text does not begin with gl, so
// windowCalls keeps it and an unplanned call shows there too.
void APIENTRY otherGl() {
    log("unexpected OpenGL call", {});
}

// The step through void (*)() is the form that GCC's -Wcast-function-type accepts between function
// pointers of different types; a direct cast to PROC could draw that warning.
template <typename Function> PROC address(Function function) {
    return reinterpret_cast<PROC>(reinterpret_cast<void (*)()>(function));
}

} // namespace

// Never yields null, so a table filled from it has no empty slot.
PROC recordingGl(const char* name) {
    const std::pair<const char*, PROC> functions[] = {
        {"glBegin", address(glBegin_)},
        {"glClear", address(glClear_)},
        {"glClearColor", address(glClearColor_)},
        {"glClearDepth", address(glClearDepth_)},
        {"glDepthFunc", address(glDepthFunc_)},
        {"glEnable", address(glEnable_)},
        {"glEnd", address(glEnd_)},
        {"glFrustum", address(glFrustum_)},
        {"glLightfv", address(glLightfv_)},
        {"glLoadIdentity", address(glLoadIdentity_)},
        {"glMatrixMode", address(glMatrixMode_)},
        {"glNormal3f", address(glNormal3f_)},
        {"glRotatef", address(glRotatef_)},
        {"glTranslatef", address(glTranslatef_)},
        {"glVertex3f", address(glVertex3f_)},
        {"glViewport", address(glViewport_)},
    };
    for (const auto& [known, function] : functions) {
        if (std::strcmp(name, known) == 0) {
            return function;
        }
    }
    return address(otherGl);
}

// Fills the table directly, without gl::load, so no look-up appears in the log.
void loadRecordingGl() {
    for (unsigned i = 0; i < gl::entryPointCount; ++i) {
        gl::addresses[i] = recordingGl(gl::names[i]);
    }
}

// Bound to window, so dispatchMessageW delivers it to the window procedure; the fields not set
// here stay zero.
MSG posted(UINT message, WPARAM wParam, LPARAM lParam) {
    MSG m = {};
    m.hwnd = window;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    return m;
}

// A fixture that loads OpenGL in its own SetUp has to call this first, because the addresses are
// cleared here.
void Platform::SetUp() {
    state = State();
    // The program's own state, as at the start of a process.
    win32 = recordingWin32;
    GlInitialized = false;
    // With no handle the loader has to load the library anew, which the tests that count
    // LoadLibraryA calls rely on.
    gl::library = nullptr;
    std::ranges::fill(gl::addresses, nullptr);
}

void Platform::TearDown() {
    win32 = realWin32;
}

// Only the log and the vertices go: the window procedure, the known MSG and the destroyed flag
// stay, so a test can clear between two passes of one run.
void Platform::clearLog() {
    record.calls.clear();
    record.vertices.clear();
}

// Draws one scene aside and puts the whole record back, so the caller's log, vertices and current
// normal are as before. Only the record is restored: a change that drawScene makes to the
// program's own state would stay.
std::vector<std::string> Platform::sceneCalls() {
    const auto saved = record;
    clearLog();
    drawScene();
    const auto scene = record.calls;
    record = saved;
    return scene;
}

std::vector<std::string> Platform::windowCalls() {
    std::vector<std::string> calls;
    for (const auto& call : record.calls) {
        // rfind from position 0 tests for a prefix. Lines such as glBegin go, while wglMakeCurrent
        // stays because it begins with w; GetProcAddress and LoadLibraryA lines stay as well.
        if (call.rfind("gl", 0) != 0 && call.rfind("wglGetProcAddress", 0) != 0) {
            calls.push_back(call);
        }
    }
    return calls;
}

// Makes a test name out of a description by dropping what is neither letter nor digit and
// capitalizing what follows: "an OpenGL 1.1 implementation" gives AnOpenGL11Implementation.
// Descriptions that differ only in spacing or punctuation can give the same name, and names within
// a suite must be unique.
std::string caseName(const char* what) {
    std::string name;
    bool upper = true;
    for (; *what; ++what) {
        if (std::isalnum(static_cast<unsigned char>(*what))) {
            name +=
                upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*what))) : *what;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
}

} // namespace standin
