// A recording stand-in of the Win32 table and of the OpenGL functions the viewer calls.
// Every call lands in one log, one line a call, with its arguments spelled out.
#pragma once

#include "platform/win32_api.h"
#include "viewer.h"

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace standin {

// The handles the stand-in hands out; the log prints them by these names.
inline const auto instance = reinterpret_cast<HINSTANCE>(0x1000);
inline const auto icon = reinterpret_cast<HICON>(0x1100);
inline const auto arrow = reinterpret_cast<HCURSOR>(0x1200);
inline const auto window = reinterpret_cast<HWND>(0x2000);
inline const auto dc = reinterpret_cast<HDC>(0x3000);
inline const auto context = reinterpret_cast<HGLRC>(0x4000);
inline const auto opengl32 = reinterpret_cast<HMODULE>(0x5000);

constexpr int pixelFormat = 7;
constexpr LRESULT defaultResult = 0x5EED;

// The recording OpenGL functions by name; any other name gets an address that is never called.
PROC recordingGl(const char* name);

// What the stand-in answers; tests change it before they act.
struct Script {
    std::deque<MSG> queue;          // taken by PeekMessageW, one a call
    HWND created = window;          // what CreateWindowExW yields
    DWORD lastError = 0;            // what GetLastError yields
    RECT client = {0, 0, 384, 361}; // what GetClientRect yields
    BOOL clientQuery = TRUE;        // GetClientRect's result
    bool sizeOnShow = false;        // ShowWindow sends WM_SIZE, as a maximising show would
    std::function<PROC(const char*)> wglAnswer = recordingGl;
    std::function<HMODULE()> loadLibrary = [] { return opengl32; };
    std::function<PROC(const char*)> exported = [](const char*) { return PROC(nullptr); };
};

// What the program did to the stand-in.
struct Record {
    std::vector<std::string> calls; // Win32, GDI, WGL and OpenGL calls in order
    struct Vertex {
        std::array<float, 3> normal, position;
    };
    std::vector<Vertex> vertices; // glVertex3f with the normal current at the time
    std::array<float, 3> normal = {0, 0, 1};
    const MSG* message = nullptr;                   // the first record PeekMessageW was handed
    const PIXELFORMATDESCRIPTOR* request = nullptr; // the record ChoosePixelFormat was handed
    WNDPROC windowProcedure = WndProc;              // the one the class was registered with
    bool destroyed = false;                         // the window has been destroyed
    bool echo = false; // also write each call to standard error (for death tests)
};

// All of the stand-in's state, made anew for each test.
struct State {
    Script script;
    Record record;
};

extern State state;
inline Script& script = state.script;
inline Record& record = state.record;

// Loads the recording OpenGL functions into the loader's table, as a successful start-up would.
void loadRecordingGl();

// A message posted to the window.
MSG posted(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

// Installs the stand-in for each test and puts the real table back afterwards.
class Platform : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    static void clearLog();
    // The calls of one drawScene on its own, to compare frame passes with.
    static std::vector<std::string> sceneCalls();
    // The calls without the OpenGL ones and the loader's lookups.
    static std::vector<std::string> windowCalls();
};

// A test-name suffix made of a case's description: letters and digits only.
std::string caseName(const char* what);
} // namespace standin
