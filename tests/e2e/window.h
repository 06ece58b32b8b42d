// What the remote control and the end-to-end cases share: failing, waiting, and the viewer's
// window as another process sees it.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <functional>

namespace e2e {

inline constexpr wchar_t viewerClass[] = L"BrenuOpenGL!--Class";
inline constexpr wchar_t viewerTitle[] = L"Brenu OpenGL!";

// Seconds on the one clock that every wait and every printed time uses.
double now();

// Names the program in failure messages; before runs first, if given.
void reportFailuresAs(const char* program, void (*before)() = nullptr);

// Prints the message to standard error and exits with status 1.
[[noreturn]] void fail(const char* format, ...);

// Tries condition about once a millisecond until it holds; fails if it has not within seconds,
// saying what it waited for ("waited 10 s for <what>").
void waitFor(double seconds, const char* what, const std::function<bool()>& condition);

// Runs a call that blocks until the viewer answers (a SetWindowPos or ShowWindow on another
// thread's window is a sent message), and fails if it has not returned within seconds.
void within(double seconds, const char* what, std::function<void()> call);

// How much wider and taller the outer rectangle is than the client area, for the window's styles.
SIZE frameOf(HWND window);
SIZE outerSize(HWND window);
SIZE clientSize(HWND window);

// Wine may grow a window after a resize, from an X event, to keep its client area at least one
// pixel high; so this waits until the client area is the outer size less the frame. Yields it.
SIZE settledClient(HWND window);

// Past the screen's size on both sides, and the i-th size of a sweep from 0x0 to there.
SIZE beyondScreen();
SIZE stormSize(int i, SIZE beyond);

} // namespace e2e
