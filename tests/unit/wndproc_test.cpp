/*
 * Sends single messages straight to WndProc and checks what it returns, which calls it makes and
 * what it leaves in the message queue. The table cases cover ordinary handling in both states of
 * GlInitialized, which decides whether a resize touches OpenGL at all. The last suite makes the
 * client query fail, which ends the process, so it runs as death tests and reads the report from
 * standard error.
 */
#include "recording_platform.h"
#include "viewer.h"

#include <gmock/gmock.h>

using namespace standin;

namespace {

struct Case {
    // Also becomes the test's name through caseName, so two cases must differ in their letters and
    // digits.
    const char* what;
    UINT message;
    bool glInitialized;
    RECT client;
    // Compared with the whole log: an empty list means that the message must cause no call.
    std::vector<std::string> calls;
    LRESULT result;
};

const RECT restored = {0, 0, 384, 361};

const Case cases[] = {
    {"resize before OpenGL is loaded", WM_SIZE, false, restored, {}, 0},
    {"resize once OpenGL is loaded",
     WM_SIZE,
     true,
     restored,
     {"GetClientRect(window)", "glViewport(0, 0, 384, 361)"},
     0},
    {"minimised to a zero client area",
     WM_SIZE,
     true,
     {0, 0, 0, 0},
     {"GetClientRect(window)", "glViewport(0, 0, 0, 0)"},
     0},
    {"only right and bottom make the viewport",
     WM_SIZE,
     true,
     {5, 6, 640, 320},
     {"GetClientRect(window)", "glViewport(0, 0, 640, 320)"},
     0},
    {"destroyed", WM_DESTROY, false, restored, {"PostQuitMessage(0)"}, 0},
    {"destroyed once OpenGL is loaded", WM_DESTROY, true, restored, {"PostQuitMessage(0)"}, 0},
    {"painting goes to default handling",
     WM_PAINT,
     true,
     restored,
     {"DefWindowProcW(window, 0xF, 11, 22)"},
     defaultResult},
    {"a WM_SIZE in the upper bits is another message",
     0x10000 | WM_SIZE,
     true,
     restored,
     {"DefWindowProcW(window, 0x10005, 11, 22)"},
     defaultResult},
    {"closing: default handling destroys, and the destruction posts the quit",
     WM_CLOSE,
     true,
     restored,
     {"DefWindowProcW(window, 0x10, 11, 22)", "DestroyWindow(window)", "PostQuitMessage(0)"},
     defaultResult},
};

class WindowProcedure : public Platform, public ::testing::WithParamInterface<Case> {};

// The message's own parameters (11 and 22 here) never make the viewport: the query does.
TEST_P(WindowProcedure, HandlesTheMessage) {
    const Case& c = GetParam();
    loadRecordingGl();
    // Set after loading, so the case's own value is what WndProc sees, whatever loading does to
    // the flag.
    GlInitialized = c.glInitialized;
    script.client = c.client;
    EXPECT_EQ(WndProc(window, c.message, 11, 22), c.result);
    EXPECT_EQ(record.calls, c.calls);
    EXPECT_EQ(GlInitialized, c.glInitialized);
}

INSTANTIATE_TEST_SUITE_P(Messages, WindowProcedure, ::testing::ValuesIn(cases),
                         [](const auto& param) { return caseName(param.param.what); });

// The table checks the text of the PostQuitMessage call; this checks the message that a later
// PeekMessageW would take.
TEST_F(Platform, DestroyingPostsAQuitMessageWithCode0) {
    WndProc(window, WM_DESTROY, 0, 0);
    ASSERT_EQ(script.queue.size(), 1u);
    EXPECT_EQ(script.queue.front().message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(script.queue.front().wParam, 0u);
}

// Takes the text up to the first newline, or all of it if there is none, and drops the carriage
// return that text-mode output adds on Windows. Only the end is compared, so the report may have a
// prefix. The length check comes first because the unsigned subtraction would wrap when the line
// is shorter than the wanted text.
MATCHER_P(FirstLineEndsWith, text, "has a first line ending with \"" + std::string(text) + "\"") {
    std::string line = arg.substr(0, arg.find('\n'));
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line.size() >= std::string(text).size() &&
           line.compare(line.size() - std::string(text).size(), std::string::npos, text) == 0;
}

struct Handle {
    std::uintptr_t value;
    const char* text;
};

class FailedClientQuery : public Platform, public ::testing::WithParamInterface<Handle> {};

// The handle is written as an unsigned 64-bit decimal number; the report goes on with a
// trace whose every frame names its module and offset.
TEST_P(FailedClientQuery, StopsWithTheHandleInTheTextAndStatus2) {
    loadRecordingGl();
    // Without this WndProc would return 0 for WM_SIZE before the query, and the child process
    // would not stop.
    GlInitialized = true;
    script.clientQuery = FALSE;
    // The statement runs in a child process, so the stop does not end the test program. The log is
    // not echoed here, which leaves the report as the first line.
    EXPECT_EXIT(WndProc(reinterpret_cast<HWND>(GetParam().value), WM_SIZE, 0, 0),
                ::testing::ExitedWithCode(2),
                ::testing::AllOf(FirstLineEndsWith(GetParam().text),
                                 ::testing::ContainsRegex("\n  #0 \\S+\\+0x\\w+ \\(linked at "),
                                 ::testing::ContainsRegex("unit-tests.exe\\+0x")));
}

// The values reach both ends of the range. 0xFFFFFFFF00001234 tells the right conversion from two
// wrong ones: cut to 32 bits it would print 4660, and read as signed it would print -4294962636.
INSTANTIATE_TEST_SUITE_P(
    Handles, FailedClientQuery,
    ::testing::Values(Handle{0x2000, "GetClientRect(8192) failed"},
                      Handle{0, "GetClientRect(0) failed"},
                      Handle{0x7FFFFFFF, "GetClientRect(2147483647) failed"},
                      Handle{0xFFFFFFFF00001234, "GetClientRect(18446744069414588980) failed"},
                      Handle{~std::uintptr_t(0), "GetClientRect(18446744073709551615) failed"}),
    [](const auto& param) { return "Handle" + std::to_string(param.param.value); });

} // namespace
