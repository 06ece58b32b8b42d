#include "recording_platform.h"
#include "viewer.h"

#include <gmock/gmock.h>

using namespace standin;

namespace {

class FramePass : public Platform {
protected:
    void SetUp() override {
        Platform::SetUp();
        loadRecordingGl();
        GlInitialized = true;
    }

    // A pass's calls: its message step, then exactly one scene, then the present.
    std::vector<std::string> pass(std::vector<std::string> messageStep) {
        const auto scene = sceneCalls();
        messageStep.insert(messageStep.end(), scene.begin(), scene.end());
        messageStep.push_back("SwapBuffers(dc)");
        return messageStep;
    }

    MSG message = {};
};

TEST_F(FramePass, WithNoMessageWaitingStillDrawsAndPresents) {
    EXPECT_FALSE(framePass(message, dc));
    EXPECT_EQ(record.calls, pass({"PeekMessageW(msg, null, 0, 0, 1)"}));
}

TEST_F(FramePass, TakesOneWaitingMessagePerPass) {
    for (UINT id : {WM_USER, WM_USER + 1, WM_USER + 2}) {
        script.queue.push_back(posted(id, 3, 4));
    }
    for (UINT id : {WM_USER, WM_USER + 1, WM_USER + 2}) {
        clearLog();
        const auto waiting = script.queue.size();
        EXPECT_FALSE(framePass(message, dc));
        EXPECT_EQ(script.queue.size(), waiting - 1);
        const std::string m = id == WM_USER ? "0x400" : id == WM_USER + 1 ? "0x401" : "0x402";
        EXPECT_EQ(
            record.calls,
            pass({"PeekMessageW(msg, null, 0, 0, 1)", "TranslateMessage(msg " + m + ")",
                  "DispatchMessageW(msg " + m + ")", "DefWindowProcW(window, " + m + ", 3, 4)"}));
    }
    clearLog();
    EXPECT_FALSE(framePass(message, dc));
    EXPECT_EQ(record.calls, pass({"PeekMessageW(msg, null, 0, 0, 1)"}));
}

// WM_QUIT is translated, dispatched, drawn and presented like any message; nothing after it
// in the queue is taken, whatever its code.
TEST_F(FramePass, TheQuitPassCompletesAndTakesNothingMore) {
    MSG quit = {};
    quit.message = WM_QUIT;
    quit.wParam = 7;
    script.queue = {quit, posted(WM_PAINT)};
    EXPECT_TRUE(framePass(message, dc));
    EXPECT_EQ(record.calls, pass({"PeekMessageW(msg, null, 0, 0, 1)", "TranslateMessage(msg 0x12)",
                                  "DispatchMessageW(msg 0x12)"}));
    EXPECT_EQ(script.queue.size(), 1u);
}

using Teardown = Platform;

TEST_F(Teardown, UnbindsReleasesDeletesThenDestroys) {
    tearDown(window, dc, context);
    EXPECT_EQ(record.calls,
              (std::vector<std::string>{"wglMakeCurrent(null, null)", "ReleaseDC(window, dc)",
                                        "wglDeleteContext(context)", "DestroyWindow(window)",
                                        "PostQuitMessage(0)"}));
}

using WholeRun = Platform;

// The whole program against the stand-in: closing destroys the window within the pass that
// dispatches WM_CLOSE; a later pass takes WM_QUIT; teardown follows and main yields 0.
TEST_F(WholeRun, ClosingTheWindowEndsWithTeardownAndStatus0) {
    script.queue = {posted(WM_PAINT), posted(WM_CLOSE)};
    EXPECT_EQ(viewerMain(), 0);
    const auto calls = windowCalls();
    const std::vector<std::string> tail(calls.end() - 21, calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{
                        "UpdateWindow(window)",
                        "PeekMessageW(msg, null, 0, 0, 1)",
                        "TranslateMessage(msg 0xF)",
                        "DispatchMessageW(msg 0xF)",
                        "DefWindowProcW(window, 0xF, 0, 0)",
                        "SwapBuffers(dc)",
                        "PeekMessageW(msg, null, 0, 0, 1)",
                        "TranslateMessage(msg 0x10)",
                        "DispatchMessageW(msg 0x10)",
                        "DefWindowProcW(window, 0x10, 0, 0)",
                        "DestroyWindow(window)",
                        "PostQuitMessage(0)",
                        "SwapBuffers(dc)",
                        "PeekMessageW(msg, null, 0, 0, 1)",
                        "TranslateMessage(msg 0x12)",
                        "DispatchMessageW(msg 0x12)",
                        "SwapBuffers(dc)",
                        "wglMakeCurrent(null, null)",
                        "ReleaseDC(window, dc)",
                        "wglDeleteContext(context)",
                        "DestroyWindow(window)",
                    }));
}

// A quit message from another sender, with a non-zero code, ends the run with status 0;
// the window, still there, is destroyed in teardown, and the quit message that its
// destruction posts is never taken.
TEST_F(WholeRun, AQuitMessageFromOutsideEndsWithStatus0) {
    MSG quit = {};
    quit.message = WM_QUIT;
    quit.wParam = 42;
    script.queue = {quit};
    EXPECT_EQ(viewerMain(), 0);
    const auto calls = windowCalls();
    const std::vector<std::string> tail(calls.end() - 10, calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{
                        "UpdateWindow(window)",
                        "PeekMessageW(msg, null, 0, 0, 1)",
                        "TranslateMessage(msg 0x12)",
                        "DispatchMessageW(msg 0x12)",
                        "SwapBuffers(dc)",
                        "wglMakeCurrent(null, null)",
                        "ReleaseDC(window, dc)",
                        "wglDeleteContext(context)",
                        "DestroyWindow(window)",
                        "PostQuitMessage(0)",
                    }));
    ASSERT_EQ(script.queue.size(), 1u);
    EXPECT_EQ(script.queue.front().message, static_cast<UINT>(WM_QUIT));
}

} // namespace
