#include "platform/gl_loader.h"
#include "recording_platform.h"
#include "viewer.h"

#include <gmock/gmock.h>

#include <sstream>

using namespace standin;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

const std::vector<std::string> windowAndContext = {
    "GetModuleHandleW(null)",
    "LoadIconW(null, 32512)",
    "LoadCursorW(null, 32512)",
    "LoadIconW(null, 32512)",
    "RegisterClassExW(cbSize=80, style=0x3, lpfnWndProc=WndProc, cbClsExtra=0, cbWndExtra=0, "
    "hInstance=instance, hIcon=icon, hCursor=arrow, hbrBackground=16, lpszMenuName=null, "
    "lpszClassName=\"BrenuOpenGL!--Class\", hIconSm=icon)",
    "CreateWindowExW(0x0, \"BrenuOpenGL!--Class\", \"Brenu OpenGL!\", 0x10CF0000, -2147483648, "
    "-2147483648, 400, 400, null, null, instance, null)",
    "GetDC(window)",
    "ChoosePixelFormat(dc, {nSize=40 nVersion=1 dwFlags=0x25 cColorBits=32 cDepthBits=24})",
    "SetPixelFormat(dc, 7, same request)",
    "wglCreateContext(dc)",
    "wglMakeCurrent(dc, context)",
};

const std::vector<std::string> sceneStateAndShowing = {
    "glEnable(0x0B71)",
    "glDepthFunc(0x0203)",
    "glEnable(0x0B50)",
    "glLightfv(0x4000, 0x1200, {0.5, 0.5, 0.5, 1})",
    "glLightfv(0x4000, 0x1201, {1, 1, 1, 1})",
    "glLightfv(0x4000, 0x1203, {-5, 5, 10, 0})",
    "glEnable(0x4000)",
    "ShowWindow(window, 10)",
    "UpdateWindow(window)",
};

using StartUp = Platform;

std::string withoutCarriageReturns(std::string text) {
    std::erase(text, '\r');
    return text;
}

// The WM_SIZE that creation sends finds GlInitialized false: no query, no viewport, no
// default handling. Every core name is then looked up once, in byte order, right after the
// context is made current and before any OpenGL call.
TEST_F(StartUp, MakesEveryCallInOrderWithItsArguments) {
    HWND w;
    HDC d;
    HGLRC c;
    startUp(w, d, c);

    auto expected = windowAndContext;
    for (const char* name : gl::names) {
        expected.push_back(std::string("wglGetProcAddress(\"") + name + "\")");
    }
    expected.insert(expected.end(), sceneStateAndShowing.begin(), sceneStateAndShowing.end());
    EXPECT_EQ(record.calls, expected);
    EXPECT_EQ(w, window);
    EXPECT_EQ(d, dc);
    EXPECT_EQ(c, context);
    EXPECT_TRUE(GlInitialized);
}

TEST_F(StartUp, ShowingComesAfterLoadingSoItsResizeSetsTheViewport) {
    script.sizeOnShow = true;
    HWND w;
    HDC d;
    HGLRC c;
    startUp(w, d, c);
    const std::vector<std::string> tail(record.calls.end() - 4, record.calls.end());
    EXPECT_EQ(tail,
              (std::vector<std::string>{"ShowWindow(window, 10)", "GetClientRect(window)",
                                        "glViewport(0, 0, 384, 361)", "UpdateWindow(window)"}));
}

// Start-up with the stand-in echoing its calls to standard error, where a death test reads them.
void startUpEchoing() {
    record.echo = true;
    HWND w;
    HDC d;
    HGLRC c;
    startUp(w, d, c);
}

TEST_F(StartUp, MissingOpenGlStopsBeforeShowingWithTheNameAndStatus2) {
    script.wglAnswer = [](const char*) { return PROC(nullptr); };
    EXPECT_EXIT(
        startUpEchoing(), ::testing::ExitedWithCode(2),
        ::testing::ResultOf(
            withoutCarriageReturns,
            AllOf(HasSubstr("wglMakeCurrent(dc, context)\n"),
                  HasSubstr("GetProcAddress(opengl32, \"glAccum\")\ncube-viewer: fatal error: "
                            "glAccum\n"),
                  Not(HasSubstr("glActiveTexture")), Not(HasSubstr("glEnable")),
                  Not(HasSubstr("ShowWindow")), Not(HasSubstr("wglMakeCurrent(null")),
                  Not(HasSubstr("DestroyWindow")))));
}

// The calls that the stand-in echoed before the report, and the report's first line.
std::vector<std::string> echoedUpToTheReport(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream stream(withoutCarriageReturns(output));
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
        if (line.starts_with("cube-viewer: fatal error: ")) {
            break;
        }
    }
    return lines;
}

// A refused creation stops at once with the system's error code: no GetDC, which would hand out
// the whole screen's device context, and nothing after it.
TEST_F(StartUp, ARefusedWindowStopsWithTheSystemsErrorAndStatus2) {
    script.created = nullptr;
    script.lastError = ERROR_CANNOT_FIND_WND_CLASS;
    auto expected =
        std::vector<std::string>(windowAndContext.begin(), windowAndContext.begin() + 6);
    expected.push_back("GetLastError()");
    expected.push_back("cube-viewer: fatal error: CreateWindowExW failed (error 1407)");
    EXPECT_EXIT(startUpEchoing(), ::testing::ExitedWithCode(2),
                ::testing::ResultOf(echoedUpToTheReport, expected));
}

} // namespace
