#include "recording_platform.h"
#include "viewer.h"

#include <gmock/gmock.h>

using namespace standin;

namespace {

using Calls = std::vector<std::string>;

const std::string peek = "PeekMessageW(msg, null, 0, 0, 1)";
const std::string present = "SwapBuffers(dc)";
const Calls teardown = {"wglMakeCurrent(null, null)", "ReleaseDC(window, dc)",
                        "wglDeleteContext(context)", "DestroyWindow(window)"};

// A message step that took the message with this identifier (as the log writes it).
Calls taking(const std::string& id) {
    return {peek, "TranslateMessage(msg " + id + ")", "DispatchMessageW(msg " + id + ")"};
}

Calls operator+(Calls a, const Calls& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Calls lastOf(const Calls& calls, std::size_t count) {
    return Calls(calls.end() - static_cast<std::ptrdiff_t>(std::min(count, calls.size())),
                 calls.end());
}

class FramePass : public Platform {
protected:
    void SetUp() override {
        Platform::SetUp();
        loadRecordingGl();
        GlInitialized = true;
    }

    // A pass's calls: its message step, then exactly one scene, then the present.
    Calls pass(const Calls& messageStep) {
        return messageStep + sceneCalls() + Calls{present};
    }

    MSG message = {};
};

TEST_F(FramePass, WithNoMessageWaitingStillDrawsAndPresents) {
    EXPECT_FALSE(framePass(message, dc));
    EXPECT_EQ(record.calls, pass({peek}));
}

TEST_F(FramePass, TakesOneWaitingMessagePerPass) {
    const std::pair<UINT, std::string> waiting[] = {
        {WM_USER, "0x400"}, {WM_USER + 1, "0x401"}, {WM_USER + 2, "0x402"}};
    for (const auto& [id, text] : waiting) {
        script.queue.push_back(posted(id, 3, 4));
    }
    for (const auto& [id, text] : waiting) {
        clearLog();
        const auto before = script.queue.size();
        EXPECT_FALSE(framePass(message, dc));
        EXPECT_EQ(script.queue.size(), before - 1);
        EXPECT_EQ(record.calls,
                  pass(taking(text) + Calls{"DefWindowProcW(window, " + text + ", 3, 4)"}));
    }
    clearLog();
    EXPECT_FALSE(framePass(message, dc));
    EXPECT_EQ(record.calls, pass({peek}));
}

// WM_QUIT is translated, dispatched, drawn and presented like any message; nothing after it
// in the queue is taken, whatever its code.
TEST_F(FramePass, TheQuitPassCompletesAndTakesNothingMore) {
    MSG quit = {};
    quit.message = WM_QUIT;
    quit.wParam = 7;
    script.queue = {quit, posted(WM_PAINT)};
    EXPECT_TRUE(framePass(message, dc));
    EXPECT_EQ(record.calls, pass(taking("0x12")));
    EXPECT_EQ(script.queue.size(), 1u);
}

using Teardown = Platform;

TEST_F(Teardown, UnbindsReleasesDeletesThenDestroys) {
    tearDown(window, dc, context);
    EXPECT_EQ(record.calls, teardown + Calls{"PostQuitMessage(0)"});
}

using WholeRun = Platform;

// The whole program against the stand-in: closing destroys the window within the pass that
// dispatches WM_CLOSE; a later pass takes WM_QUIT; teardown follows and main yields 0. The
// destroyed window's second DestroyWindow sends nothing.
TEST_F(WholeRun, ClosingTheWindowEndsWithTeardownAndStatus0) {
    script.queue = {posted(WM_PAINT), posted(WM_CLOSE)};
    EXPECT_EQ(viewerMain(), 0);
    const Calls expected = Calls{"UpdateWindow(window)"} + taking("0xF") +
                           Calls{"DefWindowProcW(window, 0xF, 0, 0)", present} + taking("0x10") +
                           Calls{"DefWindowProcW(window, 0x10, 0, 0)", "DestroyWindow(window)",
                                 "PostQuitMessage(0)", present} +
                           taking("0x12") + Calls{present} + teardown;
    EXPECT_EQ(lastOf(windowCalls(), expected.size()), expected);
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
    const Calls expected = Calls{"UpdateWindow(window)"} + taking("0x12") + Calls{present} +
                           teardown + Calls{"PostQuitMessage(0)"};
    EXPECT_EQ(lastOf(windowCalls(), expected.size()), expected);
    ASSERT_EQ(script.queue.size(), 1u);
    EXPECT_EQ(script.queue.front().message, static_cast<UINT>(WM_QUIT));
}

} // namespace
