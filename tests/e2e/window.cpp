/*
 * Polls and measures a window through Win32, and ends the whole process when a wait runs out.
 * Waits share one path: within and settledClient hand waitFor a condition, waitFor tests it
 * against a deadline taken from now(), and a timeout goes to fail, which runs the hook set by
 * reportFailuresAs before it prints and exits.
 */
#include "window.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace e2e {

namespace {
const char* failingProgram = "e2e";
void (*beforeFailing)() = nullptr;
} // namespace

double now() {
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

void reportFailuresAs(const char* program, void (*before)()) {
    failingProgram = program;
    beforeFailing = before;
}

void fail(const char* format, ...) {
    if (beforeFailing) {
        beforeFailing();
    }
    std::va_list arguments;
    va_start(arguments, format);
    std::fprintf(stderr, "%s: ", failingProgram);
    std::vfprintf(stderr, format, arguments);
    std::fputs("\n", stderr);
    va_end(arguments);
    std::exit(1);
}

void waitFor(double seconds, const char* what, const std::function<bool()>& condition) {
    const double end = now() + seconds;
    // The condition is tested before the clock, so it runs at least once even with seconds at 0.
    while (!condition()) {
        if (now() > end) {
            fail("waited %g s for %s", seconds, what);
        }
        Sleep(1);
    }
}

void within(double seconds, const char* what, std::function<void()> call) {
    // The thread gets the address of this function's own copy of call. That stays valid because
    // the function returns only once the thread has ended; a timeout exits the process instead.
    const HANDLE thread = CreateThread(
        nullptr, 0,
        [](void* parameter) -> DWORD {
            (*static_cast<std::function<void()>*>(parameter))();
            return 0;
        },
        &call, 0, nullptr);
    if (!thread) {
        fail("CreateThread failed with error %lu", GetLastError());
    }
    waitFor(seconds, what, [&] { return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0; });
    CloseHandle(thread);
}

SIZE frameOf(HWND window) {
    RECT frame = {0, 0, 0, 0};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)));
    return {frame.right - frame.left, frame.bottom - frame.top};
}

SIZE outerSize(HWND window) {
    RECT outer;
    GetWindowRect(window, &outer);
    return {outer.right - outer.left, outer.bottom - outer.top};
}

SIZE clientSize(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    return {client.right, client.bottom};
}

SIZE settledClient(HWND window) {
    const SIZE frame = frameOf(window);
    SIZE client = {};
    char what[160]; // filled in by each try, read if the wait fails
    waitFor(2, what, [&] {
        const SIZE outer = outerSize(window);
        // An outer size smaller than the frame leaves a client side of 0, not a negative one.
        const SIZE rest = {outer.cx > frame.cx ? outer.cx - frame.cx : 0,
                           outer.cy > frame.cy ? outer.cy - frame.cy : 0};
        client = clientSize(window);
        std::snprintf(what, sizeof what,
                      "the client area to be the outer size %ldx%ld less the frame, %ldx%ld "
                      "(it is %ldx%ld)",
                      outer.cx, outer.cy, rest.cx, rest.cy, client.cx, client.cy);
        return client.cx == rest.cx && client.cy == rest.cy;
    });
    return client;
}

SIZE beyondScreen() {
    return {GetSystemMetrics(SM_CXSCREEN) + 300, GetSystemMetrics(SM_CYSCREEN) + 300};
}

SIZE stormSize(int i, SIZE beyond) {
    // For i from 0 up each side stays within 0 to beyond: with 2220x1380, i = 22 gives 2134x1342
    // and i = 23 wraps to 10x22.
    return {(i * 97) % (beyond.cx + 1), (i * 61) % (beyond.cy + 1)};
}

} // namespace e2e
